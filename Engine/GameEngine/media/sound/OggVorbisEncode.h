#pragma once

#include <cstdint>
#include <vector>

// 16-bit samples (interleaved when `channels` is 2) as an Ogg Vorbis stream
// (libvorbisenc, variable bit rate at `quality` from -0.1 to 1), for tools
// and tests; the same samples give the same bytes. Empty when the encoder
// refuses the rate or the channel count (1 or 2).
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int rate, float quality = 0.3f,
                                     int channels = 1);
