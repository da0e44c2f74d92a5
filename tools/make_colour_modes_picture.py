#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Rewrites docs/colour-modes.png: one texture (a dusk sky with a hill, made here, where
banding shows first) as its source and as level 0 of the WAL that each colour mode makes with
the Quake II palette, enlarged 3x side by side. Needs Pillow (Debian's python3-pil) and a
built walsmith (build/walsmith, or the path given).
Usage: tools/make_colour_modes_picture.py [WALSMITH]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "docs", "colour-modes.png")
WIDTH, HEIGHT, SCALE = 96, 64, 3
MODES = [("default", []), ("-perceptual", ["-perceptual"]), ("-dither 50", ["-dither", "50"]),
         ("-perceptual -dither 50", ["-perceptual", "-dither", "50"])]


def sky(x, y):
    """A dusk sky fading from deep blue to orange, a dark hill below the horizon."""
    horizon = 44 + 6 * math.sin(x / 13.0)
    if y > horizon:
        shade = 30 + (y - horizon) * 0.8
        return (int(shade * 0.9), int(shade * 1.1), int(shade * 0.6))
    t = y / horizon
    return (int(40 + 200 * t ** 1.5), int(50 + 110 * t ** 2), int(120 - 40 * t))


def tga(pixels):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, WIDTH, HEIGHT, 24, 0)
    rows = [b"".join(bytes((b, g, r)) for r, g, b in pixels[y * WIDTH:(y + 1) * WIDTH])
            for y in range(HEIGHT)]
    return header + b"".join(reversed(rows))  # bottom row first


def level0(wal_path, palette):
    with open(wal_path, "rb") as wal:
        data = wal.read()
    width, height = struct.unpack("<II", data[32:40])
    offset = struct.unpack("<I", data[40:44])[0]
    image = Image.new("RGB", (width, height))
    image.putdata([tuple(palette[i * 3:i * 3 + 3]) for i in data[offset:offset + width * height]])
    return image


def main():
    walsmith = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "walsmith")
    pixels = [sky(x, y) for y in range(HEIGHT) for x in range(WIDTH)]
    source = Image.new("RGB", (WIDTH, HEIGHT))
    source.putdata(pixels)
    palette = subprocess.run([os.path.join(ROOT, "build", "bench", "walsmith_bench_quality"),
                              "palette"], check=True, capture_output=True).stdout
    panels = [("source", source)]
    with tempfile.TemporaryDirectory() as work:
        for name, options in MODES:
            game = os.path.join(work, name.replace(" ", ""))
            os.makedirs(os.path.join(game, "textures", "sky"))
            with open(os.path.join(game, "textures", "sky", "dusk.tga"), "wb") as out:
                out.write(tga(pixels))
            subprocess.run([walsmith, "-q2palette", *options, game], check=True,
                           stdout=subprocess.DEVNULL)
            panels.append((name, level0(os.path.join(game, "textures", "sky", "dusk.wal"),
                                        palette)))
    gap, label = 8, 18
    picture = Image.new("RGB", (len(panels) * (WIDTH * SCALE + gap) + gap,
                                HEIGHT * SCALE + label + 2 * gap), (238, 238, 238))
    draw = ImageDraw.Draw(picture)
    for i, (name, image) in enumerate(panels):
        x = gap + i * (WIDTH * SCALE + gap)
        picture.paste(image.resize((WIDTH * SCALE, HEIGHT * SCALE), Image.NEAREST), (x, gap))
        draw.text((x, gap + HEIGHT * SCALE + 4), name, fill=(34, 34, 34))
    picture.save(OUTPUT, optimize=True)
    print(f"Wrote {OUTPUT}")


if __name__ == "__main__":
    main()
