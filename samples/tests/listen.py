#!/usr/bin/env python3
"""Listens to the wave file OpenAL Soft's wave writer made of a sample game run.

    listen.py WAVE [--table]

Reads the file (16-bit or 32-bit float PCM, plain or extensible header; a
data size the writer never filled in reads to the end of the file), mixes it
to mono and cuts it into windows of 50 ms. In each window a Goertzel filter
measures the amplitude of each tone the game plays: the tune's notes, the
chime, three points of the voice line's glide, the intro movie's tone and the
keeper's footstep. Checks, in the order the game's lines say things happen:
the tune sounds first and keeps sounding until it fades, the movie's tone is
heard, the chime comes no sooner than the tune, the voice line after the chime
with its glide rising, the keeper's steps one by one while the music plays
(he walks as the hall opens and has arrived before it fades), and the run
ends faded out. Nothing is timed against the game's clock: the
writer mixes in real time, however fast the game runs. Prints one line per failed check and exits 1;
--table prints every window's amplitudes.
"""
import math
import struct
import sys

WINDOW_SECONDS = 0.05
TUNE = [523.25, 659.25, 783.99]
CHIME = [1400.0]
GLIDE = [950.0, 1100.0, 1250.0]
MOVIE = [440.0]
# The keeper's footstep, a short thud.
STEP = [150.0]
# A walk of a few metres takes this many steps at least.
LEAST_STEPS = 4
# A tone this loud (of full scale) in a window is present; below it, absent.
PRESENT = 0.02


def read_wave(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF wave file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = at + 8
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", data, body)
            bits = struct.unpack_from("<H", data, body + 14)[0]
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", data, body + 24)[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            end = len(data) if size == 0 or body + size > len(data) else body + size
            samples = data[body:end]
            break
        at = body + size + (size & 1)
    if not fmt or samples is None:
        raise ValueError("no format or no data")
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        count = len(samples) // 4
        values = struct.unpack("<%df" % count, samples[:count * 4])
    elif tag == 1 and bits == 16:
        count = len(samples) // 2
        values = [v / 32768.0 for v in struct.unpack("<%dh" % count, samples[:count * 2])]
    else:
        raise ValueError("format %d with %d bits is not read here" % (tag, bits))
    frames = len(values) // channels
    mono = [sum(values[i * channels:(i + 1) * channels]) / channels for i in range(frames)]
    return mono, rate


def amplitude(window, rate, frequency):
    """The amplitude of one frequency in the window (Goertzel)."""
    n = len(window)
    coefficient = 2.0 * math.cos(2.0 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for x in window:
        s1, s2 = x + coefficient * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
    return 2.0 * math.sqrt(max(power, 0.0)) / n


def main():
    if len(sys.argv) < 2:
        print("usage: listen.py WAVE [--table]", file=sys.stderr)
        return 2
    try:
        mono, rate = read_wave(sys.argv[1])
    except (OSError, ValueError, struct.error) as e:
        print("listen: %s: %s" % (sys.argv[1], e))
        return 1
    size = int(rate * WINDOW_SECONDS)
    tones = {"tune": TUNE, "chime": CHIME, "glide": GLIDE, "movie": MOVIE, "step": STEP}
    windows = []
    for start in range(0, len(mono) - size + 1, size):
        window = mono[start:start + size]
        windows.append({name: [amplitude(window, rate, f) for f in fs] for name, fs in tones.items()})
    if "--table" in sys.argv:
        for i, w in enumerate(windows):
            print("%6.2f " % (i * WINDOW_SECONDS) +
                  "  ".join("%s %s" % (n, " ".join("%.3f" % a for a in w[n])) for n in tones))

    failures = []

    def first(name, index=None):
        for i, w in enumerate(windows):
            levels = w[name] if index is None else [w[name][index]]
            if max(levels) >= PRESENT:
                return i
        return None

    def seconds(i):
        return "%.2f s" % (i * WINDOW_SECONDS)

    tune, chime, glide, movie = first("tune"), first("chime"), first("glide"), first("movie")
    for name, at in (("the tune", tune), ("the chime", chime), ("the voice line", glide), ("the movie", movie)):
        if at is None:
            failures.append("%s is not heard" % name)
    if not failures:
        # Every note of the tune, and no gap from its start to its fade.
        for k, f in enumerate(TUNE):
            if first("tune", k) is None:
                failures.append("the tune's note of %g Hz is not heard" % f)
        faded = max(i for i, w in enumerate(windows) if max(w["tune"]) >= PRESENT)
        gap = 0
        for i in range(tune, faded):
            gap = gap + 1 if max(windows[i]["tune"]) < PRESENT else 0
            if gap * WINDOW_SECONDS > 0.3:
                failures.append("the tune stops at %s before it fades" % seconds(i))
                break
        # The garden's chime comes after the music was asked for (their
        # sounds open in the background, so the chime may start with it), and
        # the keeper's line once the chime has rung out.
        if (tune - chime) * WINDOW_SECONDS > 0.25:
            failures.append("the chime (%s) comes before the tune (%s)" % (seconds(chime), seconds(tune)))
        rung = max(i for i, w in enumerate(windows) if max(w["chime"]) >= PRESENT)
        if glide <= rung:
            failures.append("the voice line (%s) comes before the chime has rung out (%s)" %
                            (seconds(glide), seconds(rung)))
        # The glide rises: its low point peaks before its high point.
        peaks = []
        for k in range(len(GLIDE)):
            levels = [w["glide"][k] for w in windows]
            peaks.append(levels.index(max(levels)))
        if not peaks[0] < peaks[1] < peaks[2]:
            failures.append("the voice line does not rise: its points peak at %s" %
                            ", ".join(seconds(p) for p in peaks))
        # The keeper's steps: each a thud of its own, a silence between
        # two, all of them while the music plays and before it fades.
        onsets = [i for i, w in enumerate(windows)
                  if w["step"][0] >= PRESENT and (i == 0 or windows[i - 1]["step"][0] < PRESENT)]
        if len(onsets) < LEAST_STEPS:
            failures.append("%d of the keeper's steps are heard, at least %d wanted" % (len(onsets), LEAST_STEPS))
        elif onsets[0] < tune or onsets[-1] > faded:
            failures.append("the keeper's steps (%s to %s) are not all within the music (%s to %s)" %
                            (seconds(onsets[0]), seconds(onsets[-1]), seconds(tune), seconds(faded)))
        # Faded out: the last windows hold a small part of the tune's level.
        playing = sorted(max(w["tune"]) for w in windows[tune:faded])
        typical = playing[len(playing) // 2]
        last = max(max(w["tune"]) for w in windows[-2:])
        if last > typical / 4:
            failures.append("the run ends with the tune at %.3f, its level while playing %.3f" % (last, typical))
    for failure in failures:
        print("listen: " + failure)
    if not failures:
        print("listen: tune at %s, movie at %s, chime at %s, voice line at %s, %d steps from %s, faded at %s" %
              (seconds(tune), seconds(movie), seconds(chime), seconds(glide), len(onsets), seconds(onsets[0]),
               seconds(faded)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
