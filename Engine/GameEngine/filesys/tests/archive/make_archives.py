#!/usr/bin/env python3
"""Writes kvarch test archives from the format description (independent of the engine's writer).

usage: make_archives.py KEYFILE OUTDIR
OUTDIR gets the archives, one folder of expected member bytes per good archive, and
manifest.txt with lines "good ARCHIVE" / "member ARCHIVE NAME EXPECTFILE" / "bad ARCHIVE".
"""
import os
import random
import struct
import sys
import zlib


# --- Blowfish: published key schedule, the engine's buffer routines ---------------------------

def pi_hex_words(count):
    """The fractional hex digits of pi as u32 words (the published initial tables)."""
    bits = count * 32 + 64
    one = 1 << bits

    def arctan_inv(x):
        total = term = one // x
        x2, n, sign = x * x, 1, 1
        while term:
            term //= x2
            n += 2
            sign = -sign
            total += sign * (term // n)
        return total

    pi = 16 * arctan_inv(5) - 4 * arctan_inv(239)
    frac = pi - 3 * one
    frac >>= 64
    words = []
    for i in range(count):
        words.append((frac >> ((count - 1 - i) * 32)) & 0xFFFFFFFF)
    return words


class Blowfish:
    def __init__(self, key):
        w = pi_hex_words(18 + 4 * 256)
        self.P = w[:18]
        self.S = [w[18 + 256 * b: 18 + 256 * (b + 1)] for b in range(4)]
        key = key.split(b"\0")[0]
        j = 0
        for i in range(18):
            word = 0
            for _ in range(4):
                word = (word << 8) | key[j]
                j = (j + 1) % len(key)
            self.P[i] ^= word
        l = r = 0
        for i in range(0, 18, 2):
            l, r = self.block(l, r)
            self.P[i], self.P[i + 1] = l, r
        for b in range(4):
            for i in range(0, 256, 2):
                l, r = self.block(l, r)
                self.S[b][i], self.S[b][i + 1] = l, r

    def F(self, x):
        S = self.S
        return ((((S[0][x >> 24] + S[1][(x >> 16) & 255]) & 0xFFFFFFFF) ^ S[2][(x >> 8) & 255]) + S[3][x & 255]) & 0xFFFFFFFF

    def block(self, l, r):
        P = self.P
        l ^= P[0]
        for i in range(1, 16, 2):
            r ^= self.F(l) ^ P[i]
            l ^= self.F(r) ^ P[i + 1]
        return r ^ P[17], l

    def encrypt(self, data):
        """Enciphers the whole 8-byte blocks; a tail stays plain."""
        P = self.P
        order = [3, 4, 1, 2] + list(range(5, 17))
        out = bytearray(data)
        for at in range(0, len(data) - len(data) % 8, 8):
            l, r = struct.unpack_from("<II", out, at)
            l ^= P[0]
            for k in range(0, 16, 2):
                r ^= self.F(l) ^ P[order[k]]
                l ^= self.F(r) ^ P[order[k + 1]]
            struct.pack_into("<II", out, at, r ^ P[17], l)
        return bytes(out)


# --- archive writer ---------------------------------------------------------------------------

def deflate_raw(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def build(version, members, cipher=None, chunked=False, chunk_kb=64, folders=(), data_size=None,
          mutate=None):
    """members: list of (name, offset, bytes) in table order; data laid out at the offsets."""
    end = max([off + len(b) for _, off, b in members] + [0])
    stream = bytearray(end)
    for _, off, b in members:
        stream[off:off + len(b)] = b
    table = u32(len(folders))
    for f in folders:
        table += u32(len(f)) + f.encode()
    table += u32(len(members))
    for name, off, b in members:
        table += u32(len(name)) + name.encode() + u32(0) + u32(off) + u32(len(b))
    if mutate and "table" in mutate:
        table = mutate["table"](table)
    crc = zlib.crc32(table) & 0xFFFFFFFF
    if mutate and "crc" in mutate:
        crc ^= 1
    stored_table = cipher.encrypt(table) if cipher else table

    chunk_sizes, data = [], bytes(stream)
    if chunked:
        size = chunk_kb * 1024
        if len(stream) % size:
            stream += bytes(size - len(stream) % size)
        parts = []
        for at in range(0, len(stream), size):
            chunk = bytes(stream[at:at + size])
            packed = deflate_raw(chunk)
            stored = packed if len(packed) < size else chunk
            if mutate and "chunk" in mutate and at == 0:
                stored = mutate["chunk"](stored)
            if cipher:
                stored = cipher.encrypt(stored)
            parts.append(stored)
            chunk_sizes.append(len(stored))
        data = b"".join(parts)
    if mutate and "chunk_sizes" in mutate:
        chunk_sizes = mutate["chunk_sizes"](chunk_sizes)

    if version < 1:
        # The header-less form: a first word below 1 is the table size, so only an empty table fits.
        return u32(0) + data
    h = u32(version) + u32(1 if cipher else 0)
    if version >= 2:
        h += u32(2)
    if version >= 3:
        h += u32(2 if chunked else 1) + u32(len(chunk_sizes)) + b"".join(u32(s) for s in chunk_sizes)
        h += u32(len(data) if data_size is None else data_size)
    if version >= 4:
        h += u32(0) + u32(0)
    if version >= 5:
        h += u32(0) + u32(0)
    if version >= 7:
        h += u32(mutate["header_kb"] if mutate and "header_kb" in mutate else chunk_kb)
    if version >= 8:
        h += b"\0"
    if version >= 9:
        h += u32(crc)
    h += u32(len(table) if not (mutate and "table_size" in mutate) else mutate["table_size"])
    if version >= 6 and chunked:
        packed = deflate_raw(stored_table)
        if mutate and "packed_table" in mutate:
            packed = mutate["packed_table"](packed)
        h += u32(len(packed)) + packed
    else:
        h += stored_table
    out = h + data
    if mutate and "truncate" in mutate:
        out = out[:mutate["truncate"]]
    return out


def payload(rng, n, kind):
    if kind == "zeros":
        return bytes(n)
    if kind == "text":
        words = [b"alpha ", b"beta ", b"gamma ", b"delta\n"]
        return b"".join(rng.choice(words) for _ in range(n // 4 + 1))[:n]
    return rng.randbytes(n)


def layout(names_sizes, rng, gap=0):
    members, off = [], 0
    for name, size, kind in names_sizes:
        members.append((name, off, payload(rng, size, kind)))
        off += size + gap
    return members


def main():
    key_file, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(key_file, "rb") as f:
        cipher = Blowfish(f.read())
    rng = random.Random(1234)
    manifest = []

    def good(name, blob, members):
        with open(os.path.join(out, name), "wb") as f:
            f.write(blob)
        manifest.append("good %s" % name)
        exp = os.path.join(out, name + ".expect")
        os.makedirs(exp, exist_ok=True)
        seen = set()
        for member, _, b in members:
            if member in seen:
                continue
            seen.add(member)
            with open(os.path.join(exp, member), "wb") as f:
                f.write(b)
            manifest.append("member %s %s %s" % (name, member, os.path.join(exp, member)))

    def bad(name, blob):
        with open(os.path.join(out, name), "wb") as f:
            f.write(blob)
        manifest.append("bad %s" % name)

    members_plan = [("a.lua", 3000, "text"), ("big.bin", 150000, "random"), ("empty.txt", 0, "zeros"),
                    ("z.dat", 70000, "zeros"), ("mid.txt", 9000, "text")]
    for version in range(0, 10):
        for chunked in ([False, True] if version >= 3 else [False]):
            for enc in ([False, True] if version >= 1 else [False]):
                members = layout(members_plan, rng, gap=3) if version >= 1 else []
                kb = 4 if version >= 7 else 64
                blob = build(version, members, cipher if enc else None, chunked, kb, folders=["data/scripts"])
                good("v%d_%s_%s.kvarch" % (version, "chunk" if chunked else "raw", "enc" if enc else "plain"),
                     blob, members)

    # Duplicate copies of one file; the same bytes at each copy.
    dup = payload(rng, 500, "text")
    members = [("dup.txt", 0, dup), ("other.bin", 600, payload(rng, 4000, "random")),
               ("dup.txt", 5000, dup), ("dup.txt", 9000, dup)]
    good("dupes.kvarch", build(9, members), members)

    # A global archive and a child that falls back to it.
    gm = layout([("shared.lua", 777, "text"), ("only_global.txt", 100, "text")], rng)
    good("global_x.kvarch", build(9, gm, cipher), gm)
    cm = layout([("child.txt", 300, "text")], rng)
    good("data_x.kvarch", build(9, cm, cipher), cm)

    # The chunk-size field means something only in chunked archives: raw ones keep
    # whatever they hold (the reader neither checks nor uses it).
    raw = layout([("kept.txt", 1500, "text"), ("also.bin", 700, "random")], rng)
    good("raw_kb0.kvarch", build(9, raw, mutate={"header_kb": 0}), raw)
    good("raw_kb_huge.kvarch", build(9, raw, cipher, mutate={"header_kb": 0xFFFFFFFF}), raw)

    base = layout([("one.txt", 2000, "text"), ("two.bin", 9000, "random")], rng)
    corrupt = {
        "bad_truncated_header.kvarch": build(9, base, mutate={"truncate": 10}),
        "bad_crc.kvarch": build(9, base, mutate={"crc": True}),
        "bad_table_size.kvarch": build(9, base, mutate={"table_size": 0x7FFFFFF0}),
        "bad_name_length.kvarch": build(9, base, mutate={"table": lambda t: t[:8] + u32(0xFFFFFF) + t[12:]}),
        "bad_file_count.kvarch": build(4, base, mutate={"table": lambda t: t[:4] + u32(0x40000000) + t[8:]}),
        "bad_offset.kvarch": build(9, [("x.bin", 0, b"abc")],
                                   mutate={"table": lambda t: t[:-8] + u32(0x7000000) + t[-4:]}),
        "bad_size_past_end.kvarch": build(2, base, mutate={"truncate": 200}),
        "bad_chunk_size.kvarch": build(9, base, chunked=True, chunk_kb=4,
                                       mutate={"chunk_sizes": lambda s: [0xFFFFFFF] + s[1:]}),
        "bad_chunk_missing.kvarch": build(9, base, chunked=True, chunk_kb=4,
                                          mutate={"chunk_sizes": lambda s: s[:1]}),
        "bad_packed_table.kvarch": build(9, base, chunked=True, chunk_kb=4,
                                         mutate={"packed_table": lambda p: p[: len(p) // 2]}),
        "bad_version.kvarch": u32(77) + bytes(64),
        "bad_chunk_kb.kvarch": build(9, base, chunked=True, chunk_kb=4, mutate={"header_kb": 0}),
        "bad_empty.kvarch": b"",
        # Size claims far beyond what the file holds: refused before anything is allocated for them.
        "bad_table_claim.kvarch": build(9, base, mutate={"table_size": 0x0FFFFFF0, "truncate": 708}),
        "bad_table_inflate_claim.kvarch": build(9, base, chunked=True, chunk_kb=4, mutate={
            "table_size": 0x06000000, "packed_table": lambda p: deflate_raw(rng.randbytes(100000))}),
    }
    for name, blob in corrupt.items():
        bad(name, blob)

    # Readable header and table, but a damaged first chunk: the member read must fail cleanly.
    dm = layout([("chunks.txt", 20000, "text")], rng)
    blob = build(9, dm, chunked=True, chunk_kb=4, mutate={"chunk": lambda c: bytes([c[0] ^ 0xFF]) + b"\xff" * 7 + c[8:]})
    with open(os.path.join(out, "damaged_chunk.kvarch"), "wb") as f:
        f.write(blob)
    manifest.append("damaged damaged_chunk.kvarch")

    # A chunk stored in 0 bytes is a deflate stream that does not inflate: only
    # reads that touch it fail; the members in other chunks read as usual.
    em = layout([("first.txt", 3000, "text"), ("second.txt", 9000, "text")], rng, gap=4096 - 3000)
    blob = build(9, em, chunked=True, chunk_kb=4, mutate={"chunk": lambda c: b""})
    with open(os.path.join(out, "empty_chunk.kvarch"), "wb") as f:
        f.write(blob)
    manifest.append("damaged empty_chunk.kvarch")
    exp = os.path.join(out, "empty_chunk.kvarch.expect")
    os.makedirs(exp, exist_ok=True)
    with open(os.path.join(exp, "second.txt"), "wb") as f:
        f.write(em[1][2])

    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
