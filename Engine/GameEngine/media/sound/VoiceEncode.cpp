/*
 * Turns a block of 16-bit samples into Speex packets held by a new voice object. The rate picks
 * the mode, the encoder reports its frame size, and one loop encodes frame by frame while noting
 * where each packet starts. Bad input returns before the encoder exists, so those paths have
 * nothing to free.
 */
#include "media/sound/VoiceEncode.h"

#include <speex/speex.h>

#include <algorithm>
#include <vector>

#include "media/sound/VoiceData.h"

std::unique_ptr<VoiceData> EncodeVoice(const int16_t* samples, size_t count, int rate, int quality, const char** error)
{
    *error = nullptr;
    if (rate < 1000 || rate > 192000) {
        *error = "the sampling rate is out of range (1000 to 192000 Hz)";
        return nullptr;
    }
    if (count == 0 || count > size_t(rate) * 3600) {
        *error = count ? "the voice is longer than an hour" : "there are no samples";
        return nullptr;
    }
    const int mode = rate <= 12500 ? 0 : rate <= 25000 ? 1 : 2;
    void* state = speex_encoder_init(speex_lib_get_mode(mode));
    int frame = 0;
    speex_encoder_ctl(state, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(state, SPEEX_SET_SAMPLING_RATE, &rate);
    speex_encoder_ctl(state, SPEEX_GET_FRAME_SIZE, &frame);
    SpeexBits bits;
    speex_bits_init(&bits);
    auto voice = std::make_unique<VoiceData>();
    std::vector<uint8_t> packets;
    std::vector<spx_int16_t> input(static_cast<size_t>(frame));
    char packet[2048];
    for (size_t at = 0; at < count; at += size_t(frame)) {
        const size_t take = std::min(count - at, size_t(frame));
        std::copy(samples + at, samples + at + take, input.begin());
        std::fill(input.begin() + ptrdiff_t(take), input.end(), spx_int16_t(0));
        speex_bits_reset(&bits);
        speex_encode_int(state, input.data(), &bits);
        const int bytes = speex_bits_write(&bits, packet, int(sizeof(packet)));
        // Taken before the append, so a packet ends where the next entry starts, the last one at
        // mAllPacketsSize.
        voice->mPacketPositions.Add(int(packets.size()));
        packets.insert(packets.end(), packet, packet + bytes);
    }
    speex_bits_destroy(&bits);
    speex_encoder_destroy(state);
    voice->mMode = mode;
    voice->mSampleRate = rate;
    voice->mPacketSamples = frame;
    voice->mAllPacketsSize = int(packets.size());
    // Padding counts too: at 8000 Hz with 160-sample frames, 161 samples give 2 packets and 0.04
    // s. The size above is read before the move below takes the vector's contents.
    voice->mLength = float(double(voice->mPacketPositions.GetSize()) * frame / rate);
    voice->SetPacketBuffer(std::move(packets));
    return voice;
}
