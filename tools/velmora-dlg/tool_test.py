#!/usr/bin/env python3
"""Runs velmora-dlg on the sample game's hall dialog and settings and on small
descriptions: each writes, prints back what the engine loads, and writes the
same bytes twice; bad input is one line on stderr and leaves the output as it
was.
usage: tool_test.py TOOL"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check, finish, read  # noqa: E402

tool = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
pack = os.path.join(root, "samples", "game", "Pack")
run = tool_check.keyed_runner(tool)
HASH = "0x[0-9a-f]{16}"


def one_line_error(name, result):
    tool_check.one_line_error("velmora-dlg", name, result)


def lines_of(out, kind):
    return [line.split("\t") for line in out.splitlines() if line.startswith(kind + "\t")]


def write_file(path, text):
    with open(path, "w") as f:
        f.write(text)


with tempfile.TemporaryDirectory() as work:
    hall = os.path.join(work, "hall.dlog")
    out, hall_bytes = tool_check.write_twice_and_print(run, os.path.join(pack, "hall.dlog.txt"), hall, "the hall")
    check("named after its file", "name\thall.dlog\n" in out, out)
    check("its id is a hash", re.search("^id\t%s$" % HASH, out, re.M) is not None, out)
    check("its lines are in per-language databases", "\nflags\t0x4\n" in out, out)
    check("one folder with the talk's chain and the greeting's", "folders\t1\n" in out and
          len(lines_of(out, "  chain")) == 2, out)
    nodes = lines_of(out, "node")
    check("the nodes in file order, by kind", [n[2] for n in nodes] == [
        "DlgNodeStart", "DlgNodeIdle", "DlgNodeExchange", "DlgNodeChoices", "DlgNodeWait", "DlgNodeExchange",
        "DlgNodeExit", "DlgNodeExchange", "DlgNodeExit", "DlgNodeText"], out)
    ids = {n[4] for n in nodes}
    check("ids and names are distinct hashes", len(ids) == 10 and all(re.fullmatch(HASH, i) for i in ids), out)
    start, idle, welcome, ask, wait, garden, words = nodes[0], nodes[1], nodes[2], nodes[3], nodes[4], nodes[5], nodes[9]
    check("the folder entry leads to the start", lines_of(out, "  chain")[0][5] == start[4], out)
    check("the start heads its chain", start[12] == "0x4" and start[10] == idle[4], out)
    check("the keeper's idle loops in the background slot while the talk runs",
          idle[10] == welcome[4] and "  idle\tslot\t1\tchore\tkeeper_idle.chore\n" in out, out)
    # An exchange keeps the bit of its line collection (0x2) beside the node's.
    check("the exchange's lines are flagged", welcome[12] == "0x2", out)
    check("the keeper's line plays the wave", "  chore\tkeeper_greet.chore\n" in out, out)
    check("a wait after the choices ends the chain", welcome[10] == ask[4] and ask[10] == wait[4] and wait[10] == "-",
          out)
    check("a choice's chain starts at its own node", garden[12] == "0x6" and garden[8] not in ids, out)
    check("every talk node stands in an action chain", all(n[14] == "2" for n in nodes[:9]), out)
    check("the greeting's words stand in a data chain", words[14] == "3" and words[12] == "0x4", out)
    check("the lines' texts", [e[5] for e in lines_of(out, "  entry")] == ["1", "2", "3"] and
          lines_of(out, "  text") == [["  text", "1"]], out)
    choices = lines_of(out, "  choice")
    check("two choices heading their chains, each picked through its input",
          [c[5] for c in choices] == [garden[4], nodes[7][4]] and [c[7] for c in choices] == ["1", "1"], out)
    check("both chains are valid",
          lines_of(out, "chain") == [["chain", start[4], "type", "2", "valid", "1"],
                                     ["chain", words[4], "type", "3", "valid", "1"]], out)

    # A data chain is valid on its own; an action node in it is not.
    texts = os.path.join(work, "texts.txt")
    write_file(texts, "name Texts.dlog\nid texts\nfolder f Notes\nchain c1\nnode TEXT t1\nline 0x10\n"
               "chain c2\nnode exchange x2\nline 4\nline 5\nnode text t2\n")
    out, _ = tool_check.write_twice_and_print(run, texts, os.path.join(work, "texts.dlog"), "texts")
    check("the stored name is the description's", "name\tTexts.dlog\n" in out, out)
    check("a text node's text", "  text\t16\n" in out, out)
    check("an exchange speaks two lines", [e[1:] for e in lines_of(out, "  entry")] ==
          [["1", "type", "1", "text", "4"], ["2", "type", "1", "text", "5"]], out)
    check("the data chain is valid, the mixed one not", [c[2:] for c in lines_of(out, "chain")] ==
          [["type", "3", "valid", "1"], ["type", "3", "valid", "0"]], out)

    # Notes of an exchange, between its lines; the dialog tests' fixture.
    data = os.path.join(root, "Engine", "GameEngine", "dlg", "tests", "data")
    out, notes_bytes = tool_check.write_twice_and_print(run, os.path.join(data, "notes.dlog.txt"),
                                                        os.path.join(work, "Notes.dlog"), "notes")
    check("the dialog tests' notes are what the tool writes", read(os.path.join(data, "Notes.dlog")) == notes_bytes)
    check("lines and notes in their order", [e[1:4] for e in lines_of(out, "  entry")] ==
          [["1", "type", "1"], ["1", "type", "2"], ["2", "type", "1"], ["2", "type", "2"]], out)
    check("the notes with their entries", lines_of(out, "  note") ==
          [["  note", "1", "name", "Staging", "entries", "2"], ["  note", "2", "name", "Voice", "entries", "1"]], out)
    check("an entry's author, stamp, category and text",
          "    entry\t1\tauthor\tann\tstamp\t1326000000\tcategory\tblocking\ttext\tLouder here.\n" in out and
          "\tcategory\t-\ttext\tKeep the pause.\n" in out, out)

    bad = os.path.join(work, "bad.txt")
    # A classic dialog resource; the dialog tests' fixture.
    classic = os.path.join(root, "Engine", "GameEngine", "dialog", "tests", "data")
    talk = os.path.join(work, "Talk.dlg")
    out, talk_bytes = tool_check.write_twice_and_print(run, os.path.join(classic, "Talk.dlg.txt"), talk, "talk")
    check("the dialog tests' resource is what the tool writes", read(os.path.join(classic, "Talk.dlg")) == talk_bytes)
    check("the top-level lists", "lists\tdialogs\t1\t2\tsolo\t6\ttexts\t1\t2\n" in out, out)
    play = os.path.join(work, "Play.dlg")
    _, play_bytes = tool_check.write_twice_and_print(run, os.path.join(classic, "Play.dlg.txt"), play, "play")
    check("the run-time tests' resource is what the tool writes",
          read(os.path.join(classic, "Play.dlg")) == play_bytes)
    check("a branch with its three lists and its dialog as parent",
          "branch\t1\tuid\t2\tparent\t1\tname\tStart\titems\t2\tenter\t1\texit\t3\n" in out, out)
    check("names run to the end of the line", "\tname\tAsk about the garden\texchanges\t2\t3\n" in out, out)
    check("a solo item has no parent", "item\t6\tuid\t24\tparent\t0\tname\tShout\t" in out, out)
    check("an exchange's lines and note in order", "  line\t2\n  note\t1\n  line\t3\n" in out, out)
    check("a line's text id", "line\t3\tuid\t9\tparent\t7\tname\t-\ttext\t103\n" in out, out)
    check("the free texts", "text\t2\tuid\t28\tparent\t0\tname\tPlaque\ttext\t202\n" in out, out)
    check("the resource's own members",
          "resource\tproject\t7\tpath\tDialogs\\Talk\ttask\t4100\tnext\t" in out and "\tchore\t3\n" in out, out)
    check("a dialog's base members and style-guide reference",
          "dialog\t1\tuid\t1\tparent\t0\tname\tGreeting\tbranches\t1\t2\n"
          "  base\tdescription\tThe keeper greets the player\tdepends\t-\tbackground\t-\ttask\t12\tflags\t0x10\n"
          "  style\tkeeper.style\tclass\t2\tgroup\t5\toverridden\t1\tused\t1\t0\n" in out, out)
    check("a branch's scripts, chore flag and background chore",
          "  base\tdescription\t-\tdepends\t-\tbackground\thall_ambience.chore\ttask\t0\tflags\t0x0\n"
          "  scripts\tenter\tBranchEnter()\texit\tBranchExit()\tpersist\t0\tlegacy\t0\t0\n" in out, out)
    check("an item's members, its dependency and its rule named after the file",
          "  base\tdescription\t-\tdepends\tGarden\tbackground\t-\ttask\t0\tflags\t0x1\n"
          "  rule\tname\ttalk.dlg:Ask about the garden\tconditions\tKnows about the garden\n"
          "  play\tdisplay\t150\tmode\tshuffle_die_off\tenter\tAskEnter()\texit\tAskExit()\tlink\tGarden\t"
          "trigger\t2\n"
          "  flags\tspoken\t0\tfallback\t1\tinput\t3\treset\t1\tautoact\t0\tcutscene\t1\ttexture\t"
          "garden_icon.d3dtx\tuserdata\t0x" in out, out)
    check("an item's defaults", "  play\tdisplay\t-1\tmode\tsequential_looping\tenter\t-\texit\t-\tlink\t-\t"
          "trigger\t0\n  flags\tspoken\t1\tfallback\t0\tinput\t0\treset\t0\tautoact\t1\tcutscene\t0\t"
          "texture\t-\tuserdata\t-\n" in out, out)
    check("an exchange's members",
          "  style\tguard.style\tclass\t-1\tgroup\t-1\toverridden\t0\tused\n"
          "  play\tdisplay\t151\tenter\tExchangeEnter()\texit\tExchangeExit()\tlink\tStart\ttrigger\t1\tchore\t"
          "ask_garden.chore\ttexture\texchange_icon.d3dtx\n" in out, out)
    check("a line's and a text's description", "\tdescription\tfirst words\t" in out and
          "\tdescription\ta sign by the gate\t" in out, out)
    # The older single enter and exit items are written as given and read
    # into the lists.
    legacy = os.path.join(work, "legacy.txt")
    write_file(legacy, "dialog D\nbranch B\nset mEnterItemID 9\nset mExitItemID 9\n")
    result = run("write", legacy, os.path.join(work, "legacy.dlg"))
    check("the older items write", result.returncode == 0, result.stderr.decode())
    shown = run("print", os.path.join(work, "legacy.dlg")).stdout.decode()
    check("the older items are read into their lists", "\tenter\t9\texit\t9\n" in shown and
          "\tlegacy\t0\t0\n" in shown, shown)
    out, _ = tool_check.write_twice_and_print(run, os.devnull, os.path.join(work, "empty.dlg"), "an empty resource")
    check("an empty resource prints its members and empty lists",
          out == "name\tempty.dlg\nresource\tproject\t-1\tpath\t-\ttask\t0\tnext\t1\t1\t1\t1\t1\t1\tchore\t1\n"
          "lists\tdialogs\tsolo\ttexts\n", out)
    for text, why in [("branch B\n", "a branch before any dialog"),
                      ("dialog D\nitem I\n", "an item before any branch"),
                      ("dialog D\nbranch B\nexchange\n", "an exchange before any item"),
                      ("solo S\nline 4\n", "a line before any exchange"),
                      ("solo S\nexchange\nline x\n", "a text id that is no number"),
                      ("solo S\nexchange\nentry ann 0 - Hi\n", "an entry before any note"),
                      ("text Sign\n", "a text without its id"),
                      ("dialog\n", "a dialog without a name"),
                      ("speak 1\n", "an unknown statement"),
                      ("set mTaskID 1\n", "a member before any element"),
                      ("solo S\nset mNoSuch 1\n", "an unknown member"),
                      ("solo S\nset mbSpoken 2\n", "a flag that is neither 0 nor 1"),
                      ("solo S\nset mPlaybackMode 9\n", "an unknown playback mode"),
                      ("dialog D\nset mEnterScript X\n", "a branch's member on a dialog"),
                      ("resource mNoSuch 1\n", "an unknown member of the resource"),
                      ("solo S\nstyle g.style x\n", "a class id that is no number"),
                      ("rule R\n", "a rule before any element")]:
        write_file(bad, text)
        result = run("write", bad, talk)
        one_line_error("classic: " + why, result)
        check("classic: " + why + " leaves the old file", read(talk) == talk_bytes)

    # Chores, inputs and sequence elements.
    played = os.path.join(work, "played.txt")
    write_file(played, "folder f F\nchain c\nnode start s\nnode exchange x\nline 1\nchore wave.chore\n"
               "node chore k\nchore nod.chore\nnode choices ask\nnode wait w\ninput\nchoice yes ask\ninput\n"
               "node text y\nonce\nnode sequence q\nelement e q\nnode text in\n")
    out, _ = tool_check.write_twice_and_print(run, played, os.path.join(work, "played.dlog"), "chores and inputs")
    check("an exchange's and a chore node's chores", "  chore\twave.chore\n" in out and "  chore\tnod.chore\n" in out,
          out)
    check("a choice with its input", [c[7] for c in lines_of(out, "  choice")] == ["1"], out)
    nodes = lines_of(out, "node")
    check("a sequence element heads its chain", nodes[6][2] == "DlgNodeSequence" and nodes[7][2] == "DlgNodeText" and
          nodes[7][12] == "0x4", out)
    check("the node that plays once, and only it", out.count("  once\n") == 1 and
          "\tchaintype\t3\n  once\n  text\t0\nnode\t6\tDlgNodeSequence\t" in out, out)

    out, _ = tool_check.write_twice_and_print(run, os.devnull, os.path.join(work, "empty.dlog"), "an empty dialog")
    check("empty prints empty", "folders\t0\n" in out and "nodes\t0\n" in out and "\nchain" not in out, out)

    settings = os.path.join(work, "dialog_system_settings.dss")
    first = run("settings", os.path.join(pack, "dialog_system_settings.dss.txt"), settings)
    check("the sample settings write", first.returncode == 0, first.stderr.decode())
    shown = run("print", settings).stdout.decode()
    check("one user group for every child", shown == "user\t1\nuser\t1\tcategory\t1002\tversion\t2\tprops\t"
          "module_dlg_choice_presentation.prop\nproduction\t0\n", shown)
    groups = os.path.join(work, "groups.txt")
    write_file(groups, "user all a.prop\nuser exchange b.prop\nproduction 101 c.prop\nproduction Nodes d.prop\n")
    run("settings", groups, settings)
    settings_bytes = read(settings)
    run("settings", groups, settings)
    check("settings write the same bytes twice", read(settings) == settings_bytes)
    shown = run("print", settings).stdout.decode()
    check("the categories", [g[3] for g in lines_of(shown, "user") + lines_of(shown, "production") if len(g) > 2] ==
          ["1000", "4", "101", "1001"], shown)

    bad = os.path.join(work, "bad.txt")
    head = "folder f F\nchain c\n"
    for text, why in [("folder f\n", "a folder without a name"),
                      ("chain c\n", "a chain before any folder"),
                      ("folder f F\nnode start s\n", "a node before any chain"),
                      (head + "node folder s\n", "a kind that names none"),
                      (head + "node start s\nnode exit S\n", "an id used twice, in another case"),
                      (head + "node start f\n", "a node with the folder's id"),
                      (head + "chain d\n", "a chain after one without a node"),
                      (head, "a last chain without a node"),
                      (head + "node start s\nchoice x s\n", "a choice of a node that offers none"),
                      (head + "node start s\nline 1\n", "a line of a start node"),
                      (head + "node exchange s\nline 0\n", "the text id 0"),
                      (head + "node exchange s\nline 4294967296\n", "a text id past 32 bits"),
                      (head + "node text s\nline 1\nline 2\n", "a second line of a text node"),
                      (head + "node start s extra\n", "a word too many"),
                      (head + "node start s\nnote n\n", "a note of a start node"),
                      (head + "node exchange s\nentry ann 0 - Hi\n", "an entry before any note"),
                      (head + "node exchange s\nnote n\nentry ann -5 - Hi\n", "a stamp before 1970"),
                      (head + "node exchange s\nnote n\nentry ann 0 -\n", "an entry without text"),
                      (head + "node exchange s\nnote n\nnode exchange t\nentry ann 0 - Hi\n",
                       "an entry of an earlier exchange's note"),
                      (head + "node start s\nchore a.chore\n", "a chore for a start node"),
                      (head + "node exchange s\nchore a.chore\nchore b.chore\n", "a second chore"),
                      (head + "node start s\ninput\n", "an input on a start node"),
                      (head + "node choices s\nchoice x s\nnode text t\ninput\n", "an input after a choice's node"),
                      (head + "node start s\nelement e s\n", "an element of a node that is no sequence"),
                      (head + "once\n", "once before any node"),
                      (head + "node text s\nonce\nonce\n", "once twice"),
                      (head + "node text s\nonce x\n", "a word after once"),
                      ("speak 1\n", "an unknown statement"),
                      ("set mTaskID 1\n", "a member before any element"),
                      ("solo S\nset mNoSuch 1\n", "an unknown member"),
                      ("solo S\nset mbSpoken 2\n", "a flag that is neither 0 nor 1"),
                      ("solo S\nset mPlaybackMode 9\n", "an unknown playback mode"),
                      ("dialog D\nset mEnterScript X\n", "a branch's member on a dialog"),
                      ("resource mNoSuch 1\n", "an unknown member of the resource"),
                      ("solo S\nstyle g.style x\n", "a class id that is no number"),
                      ("rule R\n", "a rule before any element")]:
        write_file(bad, text)
        result = run("write", bad, hall)
        one_line_error(why, result)
        check(why + " names the line", b"line " in result.stderr or b"no node" in result.stderr,
              result.stderr.decode())
        check(why + " leaves the old file", read(hall) == hall_bytes)
    for text, why in [("user folder a.prop\n", "a category that names none"),
                      ("user 99 a.prop\n", "a child type below 100"),
                      ("user all\n", "a group without its set"),
                      ("designer all a.prop\n", "a map that does not exist")]:
        write_file(bad, text)
        result = run("settings", bad, settings)
        one_line_error(why, result)
        check(why + " leaves the old settings", read(settings) == settings_bytes)

    one_line_error("a dialog written as settings", run("settings", groups, os.path.join(work, "x.dlog")))
    one_line_error("settings written as a dialog", run("write", texts, os.path.join(work, "x.dss")))
    one_line_error("no key", run("write", os.path.join(pack, "hall.dlog.txt"), hall,
                                 env={"VELMORA_KEY_FILE": os.path.join(work, "none.key")}))
    check("the old file stays without a key", read(hall) == hall_bytes)

    junk = os.path.join(work, "junk.dlog")
    with open(junk, "wb") as f:
        f.write(hall_bytes[: len(hall_bytes) // 2])
    one_line_error("a cut dialog", run("print", junk))
    cut = os.path.join(work, "cut.dss")
    with open(cut, "wb") as f:
        f.write(settings_bytes[:-6])
    one_line_error("cut settings", run("print", cut))
    one_line_error("a missing file", run("print", os.path.join(work, "none.dlog")))
    one_line_error("a file of another kind", run("print", os.path.join(pack, "hall.dlog.txt")))
    one_line_error("no arguments", run())
    helped = run("--help")
    check("--help lists the statements", helped.returncode == 0 and b"node KIND ID" in helped.stdout,
          helped.stderr.decode())

finish()
