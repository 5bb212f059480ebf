#pragma once

#include <cstdint>

// Sounds of more than two channels are heard through a fixed matrix rather
// than cut to their first two. Channels are in the WAVE order of the usual
// layouts (3: L R C; 4: L R BL BR; 5: L R C BL BR; 6: L R C LFE BL BR;
// 7: L R C LFE BC SL SR; 8: L R C LFE BL BR SL SR; any further ones
// alternate left and right). Left and right go to their side whole; the
// centres and the low-frequency channel to both sides at -3 dB; every
// surround channel to its own side at -3 dB. The sum is scaled so that full
// scale on every input never clips.
namespace audio_downmix {

// Left and right weights of input channel `channel` of `channels` (> 2).
void Weights(int channel, int channels, float* left, float* right);

// `frames` frames of `channels` interleaved floats in [-1, 1] into stereo
// 16-bit frames.
void ToStereo(const float* in, int channels, int frames, int16_t* out);

// The same from interleaved 16-bit input.
void ToStereo(const int16_t* in, int channels, int frames, int16_t* out);

} // namespace audio_downmix
