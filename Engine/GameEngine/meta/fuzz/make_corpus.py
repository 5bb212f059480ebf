#!/usr/bin/env python3
"""Writes the seed files of MetaStreamFuzz: a small record in every container
magic, kept shorter than one block so that no cipher is needed to build them.
Usage: make_corpus.py VERSION_CRC_HEX [OUT_DIR]"""
import os
import struct
import sys


def crc64(text):
    # ECMA-182, MSB first, initial 0, no final xor, over the lower-cased text.
    crc = 0
    for byte in text.lower().encode():
        crc ^= byte << 56
        for _ in range(8):
            crc = ((crc << 1) ^ 0x42F0E1EBA9EA3693) if crc & (1 << 63) else crc << 1
            crc &= (1 << 64) - 1
    return crc


def record(a, text, flag):
    body = text.encode()
    return struct.pack('<iI', a, 8 + len(body)) + struct.pack('<I', len(body)) + body + (b'1' if flag else b'0')


MAGICS = [(0x4D42494E, 1), (0x4D424553, 1), (0x64AFDEFB, 2), (0xEB794091, 2),
          (0xFB4A1764, 2), (0x4D545245, 3), (0x64AFDEAA, 3)]


def main():
    crc = int(sys.argv[1], 16)
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), 'corpus', 'MetaStreamFuzz')
    os.makedirs(out, exist_ok=True)
    name = 'MetaTest::Record'
    for magic, fmt in MAGICS:
        if fmt == 3:
            entry = struct.pack('<QI', crc64(name), crc)
        else:
            entry = struct.pack('<I', len(name)) + name.encode() + struct.pack('<I', crc)
        data = struct.pack('<II', magic, 1) + entry + record(7, 'seed text', True)
        with open(os.path.join(out, '%08x.rec' % magic), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
