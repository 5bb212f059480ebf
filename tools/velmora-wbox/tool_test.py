#!/usr/bin/env python3
"""Runs velmora-wbox on the descriptions of the walk-box fuzz seeds and on an
OBJ file: each writes, prints back what the engine loads, and writes the same
bytes twice; bad input is one line on stderr and leaves the output as it was.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
seeds = os.path.join(root, "Engine", "GameEngine", "navigation", "fuzz", "seeds")
run = tool_check.keyed_runner(tool)


def one_line_error(name, result):
    tool_check.one_line_error("velmora-wbox", name, result)


def lines_of(out, kind):
    return [line for line in out.splitlines() if line.startswith(kind + "\t")]


with tempfile.TemporaryDirectory() as work:
    square = os.path.join(work, "Square.wbox")
    out, square_bytes = tool_check.write_twice_and_print(run, os.path.join(seeds, "square.txt"), square, "square")
    # The stored name gives way to the file's.
    check("the name is the file's", "name\tsquare.wbox\n" in out, out)
    check("two triangles", lines_of(out, "tri") == [
        "tri\t0\tcorners\t0 1 2\tflags\t0x0\tnormal\t0\tbuddy\t-1",
        "tri\t1\tcorners\t0 2 3\tflags\t0x0\tnormal\t0\tbuddy\t-1"], out)
    check("the diagonal links them", "  edge\t2\tbits\t0x2\tneighbour\t1\t0\tdir\t3\n" in out, out)
    check("corners move by the square root of two", out.count("\tscale\t1.41421\n") == 6, out)
    check("no quads", "quads\t0\n" in out, out)

    rooms = os.path.join(work, "quads.wbox")
    out, _ = tool_check.write_twice_and_print(run, os.path.join(seeds, "quads.txt"), rooms, "quads")
    tris = lines_of(out, "tri")
    check("quads become two triangles each after the stored ones", len(tris) == 7, out)
    check("the first quad's triangles", tris[3].startswith("tri\t3\tcorners\t1 4 2\t")
          and tris[4].startswith("tri\t4\tcorners\t5 2 4\t"), out)
    check("no vertex added for the quads", "verts\t11\n" in out, out)
    check("the degenerate bit beside the stored ones",
          "tri\t2\tcorners\t8 9 10\tflags\t0x60\tnormal\t7\tbuddy\t3" in tris, out)

    out, _ = tool_check.write_twice_and_print(run, os.path.join(seeds, "empty.txt"),
                                              os.path.join(work, "empty.wbox"), "empty")
    check("empty prints empty", "verts\t0\n" in out and "tris\t0\n" in out, out)

    obj = os.path.join(work, "floor.obj")
    with open(obj, "w") as f:
        f.write("# a floor\no floor\nv 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nvn 0 1 0\nv 2 0 0\n"
                "f 1//1 2//1 3//1 4//1\nf 2 5 3\n")
    floor = os.path.join(work, "floor.wbox")
    out, _ = tool_check.write_twice_and_print(run, obj, floor, "an OBJ file")
    check("the OBJ triangle, then its quad's two", [t.split("\t")[3] for t in lines_of(out, "tri")] ==
          ["1 4 2", "0 1 3", "2 3 1"], out)

    bad = os.path.join(work, "bad.txt")
    for text, why in [("tri 0 1 2\n", "a corner that names no vertex"),
                      ("v 0 0 0\nv 1 0 0\nv 0 0 1\nquad 0 1 2 3\n", "a quad corner past the vertices"),
                      ("v 0 0 inf\n", "a position that is not finite"),
                      ("v 0 0\n", "a vertex of two numbers"),
                      ("buddy 1\n", "a buddy before any triangle")]:
        with open(bad, "w") as f:
            f.write(text)
        result = run("write", bad, square)
        one_line_error(why, result)
        check(why + " names the line", b"line " in result.stderr, result.stderr.decode())
        check(why + " leaves the old file", read(square) == square_bytes)
    bad_obj = os.path.join(work, "bad.obj")
    with open(bad_obj, "w") as f:
        f.write("v 0 0 0\nf 1 2 3\n")
    one_line_error("an OBJ face past the vertices", run("write", bad_obj, square))

    one_line_error("no key", run("write", os.path.join(seeds, "square.txt"), square,
                                 env={"VELMORA_KEY_FILE": os.path.join(work, "none.key")}))
    check("the old file stays without a key", read(square) == square_bytes)

    junk = os.path.join(work, "junk.wbox")
    with open(junk, "wb") as f:
        f.write(square_bytes[: len(square_bytes) // 2])
    one_line_error("a cut file", run("print", junk))
    one_line_error("a missing file", run("print", os.path.join(work, "none.wbox")))
    one_line_error("no arguments", run())

finish()
