#!/usr/bin/env python3
"""Runs velmora-movie: made movies print their streams, size, frames and
duration; bad arguments and files that are not our movies are one line on
stderr.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish  # noqa: E402

tool = sys.argv[1]


def run(*args):
    return tool_check.run_tool(tool, *args)


with tempfile.TemporaryDirectory() as work:
    plain = os.path.join(work, "plain.mkv")
    made = run("make", "--size", "33x17", "--frames", "12", "--fps", "24", plain)
    check("make writes", made.returncode == 0 and os.path.getsize(plain) > 0, made.stderr.decode())
    out = run("print", plain).stdout.decode()
    check("plain print", out == "video\tffv1\nsize\t33x17\nalpha\tno\nfps\t24\nframes\t12\nduration\t0.500\n"
          "sound\tnone\n", out)

    toned = os.path.join(work, "toned.mkv")
    made = run("make", "--size", "16x16", "--frames", "30", "--alpha", "--tone", "440", toned)
    check("make with alpha and tone", made.returncode == 0, made.stderr.decode())
    out = run("print", toned).stdout.decode()
    check("alpha and sound", "alpha\tyes\n" in out and "sound\tflac\t48000 Hz\t1 channel\n" in out
          and "duration\t1.000\n" in out, out)
    check("no temporary left", sorted(os.listdir(work)) == ["plain.mkv", "toned.mkv"], os.listdir(work))

    junk = os.path.join(work, "junk.mkv")
    with open(junk, "wb") as f:
        f.write(b"\x1a\x45\xdf\xa3 not really")
    tool_check.one_line_error("velmora-movie", "junk", run("print", junk))
    tool_check.one_line_error("velmora-movie", "missing", run("print", os.path.join(work, "none.mkv")))
    tool_check.one_line_error("velmora-movie", "bad size", run("make", "--size", "12", plain))
    tool_check.one_line_error("velmora-movie", "zero frames", run("make", "--frames", "0", plain))
    tool_check.one_line_error("velmora-movie", "no output", run("make", "--alpha"))
    check("usage", run("frobnicate").returncode == 2)

finish()
