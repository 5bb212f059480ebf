#!/usr/bin/env python3
"""Runs velmora-ptable on the descriptions of the phoneme-table fuzz seeds:
each writes, prints back what the engine's cache loads, and writes the same
bytes twice; bad descriptions, a damaged or cut file and a missing one are one
line on stderr, and a failed write leaves the output as it was.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
seeds = os.path.join(root, "Engine", "GameEngine", "procedural", "fuzz", "seeds")
run = tool_check.keyed_runner(tool)


def one_line_error(name, result):
    tool_check.one_line_error("velmora-ptable", name, result)


def phonemes(out):
    return [line.split("\t")[1:] for line in out.splitlines() if line.startswith("phoneme\t")]


with tempfile.TemporaryDirectory() as work:
    keeper = os.path.join(work, "keeper.ptable")
    out, keeper_bytes = tool_check.write_twice_and_print(run, os.path.join(seeds, "keeper.txt"), keeper, "keeper")
    check("the table is named after its file", "name\tkeeper.ptable\n" in out, out)
    check("twelve phonemes of a new table, Neutral and one more", "phonemes\t14\n" in out, out)
    listed = {p[0]: p[1:] for p in phonemes(out)}
    check("an animation with its default priority", listed.get("AA") == ["animation", "keeper_aa.anm", "priority", "0"],
          out)
    check("a priority", listed.get("MM") == ["animation", "keeper_mm.anm", "priority", "5"], out)
    check("a chore with a negative priority", listed.get("O") == ["chore", "keeper_o.chore", "priority", "-1"], out)
    check("Neutral when listed", listed.get("Neutral") == ["animation", "keeper_neutral.anm", "priority", "7"], out)
    check("a phoneme the engine has no name for, by its hash",
          any(len(k) == 16 and v == ["animation", "keeper_smile.anm", "priority", "0"] for k, v in listed.items()),
          out)

    out, _ = tool_check.write_twice_and_print(run, os.path.join(seeds, "aa-only.txt"),
                                              os.path.join(work, "aa-only.ptable"), "aa-only")
    rows = phonemes(out)
    check("one phoneme listed keeps the twelve of a new table", len(rows) == 12, out)
    check("only AA has a shape", [r[0] for r in rows if r[1] != "-"] == ["AA"], out)
    check("no Neutral in a new table", not any(r[0] == "Neutral" for r in rows), out)

    out, _ = tool_check.write_twice_and_print(run, os.path.join(seeds, "empty.txt"),
                                              os.path.join(work, "empty.ptable"), "empty")
    check("an empty description is a new table", "phonemes\t12\n" in out and all(r[1] == "-" for r in phonemes(out)),
          out)

    bad = os.path.join(work, "bad.txt")
    for text, why in [("AA\n", "a phoneme without a shape"),
                      ("AA mouth_aa.anm 1 2\n", "a field too many"),
                      ("AA mouth_aa.wav\n", "a shape of another kind"),
                      ("AA mouth_aa.anm high\n", "a priority that is no number"),
                      ("AA mouth_aa.anm 4294967296\n", "a priority past 32 bits"),
                      ("AA mouth_aa.anm\naa mouth_ee.anm\n", "a phoneme listed twice"),
                      ("\"AA mouth_aa.anm\n", "a quote left open")]:
        with open(bad, "w") as f:
            f.write("# first a comment\n" + text)
        result = run("write", bad, keeper)
        one_line_error(why, result)
        line = 2 + text.count("\n") - 1
        check(why + " names the line", ("line %d: " % line).encode() in result.stderr, result.stderr.decode())
        check(why + " leaves the old file", read(keeper) == keeper_bytes)

    one_line_error("no key", run("write", os.path.join(seeds, "keeper.txt"), keeper,
                                 env={"VELMORA_KEY_FILE": os.path.join(work, "none.key")}))
    check("the old file stays without a key", read(keeper) == keeper_bytes)

    # A byte of the header's first type fingerprint changed.
    damaged = bytearray(keeper_bytes)
    damaged[16] ^= 0x5A
    other = os.path.join(work, "damaged.ptable")
    with open(other, "wb") as f:
        f.write(bytes(damaged))
    one_line_error("a damaged header", run("print", other))
    cut = os.path.join(work, "cut.ptable")
    with open(cut, "wb") as f:
        f.write(keeper_bytes[: len(keeper_bytes) // 2])
    one_line_error("a cut file", run("print", cut))
    one_line_error("a missing file", run("print", os.path.join(work, "none.ptable")))
    one_line_error("no arguments", run())

finish()
