#!/usr/bin/env python3
"""Writes the zip test fixtures with Python's own zipfile module.

usage: make_zips.py OUTDIR
OUTDIR gets the zips (some inside folders a/ and b/) and, for every entry a
lookup should find, its expected bytes under expect/<zip path>/<lower-cased bare name>.
"""
import os
import random
import struct
import sys
import zipfile

STORED = zipfile.ZIP_STORED
DEFLATED = zipfile.ZIP_DEFLATED
# A private extra-field block: header id 0xCAFE, four bytes of data.
EXTRA = struct.pack("<HH", 0xCAFE, 4) + b"xtra"


def noise(seed, size):
    """Bytes that deflate compresses a little but not to nothing."""
    rng = random.Random(seed)
    words = [bytes(rng.randrange(32, 127) for _ in range(rng.randrange(3, 9))) for _ in range(400)]
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words)
        out += bytes([rng.randrange(256)]) if rng.random() < 0.2 else b" "
    return bytes(out[:size])


def write_zip(path, entries):
    """entries: (name, data, compression, extra) in central-directory order."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with zipfile.ZipFile(path, "w") as z:
        for name, data, compression, extra in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
            info.compress_type = compression
            info.extra = extra
            if name.endswith("/"):
                info.external_attr = 0o40755 << 16
            z.writestr(info, data)
    return open(path, "rb").read()


def expect(out, zip_path, key, data):
    folder = os.path.join(out, "expect", zip_path)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, key), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    level = noise(1, 300000)
    mixed = [
        ("readme.txt", b"mixed readme\n", STORED, b""),
        ("data/", b"", STORED, b""),
        ("data/Level.bin", level, DEFLATED, b""),
        ("Scripts/Intro.LUA", b"-- intro from the Scripts folder\n", DEFLATED, b""),
        ("intro.lua", b"-- intro at the root, listed later\n", STORED, b""),
        ("extra/WithExtra.dat", noise(2, 5000), DEFLATED, EXTRA),
        ("stored_extra.bin", noise(3, 700), STORED, EXTRA),
        ("empty.txt", b"", STORED, b""),
        ("noext", b"no extension", DEFLATED, b""),
        ("a.b", b"dot", STORED, b""),
        ("axb", b"no dot", STORED, b""),
    ]
    write_zip(os.path.join(out, "mixed.zip"), mixed)
    for name, data, _, _ in mixed:
        key = name.rsplit("/", 1)[-1].lower()
        if key and name != "Scripts/Intro.LUA":
            expect(out, "mixed.zip", key, data)

    # The folder entry listed after the root one wins here.
    write_zip(os.path.join(out, "order.zip"), [
        ("Intro.lua", b"root first\n", STORED, b""),
        ("deep/er/INTRO.LUA", b"folder second\n", DEFLATED, b""),
    ])
    expect(out, "order.zip", "intro.lua", b"folder second\n")

    second = [
        ("readme.txt", b"second readme, not the mixed one\n", DEFLATED, b""),
        ("Other.TXT", noise(4, 20000), DEFLATED, EXTRA),
    ]
    write_zip(os.path.join(out, "second.zip"), second)
    expect(out, "second.zip", "readme.txt", second[0][1])
    expect(out, "second.zip", "other.txt", second[1][1])

    # The same zip name in two folders, different contents.
    for folder, text in (("a", b"pack in a\n"), ("b", b"pack in b, longer\n")):
        write_zip(os.path.join(out, folder, "pack.zip"), [("pack.txt", text, DEFLATED, b"")])
        expect(out, folder + "/pack.zip", "pack.txt", text)

    inner = write_zip(os.path.join(out, "build", "inner.zip"), [("deep.txt", noise(5, 40000), DEFLATED, b"")])
    expect(out, "inner.zip", "deep.txt", noise(5, 40000))
    os.remove(os.path.join(out, "build", "inner.zip"))
    os.rmdir(os.path.join(out, "build"))
    write_zip(os.path.join(out, "nested.zip"), [
        ("note.txt", b"outer note\n", STORED, b""),
        ("inner.zip", inner, DEFLATED, b""),
    ])

    write_zip(os.path.join(out, "empty", "empty.zip"), [])

    # Damaged files, each in its own folder so that they can be mounted alone.
    good = open(os.path.join(out, "mixed.zip"), "rb").read()
    damaged = {
        "garbage": bytes(random.Random(9).randrange(256) for _ in range(3000)),
        "halved": good[: len(good) // 2],
        "cut_end": good[:-10],
        "tiny": b"PK\x05\x06",
    }
    # Entry data flipped: the list reads, the inflate fails.
    raw = bytearray(write_zip(os.path.join(out, "bad", "baddata.zip"), [
        ("fine.txt", b"fine\n", STORED, b""),
        ("broken.bin", noise(6, 50000), DEFLATED, b""),
    ]))
    start = raw.index(b"PK\x03\x04", 10)
    for i in range(start + 60, start + 400):
        raw[i] ^= 0x5A
    damaged["baddata"] = bytes(raw)
    # A local header whose signature is gone: the entry cannot be opened.
    raw = bytearray(write_zip(os.path.join(out, "bad", "badlocal.zip"), [("lost.txt", b"lost\n", STORED, b"")]))
    raw[0:4] = b"XXXX"
    damaged["badlocal"] = bytes(raw)
    # A central directory that claims far more entries and bytes than it has.
    raw = bytearray(good)
    end = raw.rindex(b"PK\x05\x06")
    raw[end + 8:end + 12] = struct.pack("<HH", 0xFFFE, 0xFFFE)
    damaged["counts"] = bytes(raw)
    os.remove(os.path.join(out, "bad", "baddata.zip"))
    os.remove(os.path.join(out, "bad", "badlocal.zip"))
    for name, data in damaged.items():
        os.makedirs(os.path.join(out, "bad", name), exist_ok=True)
        with open(os.path.join(out, "bad", name, name + ".zip"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
