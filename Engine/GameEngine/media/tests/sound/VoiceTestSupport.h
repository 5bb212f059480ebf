/*
 * Gives voice tests a fixture that synthesises speech-like samples, encodes them, saves the result
 * in the mounted folder and loads it back. WriteVoice runs the writing half in one call and
 * returns the packets, so a test can compare them with what Load brings back. SetUp must have run
 * first, since it prepares the key setting and the VoiceData description.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/codec/EngineKey.h"
#include "media/sound/VoiceData.h"
#include "media/sound/VoiceEncode.h"
#include "media/tests/sound/SoundDataTestSupport.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaStream.h"

namespace sound_test {

// Voice lines encoded here and saved into the mounted folder as "vox" files.
class VoiceTest : public SoundDataTest {
protected:
    static constexpr int kVoiceRate = 16000;

    void SetUp() override
    {
        SoundDataTest::SetUp();
        // A key file already named in the environment wins; the test key is used only when the
        // variable is unset.
        if (!std::getenv("VELMORA_KEY_FILE")) {
            setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
            EngineKey::Reset();
        }
        GetMetaClassDescription<VoiceData>();
    }

    // A sweep with an overtone: speech-like enough that every packet differs.
    static std::vector<int16_t> Speech(double seconds, int rate = kVoiceRate)
    {
        // The product is cut to whole samples: 0.5 seconds at 16000 gives 8000.
        std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
        double phase = 0.0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const double t = double(i) / rate;
            // The pitch rises from 200 Hz to 800 Hz. Adding each step to a running phase keeps the
            // wave unbroken while the frequency changes.
            phase += 2.0 * M_PI * (200.0 + 600.0 * t / seconds) / rate;
            // The peaks add up to at most 11000, well inside the int16_t range.
            samples[i] = int16_t(std::lround(8000.0 * std::sin(phase) + 3000.0 * std::sin(3.0 * phase)));
        }
        return samples;
    }

    std::unique_ptr<VoiceData> Encode(const std::vector<int16_t>& samples, int rate = kVoiceRate)
    {
        const char* error = nullptr;
        std::unique_ptr<VoiceData> voice = EncodeVoice(samples.data(), samples.size(), rate, 8, &error);
        // This check doesn't stop the test, so callers can get null and must test for it, as
        // WriteVoice does.
        EXPECT_NE(voice, nullptr) << error;
        return voice;
    }

    // A failed assertion leaves only Save; WriteVoice still returns its packets.
    void Save(const std::string& name, VoiceData& voice) { ASSERT_TRUE(voice.WriteFile(FolderFile(name))); }

    // Encodes and saves; the packets as written (before any encipherment).
    std::vector<uint8_t> WriteVoice(const std::string& name, const std::vector<int16_t>& samples, bool encrypt = false,
                                    int rate = kVoiceRate)
    {
        std::unique_ptr<VoiceData> voice = Encode(samples, rate);
        if (!voice)
            return {};
        // Copied out because EncryptPackets comes later and the voice is destroyed on return.
        const std::vector<uint8_t> packets = voice->GetPacketBuffer();
        voice->SetName(name.c_str());
        if (encrypt) {
            EXPECT_TRUE(voice->EncryptPackets());
        }
        Save(name, *voice);
        return packets;
    }

    std::unique_ptr<VoiceData> Load(const std::string& name)
    {
        const char* error = nullptr;
        std::unique_ptr<VoiceData> voice = VoiceData::Load(String(name.c_str()), &error);
        // Each call replaces the text, so it describes the latest Load only.
        mLoadError = error ? error : "";
        return voice;
    }

    std::string mLoadError;
};

} // namespace sound_test
