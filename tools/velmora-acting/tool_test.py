#!/usr/bin/env python3
"""Runs velmora-acting on the descriptions of the acting fuzz seeds: each
writes, prints back what the engine loads, and writes the same bytes twice; bad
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
seeds = os.path.join(root, "Engine", "GameEngine", "acting", "fuzz", "seeds")
run = tool_check.keyed_runner(tool)


def one_line_error(name, result):
    tool_check.one_line_error("velmora-acting", name, result)


def lines(out):
    return out.splitlines()


with tempfile.TemporaryDirectory() as work:
    keeper = os.path.join(work, "keeper.style")
    out, keeper_bytes = tool_check.write_twice_and_print(run, os.path.join(seeds, "keeper.style.txt"), keeper,
                                                         "a guide")
    shown = lines(out)
    check("the guide's line", shown[0] == "guide\tclasses\t2\tdefault\t1\tlookats\ton\tnext id\t3", out)
    check("the guide's overrides over the defaults", shown[1] == "overrides\tpriority 40\tFade Time 0.3\t"
          "Pre-Delay 0\tPost-Delay 0\tblending 4\tScale Range 1 1\tContribution Range 1 1", out)
    check("classes with their ids", "class\t1\tCalm\tdefault group\t1" in shown
          and "class\t2\tAngry\tdefault group\t1" in shown, out)
    check("alternate names", "  alt\tQuiet" in shown and "  alt\tStill" in shown, out)
    check("groups with their idles", "  group\t1\tDefault\tidle\tcalm_idle.anm" in shown
          and "  group\t2\tSeated\tidle\tsit_idle.anm" in shown, out)
    check("palettes in their groups", "  palette\t3\tHands\tgroup\t2" in shown
          and "  palette\t4\tHead\tgroup\t1" in shown, out)
    check("a palette's own override", shown[shown.index("  palette\t3\tHands\tgroup\t2") + 1] ==
          "    overrides\tpriority 45", out)
    check("resources with their overrides", "    resource\tnod.chore" in shown
          and shown[shown.index("    resource\tnod.chore") + 1] == "      overrides\tScale Range 0.8 1.2", out)
    check("a class's overrides", "  overrides\tFade Time 0.1\tblending 2\tContribution Range 0.5 1" in shown, out)

    out, _ = tool_check.write_twice_and_print(run, os.path.join(seeds, "empty.style.txt"),
                                              os.path.join(work, "empty.style"), "an empty guide")
    check("an empty guide", lines(out)[0] == "guide\tclasses\t0\tdefault\t-1\tlookats\toff\tnext id\t1", out)

    actors = os.path.join(work, "actors.aam")
    out, actors_bytes = tool_check.write_twice_and_print(run, os.path.join(seeds, "actors.aam.txt"), actors,
                                                         "an actor map")
    shown = lines(out)
    check("three actors", shown[0] == "actors\t3", out)
    check("their agents", sorted(line.split("\t")[2] for line in shown if line.startswith("actor\t")) ==
          ["guard_01", "keeper_agent", "narrator_voice"], out)
    check("the action actor", "action\tGuard" in shown, out)

    overrides = os.path.join(work, "overrides.sgm")
    out, overrides_bytes = tool_check.write_twice_and_print(run, os.path.join(seeds, "overrides.sgm.txt"),
                                                            overrides, "an override map")
    check("overrides in name order", lines(out) == [
        "overrides\t2", "override\tguard.style\tkeeper.style", "override\tkeeper.style\tkeeper_finale.style"], out)

    bad = os.path.join(work, "bad.txt")
    for text, target, old, why in [
            ("palette Hands\n", keeper, keeper_bytes, "a palette before any class"),
            ("class Calm\nresource wave.anm\n", keeper, keeper_bytes, "a resource before any palette"),
            ("class Calm\npalette Hands Nowhere\n", keeper, keeper_bytes, "a palette in no group"),
            ("class Calm\ngroup default\n", keeper, keeper_bytes, "a second group of one name"),
            ("lookats maybe\n", keeper, keeper_bytes, "a look-at switch neither on nor off"),
            ("fade soon\n", keeper, keeper_bytes, "a fade that is no number"),
            ("class Calm extra\n", keeper, keeper_bytes, "a class name of two words"),
            ("actor Keeper\n", actors, actors_bytes, "an actor without an agent"),
            ("class Calm\n", actors, actors_bytes, "a class in an actor map"),
            ("override keeper.style\n", overrides, overrides_bytes, "an override without its guide")]:
        with open(bad, "w") as f:
            f.write(text)
        result = run("write", bad, target)
        one_line_error(why, result)
        check(why + " names the line", b"line " in result.stderr, result.stderr.decode())
        check(why + " leaves the old file", read(target) == old)

    one_line_error("an output of another kind", run("write", os.path.join(seeds, "actors.aam.txt"),
                                                    os.path.join(work, "actors.txt")))
    one_line_error("no key", run("write", os.path.join(seeds, "keeper.style.txt"), keeper,
                                 env={"VELMORA_KEY_FILE": os.path.join(work, "none.key")}))
    check("the old file stays without a key", read(keeper) == keeper_bytes)

    for name, whole in [("junk.style", keeper_bytes), ("junk.aam", actors_bytes), ("junk.sgm", overrides_bytes)]:
        junk = os.path.join(work, name)
        with open(junk, "wb") as f:
            f.write(whole[: len(whole) - 3])
        one_line_error("a cut " + name, run("print", junk))
    one_line_error("a missing file", run("print", os.path.join(work, "none.style")))
    one_line_error("no arguments", run())

finish()
