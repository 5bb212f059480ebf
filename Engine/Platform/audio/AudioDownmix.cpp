/*
 * Mixes interleaved audio of up to 64 channels down to 16-bit stereo. Both ToStereo forms go
 * through Mix, which asks Weights for each channel's share on either side and Normaliser for one
 * scale that keeps the sum in range, then computes the frames one by one. There is no state
 * between calls, so a sound can be converted piece by piece.
 */
#include "Platform/audio/AudioDownmix.h"

#include <algorithm>
#include <cmath>

namespace audio_downmix {

namespace {

constexpr float kMinus3dB = 0.70710678f;

// Sum of the left weights over every channel: the scale that keeps the sum
// within full scale (the right side sums the same by symmetry, or less).
float Normaliser(int channels)
{
    float left = 0.0f, right = 0.0f;
    for (int c = 0; c < channels; ++c) {
        float l = 0.0f, r = 0.0f;
        Weights(c, channels, &l, &r);
        left += l;
        right += r;
    }
    // One scale serves both sides, which keeps the balance. Six channels sum to 1 + 3 * 0.7071 =
    // 3.12 on the left, a scale of about 0.32. With no channels it stays 1.
    const float most = std::max(left, right);
    return most > 0.0f ? 1.0f / most : 1.0f;
}

// unit brings the input to 16-bit size: 32767 for floats around ±1, 1 for samples already 16-bit.
template <class Sample>
void Mix(const Sample* in, int channels, int frames, int16_t* out, float unit)
{
    float weights[2][64];
    const int used = std::min(channels, 64);
    const float scale = Normaliser(used) * unit;
    for (int c = 0; c < used; ++c)
        Weights(c, channels, &weights[0][c], &weights[1][c]);
    for (int f = 0; f < frames; ++f) {
        // Steps by the real channel count even when only the first 64 are mixed.
        const Sample* frame = in + size_t(f) * size_t(channels);
        float left = 0.0f, right = 0.0f;
        for (int c = 0; c < used; ++c) {
            left += weights[0][c] * float(frame[c]);
            right += weights[1][c] * float(frame[c]);
        }
        // Clamped before the cast, since float input beyond ±1 can still exceed 16 bits.
        out[2 * f] = int16_t(std::lround(std::clamp(left * scale, -32768.0f, 32767.0f)));
        out[2 * f + 1] = int16_t(std::lround(std::clamp(right * scale, -32768.0f, 32767.0f)));
    }
}

} // namespace

void Weights(int channel, int channels, float* left, float* right)
{
    enum Role { eLeft, eRight, eBoth, eSideLeft, eSideRight };
    // The row is the channel count, the column the channel; row 0 is empty so that the count can
    // index directly.
    static constexpr Role kRoles[9][8] = {
        {},
        {eBoth},
        {eLeft, eRight},
        {eLeft, eRight, eBoth},
        {eLeft, eRight, eSideLeft, eSideRight},
        {eLeft, eRight, eBoth, eSideLeft, eSideRight},
        {eLeft, eRight, eBoth, eBoth, eSideLeft, eSideRight},
        {eLeft, eRight, eBoth, eBoth, eBoth, eSideLeft, eSideRight},
        {eLeft, eRight, eBoth, eBoth, eSideLeft, eSideRight, eSideLeft, eSideRight},
    };
    // Beyond 8 channels, even ones go left and odd ones right, at the side weight.
    Role role = channel % 2 == 0 ? eSideLeft : eSideRight;
    if (channels >= 1 && channels <= 8 && channel >= 0 && channel < channels)
        role = kRoles[channels][channel];
    *left = role == eLeft ? 1.0f : role == eBoth || role == eSideLeft ? kMinus3dB : 0.0f;
    *right = role == eRight ? 1.0f : role == eBoth || role == eSideRight ? kMinus3dB : 0.0f;
    // Mono goes to both sides in full, not at the centre's reduced weight.
    if (channels == 1)
        *left = *right = 1.0f;
}

void ToStereo(const float* in, int channels, int frames, int16_t* out)
{
    Mix(in, channels, frames, out, 32767.0f);
}

void ToStereo(const int16_t* in, int channels, int frames, int16_t* out)
{
    Mix(in, channels, frames, out, 1.0f);
}

} // namespace audio_downmix
