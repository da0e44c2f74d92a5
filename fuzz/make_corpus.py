#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Each seed is a small well-formed (or deliberately almost well-formed) input, so the
fuzzers start from files that reach deep into the readers. Run it again after changing
a seed; the output is the same on every run.
"""
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def tga(image_type, width, height, depth, data=b"", descriptor=0, id_field=b"",
        colormap=b"", map_length=0, map_bits=0):
    header = struct.pack("<BBBHHBHHHHBB", len(id_field), 1 if map_length else 0, image_type,
                         0, map_length, map_bits, 0, 0, width, height, depth, descriptor)
    return header + id_field + colormap + data


def run(count, pixel):
    return bytes([0x80 | (count - 1)]) + pixel


def raw(pixels):
    return bytes([len(pixels) - 1]) + b"".join(pixels)


def tga_seeds():
    bgr = [bytes([b, g, r]) for b, g, r in ((0, 0, 255), (0, 255, 0), (255, 0, 0), (9, 9, 9))]
    bgra = [p + bytes([a]) for p, a in zip(bgr, (0, 128, 254, 255))]
    return {
        "rgb24": tga(2, 2, 2, 24, b"".join(bgr)),
        "rgba32": tga(2, 2, 2, 32, b"".join(bgra)),
        "rgba32-opaque": tga(2, 2, 2, 32, b"".join(p + b"\xff" for p in bgr)),
        "rgb24-id-field": tga(2, 1, 2, 24, b"".join(bgr[:2]), id_field=b"hello"),
        "rgb24-top-left": tga(2, 2, 2, 24, b"".join(bgr), descriptor=0x20),
        "rgb24-odd": tga(2, 3, 3, 24, b"".join(bgr * 3)[: 9 * 3]),
        "rgb24-cut": tga(2, 2, 2, 24, b"".join(bgr)[:-1]),
        "empty": tga(2, 0, 4, 24),
        "grey8": tga(3, 2, 2, 8, b"\x00\x40\x80\xff"),
        "grey24-top-left": tga(3, 1, 1, 24, b"\x01\x02\x03", descriptor=0x20),
        "mapped24": tga(1, 2, 2, 8, b"\x00\x01\x02\x07", colormap=b"".join(bgr[:3]),
                        map_length=3, map_bits=24),
        "mapped32-top-left": tga(1, 2, 1, 8, b"\x01\x00", descriptor=0x20,
                                 colormap=b"".join(bgra[:2]), map_length=2, map_bits=32),
        "mapped16": tga(1, 2, 1, 8, b"\x00\x01", colormap=b"\x1f\x00\xe0\x03", map_length=2,
                        map_bits=16),
        "rle24": tga(10, 2, 2, 24, run(3, bgr[0]) + raw([bgr[1]])),
        "rle32-top-left": tga(10, 3, 2, 32, raw(bgra[:3]) + run(3, bgra[1]), descriptor=0x20),
        "rle32-long-run": tga(10, 16, 16, 32, run(128, bgra[1]) + run(128, bgra[3])),
        "rle16": tga(10, 1, 1, 16, b"\x80\x01\x02"),
        "rle24-run-past-end": tga(10, 2, 1, 24, run(3, bgr[0])),
        "rle24-stops": tga(10, 2, 2, 24, run(2, bgr[0])),
        "huge-uncompressed": tga(2, 65535, 65535, 32, bytes(range(12))),
        "huge-rle": tga(10, 65535, 65535, 32, run(128, bgra[0]) + raw([bgra[1]])),
        # Either side of the size limit (2 GiB of pixels): the most 32-bit pixels below it,
        # then 24-bit ones just past it, over a few packets each.
        "limit-rle32": tga(10, 23170, 23170, 32, run(128, bgra[1]) * 3 + raw(bgra)),
        "past-limit-rle24": tga(10, 26755, 26755, 24, run(128, bgr[2]) * 3, descriptor=0x20),
    }


def pak(members, directory_spare=0):
    data = b""
    entries = b""
    offset = 12
    for name, body in members:
        entries += name.encode().ljust(56, b"\0")[:56] + struct.pack("<ii", offset, len(body))
        data += body
        offset += len(body)
    entries += bytes(directory_spare)
    return b"PACK" + struct.pack("<ii", offset, len(entries)) + data + entries


def pcx(marker=12, body=16):
    return bytes(body) + bytes([marker]) + bytes(i % 256 for i in range(768))


def wal(width, height, body=None, flags=0, contents=0, value=0, offsets=None):
    sizes = [(width >> k) * (height >> k) for k in range(4)]
    if offsets is None:
        n = width * height
        offsets = [100, 100 + n, 100 + n + n // 4, 100 + n + n // 4 + n // 16]
    if body is None:
        body = bytes(i % 256 for i in range(sum(sizes) + 2))
    header = (b"x".ljust(32, b"\0") + struct.pack("<II4I", width, height, *offsets) + bytes(32)
              + struct.pack("<III", flags, contents, value))
    return header + body


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def png(width, height, depth, colour, interlaced=False, palette=b"", trns=None, extra=b""):
    """A PNG of a pattern of samples; each row takes the next filter type, its bytes left as
    they are (a decoder undoes filters all the same)."""
    per_pixel = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    top = (1 << depth) - 1 if colour != 3 else max(len(palette) // 3 - 1, 0)
    rows = b""
    filter_type = 0
    for x0, y0, dx, dy in (ADAM7 if interlaced else [(0, 0, 1, 1)]):
        for y in range(y0, height, dy):
            samples = [(x * 7 + y * 3 + c) * 4099 % (top + 1) for x in range(x0, width, dx)
                       for c in range(per_pixel)]
            if not samples:
                break
            if depth == 16:
                row = b"".join(struct.pack(">H", v) for v in samples)
            else:
                bits = "".join(format(v, "0%db" % depth) for v in samples)
                bits += "0" * (-len(bits) % 8)
                row = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
            rows += bytes([filter_type]) + row
            filter_type = (filter_type + 1) % 5
    head = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", head) + extra
    if palette:
        out += png_chunk(b"PLTE", palette)
    if trns is not None:
        out += png_chunk(b"tRNS", trns)
    return out + png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b"")


def png_seeds():
    palette = bytes(i * 37 % 256 for i in range(12))
    return {
        "grey1": png(9, 7, 1, 0),
        "grey2-interlaced": png(9, 7, 2, 0, True),
        "grey4-key": png(5, 3, 4, 0, trns=b"\x00\x03"),
        "grey8": png(4, 4, 8, 0),
        "grey16-interlaced-key": png(9, 7, 16, 0, True, trns=b"\x00\x10"),
        "grey-alpha8": png(3, 3, 8, 4),
        "grey-alpha16-interlaced": png(9, 7, 16, 4, True),
        "rgb8-key": png(4, 3, 8, 2, trns=b"\x00\x07\x00\x0a\x00\x0d"),
        "rgb16": png(3, 2, 16, 2),
        "rgba8-interlaced": png(9, 7, 8, 6, True),
        "rgba16": png(2, 2, 16, 6),
        "palette1": png(9, 2, 1, 3, palette=palette[:6]),
        "palette2-interlaced-trns": png(9, 7, 2, 3, True, palette=palette, trns=b"\x00\x80"),
        "palette4": png(5, 5, 4, 3, palette=palette),
        "palette8-trns-text": png(6, 4, 8, 3, palette=palette, trns=b"\x10\x20\x30",
                                  extra=png_chunk(b"tEXt", b"Comment\x00seed")),
        "one-pixel-interlaced": png(1, 1, 8, 2, True),
        "wide": png(65535, 1, 1, 0),
        # 65535 x 65535 RGBA over the data of one pixel.
        "huge-claim": png(1, 1, 8, 6)[:8] + png_chunk(b"IHDR", struct.pack(
            ">IIBBBBB", 65535, 65535, 8, 6, 0, 0, 0)) + png(1, 1, 8, 6)[33:],
        # 23170 x 23170 in two colours, one transparent, over 64,565 bytes of 0xFF that are
        # no zlib stream: the compressed bytes could hold the image, the data holds nothing.
        "huge-claim-damaged-data": b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(
            ">IIBBBBB", 23170, 23170, 1, 3, 0, 0, 0)) + png_chunk(b"PLTE", bytes(3) + b"\xff" * 3)
        + png_chunk(b"tRNS", b"\x00") + png_chunk(b"IDAT", b"\xff" * 64565)
        + png_chunk(b"IEND", b""),
    }


def write(target, seeds):
    folder = os.path.join(CORPUS, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def main():
    tgas = tga_seeds()
    # The conversion target reads its options from a leading byte.
    convert = {name: b"\x00" + data for name, data in tgas.items()}
    convert.update({
        "rgba32-onlyalpha": b"\x01" + tgas["rgba32"],
        "rgba32-semi": b"\x04" + tgas["rgba32"],
        "rgb24-wal-json-q2flags": b"\x50" + tgas["rgb24"],
        "rgb24-onlyini-powerof2": b"\x28" + tgas["rgb24-odd"],
        "mapped24-indexed": b"\x80" + tgas["mapped24"],
    })
    pngs = png_seeds()
    convert.update({"png-" + name: b"\x00" + pngs[name]
                    for name in ("rgba8-interlaced", "palette8-trns-text", "grey16-interlaced-key")})
    convert["png-palette4-indexed"] = b"\x80" + pngs["palette4"]
    write("fuzz_convert", convert)
    write("fuzz_tga", tgas)
    write("fuzz_repair", tgas)
    write("fuzz_pcx", {"trailer": pcx(), "no-marker": pcx(marker=10), "bare": pcx(body=0)})
    write("fuzz_pak", {
        "colormap": pak([("pics/other.pcx", b"x" * 20), ("pics/colormap.pcx", pcx())]),
        "colormap-twice": pak([("pics/colormap.pcx", pcx(marker=0)),
                               ("pics/colormap.pcx", pcx())], directory_spare=2),
        "no-colormap": pak([("maps/base1.bsp", b"IBSP")]),
    })
    write("fuzz_wal", {
        "square": wal(8, 8, flags=1, contents=2, value=3),
        "cutout": wal(4, 2, body=bytes([255, 1, 2, 255, 3, 4, 5, 255, 9, 9])),
        "odd-sides": wal(5, 3),
        "level-past-end": wal(16, 16, body=bytes(40)),
        "huge-claim": wal(65535, 65535, body=bytes(8), offsets=[100] * 4),
    })
    write("fuzz_ini", {
        "sections": b"[wall1]\nFlags=1025\nContents=65\nValue=7\n[other]\nValue=-1\n",
        "odd-lines": b"Flags=1\n[wall1] ; note\r\n Flags=2\nFlags =3\nValue=99999999999\n"
                     b"[]\nContents=8\n[wall1\nFlags=12abc\n[missing]\n",
        "long-line": b"[" + b"w" * 300 + b"]\nValue=1\n",
    })
    write("fuzz_png", png_seeds())
    write("fuzz_check", {
        "mapped32": tgas["mapped32-top-left"][:17] + b"\x00" + tgas["mapped32-top-left"][18:],
        "palette8-png": pngs["palette8-trns-text"],
        "rgba32": tgas["rgba32"],
        "rle32": tgas["rle32-long-run"],
        "wal": wal(8, 8, flags=0x408, contents=0x48),
        "wal-levels-crossed": wal(8, 8, offsets=[100, 168, 164, 184]),
        "ini": b"[wall]\nFlags=1032\nflags = 8\nLight=3\nValue=-1\n[wall]\nContents=8x\n",
        "ini-scale-animation": b"[wall]\nScale=3\nAnimation=" + b"w" * 40 + b"\nScale=4x\n",
        # SOI, a comment, fill bytes, SOF0 of 640x480 with one component, SOS, EOI.
        "jpeg": b"\xff\xd8\xff\xfe\x00\x04hi\xff\xff\xc0\x00\x0b\x08\x01\xe0\x02\x80"
                b"\x01\x01\x11\x00\xff\xda\x00\x03\x00\x12\x34\xff\xd9",
    })


if __name__ == "__main__":
    main()
