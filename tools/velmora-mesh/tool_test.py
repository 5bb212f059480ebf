#!/usr/bin/env python3
"""Runs velmora-mesh on the descriptions of the mesh fuzz seeds: each writes,
prints back what it described, and writes the same bytes twice; bad input is
one line on stderr and leaves the output as it was.
usage: tool_test.py TOOL"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
seeds = os.path.join(root, "Engine", "GameEngine", "renderobjects", "fuzz", "seeds")
run = tool_check.keyed_runner(tool)


def one_line_error(name, result):
    tool_check.one_line_error("velmora-mesh", name, result)


with tempfile.TemporaryDirectory() as work:
    cube = os.path.join(work, "cube.d3dmesh")
    out, bytes_one = tool_check.write_twice_and_print(run, os.path.join(seeds, "cube.txt"), cube, "cube")
    for line in ["name\tcube.d3dmesh", "version\t2", "flags\t0x47", "vertices\t24", "indices\t36",
                 "texture\t0\tcrate.d3dtx", "texture\t1\tlid.d3dtx", "set\t0\tstart\t0\ttriangles\t8\ttexture\t0\toctree\tyes",
                 "set\t1\tstart\t24\ttriangles\t4\ttexture\t1\toctree\tno", "  buffers\t1"]:
        check("cube prints " + repr(line), line + "\n" in out, out)

    quad = os.path.join(work, "quad.d3dmesh")
    made = run("write", os.path.join(seeds, "quad.obj"), quad)
    check("an OBJ file writes", made.returncode == 0, made.stderr.decode())
    out = run("print", quad).stdout.decode()
    for line in ["vertices\t5", "indices\t9", "texture\t1\troof.d3dtx", "buffer\t0x4\tvertices\t5\tsize\t12"]:
        check("quad prints " + repr(line), line + "\n" in out, out)

    plain = os.path.join(work, "plain.d3dmesh")
    run("write", os.path.join(seeds, "plain.txt"), plain)
    out = run("print", plain).stdout.decode()
    check("vertex alpha is written", "flags\t0x803\n" in out and "buffer\t0x800" in out, out)

    skinned = os.path.join(work, "skinned.d3dmesh")
    made = run("write", os.path.join(seeds, "skinned.txt"), skinned)
    check("a skinned mesh writes", made.returncode == 0, made.stderr.decode())
    out = run("print", skinned).stdout.decode()
    for line in ["flags\t0x33", "deformable\tyes", "palette\t0\tbones\t2", "buffer\t0x10\tvertices\t6\tsize\t12",
                 "buffer\t0x20\tvertices\t6\tsize\t4", "  palette\t0",
                 # Each vertex's palette entries and weights.
                 "skin\t0\t0 1", "skin\t2\t0 0.5\t1 0.5", "skin\t5\t1 1"]:
        check("skinned prints " + repr(line), line + "\n" in out, out)
    # The palette's bones by their names' checksums: two, and different.
    bones = re.findall(r"^  bone\t(\d)\t([0-9a-f]{16})$", out, re.M)
    check("skinned prints its two bones", [b[0] for b in bones] == ["0", "1"] and bones[0][1] != bones[1][1], out)

    bad = os.path.join(work, "bad.txt")
    with open(bad, "w") as f:
        f.write("v 0 0 0\ntri 0 1 2\n")
    result = run("write", bad, cube)
    one_line_error("a triangle past the vertices", result)
    check("names the line", b"line 2" in result.stderr, result.stderr.decode())
    check("the old file stays", read(cube) == bytes_one)

    one_line_error("no key", run("write", os.path.join(seeds, "cube.txt"), cube,
                                 env={"VELMORA_KEY_FILE": os.path.join(work, "none.key")}))
    check("the old file stays without a key", read(cube) == bytes_one)

    junk = os.path.join(work, "junk.d3dmesh")
    with open(junk, "wb") as f:
        f.write(bytes_one[: len(bytes_one) // 2])
    one_line_error("a cut file", run("print", junk))
    one_line_error("no arguments", run())

finish()
