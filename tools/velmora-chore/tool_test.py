#!/usr/bin/env python3
"""Runs velmora-chore on the descriptions of the chore fuzz seeds: each writes,
prints back what it described, and writes the same bytes twice; bad input is
one line on stderr and leaves the output as it was.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
seeds = os.path.join(root, "Engine", "GameEngine", "animation", "fuzz", "chores")
run = tool_check.keyed_runner(tool)


def one_line_error(name, result):
    tool_check.one_line_error("velmora-chore", name, result)


with tempfile.TemporaryDirectory() as work:
    duel = os.path.join(work, "duel.chore")
    out, bytes_one = tool_check.write_twice_and_print(run, os.path.join(seeds, "duel.txt"), duel, "duel")
    for line in ["name\tduel.chore", "flags\t0xc", "length\t4", "renderdelay\t2", "scene\tset.scene", "depends\t1", "resources\t3",
                 "agents\t2", "resource\t0\twalk.anm\tpriority\t5\tflags\t0x4\tlength\t2\tgroup\tlegs",
                 "  block\t0\t2\tloop\t1\tscale\t1.5", "  block\t2.5\t4\tloop\t0\tscale\t1",
                 "  weight\tlower_body\t0.75", "  weight\tupper_body\t0.25",
                 "resource\t1\twave.anm\tpriority\t1\tflags\t0x0\tlength\t2\tgroup\t-",
                 "  state\tenabled\t0\tnopose\t1\tagentresource\t0\tembedded\t0",
                 "resource\t2\tguard blocking\tpriority\t100000\tflags\t0x10\tlength\t2\tgroup\t-",
                 "    key\t3\t2\t2.000000", "agent\t0\thero\tflags\t0x0\tresources\t0,1", "  attach\thorse\tsaddle",
                 "agent\t1\tguard\tflags\t0x1\tresources\t2,1"]:
        check("duel prints " + repr(line), line + "\n" in out, out)

    for name in ["blocking", "empty"]:
        made = os.path.join(work, name + ".chore")
        result = run("write", os.path.join(seeds, name + ".txt"), made)
        check(name + " writes", result.returncode == 0, result.stderr.decode())
        check(name + " prints", run("print", made).returncode == 0)
    out = run("print", os.path.join(work, "blocking.chore")).stdout.decode()
    check("an agent resource prints as one", "agentresource\t1" in out and "length\t6\n" in out, out)

    # The node-graph dialog tests' chore: a bool curve with a quoted name.
    dlg_data = os.path.join(root, "Engine", "GameEngine", "dlg", "tests", "data")
    out, crossfade_bytes = tool_check.write_twice_and_print(run, os.path.join(dlg_data, "crossfade.chore.txt"),
                                                            os.path.join(work, "Crossfade.chore"), "crossfade")
    check("the crossfade curve is a bool one with its two keys",
          "type\tKeyframedValue<bool>\tkeys\t2\n" in out and "    key\t4\t1\tTrue\n" in out, out)
    check("the dialog tests' chore is what the tool writes",
          read(os.path.join(dlg_data, "Crossfade.chore")) == crossfade_bytes)
    # The voice-line tests' chore: a line resource with the sequence flags.
    loc_data = os.path.join(root, "Engine", "GameEngine", "localization", "tests", "data")
    out, speak_bytes = tool_check.write_twice_and_print(run, os.path.join(loc_data, "speak.chore.txt"),
                                                        os.path.join(work, "Speak.chore"), "speak")
    check("the line resource keeps its flags", "resource\t0\t70.lang\tpriority\t1\tflags\t0x300" in out, out)
    check("the voice-line tests' chore is what the tool writes",
          read(os.path.join(loc_data, "Speak.chore")) == speak_bytes)
    unclosed = os.path.join(work, "unclosed.txt")
    with open(unclosed, "w") as f:
        f.write("resource a\nvalue \"Chore Crossfade 0 bool\n")
    one_line_error("a name without its closing quote", run("write", unclosed, os.path.join(work, "unclosed.chore")))

    bad = os.path.join(work, "bad.txt")
    with open(bad, "w") as f:
        f.write("resource walk.anm\nblock 3 1\n")
    result = run("write", bad, duel)
    one_line_error("a block that ends before it starts", result)
    check("names the line", b"line 2" in result.stderr, result.stderr.decode())
    check("the old file stays", read(duel) == bytes_one)

    # A look-at and eyes stored inside the chore, with their keys: the sample
    # game's look-at reads back whole, and eyes store nothing of their own.
    sample = os.path.join(root, "samples", "game", "Pack", "keeper_look.chore.txt")
    out, look_bytes = tool_check.write_twice_and_print(run, sample, os.path.join(work, "keeper_look.chore"), "look")
    for line in ["resource\t0\tkeeper_look\tpriority\t1\tflags\t0x0\tlength\t3.5\tgroup\t-",
                 "  state\tenabled\t1\tnopose\t0\tagentresource\t0\tembedded\t1",
                 "  object\tProcedural_LookAt", "  properties\t3", "agent\t0\tKeeper\tflags\t0x0\tresources\t0"]:
        check("the look-at prints " + repr(line), line + "\n" in out, out)
    eyes = os.path.join(work, "eyes.txt")
    with open(eyes, "w") as f:
        f.write("resource eyes\nembed ProceduralEyes\nproperty String \"Eyes - Follow Node\" neck\n"
                "agent hero\nuses eyes\n")
    out, _ = tool_check.write_twice_and_print(run, eyes, os.path.join(work, "eyes.chore"), "eyes")
    check("the eyes print", "  object\tProceduralEyes\n" in out and "  properties\t1\n" in out, out)
    # Inverse kinematics stored inside the chore with its keys and its target
    # animation; the attach form stores nothing of its own.
    reach = os.path.join(work, "reach.txt")
    with open(reach, "w") as f:
        f.write("resource reach\nembed InverseKinematics\ntarget lift.anm\n"
                "property Symbol \"Target Node\" hand\nproperty int \"Chain Length\" 3\n"
                "property bool \"Match Rotation\" true\n"
                "resource grab\nembed InverseKinematicsAttach\nproperty Symbol \"Attach Agent\" crate\n"
                "agent hero\nuses reach\nuses grab\n")
    out, _ = tool_check.write_twice_and_print(run, reach, os.path.join(work, "reach.chore"), "reach")
    for line in ["  object\tInverseKinematics", "  target\tlift.anm", "  properties\t3",
                 "  object\tInverseKinematicsAttach", "  properties\t1", "agent\t0\thero\tflags\t0x0\tresources\t0,1"]:
        check("the IK resources print " + repr(line), line + "\n" in out, out)
    for name, text in [("an unknown type stored", "resource a\nembed Nothing\n"),
                       ("a target without an IK resource", "resource a\ntarget lift.anm\n"),
                       ("a target of an attach resource", "resource a\nembed InverseKinematicsAttach\ntarget x.anm\n"),
                       ("a type that is no animation", "resource a\nembed String\n"),
                       ("a key without its quotes", "resource a\nproperty String Target cam\n"),
                       ("a key of an unknown type", "resource a\nproperty Nothing \"Target\" cam\n"),
                       ("a constraint of five numbers", "resource a\nconstraint 1 2 3 4 5\n"),
                       ("a constraint that is no number", "resource a\nconstraint 1 2 3 x\n")]:
        path = os.path.join(work, "bad_look.txt")
        with open(path, "w") as f:
            f.write(text)
        one_line_error(name, run("write", path, os.path.join(work, "bad_look.chore")))

    junk = os.path.join(work, "junk.chore")
    with open(junk, "wb") as f:
        f.write(bytes_one[: len(bytes_one) // 2])
    one_line_error("a cut file", run("print", junk))
    one_line_error("a missing file", run("print", os.path.join(work, "none.chore")))
    one_line_error("no arguments", run())

finish()
