#!/usr/bin/env python3
"""Runs velmora-audio: generated tones, aud and vox files read back through
`print`, the cipher key's absence, bad input and bad arguments.
usage: tool_test.py TOOL"""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import tool_check  # noqa: E402
from tool_check import check  # noqa: E402

tool = sys.argv[1]


def run(*args, env=None):
    return tool_check.run_tool(tool, *args, env=env)


def fails_with_one_line(name, result):
    lines = result.stderr.decode().splitlines()
    check(name + " fails", result.returncode == 1, result.stderr.decode())
    check(name + " says so in one line", len(lines) == 1 and lines[0].startswith("velmora-audio: "), lines)


def printed(path):
    r = run("print", path)
    check("print " + os.path.basename(path), r.returncode == 0, r.stderr.decode())
    fields = {}
    for line in r.stdout.decode().splitlines():
        key, _, value = line.rpartition(" ")
        fields[key] = value
    return fields


def printed_ogg_channels(ogg):
    """The channel count of an Ogg Vorbis file's identification header."""
    data = open(ogg, "rb").read()
    at = data.find(b"\x01vorbis")
    return data[at + 11] if at >= 0 else -1


with tempfile.TemporaryDirectory() as tmp:
    def path(name):
        return os.path.join(tmp, name)

    # A chord as a wave: 16-bit mono at the rate asked, as long as asked.
    r = run("tone", "--freq", "440", "--freq", "660", "--seconds", "0.5", "--rate", "16000", path("chord.wav"))
    check("tone writes a wave", r.returncode == 0, r.stderr.decode())
    data = open(path("chord.wav"), "rb").read()
    check("the wave is RIFF", data[:4] == b"RIFF" and data[8:12] == b"WAVE")
    channels, rate = struct.unpack_from("<HI", data, 22)
    bits = struct.unpack_from("<H", data, 34)[0]
    check("the wave's format", (channels, rate, bits) == (1, 16000, 16), (channels, rate, bits))
    check("the wave's length", struct.unpack_from("<I", data, 40)[0] == 16000)
    again = run("tone", "--freq", "440", "--freq", "660", "--seconds", "0.5", "--rate", "16000", path("again.wav"))
    check("the same tone gives the same bytes",
          again.returncode == 0 and open(path("again.wav"), "rb").read() == data)

    # Channels: the tone on each, or with --split one frequency per channel.
    r = run("tone", "--freq", "300", "--freq", "500", "--freq", "700", "--channels", "3", "--split",
            "--seconds", "0.25", "--rate", "16000", path("three.wav"))
    check("tone --channels 3 --split writes a wave", r.returncode == 0, r.stderr.decode())
    three = open(path("three.wav"), "rb").read()
    check("three channels, six bytes a frame",
          struct.unpack_from("<HIIH", three, 22) == (3, 16000, 16000 * 6, 6), struct.unpack_from("<HIIH", three, 22))
    frames = [struct.unpack_from("<3h", three, 44 + 6 * i) for i in range(4000)]
    check("each channel its own tone", len({tuple(f[c] for f in frames[:200]) for c in range(3)}) == 3)
    r = run("tone", "--freq", "440", "--channels", "2", "--seconds", "0.25", "--rate", "16000", path("stereo.ogg"))
    check("a stereo Ogg tone", r.returncode == 0 and printed_ogg_channels(path("stereo.ogg")) == 2, r.stderr.decode())
    fails_with_one_line("--split with a sequence", run("tone", "--channels", "2", "--split", "--sequence",
                                                       path("x.wav")))
    fails_with_one_line("six channels of Ogg", run("tone", "--channels", "6", path("x.ogg")))
    fails_with_one_line("nine channels", run("tone", "--channels", "9", path("x.wav")))

    # A cut wave: the first bytes of the same tone, nothing more.
    r = run("tone", "--freq", "440", "--freq", "660", "--seconds", "0.5", "--rate", "16000", "--cut", "100",
            path("cut.wav"))
    check("tone --cut writes the first bytes", r.returncode == 0 and open(path("cut.wav"), "rb").read() == data[:100],
          r.stderr.decode())
    fails_with_one_line("a cut that keeps everything", run("tone", "--seconds", "0.5", "--cut", "100000",
                                                           path("whole.wav")))
    check("nothing is written for it", not os.path.exists(path("whole.wav")))
    fails_with_one_line("a cut of no bytes", run("tone", "--cut", "0", path("none.wav")))

    # A tune as Ogg Vorbis, then as an "aud" file.
    r = run("tone", "--freq", "262", "--freq", "330", "--freq", "392", "--sequence", "--seconds", "1.5",
            path("tune.ogg"))
    check("tone writes Ogg Vorbis", r.returncode == 0 and open(path("tune.ogg"), "rb").read(4) == b"OggS",
          r.stderr.decode())
    r = run("aud", path("tune.ogg"), path("tune.aud"))
    check("aud writes", r.returncode == 0, r.stderr.decode())
    aud = printed(path("tune.aud"))
    ogg_size = os.path.getsize(path("tune.ogg"))
    check("aud header", aud.get("filename") == "tune.ogg" and aud.get("channels") == "1" and
          aud.get("rate") == "22050" and aud.get("length") == "1.5", aud)
    check("aud data follows the header", aud.get("data size") == str(ogg_size) and
          int(aud.get("data offset", "0")) + ogg_size == os.path.getsize(path("tune.aud")), aud)
    with open(path("tune.aud"), "rb") as f:
        f.seek(int(aud.get("data offset", "0")))
        check("the Ogg data is kept as it was", f.read() == open(path("tune.ogg"), "rb").read())

    # A sweep as a voice line, plain and enciphered.
    run("tone", "--freq", "300", "--freq", "1200", "--sweep", "--seconds", "1.2", "--rate", "16000",
        path("sweep.wav"))
    for name, args in (("plain.vox", []), ("secret.vox", ["--encrypt"])):
        r = run("vox", *args, path("sweep.wav"), path(name))
        check("vox writes " + name, r.returncode == 0, r.stderr.decode())
        vox = printed(path(name))
        check(name + " header", vox.get("mode") == "1" and vox.get("rate") == "16000" and
              vox.get("frame") == "320" and vox.get("packets") == "60" and vox.get("length") == "1.2", vox)
        check(name + " packets follow the header", int(vox.get("data offset", "0")) +
              int(vox.get("packet bytes", "0")) == os.path.getsize(path(name)), vox)
        check(name + " encrypted", vox.get("encrypted") == ("yes" if args else "no"), vox)
    plain, secret = open(path("plain.vox"), "rb").read(), open(path("secret.vox"), "rb").read()
    check("an enciphered voice differs only in its packets", len(plain) == len(secret) and plain != secret)

    # Without the key there is no enciphering, and the old file stays.
    env = {"VELMORA_KEY_FILE": path("missing.key")}
    fails_with_one_line("vox --encrypt without a key", run("vox", "--encrypt", path("sweep.wav"), path("secret.vox"),
                                                             env=env))
    check("the old voice is kept", open(path("secret.vox"), "rb").read() == secret)

    # Bad input and arguments.
    with open(path("text.wav"), "wb") as f:
        f.write(b"not a wave at all")
    fails_with_one_line("vox of a non-wave", run("vox", path("text.wav"), path("bad.vox")))
    check("nothing is written for it", not os.path.exists(path("bad.vox")))
    fails_with_one_line("aud of a non-Ogg", run("aud", path("chord.wav"), path("bad.aud")))
    fails_with_one_line("a missing input", run("aud", path("missing.ogg"), path("bad.aud")))
    with open(path("cut.vox"), "wb") as f:
        f.write(plain[:len(plain) // 2])
    fails_with_one_line("print of a cut voice", run("print", path("cut.vox")))
    fails_with_one_line("print of a wave", run("print", path("chord.wav")))
    fails_with_one_line("a bad frequency", run("tone", "--freq", "-3", path("x.wav")))
    fails_with_one_line("a bad ending", run("tone", path("x.mp3")))
    fails_with_one_line("no command", run())
    fails_with_one_line("an unknown command", run("play", path("x.wav")))

print("%d passed, %d failed" % (tool_check.passed, tool_check.failed))
sys.exit(1 if tool_check.failed else 0)
