#!/usr/bin/env python3
"""Runs velmora-anim on the descriptions of the animation fuzz seeds: each
writes, prints back what it described, and writes the same bytes twice; bad
input is one line on stderr and leaves the output as it was.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
seeds = os.path.join(root, "Engine", "GameEngine", "animation", "fuzz", "seeds")
run = tool_check.keyed_runner(tool)


def one_line_error(name, result):
    tool_check.one_line_error("velmora-anim", name, result)


def field(out, name):
    for line in out.splitlines():
        if line.startswith(name + "\t"):
            return line.split("\t", 1)[1]
    return None


with tempfile.TemporaryDirectory() as work:
    walk = os.path.join(work, "walk.anm")
    out, bytes_one = tool_check.write_twice_and_print(run, os.path.join(seeds, "walk.txt"), walk, "walk")
    for line in ["version\t4", "flags\t0x3", "length\t2", "values\t9", "  key\t2\t2\t60.000000",
                 "  key\t0.5\t3\t1.000000,0.500000,0.250000,1.000000", "  key\t1\t1\tdoor"]:
        check("walk prints " + repr(line), line + "\n" in out, out)
    kinds = [line.split("\t")[4] for line in out.splitlines() if line.startswith("value\t")]
    check("the kinds in file order", kinds == ["3", "5", "5", "5", "16", "5", "5", "4", "3"], out)
    types = [line.split("\t")[8] for line in out.splitlines() if line.startswith("value\t")]
    check("the types in file order",
          types == ["KeyframedValue<Transform>", "KeyframedValue<float>", "KeyframedValue<float>",
                    "KeyframedValue<bool>", "KeyframedValue<Color>", "KeyframedValue<String>",
                    "KeyframedValue<int>", "KeyframedValue<Vector3>", "KeyframedValue<Quaternion>"], out)
    check("the additive bit is kept", "\tflags\t0x5010000\t" in out, out)

    # No stored name: each file is named after itself.
    names = []
    for name in ["one.anm", "two.anm"]:
        path = os.path.join(work, name)
        made = run("write", os.path.join(seeds, "empty.txt"), path)
        check(name + " writes", made.returncode == 0, made.stderr.decode())
        names.append(field(run("print", path).stdout.decode(), "name"))
    check("an empty name becomes the file's", names[0] != names[1] and "0" * 16 not in names, str(names))

    # A phoneme track: a key's phoneme, then its fade-in, hold, fade-out and weight.
    lips = os.path.join(work, "lips.txt")
    with open(lips, "w") as f:
        f.write("length 1\nvalue Phoneme 5 PhonemeKey\nkey 0 stepped AA 0.1 0.2 0.1 1\n"
                "key 0.5 stepped EE 0.05 0.1 0.05 0.5\n")
    made = run("write", lips, os.path.join(work, "lips.anm"))
    check("a phoneme track writes", made.returncode == 0, made.stderr.decode())
    out = run("print", os.path.join(work, "lips.anm")).stdout.decode()
    check("a phoneme track prints its type and keys", "\ttype\tKeyframedValue<PhonemeKey>\tkeys\t2\n" in out, out)

    bad = os.path.join(work, "bad.txt")
    for text, why in [("key 0 knot 1\n", "a key before any value"),
                      ("value a 5 Matrix\n", "an unknown value type"),
                      ("value a 300 float\n", "a kind past 255"),
                      ("value a 5 float\nkey 1 knot 1\nkey 0 knot 2\n", "keys out of time order"),
                      ("value a 5 float\nkey 0 wobbly 1\n", "an unknown tangent mode"),
                      ("value a 5 PhonemeKey\nkey 0 stepped AA 0.1 0.2\n", "a phoneme key without its times")]:
        with open(bad, "w") as f:
            f.write(text)
        result = run("write", bad, walk)
        one_line_error(why, result)
        check(why + " names the line", b"line " in result.stderr, result.stderr.decode())
        check(why + " leaves the old file", read(walk) == bytes_one)

    one_line_error("no key", run("write", os.path.join(seeds, "walk.txt"), walk,
                                 env={"VELMORA_KEY_FILE": os.path.join(work, "none.key")}))
    check("the old file stays without a key", read(walk) == bytes_one)

    junk = os.path.join(work, "junk.anm")
    with open(junk, "wb") as f:
        f.write(bytes_one[: len(bytes_one) // 2])
    one_line_error("a cut file", run("print", junk))
    one_line_error("a missing file", run("print", os.path.join(work, "none.anm")))
    one_line_error("no arguments", run())

finish()
