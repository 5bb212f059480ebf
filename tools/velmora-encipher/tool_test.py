#!/usr/bin/env python3
"""Runs velmora-encipher and checks its output against an independent cipher.
usage: tool_test.py TOOL GENERATOR (the archive generator, for its Blowfish)"""
import os
import subprocess
import sys
import tempfile

tool, generator = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.dirname(generator))
import make_archives  # noqa: E402

failed = 0


def run(*args, env=None):
    return subprocess.run([tool] + list(args), capture_output=True, env=env)


def check(name, ok, detail=""):
    global failed
    if not ok:
        failed += 1
        print("FAIL %s %s" % (name, detail))


with open(os.environ["VELMORA_KEY_FILE"], "rb") as f:
    cipher = make_archives.Blowfish(f.read())

with tempfile.TemporaryDirectory() as tmp:
    def path(name):
        return os.path.join(tmp, name)

    # Whole 8-byte blocks enciphered, the tail kept; the default output name
    # replaces the extension.
    for name, text in (("tail.lua", b"x = 1 -- ab"), ("exact.lua", b"return 12345678"),
                       ("dotted.dir.lua", b"y = 2"), ("empty.lua", b"")):
        with open(path(name), "wb") as f:
            f.write(text)
        r = run(path(name))
        out = path(name[:-len(".lua")] + ".lenc")
        stored = open(out, "rb").read() if os.path.exists(out) else None
        check("encipher " + name, r.returncode == 0 and stored == cipher.encrypt(text), (r.stderr, stored))
        # And back.
        r = run("-d", out, path("back.lua"))
        check("decipher " + name, r.returncode == 0 and open(path("back.lua"), "rb").read() == text, r.stderr)

    # An explicit output, and a name without an extension.
    with open(path("noext"), "wb") as f:
        f.write(b"return 'plain text of a script'")
    r = run(path("noext"))
    check("no extension", r.returncode == 0 and os.path.exists(path("noext.lenc")), r.stderr)
    r = run(path("noext"), path("chosen.lenc"))
    check("explicit output", r.returncode == 0 and
          open(path("chosen.lenc"), "rb").read() == open(path("noext.lenc"), "rb").read(), r.stderr)

    # Errors: one stderr line, exit 1, no output file.
    no_key = dict(os.environ, VELMORA_KEY_FILE=path("missing.key"))
    for label, args, env, absent in (
            ("missing input", (path("nope.lua"),), None, path("nope.lenc")),
            ("no key", (path("tail.lua"), path("nokey.lenc")), no_key, path("nokey.lenc")),
            ("same file", (path("chosen.lenc"), path("chosen.lenc")), None, None),
            ("usage", ("-d", path("tail.lenc")), None, None),
            ("unwritable", (path("tail.lua"), path("no/such/dir.lenc")), None, None)):
        r = run(*args, env=env)
        check(label, r.returncode == 1 and r.stdout == b"" and len(r.stderr.decode().strip().splitlines()) == 1 and
              (absent is None or not os.path.exists(absent)), r.stderr)
    check("no temporary left", not any(n.endswith(".tmp") for n in os.listdir(tmp)), os.listdir(tmp))

sys.exit(1 if failed else 0)
