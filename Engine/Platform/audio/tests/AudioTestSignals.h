#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/audio/AudioTypes.h"
#include "support/ByteWriter.h"

namespace audio_test {

// 16-bit mono PCM of a sine at `hertz`, peak `amplitude` (0..1).
inline std::vector<int16_t> Sine(int frames, int rate, float hertz, float amplitude)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] =
            int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hertz * double(i) / double(rate))));
    return samples;
}

// A RIFF wave file of 16-bit mono samples.
inline std::vector<uint8_t> Wave(const std::vector<int16_t>& samples, int rate)
{
    const uint32_t data = uint32_t(samples.size() * 2);
    velmora_test::ByteWriter out;
    out.Raw("RIFF", 4).U32(36 + data).Raw("WAVE", 4);
    out.Raw("fmt ", 4).U32(16).U16(1).U16(1).U32(uint32_t(rate)).U32(uint32_t(rate) * 2).U16(2).U16(16);
    out.Raw("data", 4).U32(data).Raw(samples.data(), data);
    return out.Get();
}

// How CreateSound takes 16-bit mono samples in memory as raw PCM
// (eAudioModeOpenMemory | eAudioModeOpenRaw); the samples must outlive the call.
inline AudioCreateInfo RawPcm(const std::vector<int16_t>& samples, int rate)
{
    AudioCreateInfo info;
    info.mpData = samples.data();
    info.mLength = uint32_t(samples.size() * 2);
    info.mChannels = 1;
    info.mDefaultFrequency = rate;
    info.mFormat = eAudioFormatPcm16;
    return info;
}

// The root mean square of every sample of interleaved float frames.
inline double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * double(s);
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

} // namespace audio_test
