#!/usr/bin/env python3
"""Runs velmora-lang on small descriptions: a database writes, prints back
what the engine loads and writes the same bytes twice; texts go in as UTF-8
and are kept as Latin-1; bad input is one line on stderr and leaves the
output as it was; a lookup map is built from a dialog.
usage: tool_test.py TOOL"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
run = tool_check.keyed_runner(tool)

DESCRIPTION = """# the keeper's lines
database 3
project 2
range 2 4
localization vo
localization pc
line 2:3:1
lineflags 0x18
text english Keeper|Welcome to the hall.
text english+vo Keeper|Welcome, {silent linelength=2.5} friend.
text german Wächter|Willkommen in der Halle, café.
line 2:3:2
alias 2:3:1
anim wave.anm
voice hello.wav
length 1.25
text english Keeper|Again?
resolved Keeper|Always this.
"""


def write_file(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def lines_of(out, kind):
    return [line.split("\t") for line in out.splitlines() if line.startswith(kind + "\t")]


with tempfile.TemporaryDirectory() as work:
    desc = os.path.join(work, "keeper.txt")
    write_file(desc, DESCRIPTION)
    out_path = os.path.join(work, "keeper.landb")
    out, written = tool_check.write_twice_and_print(run, desc, out_path, "the keeper's database")
    check("the numbers", out.startswith("database\t3\nproject\t2\nnext\t3\nflags\t0x0\n"), out)
    check("the localizations by index", lines_of(out, "localization") == [["localization", "0", "vo"],
                                                                           ["localization", "1", "pc"]], out)
    check("the expanded range", lines_of(out, "range") == [["range", "2", "4"]], out)
    first = (2 << 9 | 3) << 12 | 1
    lines = lines_of(out, "line")
    check("two lines by id", [l[1] for l in lines] == [str(first), str(first + 1)], out)
    check("the first line's fields", lines[0][2:] == ["2:3:1", "alias", "0", "flags", "0x18", "length", "0",
                                                      "anim", "-", "voice", "-"], out)
    check("the second line's fields", lines[1][3:] == ["alias", str(first), "flags", "0x0", "length", "1.25",
                                                       "anim", "wave.anm", "voice", "hello.wav"], out)
    texts = lines_of(out, "  text")
    check("the variants with their tags", [t[1:3] for t in texts] == [["1", "0x000000"], ["1", "0x000001"],
                                                                     ["2", "0x000000"], ["1", "0x000000"]], out)
    check("a text read back as UTF-8", texts[2][3:] == ["Wächter", "Willkommen in der Halle, café."], out)
    check("the resolved variant", lines_of(out, "  resolved") == [["  resolved", "0", "0x000000", "Keeper",
                                                                   "Always this."]], out)

    # Bad descriptions: one line, and the file written before stays as it was.
    bad = {
        "a letter beyond Latin-1": "line 5\ntext english K|\u4e2d\n",
        "an unknown language": "line 5\ntext klingon K|Qapla\n",
        "a text without a bar": "line 5\ntext english Hello\n",
        "a statement before any line": "alias 3\n",
        "a line id of 0": "line 0\n",
        "a field out of range": "line 2048:1:1\n",
        "the same line twice": "line 5\nline 5\n",
        "a database number past 511": "database 512\n",
        "an unknown statement": "colour red\n",
        "a bad length": "line 5\nlength fast\n",
        "bad UTF-8": b"line 5\ntext english K|\xff\n",
    }
    for name, text in bad.items():
        path = os.path.join(work, "bad.txt")
        if isinstance(text, bytes):
            with open(path, "wb") as f:
                f.write(text)
        else:
            write_file(path, text)
        result = run("write", path, out_path)
        tool_check.one_line_error("velmora-lang", name, result)
        check(name + " leaves the file", read(out_path) == written)

    tool_check.one_line_error("velmora-lang", "a wrong extension", run("write", desc, os.path.join(work, "x.dlog")))
    tool_check.one_line_error("velmora-lang", "no such file", run("print", os.path.join(work, "none.landb")))
    cut = os.path.join(work, "cut.landb")
    with open(cut, "wb") as f:
        f.write(written[: len(written) - 9])
    tool_check.one_line_error("velmora-lang", "a cut file", run("print", cut))
    tool_check.one_line_error("velmora-lang", "no arguments", run())

    # A classic database.
    classic_desc = os.path.join(work, "english.txt")
    write_file(classic_desc, "line 7\nprefix Keeper\ntext  Hello, café goer.\nvoice hello.wav\nnoanim 1\n"
                             "lineflags 0x10\nline -3\ntext Negative.\nshared 1\nallowsharing 0\nanim wave.anm\n")
    classic = os.path.join(work, "english.langdb")
    out, classic_bytes = tool_check.write_twice_and_print(run, classic_desc, classic, "the classic database")
    check("two classic lines by id", out.startswith("lines\t2\nline\t-3\tname\t-3.langres\t"), out)
    check("the classic fields", "line\t7\tname\t7.langres\tflags\t0x10\tshared\t0\tallowsharing\t1\tnoanim\t1"
          "\tanim\t-\tvoice\thello.wav\n" in out, out)
    check("the other line's switches", "\tshared\t1\tallowsharing\t0\tnoanim\t0\tanim\twave.anm\tvoice\t-" in out, out)
    check("the text read back as UTF-8", "  prefix\tKeeper\n  text\tHello, café goer.\n" in out, out)
    for name, text in {"a classic line twice": "line 1\nline 1\n", "a classic id past 32 bits": "line 4294967296\n",
                       "a switch that is no 0 or 1": "line 1\nshared yes\n"}.items():
        path = os.path.join(work, "bad.txt")
        write_file(path, text)
        tool_check.one_line_error("velmora-lang", name, run("write", path, classic))
        check(name + " leaves the file", read(classic) == classic_bytes)

    # The lookup map of a dialog written by velmora-dlg beside it.
    dlg_tool = os.path.join(os.path.dirname(tool), "..", "velmora-dlg", "velmora-dlg")
    if os.path.exists(dlg_tool):
        dlg_desc = os.path.join(work, "talk.txt")
        write_file(dlg_desc, "folder f main\nchain c1\nnode start s\nnode exchange e\nline 7\nnode exit x\n")
        dlg_run = tool_check.keyed_runner(dlg_tool)
        made = dlg_run("write", dlg_desc, os.path.join(work, "talk.dlog"))
        check("the dialog writes", made.returncode == 0, made.stderr.decode())
        llm = os.path.join(work, "LanguageLookup.llm")
        result = run("lookup", llm, os.path.join(work, "talk.dlog"))
        check("the map writes", result.returncode == 0, result.stderr.decode())
        check("the map names the dialog", b"talk.dlog" in read(llm))
        tool_check.one_line_error("velmora-lang", "a missing dialog",
                                  run("lookup", llm, os.path.join(work, "none.dlog")))
finish()
