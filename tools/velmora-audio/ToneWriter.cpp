/*
 * Computes 16-bit tone samples, lays them out as wave files, and reads the basic facts of an Ogg
 * Vorbis stream held in memory. MakeTone renders one mono clip; MakeChannels calls it once, or
 * once per channel, and interleaves the results into the order WaveBytes expects. ProbeOgg stands
 * apart: it lets vorbisfile read from a byte vector through three callbacks that share a
 * MemoryReader. Nothing here touches the disk or keeps state between calls.
 */
#include "ToneWriter.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Appends the value with its lowest byte first, as RIFF wants, whatever the byte order of the
// machine. As a uint32_t, 22050 (0x5622) gives 22 56 00 00.
template <class T>
void Put(std::vector<uint8_t>& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(uint8_t(uint64_t(value) >> (8 * i)));
}

// Borrows the bytes, which must outlive the reader. mPosition never passes their end, and
// ReadMemory relies on that when it subtracts.
struct MemoryReader {
    const std::vector<uint8_t>* mpBytes;
    size_t mPosition;
};

size_t ReadMemory(void* buffer, size_t size, size_t count, void* source)
{
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0)
        return 0;
    // Hands out whole items only and returns their number, like fread; at the end of the data that
    // is 0.
    const size_t items = std::min(count, (reader->mpBytes->size() - reader->mPosition) / size);
    std::memcpy(buffer, reader->mpBytes->data() + reader->mPosition, items * size);
    reader->mPosition += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(source);
    const ogg_int64_t size = ogg_int64_t(reader->mpBytes->size());
    const ogg_int64_t base = whence == SEEK_CUR ? ogg_int64_t(reader->mPosition) : whence == SEEK_END ? size : 0;
    // A seek outside the data is refused and the position stays as it was. The end itself is a
    // valid position.
    if (base + offset < 0 || base + offset > size)
        return -1;
    reader->mPosition = size_t(base + offset);
    return 0;
}

long TellMemory(void* source)
{
    return long(static_cast<MemoryReader*>(source)->mPosition);
}

} // namespace

std::vector<int16_t> MakeTone(const ToneShape& shape)
{
    // The count is rounded down, so a very short clip can come out empty.
    const size_t count = size_t(std::max(0.0, shape.mSeconds) * shape.mRate);
    std::vector<int16_t> samples(count);
    const size_t voices = std::max<size_t>(shape.mFrequencies.size(), 1);
    // At 22050 Hz the fade is 110 samples, and it is capped at half the clip so that the two ramps
    // of a short one do not overlap.
    const size_t fade = std::min<size_t>(size_t(shape.mRate / 200), count / 2);
    const size_t noteLength = shape.mbSequence ? std::max<size_t>(count / voices, 1) : count;
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / shape.mRate;
        double value = 0.0;
        size_t inNote = i;
        if (shape.mbSweep) {
            const double from = shape.mFrequencies.front(), to = shape.mFrequencies.back();
            // The phase is summed step by step because the frequency changes with each sample;
            // sin(2 pi f t) with a moving f would not sweep at the intended pace. A sweep or a
            // sequence needs at least one frequency.
            phase += kTwoPi * (from + (to - from) * double(i) / double(count)) / shape.mRate;
            value = std::sin(phase);
        } else if (shape.mbSequence) {
            // Samples left over by the division stay with the last note. With 22050 samples and 4
            // notes each note has 5512; samples 22048 and 22049 fall past the end of note 3, where
            // the gain is 0.
            const size_t note = std::min(i / noteLength, voices - 1);
            inNote = i - note * noteLength;
            value = std::sin(kTwoPi * shape.mFrequencies[note] * double(inNote) / shape.mRate);
        } else {
            for (double frequency : shape.mFrequencies)
                value += std::sin(kTwoPi * frequency * t);
            value /= double(voices);
        }
        // Each note (or the whole clip) fades in and out.
        const size_t length = shape.mbSequence ? noteLength : count;
        double gain = 1.0;
        if (fade > 0) {
            gain = std::min(1.0, double(inNote) / double(fade));
            gain = std::min(gain, double(length - std::min(length, inNote)) / double(fade));
        }
        // After the clamp the peak is 16000, well inside the 16-bit range.
        samples[i] = int16_t(std::lround(std::clamp(value * gain, -1.0, 1.0) * 16000.0));
    }
    return samples;
}

std::vector<uint8_t> WaveBytes(const std::vector<int16_t>& samples, int rate, int channels)
{
    std::vector<uint8_t> out;
    const uint32_t data = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 leading bytes: the header is 44 bytes, hence 36 plus the
    // data.
    Put<uint32_t>(out, 36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put<uint32_t>(out, 16);
    Put<uint16_t>(out, 1);
    Put<uint16_t>(out, uint16_t(channels));
    Put<uint32_t>(out, uint32_t(rate));
    Put<uint32_t>(out, uint32_t(rate) * 2 * uint32_t(channels));
    Put<uint16_t>(out, uint16_t(2 * channels));
    Put<uint16_t>(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put<uint32_t>(out, data);
    for (int16_t sample : samples)
        Put<uint16_t>(out, uint16_t(sample));
    return out;
}

bool ProbeOgg(const std::vector<uint8_t>& bytes, int* channels, int* rate, double* seconds)
{
    MemoryReader reader{&bytes, 0};
    // There is no close callback, as the reader is a local with nothing to release.
    const ov_callbacks callbacks = {&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return false;
    const vorbis_info* info = ov_info(&file, -1);
    const double total = ov_time_total(&file, -1);
    // ov_time_total reports errors as negative numbers, so the test for a positive length catches
    // them too. The outputs are set only on success, and before ov_clear, since info belongs to
    // file.
    const bool ok = info && total > 0.0;
    if (ok) {
        *channels = info->channels;
        *rate = int(info->rate);
        *seconds = total;
    }
    ov_clear(&file);
    return ok;
}

std::vector<int16_t> MakeChannels(const ToneShape& shape, int channels, bool split)
{
    std::vector<std::vector<int16_t>> each;
    for (int c = 0; c < (split ? channels : 1); ++c) {
        ToneShape one = shape;
        // With 3 channels and 2 frequencies the channels play the first, the second and the first
        // again. All clips share one length and rate, so each[0] can speak for the others.
        if (split)
            one.mFrequencies = {shape.mFrequencies[size_t(c) % shape.mFrequencies.size()]};
        each.push_back(MakeTone(one));
    }
    std::vector<int16_t> out;
    out.reserve(each[0].size() * size_t(channels));
    for (size_t i = 0; i < each[0].size(); ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(each[split ? size_t(c) : 0][i]);
    return out;
}
