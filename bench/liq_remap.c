// SPDX-License-Identifier: GPL-2.0-or-later
// libimagequant's remapping to a fixed palette, for bench/quality:
//
//   walsmith_bench_liq_remap PALETTE WIDTH HEIGHT SOURCE RESULT DITHER
//
// PALETTE is 768 bytes of RGB, SOURCE and RESULT raw 8-bit RGB, top row first; DITHER is
// libimagequant's dithering level, 0 to 1. The palette's 256 colours are the image's fixed
// colours and max_colors is 256, so the quantisation keeps them all and adds none: what is
// measured is libimagequant's choice of entries and its dithering.
#include <libimagequant.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int read_exactly(const char* path, unsigned char* bytes, size_t size) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        return 0;
    }
    const size_t got = fread(bytes, 1, size, file);
    const int more = fgetc(file) != EOF;
    fclose(file);
    return got == size && !more;
}

static int fail(const char* what) {
    fprintf(stderr, "walsmith_bench_liq_remap: %s\n", what);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 7) {
        return fail("usage: PALETTE WIDTH HEIGHT SOURCE RESULT DITHER");
    }
    const int width = atoi(argv[2]);
    const int height = atoi(argv[3]);
    const float dither = (float)atof(argv[6]);
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536) {
        return fail("bad size");
    }
    const size_t pixels = (size_t)width * (size_t)height;
    unsigned char palette[768];
    unsigned char* rgb = malloc(pixels * 3);
    unsigned char* rgba = malloc(pixels * 4);
    unsigned char* indices = malloc(pixels);
    if (!rgb || !rgba || !indices) {
        return fail("out of memory");
    }
    if (!read_exactly(argv[1], palette, sizeof palette)) {
        return fail("cannot read the palette");
    }
    if (!read_exactly(argv[4], rgb, pixels * 3)) {
        return fail("cannot read the source");
    }
    for (size_t i = 0; i < pixels; ++i) {
        memcpy(rgba + 4 * i, rgb + 3 * i, 3);
        rgba[4 * i + 3] = 255;
    }

    liq_attr* attr = liq_attr_create();
    liq_image* image = attr ? liq_image_create_rgba(attr, rgba, width, height, 0) : NULL;
    if (!image || liq_set_max_colors(attr, 256) != LIQ_OK) {
        return fail("cannot set up libimagequant");
    }
    for (int e = 0; e < 256; ++e) {
        const liq_color colour = {palette[3 * e], palette[3 * e + 1], palette[3 * e + 2], 255};
        if (liq_image_add_fixed_color(image, colour) != LIQ_OK) {
            return fail("cannot add a fixed colour");
        }
    }
    liq_result* result = NULL;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK ||
        liq_set_dithering_level(result, dither) != LIQ_OK ||
        liq_write_remapped_image(result, image, indices, pixels) != LIQ_OK) {
        return fail("libimagequant refused the picture");
    }
    // Its palette is the fixed colours in an order of its own; a colour not among them would
    // mean it changed the palette, and the comparison would be unfair.
    const liq_palette* chosen = liq_get_palette(result);
    for (unsigned e = 0; e < chosen->count; ++e) {
        const liq_color c = chosen->entries[e];
        int found = 0;
        for (int f = 0; f < 256 && !found; ++f) {
            found = palette[3 * f] == c.r && palette[3 * f + 1] == c.g && palette[3 * f + 2] == c.b;
        }
        if (!found) {
            return fail("libimagequant's palette holds a colour not in the fixed palette");
        }
    }
    for (size_t i = 0; i < pixels; ++i) {
        if (indices[i] >= chosen->count) {
            return fail("an index past the palette");
        }
        const liq_color c = chosen->entries[indices[i]];
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    FILE* out = fopen(argv[5], "wb");
    if (!out || fwrite(rgb, 1, pixels * 3, out) != pixels * 3 || fclose(out) != 0) {
        return fail("cannot write the result");
    }
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    free(rgb);
    free(rgba);
    free(indices);
    return 0;
}
