#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Generated clips for fixtures and the sample game: tones, chords, a tune of
// notes in turn, or a sweep, and their files.
struct ToneShape {
    std::vector<double> mFrequencies{440.0};
    double mSeconds = 1.0;
    int mRate = 22050;
    // The frequencies one after another instead of together.
    bool mbSequence = false;
    // A glide from the first frequency to the last.
    bool mbSweep = false;
};

// 16-bit mono samples, faded in and out over 5 ms so that loops do not click.
std::vector<int16_t> MakeTone(const ToneShape& shape);

// A RIFF wave file of 16-bit samples, interleaved when there are several channels.
std::vector<uint8_t> WaveBytes(const std::vector<int16_t>& samples, int rate, int channels = 1);

// `channels` interleaved channels of the shape's tone, or with `split`
// channel c playing the shape's frequency c alone (taken round again when
// there are fewer frequencies).
std::vector<int16_t> MakeChannels(const ToneShape& shape, int channels, bool split);

// Channels, rate and seconds of an Ogg Vorbis stream; false when it is none.
bool ProbeOgg(const std::vector<uint8_t>& bytes, int* channels, int* rate, double* seconds);
