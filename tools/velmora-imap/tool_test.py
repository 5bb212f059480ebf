#!/usr/bin/env python3
"""Runs velmora-imap on the descriptions of the input mapper fuzz seeds: each
writes, prints back what the engine's cache loads, and writes the same bytes
twice; bad input, a wrong version and a cut file are one line on stderr, and a
failed write leaves the output as it was.
usage: tool_test.py TOOL"""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
seeds = os.path.join(root, "Engine", "GameEngine", "media", "fuzz", "seeds")
run = tool_check.keyed_runner(tool)


def one_line_error(name, result):
    tool_check.one_line_error("velmora-imap", name, result)


def mappings(out):
    return [line for line in out.splitlines() if line.startswith("mapping\t")]


with tempfile.TemporaryDirectory() as work:
    keys = os.path.join(work, "Keys.imap")
    out, keys_bytes = tool_check.write_twice_and_print(run, os.path.join(seeds, "keys.txt"), keys, "keys")
    check("the name is the file's as written", "name\tKeys.imap\n" in out, out)
    check("six mappings", "mappings\t6\n" in out, out)
    fixture = os.path.join(root, "Engine", "GameEngine", "media", "tests", "input", "data", "Keys.imap")
    check("the input tests' mapper is what the tool writes", read(fixture) == keys_bytes, fixture)
    click = "Mouse Left Button (Xbox A, Wii A, PS3 Cross)"
    check("every mapping as written", mappings(out) == [
        "mapping\t0\tcode\t768\t%s\tevent\t0\tfunction\tOn<AGENT>Click\tcontroller\t-1" % click,
        "mapping\t1\tcode\t768\t%s\tevent\t1\tfunction\tOnRelease\tcontroller\t-1" % click,
        "mapping\t2\tcode\t27\tEscape\tevent\t1\tfunction\tOnEscape\tcontroller\t0",
        "mapping\t3\tcode\t27\tEscape\tevent\t0\tfunction\t\tcontroller\t2",
        "mapping\t4\tcode\t527\tD-Pad Left (Xbox Left, Wii Left, PS3 Left)\tevent\t0\tfunction\tOnPadLeft\tcontroller\t-1",
        "mapping\t5\tcode\t800\tMouse Rollover\tevent\t1\tfunction\tOnRollOff\tcontroller\t-1"], out)

    out, _ = tool_check.write_twice_and_print(run, os.path.join(seeds, "empty.txt"),
                                              os.path.join(work, "empty.imap"), "empty")
    check("empty prints no mapping", "mappings\t0\n" in out and not mappings(out), out)

    bad = os.path.join(work, "bad.txt")
    for text, why in [("Nope 0 OnNope\n", "a code without that name"),
                      ("\" - UNKNOWN - \" 0 F\n", "the name of unknown codes"),
                      ("0x300 hold OnHold\n", "an event that is no number"),
                      ("768 0\n", "a mapping without a function"),
                      ("768 0 F 1 2\n", "a field too many"),
                      ("768 0 F x\n", "a controller that is no number"),
                      ("99999999999 0 F\n", "a code past 32 bits"),
                      ("\"Mouse Left Button 0 F\n", "a quote left open")]:
        with open(bad, "w") as f:
            f.write("# first a good one\n27 0 OnEscape\n" + text)
        result = run("write", bad, keys)
        one_line_error(why, result)
        check(why + " names the line", b"line 3: " in result.stderr, result.stderr.decode())
        check(why + " leaves the old file", read(keys) == keys_bytes)

    one_line_error("no key", run("write", os.path.join(seeds, "keys.txt"), keys,
                                 env={"VELMORA_KEY_FILE": os.path.join(work, "none.key")}))
    check("the old file stays without a key", read(keys) == keys_bytes)

    # The header lists each type with its layout fingerprint: all of them changed.
    count = struct.unpack_from("<I", keys_bytes, 4)[0]
    remapped = bytearray(keys_bytes)
    for i in range(count):
        remapped[8 + 12 * i + 8] ^= 0x5A
    other = os.path.join(work, "remapped.imap")
    with open(other, "wb") as f:
        f.write(bytes(remapped))
    one_line_error("a wrong version", run("print", other))
    cut = os.path.join(work, "cut.imap")
    with open(cut, "wb") as f:
        f.write(keys_bytes[: len(keys_bytes) // 2])
    one_line_error("a cut file", run("print", cut))
    one_line_error("a missing file", run("print", os.path.join(work, "none.imap")))
    one_line_error("no arguments", run())

finish()
