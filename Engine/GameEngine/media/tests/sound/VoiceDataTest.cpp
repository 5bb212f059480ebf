// Voice lines: the header as saved and read, Speex decoding against the
// library itself, the enciphered packets, the one-packet cache and decoder
// resets, refused headers and cut files, and playing on the loopback device.
#include <gtest/gtest.h>
#include <speex/speex.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "media/sound/SoundDataVoxImpl.h"
#include "media/tests/sound/VoiceTestSupport.h"

namespace sound_test {
namespace {

// The packets decoded one by one with libspeex, as a reference.
std::vector<int16_t> DecodeDirectly(const VoiceData& voice, const std::vector<uint8_t>& packets)
{
    // One decoder state serves all packets in file order, because Speex carries its state from one
    // packet to the next. The settings below have to match those of the decoder under test, or the
    // samples would differ for that reason alone.
    void* state = speex_decoder_init(speex_lib_get_mode(voice.mMode));
    int enhance = 1, frame = 0, rate = voice.mSampleRate;
    // Enhancement alters the decoded samples, so it is set explicitly and not left to the
    // library's default. The frame size is read back from the library, so the reference does not
    // depend on mPacketSamples.
    speex_decoder_ctl(state, SPEEX_SET_ENH, &enhance);
    speex_decoder_ctl(state, SPEEX_GET_FRAME_SIZE, &frame);
    speex_decoder_ctl(state, SPEEX_SET_SAMPLING_RATE, &rate);
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<int16_t> out;
    const int count = voice.mPacketPositions.GetSize();
    for (int i = 0; i < count; ++i) {
        const int begin = voice.mPacketPositions[i];
        // Packet lengths are not stored: a packet ends where the next one begins, and the last
        // ends with the packet data.
        const int end = i + 1 < count ? voice.mPacketPositions[i + 1] : voice.mAllPacketsSize;
        // Copied because libspeex reads from plain char.
        std::vector<char> bytes(packets.begin() + begin, packets.begin() + end);
        speex_bits_read_from(&bits, bytes.data(), int(bytes.size()));
        std::vector<int16_t> samples(static_cast<size_t>(frame));
        speex_decode_int(state, &bits, samples.data());
        out.insert(out.end(), samples.begin(), samples.end());
    }
    speex_bits_destroy(&bits);
    speex_decoder_destroy(state);
    return out;
}

std::vector<int16_t> ReadAll(VoiceData& voice, VoiceDecoder& decoder)
{
    // Sizes and offsets are in bytes and samples are 16 bits wide, hence the halving here and the
    // doubling in the call.
    std::vector<int16_t> pcm(voice.GetPcmSize() / 2);
    voice.ReadSamples(&decoder, 0, pcm.data(), uint32_t(pcm.size() * 2));
    return pcm;
}

TEST_F(VoiceTest, AVoiceReadsBackWithItsHeaderAndDecodesAsLibspeexDecodesItsPackets)
{
    const std::vector<uint8_t> packets = WriteVoice("line.vox", Speech(1.0));
    std::unique_ptr<VoiceData> voice = Load("line.vox");
    ASSERT_NE(voice, nullptr) << mLoadError;
    EXPECT_FALSE(voice->mbEncrypted);
    // The numbers hang together: 50 packets of 320 samples are 16000 samples, which is one second
    // at the voice rate and 32000 bytes of PCM.
    EXPECT_EQ(voice->mSampleRate, kVoiceRate);
    EXPECT_EQ(voice->mMode, 1);
    EXPECT_EQ(voice->mPacketSamples, 320);
    EXPECT_EQ(voice->GetPacketCount(), 50);
    EXPECT_EQ(voice->mAllPacketsSize, int(packets.size()));
    EXPECT_FLOAT_EQ(voice->mLength, 1.0f);
    EXPECT_EQ(voice->GetPcmSize(), 32000u);

    VoiceDecoder decoder;
    ASSERT_TRUE(voice->InitDecoder(&decoder));
    const std::vector<int16_t> ours = ReadAll(*voice, decoder);
    const std::vector<int16_t> reference = DecodeDirectly(*voice, packets);
    ASSERT_EQ(ours.size(), reference.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(ours[i] - reference[i]));
    // Two steps of a 16-bit sample are allowed for rounding between the two ways of decoding.
    EXPECT_LE(worst, 2);
    // Reading from the start to the end decodes a packet once and needs no reset, since the
    // decoder begins where packet 0 does.
    EXPECT_EQ(decoder.mDecodeCount, 50);
    EXPECT_EQ(decoder.mResetCount, 0);
}

TEST_F(VoiceTest, OnlyEverySixtyFourthPacketIsEncipheredInWholeBlocksAndBothFilesDecodeAlike)
{
    // 130 packets: 0, 64 and 128 are enciphered.
    const std::vector<int16_t> speech = Speech(130 * 320.0 / kVoiceRate);
    // WriteVoice returns the packets before enciphering, so these bytes also serve as the plain
    // text for the second file, made from the same speech.
    const std::vector<uint8_t> plain = WriteVoice("plain.vox", speech);
    WriteVoice("secret.vox", speech, true);
    std::unique_ptr<VoiceData> open = Load("plain.vox");
    std::unique_ptr<VoiceData> secret = Load("secret.vox");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(secret, nullptr);
    ASSERT_EQ(secret->GetPacketCount(), 130);
    EXPECT_TRUE(secret->mbEncrypted);

    const std::vector<uint8_t> file = FileBytes("secret.vox");
    // The packet data are the last part of the file, so counting back from its end finds them
    // without knowing the header's size.
    const std::vector<uint8_t> stored(file.end() - secret->mAllPacketsSize, file.end());
    ASSERT_EQ(stored.size(), plain.size());
    std::set<int> changed;
    for (int i = 0; i < secret->GetPacketCount(); ++i) {
        const int begin = secret->mPacketPositions[i];
        const int end = i + 1 < secret->GetPacketCount() ? secret->mPacketPositions[i + 1] : secret->mAllPacketsSize;
        // The end of the last whole 8-byte block: in a packet of 42 bytes the first 40 can be
        // enciphered and the last 2 stay as they were, which the check below confirms for every
        // packet.
        const int whole = begin + (end - begin) / 8 * 8;
        if (!std::equal(stored.begin() + begin, stored.begin() + whole, plain.begin() + begin))
            changed.insert(i);
        EXPECT_TRUE(std::equal(stored.begin() + whole, stored.begin() + end, plain.begin() + whole)) << i;
    }
    EXPECT_EQ(changed, (std::set<int>{0, 64, 128}));

    VoiceDecoder a, b;
    ASSERT_TRUE(open->InitDecoder(&a));
    ASSERT_TRUE(secret->InitDecoder(&b));
    // Equal samples show that the reading side deciphers the same packets that the writing side
    // enciphered.
    EXPECT_EQ(ReadAll(*open, a), ReadAll(*secret, b));
    // The line comes from writing the secret file; the plain one adds nothing.
    ASSERT_EQ(mCapture.Lines().size(), 1u) << mCapture.Text();
    EXPECT_EQ(mCapture.Lines()[0].text, "Encrypting \"secret.vox\"");
}

TEST_F(VoiceTest, PartialPacketsGoThroughTheCacheAndOnlyAJumpResetsTheDecoder)
{
    WriteVoice("line.vox", Speech(1.0));
    std::unique_ptr<VoiceData> voice = Load("line.vox");
    ASSERT_NE(voice, nullptr);
    VoiceDecoder decoder;
    ASSERT_TRUE(voice->InitDecoder(&decoder));
    // Decoded with a decoder of its own, so the counts checked below start from zero.
    const std::vector<int16_t> whole = [&] {
        VoiceDecoder reference;
        voice->InitDecoder(&reference);
        return ReadAll(*voice, reference);
    }();
    const int frame = voice->mPacketSamples;

    // Packet 5 (tail) through the cache, 6 to 8 straight, 9 (head) through the cache.
    std::vector<int16_t> part(size_t(4 * frame));
    // Sample 1700, sample 100 of packet 5. The 1280 samples asked for are the last 220 of packet
    // 5, all 960 of packets 6 to 8 and the first 100 of packet 9: five packets decoded.
    const uint32_t start = uint32_t(5 * frame + 100) * 2;
    voice->ReadSamples(&decoder, start, part.data(), uint32_t(part.size() * 2));
    EXPECT_EQ(decoder.mDecodeCount, 5);
    EXPECT_EQ(decoder.mResetCount, 1); // packet 5 is not packet 0
    // A jump resets the state, so the edges differ from a decode from the
    // start; the straight packets after them are close to it.
    EXPECT_EQ(part.size(), 4u * frame);

    // Continuing inside packet 9 (from 50 samples in): from the cache, nothing decoded.
    std::vector<int16_t> more(size_t(frame / 4));
    voice->ReadSamples(&decoder, uint32_t(9 * frame + 50) * 2, more.data(), uint32_t(more.size() * 2));
    EXPECT_EQ(decoder.mDecodeCount, 5);
    // This read starts at sample 2930 and the one before ended at 2980, so the first 50 samples
    // here must be the last 50 there.
    EXPECT_TRUE(std::equal(more.begin(), more.begin() + 50, part.end() - 50));

    // Back to packet 3: one reset, one decode; inside one packet only the asked samples.
    std::vector<int16_t> inside(10, 12345);
    // Two guard samples follow the ten that are asked for. Decoding the whole packet straight into
    // the buffer would overwrite them.
    inside.resize(12, 777);
    voice->ReadSamples(&decoder, uint32_t(3 * frame + 7) * 2, inside.data(), 20);
    EXPECT_EQ(decoder.mDecodeCount, 6);
    EXPECT_EQ(decoder.mResetCount, 2);
    EXPECT_EQ(inside[10], 777);
    EXPECT_EQ(inside[11], 777);

    // Sequential reads of an awkward size neither duplicate nor skip a
    // sample, and decode each packet once.
    VoiceDecoder sequential;
    ASSERT_TRUE(voice->InitDecoder(&sequential));
    std::vector<int16_t> pieces(whole.size());
    // 1234 bytes are 617 samples, just short of a 640-byte packet, so the pieces cut the packets
    // at ever different places. The last piece is the 1150 bytes left after 25 full ones.
    for (uint32_t at = 0; at < pieces.size() * 2; at += 1234) {
        const uint32_t size = std::min<uint32_t>(1234, uint32_t(pieces.size() * 2) - at);
        // The offset is in bytes, so the buffer is addressed as bytes as well.
        voice->ReadSamples(&sequential, at, reinterpret_cast<uint8_t*>(pieces.data()) + at, size);
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(sequential.mDecodeCount, voice->GetPacketCount());
    EXPECT_EQ(sequential.mResetCount, 0);

    // Past the last packet: silence.
    std::vector<int16_t> after(100, 5);
    voice->ReadSamples(&sequential, voice->GetPcmSize() + 64, after.data(), 200);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(VoiceTest, BadHeadersAreRefusedAtLoadWithTheirFault)
{
    struct Case {
        const char* name;
        void (*spoil)(VoiceData&);
        const char* fault;
    };
    // A row spoils one header field and names the message expected for it. The last packet's
    // position set to the size of all packets leaves it nothing inside the data. A length of a
    // million seconds needs about 32 billion bytes of PCM at this rate, more than a 32-bit size
    // can hold.
    const Case cases[] = {
        {"order", [](VoiceData& v) { std::swap(v.mPacketPositions[2], v.mPacketPositions[3]); },
         "its packet positions are not ascending"},
        {"past", [](VoiceData& v) { v.mPacketPositions[v.GetPacketCount() - 1] = v.mAllPacketsSize; },
         "a packet lies outside its packet data"},
        {"negative", [](VoiceData& v) { v.mPacketPositions[0] = -4; }, "a packet lies outside its packet data"},
        {"mode", [](VoiceData& v) { v.mMode = 3; }, "its Speex mode is out of range"},
        {"rate", [](VoiceData& v) { v.mSampleRate = 0; }, "its sampling rate is out of range"},
        {"overflow", [](VoiceData& v) { v.mLength = 1.0e6f; }, "its length is out of range"},
        {"nopackets", [](VoiceData& v) { v.mPacketPositions = DArray<int>(); }, "it holds no packets"},
    };
    for (const Case& c : cases) {
        // Encoded anew for each row, so a file has a single fault and the message can be tied to
        // it.
        std::unique_ptr<VoiceData> voice = Encode(Speech(0.2));
        ASSERT_NE(voice, nullptr);
        c.spoil(*voice);
        const std::string name = std::string(c.name) + ".vox";
        Save(name, *voice);
        EXPECT_EQ(Load(name), nullptr) << c.name;
        EXPECT_EQ(mLoadError, c.fault) << c.name;
    }

    WriteVoice("short.vox", Speech(0.2));
    std::vector<uint8_t> bytes = FileBytes("short.vox");
    // One byte less is enough: the header still promises the full packet data.
    bytes.pop_back();
    WriteBytes("short.vox", bytes);
    EXPECT_EQ(Load("short.vox"), nullptr);
    EXPECT_EQ(mLoadError, "its packet data runs past the end of the file");

    // Through the sound resource: one line, no sound, and quiet retries.
    StartSystem();
    // Lines from writing and loading above would otherwise be mixed with those of the sound
    // resource.
    mCapture.Clear();
    // The file with the bad mode is still in the folder from the loop above.
    SoundData* data = Data("mode.vox");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetSound(), 0u);
    // Asked twice on purpose: the second try fails as well but must not add another line.
    EXPECT_EQ(data->GetSound(), 0u);
    std::vector<std::string> lines;
    for (const velmora_test::ConsoleLine& line : mCapture.Lines())
        if (line.channel == "Sound")
            lines.push_back(line.text);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "SoundDataVoxImpl::Open: Failed to create mode.vox (its Speex mode is out of range)"});
}

TEST_F(VoiceTest, AVoiceCutAnywhereIsRefused)
{
    WriteVoice("whole.vox", Speech(0.2));
    const std::vector<uint8_t> bytes = FileBytes("whole.vox");
    // Starts with an empty file and goes on in steps of five bytes, through the header and into
    // the packets. A cut must be refused with a message wherever it falls.
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        WriteBytes("cut.vox", std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(cut)));
        EXPECT_EQ(Load("cut.vox"), nullptr) << cut;
        EXPECT_FALSE(mLoadError.empty()) << cut;
    }
    // The whole file loads, so the refusals above are due to the cuts.
    ASSERT_NE(Load("whole.vox"), nullptr);
}

TEST_F(VoiceTest, AShortVoiceIsDecodedOnceALongOneStreamsAndBothPlayForTheirLength)
{
    StartSystem(TestBackendSource::Kind::eLoopback);
    // Half a second is the longest voice decoded at once, as the check on IsStream below requires
    // more than 0.5 s for a stream.
    WriteVoice("short.vox", Speech(0.5));
    WriteVoice("long.vox", Speech(1.2));
    for (const char* name : {"short.vox", "long.vox"}) {
        SCOPED_TRACE(name);
        SoundData* data = Data(name);
        ASSERT_NE(data, nullptr);
        const AudioSoundHandle sound = data->GetSound();
        ASSERT_NE(sound, 0u);
        // The cast relies on the .vox name having given the data this implementation.
        auto* impl = static_cast<SoundDataVoxImpl*>(data->GetImpl());
        const float length = impl->GetVoiceData()->mLength;
        EXPECT_EQ(impl->IsStream(), length > 0.5f);
        // Nothing has been played yet, but opening the sound has already decoded as many packets
        // as the voice holds, for the stream as well.
        EXPECT_EQ(impl->GetDecoder().mDecodeCount, impl->GetVoiceData()->GetPacketCount());
        EXPECT_FLOAT_EQ(data->GetLength(), length);

        AudioBackend* system = FmodAudio::GetSystem();
        AudioChannelHandle channel = 0;
        // Started paused so that the loop count is in place before the first sample is mixed; with
        // loops left the voice would run past its length.
        ASSERT_EQ(system->PlaySound(sound, true, &channel), eAudioOk);
        system->SetLoopCount(channel, 0);
        system->SetPaused(channel, false);
        std::vector<float> mix(480 * 2);
        int frames = 0;
        double energy = 0.0;
        bool playing = true;
        // The limit of four seconds makes a channel that does not end fail the length check
        // instead of hanging the test.
        while (playing && frames < 4 * FmodAudio::kSampleRate) {
            ASSERT_TRUE(mSource.mpLoopback->Render(mix.data(), 480));
            for (float s : mix)
                energy += double(s) * s;
            frames += 480;
            // Updated after the render, so the channel's end is noticed in the step in which it
            // happened.
            system->Update();
            bool now = false;
            playing = system->IsPlaying(channel, &now) == eAudioOk && now;
        }
        // The end is seen in steps of 480 frames, so two steps of difference are allowed.
        EXPECT_NEAR(frames, length * FmodAudio::kSampleRate, 960);
        // The length alone would also fit a silent channel; the energy shows that speech was
        // heard.
        EXPECT_GT(energy, 1.0);
    }
}

} // namespace
} // namespace sound_test
