#!/usr/bin/env python3
"""PNG images for the texture tool's tests and the image fuzz seeds, made here.

    make_png.py OUT.png WIDTH HEIGHT [PATTERN]   write a test picture

PATTERN is "gradient" (colour ramps across and down, alpha falling to the
right; the default) or "checker" (4-texel squares, opaque). As a module:
write_png(path, width, height, pixel) and read_png(path) -> (width, height,
rows of (r, g, b, a)) for 8-bit RGBA files without interlacing.
"""
import struct
import sys
import zlib


def _chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def write_png(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))
    data = (b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            _chunk(b'IDAT', zlib.compress(bytes(raw))) + _chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(data)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    at, idat, width, height = 8, b'', 0, 0
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour == 6 and interlace == 0, 'only 8-bit RGBA without interlacing'
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            predictor = [0, left, up, (left + up) // 2, _paeth(left, up, corner)][kind]
            line[i] = (line[i] + predictor) & 0xff
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return width, height, rows


def gradient(width, height):
    def pixel(x, y):
        return (x * 255 // max(width - 1, 1), y * 255 // max(height - 1, 1), 96 + (x + y) % 32,
                255 - x * 200 // max(width - 1, 1))
    return pixel


def checker(width, height):
    def pixel(x, y):
        return (255, 255, 255, 255) if (x // 4 + y // 4) % 2 else (20, 60, 200, 255)
    return pixel


if __name__ == '__main__':
    out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    pattern = {'gradient': gradient, 'checker': checker}[sys.argv[4] if len(sys.argv) > 4 else 'gradient']
    write_png(out, w, h, pattern(w, h))
