#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace audio_test {

inline void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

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
    std::vector<uint8_t> out;
    const uint32_t data = uint32_t(samples.size() * 2);
    PutTag(out, "RIFF");
    Put32(out, 36 + data);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, data);
    const size_t at = out.size();
    out.resize(at + data);
    std::memcpy(out.data() + at, samples.data(), data);
    return out;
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
