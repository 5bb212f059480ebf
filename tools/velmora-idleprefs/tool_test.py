#!/usr/bin/env python3
"""Runs velmora-idleprefs on the sample game's description: the file writes
the same bytes twice and prints back the eleven slots as the engine loads
them; a description that holds more than comments, or a folder the file
cannot be written to, is one line on stderr and leaves the old file as it was.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
description = os.path.join(root, "samples", "game", "Pack", "prefs_idle.idleprefs.txt")
run = tool_check.keyed_runner(tool)

with tempfile.TemporaryDirectory() as work:
    out = os.path.join(work, "prefs_idle.prop")
    shown, written = tool_check.write_twice_and_print(run, description, out, "the sample's slots")
    lines = shown.splitlines()
    slot = ", in 0.25 s style 4, transition 0.25 s style 4, out 0.25 s style 4"
    check("eleven slots, each at -998 with eased quarter-second transitions",
          lines == ["Idle Defaults: Background Slot: base -998" + slot] +
          ["Idle Defaults: Idle Slot %d: base -998%s" % (n, slot) for n in range(1, 11)], shown)
    check("nothing is left beside the file", sorted(os.listdir(work)) == ["prefs_idle.prop"], os.listdir(work))

    bad = os.path.join(work, "bad.txt")
    with open(bad, "w") as f:
        f.write("# a comment\nslot 1 base 5\n")
    tool_check.one_line_error("velmora-idleprefs", "a statement", run("write", bad, out))
    check("a refused description leaves the file", read(out) == written)
    tool_check.one_line_error("velmora-idleprefs", "a missing description",
                              run("write", os.path.join(work, "none.txt"), out))
    tool_check.one_line_error("velmora-idleprefs", "printing no file", run("print", os.path.join(work, "no.prop")))
finish()
