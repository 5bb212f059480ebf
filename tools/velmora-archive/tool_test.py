#!/usr/bin/env python3
"""Runs velmora-archive against generated archives and its own output.
usage: tool_test.py TOOL GENERATOR"""
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from tool_check import check, finish, read, run_tool  # noqa: E402

tool, generator = sys.argv[1], sys.argv[2]


def run(*args, env=None):
    return run_tool(tool, *args, env=env)


def one_line(r):
    return len(r.stderr.decode().strip().splitlines()) == 1 and r.stdout == b""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


FAULTS = ["open", "short-write:%d", "write-error:0", "write-error:%d", "no-space:0", "no-space:%d", "fsync",
          "read-back", "rename"]


with tempfile.TemporaryDirectory() as tmp:
    gen = os.path.join(tmp, "gen")
    subprocess.run([sys.executable, generator, os.environ["VELMORA_KEY_FILE"], gen], check=True)

    # list: size, tab, name, in table order.
    r = run("list", os.path.join(gen, "v9_chunk_enc.kvarch"))
    lines = r.stdout.decode().splitlines()
    check("list", r.returncode == 0 and lines[0] == "3000\ta.lua" and len(lines) == 5, r.stdout)

    # cat: case-insensitive, byte for byte.
    r = run("cat", os.path.join(gen, "v7_chunk_plain.kvarch"), "BIG.BIN")
    want = open(os.path.join(gen, "v7_chunk_plain.kvarch.expect", "big.bin"), "rb").read()
    check("cat", r.returncode == 0 and r.stdout == want)

    # Errors: one stderr line, exit 1.
    for args in (("list", os.path.join(gen, "bad_crc.kvarch")), ("list", os.path.join(gen, "missing.kvarch")),
                 ("cat", os.path.join(gen, "v9_raw_plain.kvarch"), "nope"),
                 ("cat", os.path.join(gen, "damaged_chunk.kvarch"), "chunks.txt"), ("bogus",)):
        r = run(*args)
        check("error " + " ".join(args[:1]), r.returncode == 1 and r.stdout == b"" and
              len(r.stderr.decode().strip().splitlines()) == 1, r.stderr)

    # extract writes every member; a damaged archive leaves nothing.
    out = os.path.join(tmp, "out")
    r = run("extract", os.path.join(gen, "v9_raw_enc.kvarch"), out)
    check("extract", r.returncode == 0 and sorted(os.listdir(out)) ==
          sorted(os.listdir(os.path.join(gen, "v9_raw_enc.kvarch.expect"))))
    out2 = os.path.join(tmp, "out2")
    r = run("extract", os.path.join(gen, "damaged_chunk.kvarch"), out2)
    check("extract damaged", r.returncode == 1 and not os.path.exists(out2))

    # A member name that would leave OUTDIR is refused: build one with the generator's writer.
    sys.path.insert(0, os.path.dirname(generator))
    import make_archives as m
    evil = os.path.join(tmp, "evil.kvarch")
    with open(evil, "wb") as f:
        f.write(m.build(9, [("../escape.txt", 0, b"x")]))
    out3 = os.path.join(tmp, "out3")
    r = run("extract", evil, out3)
    check("extract escape", r.returncode == 1 and not os.path.exists(os.path.join(tmp, "escape.txt")), r.stderr)

    # create, then read back with list/cat in every mode.
    src = os.path.join(tmp, "src")
    os.makedirs(src)
    files = {"Readme.TXT": b"hello\n" * 1000, "noise.bin": os.urandom(70000), "empty": b""}
    for n, b in files.items():
        with open(os.path.join(src, n), "wb") as f:
            f.write(b)
    for opts in ([], ["--compress"], ["--compress", "--encrypt", "--chunk-size", "8192"],
                 ["--version", "5", "--encrypt"], ["--version", "3", "--compress"]):
        arch = os.path.join(tmp, "made.kvarch")
        r = run("create", *opts, src, arch)
        ok = r.returncode == 0
        for n, b in files.items():
            c = run("cat", arch, n)
            ok = ok and c.returncode == 0 and c.stdout == b
        check("create " + " ".join(opts), ok, r.stderr)

    # create failures leave no archive behind.
    bad = os.path.join(tmp, "never.kvarch")
    for opts in (["--version", "0"], ["--version", "2", "--compress"], ["--chunk-size", "1000"]):
        r = run("create", *opts, src, bad)
        check("create refuses " + " ".join(opts), r.returncode == 1 and not os.path.exists(bad), r.stderr)
    r = run("create", os.path.join(tmp, "nofolder"), bad)
    check("create missing folder", r.returncode == 1 and not os.path.exists(bad))

    # --- extract keeps what it did not create --------------------------------------------------
    arch = os.path.join(gen, "v9_raw_plain.kvarch")
    names = sorted(os.listdir(os.path.join(gen, "v9_raw_plain.kvarch.expect")))
    mine = os.path.join(tmp, "mine")
    write(os.path.join(mine, names[0]), b"the user's own file")
    os.makedirs(os.path.join(mine, names[1]))  # a folder where a member must go
    for opts in ([], ["--force"]):
        r = run("extract", *opts, arch, mine)
        check("extract over a folder " + " ".join(opts), r.returncode == 1 and one_line(r) and
              read(os.path.join(mine, names[0])) == b"the user's own file" and
              sorted(os.listdir(mine)) == names[:2], r.stderr)
    os.rmdir(os.path.join(mine, names[1]))
    r = run("extract", arch, mine)
    check("extract refuses to overwrite", r.returncode == 1 and one_line(r) and b"--force" in r.stderr and
          read(os.path.join(mine, names[0])) == b"the user's own file" and os.listdir(mine) == [names[0]], r.stderr)
    # A write that fails part-way: what this run created goes, the user's file stays.
    r = run("extract", "--force", arch, mine, env={"VELMORA_FAULT": "no-space:4000"})
    check("extract rollback", r.returncode == 1 and one_line(r) and os.listdir(mine) == [names[0]], r.stderr)
    r = run("extract", "--force", arch, mine)
    check("extract --force", r.returncode == 0 and sorted(os.listdir(mine)) == names and
          read(os.path.join(mine, names[0])) == read(os.path.join(gen, "v9_raw_plain.kvarch.expect", names[0])))

    # --- causes named ----------------------------------------------------------------------
    enc = os.path.join(gen, "v9_chunk_enc.kvarch")
    keys = os.path.join(tmp, "keys")
    write(os.path.join(keys, "empty.key"), b"")
    write(os.path.join(keys, "short.key"), b"k" * 54)
    for key, cause in ((os.path.join(keys, "missing.key"), "does not exist"), (os.path.join(keys, "empty.key"), "is empty"),
                       (os.path.join(keys, "short.key"), "holds 54 bytes; a key is exactly 55"), (keys, "is a folder")):
        for args in (("list", enc), ("cat", enc, "a.lua")):
            r = run(*args, env={"VELMORA_KEY_FILE": key})
            err = r.stderr.decode()
            check("key " + cause + " " + args[0], r.returncode == 1 and one_line(r) and cause in err and
                  "damaged" not in err, err)
    r = run("list", os.path.join(gen, "v9_raw_plain.kvarch"), env={"VELMORA_KEY_FILE": os.path.join(keys, "missing.key")})
    check("plain archive needs no key", r.returncode == 0, r.stderr)
    with open(enc, "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        r = run("list", enc)
    check("locked archive", r.returncode == 1 and one_line(r) and b"locked by another program" in r.stderr, r.stderr)
    r = run("list", os.path.join(gen, "bad_table_claim.kvarch"))
    check("table claim", r.returncode == 1 and one_line(r) and b"damaged" in r.stderr, r.stderr)

    # --- chunk sizes: an empty chunk fails only its reads; raw archives keep theirs -------------
    r = run("cat", os.path.join(gen, "empty_chunk.kvarch"), "second.txt")
    check("empty chunk, other member", r.returncode == 0 and
          r.stdout == read(os.path.join(gen, "empty_chunk.kvarch.expect", "second.txt")))
    r = run("cat", os.path.join(gen, "empty_chunk.kvarch"), "first.txt")
    check("empty chunk, its member", r.returncode == 1 and one_line(r), r.stderr)
    r = run("list", os.path.join(gen, "raw_kb0.kvarch"))
    check("raw archive with chunk size 0", r.returncode == 0 and r.stdout.decode().count("\n") == 2, r.stderr)

    # --- create over an existing archive: every failing step leaves it whole ---------------------
    work = os.path.join(tmp, "work")
    os.makedirs(work)
    target = os.path.join(work, "game.kvarch")
    shutil.copy(os.path.join(gen, "v9_chunk_enc.kvarch"), target)
    old = read(target)
    fresh = os.path.join(tmp, "fresh.kvarch")
    opts = ["--compress", "--encrypt"]
    r = run("create", *opts, src, fresh)
    new = read(fresh)
    # A create writes the members, their chunks, then the archive: part-way faults
    # land in the middle of the archive's own data.
    part_way = sum(len(b) for b in files.values()) + len(new) + len(new) // 2
    for fault in FAULTS:
        armed = fault % part_way if "%d" in fault else fault
        r = run("create", *opts, src, target, env={"VELMORA_FAULT": armed})
        check("create fault " + armed, r.returncode == 1 and one_line(r) and read(target) == old and
              os.listdir(work) == ["game.kvarch"], r.stderr)
        write(target, old)

    # A kill at any step, repeated: the old or the new archive, and after one more
    # normal run the new one alone.
    step, completed = 0, False
    while not completed and step < 400:
        r = run("create", *opts, src, target, env={"VELMORA_FAULT": "kill:%d" % step})
        completed = r.returncode == 0
        now = read(target)
        # At most the one findable temporary name is left behind, whatever the step.
        ok = (now == old or now == new) and (completed or r.returncode == -9) and \
            set(os.listdir(work)) <= {"game.kvarch", ".game.kvarch.tmp"}
        r2 = run("create", *opts, src, target)
        ok = ok and r2.returncode == 0 and read(target) == new and os.listdir(work) == ["game.kvarch"]
        check("create killed at step %d" % step, ok, r.stderr + r2.stderr)
        write(target, old)
        step += 1
    check("create completes when not killed", completed and step > 3)

finish()
