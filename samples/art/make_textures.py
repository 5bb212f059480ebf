#!/usr/bin/env python3
"""Draws the sample game's texture pictures as PNG files (8-bit RGB, 64 x 64),
so that no binary picture is kept in the repository.
    make_textures.py OUT_FOLDER
writes floor.png, crate.png, keeper.png and screen.png into OUT_FOLDER."""
import os
import struct
import sys
import zlib

SIZE = 64


def write_png(path, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + bytes(c for rgb in row for c in rgb) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    # Written beside the target and renamed, so a build never sees half a file.
    with open(path + ".tmp", "wb") as out:
        out.write(data)
    os.replace(path + ".tmp", path)


def shade(rgb, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in rgb)


def picture(pixel):
    return [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]


def floor():
    # Four stone tiles a repeat, two tones, with dark grout between them.
    light, dark, grout = (168, 160, 146), (132, 126, 116), (60, 56, 52)

    def pixel(x, y):
        if x % 32 < 2 or y % 32 < 2:
            return grout
        tile = light if (x // 32 + y // 32) % 2 == 0 else dark
        return shade(tile, 1.0 - 0.06 * ((x * 7 + y * 13) % 5) / 4)

    return picture(pixel)


def crate():
    # Planks with a dark frame and a diagonal brace.
    wood, frame, seam = (176, 118, 58), (96, 58, 26), (120, 76, 36)

    def pixel(x, y):
        if x < 6 or x >= SIZE - 6 or y < 6 or y >= SIZE - 6 or abs(x - y) < 4:
            return frame
        if y % 13 == 0:
            return seam
        return shade(wood, 0.92 + 0.08 * ((x // 3 + y) % 3) / 2)

    return picture(pixel)


def keeper():
    # A blue coat, a pale face band near the top and a belt.
    coat, face, belt = (52, 84, 170), (226, 190, 160), (40, 30, 24)

    def pixel(x, y):
        if 6 <= y < 18:
            return face
        if 38 <= y < 42:
            return belt
        return shade(coat, 1.0 if x % 16 else 0.8)

    return picture(pixel)


def screen():
    # The hall's screen before its movie has a frame: dark glass in a frame.
    glass, frame = (24, 28, 34), (70, 70, 76)

    def pixel(x, y):
        return frame if x < 3 or x >= SIZE - 3 or y < 3 or y >= SIZE - 3 else glass

    return picture(pixel)


def main():
    if len(sys.argv) != 2:
        sys.exit("make_textures.py OUT_FOLDER")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, draw in (("floor", floor), ("crate", crate), ("keeper", keeper), ("screen", screen)):
        write_png(os.path.join(sys.argv[1], name + ".png"), draw())


if __name__ == "__main__":
    main()
