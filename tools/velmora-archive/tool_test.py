#!/usr/bin/env python3
"""Runs velmora-archive against generated archives and its own output.
usage: tool_test.py TOOL GENERATOR"""
import os
import subprocess
import sys
import tempfile

tool, generator = sys.argv[1], sys.argv[2]
passed = failed = 0


def run(*args):
    return subprocess.run([tool] + list(args), capture_output=True)


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL %s %s" % (name, detail))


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

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
