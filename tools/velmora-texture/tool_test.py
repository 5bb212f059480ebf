#!/usr/bin/env python3
"""Runs velmora-texture on PNG pictures made here and on its own output: every
format it converts to, with mips; DDS to DDS keeps the bytes; DDS to PNG gives
back the picture within what the format keeps; errors are one line and leave
the output as it was.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_png  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from tool_check import check, finish, read, run_tool  # noqa: E402

tool = sys.argv[1]


def run(*args, env=None):
    return run_tool(tool, *args, env=env)


def lum(p):
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]


# What each format gives back of a source texel (r, g, b, a), and how far off
# each channel may be. Bump formats carry colours as signed values, which
# read back as the same colours.
def colour(p):
    return p


def opaque(p):
    return (p[0], p[1], p[2], 255)


def bit_alpha(p):
    return (p[0], p[1], p[2], 255 if p[3] >= 128 else 0)


def grey(p):
    v = lum(p)
    return (v, v, v, 255)


def grey_alpha(p):
    v = lum(p)
    return (v, v, v, p[3])


def alpha_only(p):
    return (0, 0, 0, p[3])


def two(p):
    return (p[0], p[1], 255, 255)


def one(p):
    return (p[0], 255, 255, 255)


def dxt1(p):
    return p[:3] + (255,) if p[3] >= 128 else (0, 0, 0, 0)


FORMATS = {
    "A8R8G8B8": (colour, (0, 0, 0, 0)), "A8B8G8R8": (colour, (0, 0, 0, 0)), "X8R8G8B8": (opaque, (0, 0, 0, 0)),
    "X8B8G8R8": (opaque, (0, 0, 0, 0)), "R8G8B8": (opaque, (0, 0, 0, 0)), "R5G6B5": (opaque, (5, 3, 5, 0)),
    "X1R5G5B5": (opaque, (5, 5, 5, 0)), "A1R5G5B5": (bit_alpha, (5, 5, 5, 0)), "A4R4G4B4": (colour, (9, 9, 9, 9)),
    "X4R4G4B4": (opaque, (9, 9, 9, 0)), "R3G3B2": (opaque, (19, 19, 43, 0)), "A8R3G3B2": (colour, (19, 19, 43, 0)),
    "A2R10G10B10": (colour, (1, 1, 1, 43)), "A2B10G10R10": (colour, (1, 1, 1, 43)), "G16R16": (two, (1, 1, 0, 0)),
    "A16B16G16R16": (colour, (1, 1, 1, 1)), "L8": (grey, (1, 1, 1, 0)), "L16": (grey, (1, 1, 1, 0)),
    "A8L8": (grey_alpha, (1, 1, 1, 0)), "A4L4": (grey_alpha, (9, 9, 9, 9)), "A8": (alpha_only, (0, 0, 0, 0)),
    "V8U8": (two, (2, 2, 0, 0)), "V16U16": (two, (1, 1, 0, 0)), "L6V5U5": (opaque, (9, 9, 3, 0)),
    "X8L8V8U8": (opaque, (2, 2, 1, 0)), "Q8W8V8U8": (colour, (2, 2, 2, 2)), "A2W10V10U10": (colour, (1, 1, 1, 43)),
    "Q16W16V16U16": (colour, (1, 1, 1, 1)), "R16F": (one, (1, 0, 0, 0)), "G16R16F": (two, (1, 1, 0, 0)),
    "A16B16G16R16F": (colour, (1, 1, 1, 1)), "R32F": (one, (1, 0, 0, 0)), "G32R32F": (two, (1, 1, 0, 0)),
    "A32B32G32R32F": (colour, (1, 1, 1, 1)), "DXT1": (dxt1, (24, 24, 24, 0)), "DXT2": (colour, (24, 24, 24, 9)),
    "DXT3": (colour, (24, 24, 24, 9)), "DXT4": (colour, (24, 24, 24, 12)), "DXT5": (colour, (24, 24, 24, 12)),
}


def worst_difference(source_rows, rows, model, tolerance):
    """The first channel of the first texel beyond tolerance, or None."""
    for y, (want_row, got_row) in enumerate(zip(source_rows, rows)):
        for x, (src, got) in enumerate(zip(want_row, got_row)):
            want = model(src)
            for c in range(4):
                if abs(got[c] - want[c]) > tolerance[c] + 0.5:
                    return "texel (%d,%d) channel %d: %s for %s" % (x, y, c, got, want)
    return None


def print_fields(output):
    fields = {}
    for line in output.decode().splitlines():
        name, _, value = line.partition("\t")
        fields.setdefault(name, value)
    return fields


with tempfile.TemporaryDirectory() as tmp:
    source = os.path.join(tmp, "picture.png")
    make_png.write_png(source, 37, 21, make_png.gradient(37, 21))
    _, _, source_rows = make_png.read_png(source)

    for name, (model, tolerance) in FORMATS.items():
        dds = os.path.join(tmp, name + ".dds")
        r = run("convert", "--format", name, source, dds)
        check("convert to " + name, r.returncode == 0 and r.stdout == b"" and r.stderr == b"", r.stderr)
        r = run("print", dds)
        fields = print_fields(r.stdout)
        check("print " + name, r.returncode == 0 and fields.get("format") == name and fields.get("width") == "37" and
              fields.get("height") == "21" and fields.get("mipMapCount") == "6" and "level 5" in fields, r.stdout)
        again = os.path.join(tmp, name + ".again.dds")
        r = run("convert", dds, again)
        check("bytes kept " + name, r.returncode == 0 and read(again) == read(dds), r.stderr)
        back = os.path.join(tmp, name + ".png")
        r = run("convert", dds, back)
        check("back to PNG " + name, r.returncode == 0, r.stderr)
        if r.returncode == 0:
            width, height, rows = make_png.read_png(back)
            problem = worst_difference(source_rows, rows, model, tolerance)
            check("pixels " + name, (width, height) == (37, 21) and problem is None, problem)

    # A single level, a smaller size, and the engine's way of loading a
    # smaller texture: level 2 of the chain as it is stored.
    argb = os.path.join(tmp, "A8R8G8B8.dds")
    r = run("convert", "--levels", "1", "--size", "20x10", source, os.path.join(tmp, "one.dds"))
    fields = print_fields(run("print", os.path.join(tmp, "one.dds")).stdout)
    check("one level", r.returncode == 0 and fields.get("mipMapCount") == "1" and fields.get("width") == "20" and
          "level 1" not in fields, fields)
    r = run("convert", "--size", "9x5", argb, os.path.join(tmp, "quarter.dds"))
    quarter = read(os.path.join(tmp, "quarter.dds"))
    whole = read(argb)
    level2 = 128 + 37 * 21 * 4 + 18 * 10 * 4
    check("lower level taken", r.returncode == 0 and quarter[128:] == whole[level2:], len(quarter))
    r = run("convert", "--format", "DXT5", "--size", "9x5", argb, os.path.join(tmp, "quarter5.dds"))
    check("lower level converted", r.returncode == 0 and
          print_fields(run("print", os.path.join(tmp, "quarter5.dds")).stdout).get("mipMapCount") == "4")

    # Errors: one line on stderr, exit 1, the output untouched.
    kept = os.path.join(tmp, "kept.dds")
    with open(kept, "wb") as f:
        f.write(b"old")
    truncated = os.path.join(tmp, "truncated.dds")
    with open(truncated, "wb") as f:
        f.write(whole[:500])
    too_many = bytearray(whole)
    too_many[28:32] = (17).to_bytes(4, "little")
    with open(os.path.join(tmp, "levels.dds"), "wb") as f:
        f.write(too_many)
    with open(os.path.join(tmp, "text.txt"), "wb") as f:
        f.write(b"not a picture")
    errors = [
        (("convert", truncated, kept), "cannot be read: its levels need more bytes than it holds"),
        (("convert", os.path.join(tmp, "levels.dds"), kept), "cannot be read: it has more than 16 mip levels"),
        (("convert", os.path.join(tmp, "text.txt"), kept), "is neither a PNG nor a DDS image"),
        (("convert", os.path.join(tmp, "missing.png"), kept), "cannot read"),
        (("convert", "--format", "P8", source, kept), "textures are not converted to P8"),
        (("convert", "--format", "RGBA9", source, kept), "unknown format \"RGBA9\""),
        (("convert", "--levels", "0", source, kept), "the level count must be 1 to 16"),
        (("convert", "--levels", "7", source, kept), "a 37x21 texture has at most 6 levels"),
        (("convert", "--size", "20", source, kept), "the size must be WIDTHxHEIGHT"),
        (("convert", "--size", "64x64", argb, kept), "made smaller, never larger"),
        (("convert", "--colour", "red", source, kept), "unknown option --colour"),
        (("print", truncated), "cannot be read: its levels need more bytes than it holds"),
        (("print", os.path.join(tmp, "text.txt")), "is not a DDS file: it is shorter than a DDS header"),
        (("frobnicate", source), "usage:"),
    ]
    for args, message in errors:
        r = run(*args)
        lines = r.stderr.decode().strip().splitlines()
        check("error " + " ".join(os.path.basename(a) for a in args), r.returncode == 1 and len(lines) == 1 and
              message in lines[0] and read(kept) == b"old", r.stderr)
    # print shows the header it could read before saying why the rest cannot be.
    r = run("print", truncated)
    check("print truncated header", print_fields(r.stdout).get("width") == "37")

    # A write that fails at any step leaves the old file.
    for fault in ("open", "no-space:0", "read-back", "rename"):
        r = run("convert", source, kept, env={"VELMORA_FAULT": fault})
        check("fault " + fault, r.returncode == 1 and read(kept) == b"old" and
              len(r.stderr.decode().strip().splitlines()) == 1 and
              not os.path.exists(os.path.join(tmp, ".kept.dds.tmp")), r.stderr)
    r = run("convert", source, kept)
    check("replace", r.returncode == 0 and read(kept)[:4] == b"DDS ")

    # Texture files: written through the engine's writer, enciphered head on
    # request; no key, no file.
    texture = os.path.join(tmp, "tex.d3dtx")
    r = run("convert", "--format", "DXT5", source, texture)
    check("d3dtx of partial blocks", r.returncode == 1 and "whole blocks" in r.stderr.decode(), r.stderr)
    r = run("convert", "--format", "DXT5", "--size", "36x20", source, texture)
    check("d3dtx", r.returncode == 0 and os.path.getsize(texture) > 36 * 20, r.stderr)
    # The engine's traces (a texture released, the cache flushed) are no news:
    # a tool that succeeds says nothing.
    check("d3dtx says nothing", r.stdout == b"" and r.stderr == b"", r.stdout + r.stderr)
    plain = read(texture) if os.path.exists(texture) else b""
    r = run("convert", "--format", "DXT5", "--size", "36x20", "--encrypt", "--may-skip-levels", source, texture)
    check("d3dtx enciphered", r.returncode == 0 and len(read(texture)) == len(plain) and read(texture) != plain,
          r.stderr)
    with open(kept, "wb") as f:
        f.write(b"old")
    r = run("convert", source, kept.replace(".dds", ".d3dtx"), env={"VELMORA_KEY_FILE": "/nonexistent"})
    check("d3dtx without key", r.returncode == 1 and "without the cipher key" in r.stderr.decode() and
          not os.path.exists(kept.replace(".dds", ".d3dtx")), r.stderr)

finish()
