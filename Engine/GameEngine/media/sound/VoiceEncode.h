#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class VoiceData;

// Speex-encodes 16-bit mono samples into a voice: one packet per frame (the
// last one padded with silence), its header filled in and the packets in its
// buffer for saving. The mode follows the rate (narrowband up to 12.5 kHz,
// wideband up to 25 kHz, else ultra-wideband). Null, with the reason in
// `error`, for an unusable rate or no samples.
std::unique_ptr<VoiceData> EncodeVoice(const int16_t* samples, size_t count, int rate, int quality, const char** error);
