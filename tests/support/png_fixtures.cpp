// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/png_fixtures.h"

#include <algorithm>

namespace walsmith {

namespace {

using Bytes = std::vector<uint8_t>;
using Chunks = std::vector<PngChunk>;

// Builds a table of named PNG files, each paired with either the picture it must decode to or the
// fault it must be refused for. Most cases start from the chunks of a good picture, change one
// thing through the small helpers here, and let png_file compute fresh lengths and CRCs, so that
// the intended fault is not hidden behind a checksum error. Faults in a CRC, a length or the
// file's size are made afterwards, on the finished bytes. The helpers work on copies, so one set
// of chunks serves many cases. png_sweep_sources then picks a few decodable files out of the table
// by name.
size_t find_chunk(const Chunks& chunks, const std::string& type) {
    const auto it = std::find_if(chunks.begin(), chunks.end(),
                                 [&type](const PngChunk& chunk) { return chunk.type == type; });
    // Gives the first match, or chunks.size() when there is none; callers that index or erase with
    // the result need the chunk to be present.
    return static_cast<size_t>(it - chunks.begin());
}

// Since `chunks` is a copy, `chunk` may refer to an element of the caller's own vector and stays
// valid while this one grows. An `at` equal to the size appends.
Chunks inserted(Chunks chunks, size_t at, const PngChunk& chunk) {
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), chunk);
    return chunks;
}

// Removes the first chunk of the type, which must exist: erasing at the end iterator is undefined.
Chunks without(Chunks chunks, const std::string& type) {
    chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(find_chunk(chunks, type)));
    return chunks;
}

// Puts the bytes in as they are, compressed or not. With the default piece size png_chunks makes a
// single IDAT, so this replaces the whole stream.
Chunks with_stream(const PngPicture& picture, const Bytes& stream) {
    Chunks chunks = png_chunks(picture);
    chunks[find_chunk(chunks, "IDAT")].data = stream;
    return chunks;
}

// png_chunks puts IHDR first, hence index 0. The image data still fits the old header, so a
// changed size or type no longer agrees with it.
Chunks with_header(const PngPicture& picture, const Bytes& header) {
    Chunks chunks = png_chunks(picture);
    chunks[0].data = header;
    return chunks;
}

// Where chunk `index` begins in the file of `chunks`.
size_t chunk_offset(const Chunks& chunks, size_t index) {
    size_t at = kPngSignature.size();
    for (size_t i = 0; i < index; ++i) {
        // kPngChunkExtra stands for the length, type and CRC fields around the data. For the
        // picture's second chunk this gives 8 + 12 + 13 = 33.
        at += kPngChunkExtra + chunks[i].data.size();
    }
    return at;
}

Bytes with_bad_crc(const Chunks& chunks, const std::string& type) {
    const size_t index = find_chunk(chunks, type);
    Bytes file = png_file(chunks);
    // Skips the length, type and data to reach the CRC's first byte. Flipping a bit makes the CRC
    // wrong whatever its value was.
    file[chunk_offset(chunks, index) + kPngChunkHead + chunks[index].data.size()] ^= 0x40;
    return file;
}

// Overwrites the length in the finished file, big-endian, and leaves the data alone. The CRC does
// not cover the length, so it still matches the chunk's real contents.
Bytes with_length(const Chunks& chunks, const std::string& type, uint32_t length) {
    Bytes file = png_file(chunks);
    const size_t at = chunk_offset(chunks, find_chunk(chunks, type));
    for (size_t i = 0; i < 4; ++i) {
        file[at + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    return file;
}

Bytes cut(Bytes file, size_t size) {
    file.resize(size);
    return file;
}

// The key holds two bytes for each colour sample, high byte first, even for depths of 8 bits and
// less.
PngPicture keyed(PngPicture picture, const Bytes& key) {
    picture.transparency = key;
    return picture;
}

}  // namespace

std::vector<PngFixture> png_fixtures() {
    std::vector<PngFixture> table;
    const auto decodes = [&table](std::string name, const PngPicture& picture,
                                  std::optional<Bytes> bytes = std::nullopt) {
        // Without explicit bytes the file is the builder's usual encoding of the picture; passing
        // them ties another layout to the same expected pixels.
        table.push_back({std::move(name), bytes ? *bytes : png_bytes(picture), PngFault::none,
                         picture, nullptr});
    };
    const auto refused = [&table](std::string name, Bytes bytes, PngFault fault,
                                  const char* libspng_differs = nullptr) {
        table.push_back({std::move(name), std::move(bytes), fault, std::nullopt, libspng_differs});
    };

    // Every colour type and bit depth, plain and interlaced, on 9 x 7 pixels (every Adam7
    // pass has some, and the rows of small depths end inside a byte).
    const struct {
        const char* name;
        uint8_t colour_type;
        uint8_t depth;
    } kinds[] = {
        {"grey 1-bit", kPngGrey, 1},
        {"grey 2-bit", kPngGrey, 2},
        {"grey 4-bit", kPngGrey, 4},
        {"grey 8-bit", kPngGrey, 8},
        {"grey 16-bit", kPngGrey, 16},
        {"grey+alpha 8-bit", kPngGreyAlpha, 8},
        {"grey+alpha 16-bit", kPngGreyAlpha, 16},
        {"RGB 8-bit", kPngRgb, 8},
        {"RGB 16-bit", kPngRgb, 16},
        {"RGBA 8-bit", kPngRgba, 8},
        {"RGBA 16-bit", kPngRgba, 16},
        {"palette 1-bit", kPngPalette, 1},
        {"palette 2-bit", kPngPalette, 2},
        {"palette 4-bit", kPngPalette, 4},
        {"palette 8-bit", kPngPalette, 8},
    };
    // The loops use up seeds 1 to 30, one for each of 15 kinds, plain and interlaced; the pictures
    // below take theirs from 40 on.
    uint32_t seed = 1;
    for (const auto& kind : kinds) {
        for (const bool interlaced : {false, true}) {
            // A full palette of 2^depth colours, so no random index can fall outside it.
            const unsigned entries = kind.colour_type == kPngPalette ? 1u << kind.depth : 0;
            decodes(std::string(kind.name) + (interlaced ? " interlaced" : ""),
                    random_png_picture(9, 7, kind.depth, kind.colour_type, interlaced, seed++,
                                       entries));
        }
    }

    // Transparency: palette alpha for the first entries, colour keys matched on the samples
    // as stored (the 16-bit keys beside a sample that rounds to the same 8-bit value).
    PngPicture palette8 = random_png_picture(9, 7, 8, kPngPalette, false, 40, 40);
    // Ten alphas for 40 entries: indices 10 to 39 must come out opaque.
    palette8.transparency = Bytes{0, 128, 255, 7, 1, 90, 0, 0, 33, 250};
    decodes("palette 8-bit with tRNS for some entries", palette8);
    PngPicture palette2 = random_png_picture(9, 7, 2, kPngPalette, true, 41, 4);
    palette2.transparency = Bytes{0, 100, 200, 255};
    decodes("palette 2-bit interlaced with tRNS", palette2);
    PngPicture short_palette = random_png_picture(9, 7, 4, kPngPalette, false, 42, 5);
    // Both values fit in 4 bits but lie beyond the five palette entries. png_expected_pixels gives
    // opaque black for them.
    short_palette.samples[3] = 12;
    short_palette.samples[20] = 15;
    short_palette.transparency = Bytes{10, 20};
    decodes("palette indices past the last entry", short_palette);
    PngPicture grey8 = random_png_picture(9, 7, 8, kPngGrey, false, 43);
    decodes("grey 8-bit with a colour key",
            keyed(grey8, {0, static_cast<uint8_t>(grey8.samples[5])}));
    PngPicture grey2 = random_png_picture(9, 7, 2, kPngGrey, true, 44);
    decodes("grey 2-bit interlaced with a colour key", keyed(grey2, {0, 2}));
    PngPicture grey16 = random_png_picture(9, 7, 16, kPngGrey, false, 45);
    // Both samples scale to 18 (4660 / 257 and 4661 / 257 are about 18.13), yet the first alone
    // equals the key. A decoder that compares after scaling would make both transparent.
    grey16.samples[0] = 0x1234;
    grey16.samples[1] = 0x1235;
    decodes("grey 16-bit with a colour key", keyed(grey16, {0x12, 0x34}));
    PngPicture rgb8 = random_png_picture(9, 7, 8, kPngRgb, false, 46);
    // Sample 12 starts pixel 4, at three samples a pixel. The pointer stays good because keyed
    // works on a copy of the picture.
    const uint16_t* sample = &rgb8.samples[12];
    decodes("RGB 8-bit with a colour key",
            keyed(rgb8, {0, static_cast<uint8_t>(sample[0]), 0, static_cast<uint8_t>(sample[1]), 0,
                         static_cast<uint8_t>(sample[2])}));
    PngPicture rgb16 = random_png_picture(9, 7, 16, kPngRgb, true, 47);
    // Fills the first two pixels. They differ in the last bit of blue alone, so the first matches
    // the key and the second must stay opaque.
    std::copy_n(std::vector<uint16_t>{0x4000, 0x8000, 0xC000, 0x4000, 0x8000, 0xC001}.begin(), 6,
                rgb16.samples.begin());
    decodes("RGB 16-bit interlaced with a colour key",
            keyed(rgb16, {0x40, 0x00, 0x80, 0x00, 0xC0, 0x00}));

    // Sizes: one pixel (six of the seven passes empty when interlaced) and 65535 columns.
    decodes("1x1 RGB", random_png_picture(1, 1, 8, kPngRgb, false, 50));
    decodes("1x1 palette interlaced", random_png_picture(1, 1, 8, kPngPalette, true, 51, 3));
    // With three rows, the pass that starts at row 4 has none at all. A full row of 65535 bits
    // takes 8192 bytes and leaves one bit unused.
    decodes("65535 x 3 grey 1-bit interlaced", random_png_picture(65535, 3, 1, kPngGrey, true, 52));

    // Four values only: ties between the Paeth predictor's candidates come often.
    decodes("palette 8-bit of four indices",
            random_png_picture(32, 16, 8, kPngPalette, false, 53, 4));

    // Layouts that are valid however odd.
    const PngPicture rgba = random_png_picture(9, 7, 8, kPngRgba, false, 60);
    Chunks pieces;
    for (const PngChunk& chunk : png_chunks(rgba, 1)) {
        // IHDR comes first, so pieces is not empty when back() is called. The size test puts an
        // empty chunk before the third byte of the stream, the fifth, the seventh and so on.
        if (chunk.type == "IDAT" && pieces.back().type == "IDAT" && pieces.size() % 3 == 0) {
            pieces.push_back({"IDAT", {}});
        }
        pieces.push_back(chunk);
    }
    decodes("IDAT chunks of one byte, some empty", rgba, png_file(pieces));
    const PngChunk text = {"tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}};
    const PngChunk gamma = {"gAMA", {0, 0, 0xB1, 0x8F}};
    Chunks around = png_chunks(palette8);
    around = inserted(around, 1, gamma);
    // Looks the position up again after each insertion, since the gamma chunk has moved the later
    // ones along. The text lands directly before the first IDAT, and then directly before IEND.
    around = inserted(around, find_chunk(around, "IDAT"), text);
    around = inserted(around, find_chunk(around, "IEND"), text);
    decodes("ancillary chunks around the image data", palette8, png_file(around));
    const Chunks with_text = inserted(png_chunks(rgba), 1, text);
    // The lower-case first letter marks tEXt as ancillary, and the picture is expected in spite of
    // the damage.
    decodes("an ancillary chunk with a bad CRC", rgba, with_bad_crc(with_text, "tEXt"));
    Bytes trailing = png_bytes(rgba);
    trailing.insert(trailing.end(), {'m', 'o', 'r', 'e'});
    decodes("bytes after IEND", rgba, trailing);
    Chunks iend_data = png_chunks(rgba);
    // png_file writes a matching length and CRC, so the unexpected data is the one oddity.
    iend_data.back().data = {1, 2, 3};
    decodes("IEND with data", rgba, png_file(iend_data));
    PngPicture suggested = random_png_picture(9, 7, 8, kPngRgb, false, 61);
    // Two colours that the RGB samples never refer to; the expected pixels ignore them.
    suggested.palette = {1, 2, 3, 4, 5, 6};
    decodes("RGB with a suggested palette", suggested);
    const PngPicture grey = random_png_picture(9, 7, 8, kPngGrey, false, 62);
    // Level 0 makes zlib store the rows uncompressed, which exercises deflate's stored blocks.
    decodes("stored blocks", grey,
            png_file(with_stream(grey, zlib_compress(png_filtered_rows(grey), 0))));

    // The signature and the chunk layer.
    const Bytes valid = png_bytes(rgba);
    const Chunks chunks = png_chunks(rgba);
    // rgba has neither PLTE nor tRNS, so its chunks are IHDR, IDAT and IEND, and this offset is
    // 33.
    const size_t idat_at = chunk_offset(chunks, find_chunk(chunks, "IDAT"));
    const size_t iend_at = chunk_offset(chunks, find_chunk(chunks, "IEND"));
    refused("empty file", {}, PngFault::bad_signature);
    Bytes signature = valid;
    signature[1] = 'p';
    refused("a wrong signature", signature, PngFault::bad_signature);
    refused("the signature alone", cut(valid, 8), PngFault::truncated);
    // Byte 20 falls between the width and the height: 8 bytes of signature, 8 of length and type,
    // 4 of width.
    refused("cut inside IHDR", cut(valid, 20), PngFault::truncated);
    refused("cut inside IDAT", cut(valid, idat_at + 20), PngFault::truncated);
    // Ends exactly after the CRC of IDAT. No chunk is incomplete, so the fault is the absence of
    // IEND and not truncation.
    refused("cut before IEND", cut(valid, iend_at), PngFault::no_end, kAfterImageData);
    refused("cut inside IEND", cut(valid, iend_at + 6), PngFault::truncated, kAfterImageData);
    // After the IDAT data there are 16 bytes left, its CRC and IEND, so 1000 more must run past
    // the end.
    refused(
        "a chunk longer than the file",
        with_length(chunks, "IDAT",
                    static_cast<uint32_t>(chunks[find_chunk(chunks, "IDAT")].data.size() + 1000)),
        PngFault::truncated);
    // One more than the largest length PNG allows. The file is too short for it as well, but the
    // limit is the fault to report.
    refused("a chunk length of 2^31", with_length(chunks, "IDAT", 0x80000000u),
            PngFault::chunk_too_long);
    refused("bad CRC in IHDR", with_bad_crc(chunks, "IHDR"), PngFault::bad_crc);
    refused("bad CRC in IDAT", with_bad_crc(chunks, "IDAT"), PngFault::bad_crc, kAfterImageData);
    // find_chunk returns the first IDAT, so more image data follows the damaged chunk.
    refused("bad CRC in the first of two IDAT chunks", with_bad_crc(png_chunks(rgba, 30), "IDAT"),
            PngFault::bad_crc);
    refused("bad CRC in IEND", with_bad_crc(chunks, "IEND"), PngFault::bad_crc, kAfterImageData);
    refused("bad CRC in PLTE", with_bad_crc(png_chunks(palette8), "PLTE"), PngFault::bad_crc);
    refused("bad CRC in tRNS", with_bad_crc(png_chunks(palette8), "tRNS"), PngFault::bad_crc,
            kDropsTransparency);
    refused("a chunk type with a digit", png_file(inserted(chunks, 1, {"tE5t", {1}})),
            PngFault::bad_chunk_type, kChunkTypeLetters);
    // An upper-case first letter marks a chunk as critical, so a decoder that does not know it may
    // not skip it.
    refused("an unknown critical chunk", png_file(inserted(chunks, 1, {"ABCD", {1}})),
            PngFault::unknown_critical_chunk);
    refused("an unknown critical chunk after the image data",
            png_file(inserted(chunks, find_chunk(chunks, "IEND"), {"ABCD", {1}})),
            PngFault::unknown_critical_chunk, kAfterImageData);
    refused("no IDAT", png_file(without(chunks, "IDAT")), PngFault::no_image_data);
    Chunks scattered = png_chunks(rgba, 20);
    // Index 2 is just after the first IDAT, so the text splits the run of image data.
    refused("IDAT chunks with a chunk between them", png_file(inserted(scattered, 2, text)),
            PngFault::scattered_image_data);

    // The header.
    refused("PLTE first", png_file(inserted(chunks, 0, {"PLTE", {1, 2, 3}})), PngFault::no_header);
    Bytes long_header = chunks[0].data;
    long_header.push_back(0);
    refused("IHDR of 14 bytes", png_file(with_header(rgba, long_header)),
            PngFault::bad_header_length);
    refused("two IHDR chunks", png_file(inserted(chunks, 1, chunks[0])),
            PngFault::duplicate_header);
    // The optional arguments of png_header_data run interlace, compression, filter: a lone 2 sets
    // the interlace method, 0, 1 the compression and 0, 0, 1 the filter method.
    const struct {
        const char* name;
        Bytes header;
        PngFault fault;
    } headers[] = {
        {"width 0", png_header_data(0, 7, 8, kPngRgba), PngFault::bad_size},
        {"height 0", png_header_data(9, 0, 8, kPngRgba), PngFault::bad_size},
        {"width 2^31", png_header_data(0x80000000u, 7, 8, kPngRgba), PngFault::bad_size},
        {"RGB 4-bit", png_header_data(9, 7, 4, kPngRgb), PngFault::bad_depth},
        {"palette 16-bit", png_header_data(9, 7, 16, kPngPalette), PngFault::bad_depth},
        {"grey 3-bit", png_header_data(9, 7, 3, kPngGrey), PngFault::bad_depth},
        {"colour type 1", png_header_data(9, 7, 8, 1), PngFault::bad_depth},
        {"colour type 7", png_header_data(9, 7, 8, 7), PngFault::bad_depth},
        {"compression method 1", png_header_data(9, 7, 8, kPngRgba, 0, 1),
         PngFault::unknown_compression},
        {"filter method 1", png_header_data(9, 7, 8, kPngRgba, 0, 0, 1),
         PngFault::unknown_filter_method},
        {"interlace method 2", png_header_data(9, 7, 8, kPngRgba, 2), PngFault::unknown_interlace},
    };
    for (const auto& header : headers) {
        refused(header.name, png_file(with_header(rgba, header.header)), header.fault);
    }

    // PLTE and tRNS.
    const Chunks indexed = png_chunks(palette8);
    // Still right after tRNS is removed, because png_chunks writes PLTE before it.
    const size_t plte = find_chunk(indexed, "PLTE");
    const auto with_palette = [&](const Bytes& data) {
        // Drops tRNS first: its ten alphas would outnumber the entries of a shortened palette and
        // add a second fault.
        Chunks changed = without(indexed, "tRNS");
        changed[plte].data = data;
        return png_file(changed);
    };
    refused("a palette image without PLTE", png_file(without(without(indexed, "tRNS"), "PLTE")),
            PngFault::missing_palette);
    Chunks late_palette = without(without(indexed, "tRNS"), "PLTE");
    // A palette that arrives after the pixels counts as missing, not as misplaced.
    late_palette = inserted(late_palette, find_chunk(late_palette, "IEND"), indexed[plte]);
    refused("PLTE after the image data", png_file(late_palette), PngFault::missing_palette);
    // Not a multiple of three, so the last colour would be incomplete.
    refused("PLTE of 4 bytes", with_palette({1, 2, 3, 4}), PngFault::bad_palette);
    refused("PLTE of no bytes", with_palette({}), PngFault::bad_palette);
    refused("PLTE of 257 entries", with_palette(Bytes(257 * 3, 9)), PngFault::bad_palette);
    PngPicture one_bit = random_png_picture(9, 7, 1, kPngPalette, false, 70, 2);
    // The samples still use indices 0 and 1; the fault is that one bit cannot address a third
    // colour.
    one_bit.palette.insert(one_bit.palette.end(), {7, 8, 9});
    refused("three entries for a 1-bit palette", png_bytes(one_bit), PngFault::bad_palette);
    refused("two PLTE chunks", png_file(inserted(indexed, plte, indexed[plte])),
            PngFault::bad_palette, kSecondPalette);
    refused("a second PLTE after the image data",
            png_file(inserted(indexed, find_chunk(indexed, "IEND"), indexed[plte])),
            PngFault::bad_palette, kAfterImageData);
    // Goes through the picture, so tRNS takes its usual place before IDAT. The chunk is written
    // for any colour type, and also when the data is empty.
    const auto with_trns = [](PngPicture picture, const Bytes& data) {
        picture.transparency = data;
        return png_bytes(picture);
    };
    // One alpha more than the 40 palette entries.
    refused("tRNS longer than PLTE", with_trns(palette8, Bytes(41, 0)), PngFault::bad_transparency,
            kDropsTransparency);
    refused("tRNS of no bytes", with_trns(palette8, {}), PngFault::bad_transparency,
            kDropsTransparency);
    Chunks early = without(indexed, "tRNS");
    // Inserting at PLTE's index pushes PLTE behind tRNS.
    early = inserted(early, plte, indexed[find_chunk(indexed, "tRNS")]);
    refused("tRNS before PLTE", png_file(early), PngFault::bad_transparency, kDropsTransparency);
    refused("two tRNS chunks",
            png_file(inserted(indexed, plte + 1, indexed[find_chunk(indexed, "tRNS")])),
            PngFault::bad_transparency, kDropsTransparency);
    Chunks late = without(indexed, "tRNS");
    late = inserted(late, find_chunk(late, "IEND"), indexed[find_chunk(indexed, "tRNS")]);
    refused("tRNS after the image data", png_file(late), PngFault::bad_transparency,
            kAfterImageData);
    refused("tRNS in a grey+alpha image",
            with_trns(random_png_picture(9, 7, 8, kPngGreyAlpha, false, 71), {0, 1}),
            PngFault::bad_transparency, kDropsTransparency);
    // Six bytes would be a well-formed key for RGB; what rules it out is that RGBA has its own
    // alpha.
    refused("tRNS in an RGBA image", with_trns(rgba, {0, 1, 0, 2, 0, 3}),
            PngFault::bad_transparency, kDropsTransparency);
    refused("a grey key of 3 bytes", with_trns(grey8, {0, 1, 2}), PngFault::bad_transparency,
            kDropsTransparency);
    // Two-bit samples end at 3, so no pixel could ever match.
    refused("a 2-bit grey key of 5", with_trns(grey2, {0, 5}), PngFault::bad_transparency,
            kDropsTransparency);
    // The three values are 1, 256 and 1; green is above the 8-bit maximum of 255.
    refused("an 8-bit RGB key of 256", with_trns(rgb8, {0, 1, 1, 0, 0, 1}),
            PngFault::bad_transparency, kDropsTransparency);

    // The zlib stream.
    const Bytes rows = png_filtered_rows(rgba);
    const Bytes stream = zlib_compress(rows);
    const auto with = [&rgba](const Bytes& data) { return png_file(with_stream(rgba, data)); };
    // The low four bits of a zlib stream's first byte name the method; here they are 10, where
    // deflate is 8.
    refused("garbage for a stream", with(Bytes(40, 0x5A)), PngFault::damaged_stream);
    Bytes adler = stream;
    // The rows inflate correctly, so the checksum comparison is all that can reveal this.
    adler.back() ^= 1;
    refused("a bad Adler-32", with(adler), PngFault::damaged_stream);
    Bytes dictionary = stream;
    dictionary[1] = 0xBB;  // FDICT set, the check bits still valid (0x78BB % 31 == 0)
    refused("a preset dictionary", with(dictionary), PngFault::damaged_stream);
    Bytes window = stream;
    window[0] = 0x88;  // a 64 KiB window, more than deflate has
    // Makes the two header bytes a multiple of 31 again: 0x8800 % 31 is 3, so the second byte is
    // 28. Otherwise the header check would fail before the window size mattered.
    window[1] = static_cast<uint8_t>(31 - (0x8800 % 31));
    refused("a window above 32 KiB", with(window), PngFault::damaged_stream);
    // Compressed after the cut, so the stream is complete, with a correct checksum, and just holds
    // six rows instead of seven.
    refused("a stream a row short", with(zlib_compress(cut(rows, rows.size() - 37))),
            PngFault::short_stream);
    refused("a stream cut inside its rows", with(cut(stream, stream.size() / 2)),
            PngFault::short_stream);
    // The last four bytes are the Adler-32, so all the rows are still there to inflate.
    refused("a stream without its Adler-32", with(cut(stream, stream.size() - 4)),
            PngFault::short_stream, kStreamEnd);
    Bytes extra_row = rows;
    // The copied first row begins with filter type 0, so its excess length is what is wrong.
    extra_row.insert(extra_row.end(), rows.begin(), rows.begin() + 37);
    refused("a stream a row long", with(zlib_compress(extra_row)), PngFault::too_much_data,
            kStreamEnd);
    Bytes after_end = stream;
    after_end.insert(after_end.end(), {0, 0, 0});
    refused("bytes after the stream", with(after_end), PngFault::too_much_data, kStreamEnd);
    Chunks extra_idat = png_chunks(rgba);
    // Directly follows the other IDAT, so the image data is not scattered; the extra byte merely
    // comes after the stream's end.
    extra_idat = inserted(extra_idat, find_chunk(extra_idat, "IEND"), {"IDAT", {1}});
    refused("an IDAT after the stream's end", png_file(extra_idat), PngFault::too_much_data,
            kStreamEnd);
    // 4096 x 4096 declared over some 40 bytes: refused before anything is allocated.
    refused("16 MiB of pixels declared over a few bytes",
            png_file(inserted(
                without(with_header(rgba, png_header_data(4096, 4096, 8, kPngGrey)), "IDAT"), 1,
                {"IDAT", zlib_compress(Bytes(4097, 0))})),
            PngFault::short_stream);

    // Filters and size.
    Bytes first_filter = rows;
    // Filter types run from 0 to 4. Changing the byte before compression keeps the Adler-32
    // correct.
    first_filter[0] = 5;
    refused("filter type 5 in the first row", with(zlib_compress(first_filter)),
            PngFault::bad_filter_type);
    Bytes last_filter = rows;
    // The last row's filter type is at 259 - 37 = 222, so the rows before it are good.
    last_filter[rows.size() - 37] = 255;
    refused("filter type 255 in the last row", with(zlib_compress(last_filter)),
            PngFault::bad_filter_type);
    // Both sides are legal on their own, but the pixels would take 65535 x 65535 x 4 bytes, about
    // 17 GB, which overflows 32 bits.
    refused("65535 x 65535 RGBA",
            png_file(with_header(rgba, png_header_data(65535, 65535, 8, kPngRgba))),
            PngFault::too_large);
    // The largest legal width. The packed row is just 256 MiB, but at three bytes a pixel the
    // output would exceed 6 GB.
    refused("2147483647 x 1 grey 1-bit",
            png_file(with_header(rgba, png_header_data(0x7FFFFFFFu, 1, 1, kPngGrey))),
            PngFault::too_large);
    return table;
}

std::vector<PngFixture> png_sweep_sources() {
    // Must match the names in png_fixtures letter for letter: a fixture renamed there would drop
    // out of the result without an error.
    const std::vector<std::string> names = {
        "palette 2-bit interlaced with tRNS",
        "ancillary chunks around the image data",
        "RGB 16-bit interlaced with a colour key",
        "grey+alpha 8-bit",
    };
    std::vector<PngFixture> sources;
    for (PngFixture& fixture : png_fixtures()) {
        if (std::find(names.begin(), names.end(), fixture.name) != names.end()) {
            // Moving is fine because the table is a temporary that lives until the loop ends. The
            // results keep the table's order, so the grey+alpha file comes first.
            sources.push_back(std::move(fixture));
        }
    }
    return sources;
}

}  // namespace walsmith
