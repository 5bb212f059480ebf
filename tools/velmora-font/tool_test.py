#!/usr/bin/env python3
"""Runs velmora-font on a DejaVu font: the font file it writes reads back
through the engine with its metrics, 256 glyph records and texture pages; a
smaller page size spreads the glyphs over more pages; errors are one line and
leave the output as it was.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from tool_check import check, finish, read, run_tool  # noqa: E402

tool = sys.argv[1]
ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run(*args, env=None):
    return run_tool(tool, *args, env=env)


def fields(text):
    lines = [line.split("\t") for line in text.decode().splitlines()]
    values = {line[0]: line[1:] for line in lines if line[0] not in ("page", "glyph")}
    pages = [line for line in lines if line[0] == "page"]
    glyphs = {int(line[1]): line for line in lines if line[0] == "glyph"}
    return values, pages, glyphs


with tempfile.TemporaryDirectory() as work:
    out = os.path.join(work, "Sans.font")
    made = run("make", "--size", "16", ttf, out)
    check("make", made.returncode == 0, made.stderr)
    printed = run("print", out)
    check("print", printed.returncode == 0, printed.stderr)
    values, pages, glyphs = fields(printed.stdout)
    check("name", values.get("name") == ["DejaVu Sans"], values.get("name"))
    check("glyph records", values.get("glyphs") == ["256"], values.get("glyphs"))
    check("one page", values.get("pages") == ["1"] and pages[0][2] == "256x256", pages)
    height = float(values["height"][0])
    check("line height", 16 <= height <= 24, height)
    a = glyphs.get(65)
    check("A has an image", a is not None and float(a[5]) > 0 and float(a[7]) == height, a)
    check("space keeps its own cell", 32 in glyphs and float(glyphs[32][5]) > 0, glyphs.get(32))
    check("record 0 is the space's", 0 in glyphs and glyphs[0][4:] == glyphs[32][4:], glyphs.get(0))
    check("control bytes have no image", all(b not in glyphs for b in range(1, 32)))
    check("Latin-1 bytes index their records", 233 in glyphs)

    small = os.path.join(work, "Small.font")
    made = run("make", "--size", "16", "--page", "64", "--scale", "0.5", ttf, small)
    check("make small pages", made.returncode == 0, made.stderr)
    values, pages, glyphs = fields(run("print", small).stdout)
    check("more pages", int(values["pages"][0]) > 4, values.get("pages"))
    check("scale", values.get("scale") == ["0.5"], values.get("scale"))
    check("glyphs on later pages", any(int(g[3]) > 0 for g in glyphs.values()))

    before = open(out, "rb").read()
    for name, args, env in [
        ("not a font", ("make", out, out), None),
        ("bad size", ("make", "--size", "0", ttf, out), None),
        ("bad page", ("make", "--page", "100", ttf, out), None),
        ("unknown option", ("make", "--bold", "1", ttf, out), None),
        ("missing file", ("print", os.path.join(work, "none.font")), None),
        ("no cipher key", ("make", ttf, out), {"VELMORA_KEY_FILE": "/nonexistent"}),
    ]:
        result = run(*args, env=env)
        lines = result.stderr.decode().splitlines()
        check(name, result.returncode == 1 and len(lines) == 1 and lines[0].startswith("velmora-font: "),
              result.stderr)
    check("output untouched", open(out, "rb").read() == before)

finish()
