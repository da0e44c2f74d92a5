#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the small demo game folder examples/demo (run from anywhere).

The pictures are drawn in code so the folder can be remade at will:
  brick.tga   24-bit, 16x16, a brick pattern
  grate.tga   32-bit, 16x16, a grate with fully transparent holes (a cutout texture)
  water.tga   24-bit run-length, 32x32, a blue gradient
  glass.tga   24-bit, 16x16, window glass: opaque colours, made translucent in the game by
              its surface flag (TRANS66 in textureinfo.ini), as the engine draws glass
  sign.tga    24-bit, 16x16, stored top-left (refused by conversion, mended by -fixtga)
  broken.tga  24-bit, 16x16, cut short (refused)
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def header(image_type, width, height, depth, descriptor=0):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0,
                       width, height, depth, descriptor)


def rows_bottom_up(width, height, pixel):
    """Pixel bytes bottom row first; `pixel(x, y)` gives (r, g, b[, a]) with y = 0 at the top."""
    out = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            rgba = pixel(x, y)
            out += bytes((rgba[2], rgba[1], rgba[0])) + bytes(rgba[3:])
    return bytes(out)


def rle_encode(data, pixel_size):
    pixels = [data[i:i + pixel_size] for i in range(0, len(data), pixel_size)]
    out = bytearray()
    i = 0
    while i < len(pixels):
        run = 1
        while i + run < len(pixels) and run < 128 and pixels[i + run] == pixels[i]:
            run += 1
        if run > 1:
            out += bytes((0x80 | (run - 1),)) + pixels[i]
            i += run
            continue
        raw = 1
        while (i + raw < len(pixels) and raw < 128
               and (i + raw + 1 >= len(pixels) or pixels[i + raw] != pixels[i + raw + 1])):
            raw += 1
        out += bytes((raw - 1,)) + b"".join(pixels[i:i + raw])
        i += raw
    return bytes(out)


def brick(x, y):
    mortar = y % 8 == 7 or (x + (4 if (y // 8) % 2 else 0)) % 16 == 15
    return (170, 170, 160) if mortar else (150 + (x * 7 + y * 3) % 20, 60, 40)


def grate(x, y):
    bar = x % 4 == 0 or y % 4 == 0
    return (90, 90, 100, 255) if bar else (0, 0, 0, 0)


def water(x, y):
    return (20, 40 + y * 2, 120 + (x // 4) * 10)


def glass(x, y):
    # Pale blue with two diagonal streaks of light.
    streak = (x + y) % 16 in (3, 4, 10)
    return (215, 230, 240) if streak else (150, 180, 200)


def sign(x, y):
    return (200, 180, 40) if 4 <= y < 12 else (40, 40, 40)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "demo")
    folder = os.path.join(root, "textures", "demo")
    write(os.path.join(folder, "brick.tga"), header(2, 16, 16, 24) + rows_bottom_up(16, 16, brick))
    write(os.path.join(folder, "grate.tga"), header(2, 16, 16, 32) + rows_bottom_up(16, 16, grate))
    water_bytes = rows_bottom_up(32, 32, water)
    write(os.path.join(folder, "water.tga"), header(10, 32, 32, 24) + rle_encode(water_bytes, 3))
    write(os.path.join(folder, "glass.tga"), header(2, 16, 16, 24) + rows_bottom_up(16, 16, glass))
    top_down = b"".join(bytes((p[2], p[1], p[0])) for y in range(16) for x in range(16)
                        for p in [sign(x, y)])
    write(os.path.join(folder, "sign.tga"), header(2, 16, 16, 24, 0x20) + top_down)
    write(os.path.join(folder, "broken.tga"),
          header(2, 16, 16, 24) + rows_bottom_up(16, 16, brick)[:300])
    with open(os.path.join(folder, "textureinfo.ini"), "w", newline="\n") as ini:
        ini.write("; surface numbers of the demo textures\n"
                  "[water]\nFlags=8\nValue=0\n\n"
                  "[grate]\nFlags=16\nContents=2\n\n"
                  "[glass]\nFlags=32\nValue=10\n")


if __name__ == "__main__":
    main()
