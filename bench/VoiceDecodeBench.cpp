// Voice lines: VoiceData::ReadSamples over a 10 s, 16 kHz wideband voice,
// read from its start in the 4096-byte pieces a stream asks for, beside a
// plain libspeex loop decoding the same packets into one buffer. Counter
// "realtime": seconds of speech decoded per second, i.e. the multiple of real
// time. The two differ by the engine's packet reads, the cache copies at the
// pieces' edges and the lock.
#include <benchmark/benchmark.h>
#include <speex/speex.h>

#include <cmath>
#include <memory>
#include <vector>

#include "media/sound/VoiceData.h"
#include "media/sound/VoiceEncode.h"

namespace {

constexpr int kRate = 16000;
constexpr double kSeconds = 10.0;

const VoiceData& Voice()
{
    static std::unique_ptr<VoiceData> sVoice = [] {
        std::vector<int16_t> samples(size_t(kRate * kSeconds));
        double phase = 0.0;
        for (size_t i = 0; i < samples.size(); ++i) {
            phase += 2.0 * M_PI * (200.0 + 60.0 * std::sin(double(i) / 4000.0)) / kRate;
            samples[i] = int16_t(9000.0 * std::sin(phase) + 2500.0 * std::sin(3.0 * phase));
        }
        const char* error = nullptr;
        return EncodeVoice(samples.data(), samples.size(), kRate, 8, &error);
    }();
    return *sVoice;
}

void BM_ReadSamples(benchmark::State& state)
{
    VoiceData voice(Voice());
    voice.SetPacketBuffer(Voice().GetPacketBuffer());
    VoiceDecoder decoder;
    std::vector<uint8_t> piece(4096);
    for (auto _ : state) {
        if (!voice.InitDecoder(&decoder)) {
            state.SkipWithError("no decoder");
            return;
        }
        for (uint32_t at = 0; at < voice.GetPcmSize(); at += uint32_t(piece.size()))
            voice.ReadSamples(&decoder, at, piece.data(), uint32_t(piece.size()));
        benchmark::DoNotOptimize(piece.data());
    }
    state.counters["realtime"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadSamples)->Unit(benchmark::kMillisecond);

void BM_PlainSpeexDecode(benchmark::State& state)
{
    const VoiceData& voice = Voice();
    const std::vector<uint8_t>& packets = voice.GetPacketBuffer();
    std::vector<int16_t> out(size_t(voice.GetPacketCount()) * size_t(voice.mPacketSamples));
    SpeexBits bits;
    speex_bits_init(&bits);
    for (auto _ : state) {
        void* decoder = speex_decoder_init(speex_lib_get_mode(voice.mMode));
        int enhance = 1, rate = kRate;
        speex_decoder_ctl(decoder, SPEEX_SET_ENH, &enhance);
        speex_decoder_ctl(decoder, SPEEX_SET_SAMPLING_RATE, &rate);
        for (int i = 0; i < voice.GetPacketCount(); ++i) {
            const int begin = voice.mPacketPositions[i];
            const int end = i + 1 < voice.GetPacketCount() ? voice.mPacketPositions[i + 1] : voice.mAllPacketsSize;
            speex_bits_read_from(&bits, reinterpret_cast<const char*>(packets.data() + begin), end - begin);
            speex_decode_int(decoder, &bits, out.data() + size_t(i) * size_t(voice.mPacketSamples));
        }
        speex_decoder_destroy(decoder);
        benchmark::DoNotOptimize(out.data());
    }
    speex_bits_destroy(&bits);
    state.counters["realtime"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSpeexDecode)->Unit(benchmark::kMillisecond);

} // namespace
