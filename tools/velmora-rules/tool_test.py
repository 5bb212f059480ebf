#!/usr/bin/env python3
"""Runs velmora-rules on the descriptions of the rule-set fuzz seeds: each
writes, prints back what the engine's cache loads, and writes the same bytes
twice; bad input, a wrong version and a cut file are one line on stderr, and a
failed write leaves the output as it was.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
seeds = os.path.join(root, "Engine", "GameEngine", "services", "fuzz", "seeds")
run = tool_check.keyed_runner(tool)


def one_line_error(name, result):
    tool_check.one_line_error("velmora-rules", name, result)


def lines_starting(out, word):
    return [line for line in out.splitlines() if line.startswith(word)]


with tempfile.TemporaryDirectory() as work:
    town = os.path.join(work, "town.rules")
    out, town_bytes = tool_check.write_twice_and_print(run, os.path.join(seeds, "town.txt"), town, "town")
    check("a loaded set is inactive", "flags\t0x1\n" in out, out)
    check("the set's logic set by name", "logic\ttown_defaults.prop\n" in out, out)
    check("three rules", "rules\t3\n" in out, out)
    # The cache keeps names in lower case.
    check("the rules in byte order, each with its run-time set", lines_starting(out, "rule\t") == [
        "rule\tB\tflags\t0x7\tcategory\t\truntime\ttown:  b",
        "rule\tDoor.Open\tflags\t0x23\tcategory\tdoors\truntime\ttown:  dooropen",
        "rule\ta\tflags\t0x3\tcategory\t\truntime\ttown:  a"], out)
    check("the or operator of B's conditions",
          "  if\toperator\t2\tgroup operator\t2\ttype\t1\tname\t0\titems\t2\tgroups\t0\n" in out, out)
    items = [line.strip() for line in lines_starting(out, "    item\t")]
    check("items by target", items == [
        "item\tGame Logic\ttarget\tGame Logic", "item\tHero\ttarget\tHero",
        "item\tGame Logic\ttarget\tGame Logic",
        "item\tGame Logic\ttarget\tGame Logic", "item\tGame Logic\ttarget\tGame Logic",
        "item\tGuard\ttarget\tGuard",
        "item\tGame Logic\ttarget\tGame Logic"], out)
    keys = [line.strip().split("\t") for line in lines_starting(out, "      key\t")]
    check("nine keys", len(keys) == 9, out)
    check("the negated float test", any(k[2:] == ["float", "2.500000", "not", "1", "compare", "1", "action", "-"]
                                        for k in keys), out)
    check("the subtracted int", any(k[2:] == ["int", "5", "not", "-", "compare", "-", "action", "2"]
                                    for k in keys), out)
    check("the string", any(k[2:4] == ["String", "Bo"] for k in keys), out)

    out, _ = tool_check.write_twice_and_print(run, os.path.join(seeds, "empty.txt"),
                                              os.path.join(work, "empty.rules"), "empty")
    check("empty prints no rule", "rules\t0\n" in out and not lines_starting(out, "rule\t"), out)

    bad = os.path.join(work, "bad.txt")
    for text, why in [("if \"Game Logic\" Gold int 5\n", "an item before any rule"),
                      ("rule x\nrule x\n", "a second rule of one name"),
                      ("rule x\nif \"Game Logic\" Gold int five\n", "an int that is no number"),
                      ("rule x\nif \"Game Logic\" Gold float 1.5x\n", "a float that is no number"),
                      ("rule x\nif \"Game Logic\" Door bool yes\n", "a bool that is neither"),
                      ("rule x\nif \"Game Logic\" Gold long 5\n", "an unknown type"),
                      ("rule x\nif \"Game Logic\" Gold int 5 ~\n", "an unknown comparison"),
                      ("rule x\nthen \"Game Logic\" Gold int 5 multiply\n", "an unknown action"),
                      ("rule x\nthen \"Game Logic\" Gold int 5 not set\n", "a negated action"),
                      ("rule x\nif \"Game Logic\" Gold int 5 == 1\n", "a field too many"),
                      ("rule x\nif \"Game Logic\" Gold int 99999999999\n", "an int past 32 bits"),
                      ("rule x\nflags 0x100000000\n", "flags past 32 bits"),
                      ("rule x\noperator when and\n", "an operator of no group"),
                      ("rule x\nif \"Game Logic Gold int 5\n", "a quote left open"),
                      ("rule x\nfrobnicate\n", "an unknown statement")]:
        with open(bad, "w") as f:
            f.write("# first a comment\n" + text)
        result = run("write", bad, town)
        one_line_error(why, result)
        line = 2 + text.count("\n") - 1
        check(why + " names the line", ("line %d: " % line).encode() in result.stderr, result.stderr.decode())
        check(why + " leaves the old file", read(town) == town_bytes)

    one_line_error("no key", run("write", os.path.join(seeds, "town.txt"), town,
                                 env={"VELMORA_KEY_FILE": os.path.join(work, "none.key")}))
    check("the old file stays without a key", read(town) == town_bytes)

    # A byte of the header's first type fingerprint changed.
    damaged = bytearray(town_bytes)
    damaged[16] ^= 0x5A
    other = os.path.join(work, "damaged.rules")
    with open(other, "wb") as f:
        f.write(bytes(damaged))
    one_line_error("a damaged header", run("print", other))
    cut = os.path.join(work, "cut.rules")
    with open(cut, "wb") as f:
        f.write(town_bytes[: len(town_bytes) // 2])
    one_line_error("a cut file", run("print", cut))
    one_line_error("a missing file", run("print", os.path.join(work, "none.rules")))
    one_line_error("no arguments", run())

finish()
