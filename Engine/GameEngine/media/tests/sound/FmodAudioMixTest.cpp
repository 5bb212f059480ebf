// What is heard: on OpenAL Soft's loopback device, a tone in each group plays
// at the product of its three factors after the next update.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/tests/sound/SoundSystemTestSupport.h"
#include "Platform/audio/tests/AudioTestSignals.h"
#include "scene/modules/SceneKeys.h"
#include "scene/Scene.h"

namespace sound_test {
namespace {

class FmodAudioMixTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        mSource.mKind = TestBackendSource::Kind::eLoopback;
        ASSERT_TRUE(FmodAudio::Initialize());
        ASSERT_NE(mSource.mpLoopback, nullptr);
        mTone = audio_test::Wave(audio_test::Sine(FmodAudio::kSampleRate, FmodAudio::kSampleRate, 440.0f, 0.5f),
                                 FmodAudio::kSampleRate);
        AudioCreateInfo info;
        info.mpData = mTone.data();
        info.mLength = uint32_t(mTone.size());
        ASSERT_EQ(FmodAudio::GetSystem()->CreateSound("tone.wav", eAudioModeOpenMemory | eAudioModeLoopNormal, &info,
                                                      &mSound),
                  eAudioOk);
        mFullScale = Heard(FmodAudio::eMaster);
        ASSERT_GT(mFullScale, 0.01);
    }

    // The tone alone in a group, after one update, as RMS of the mix.
    double Heard(FmodAudio::ChannelClass channelClass)
    {
        AudioBackend& system = *FmodAudio::GetSystem();
        AudioChannelHandle channel = 0;
        EXPECT_EQ(system.PlaySound(mSound, false, &channel), eAudioOk);
        EXPECT_EQ(system.SetChannelGroup(channel, FmodAudio::GetGroup(channelClass)), eAudioOk);
        FmodAudio::Update();
        std::vector<float> mix(9600 * 2);
        // Let a gain change glide to its end, then measure 88 whole periods.
        mSource.mpLoopback->Render(mix.data(), 4800);
        mSource.mpLoopback->Render(mix.data(), 9600);
        system.Stop(channel);
        return audio_test::Rms(mix);
    }

    // Applies a scene key's value the way a scene's key callback does.
    void SetSceneKey(const char* key, float value)
    {
        for (int i = 0; i < SceneKeys::GetCount(); ++i)
            if (std::string(SceneKeys::GetTable()[i].mpName) == key)
                SceneKeys::GetTable()[i].mpApply(mScene, &value);
    }

    Scene mScene;
    std::vector<uint8_t> mTone;
    AudioSoundHandle mSound = 0;
    double mFullScale = 0.0;
};

TEST_F(FmodAudioMixTest, EachGroupPlaysAtTheProductOfItsThreeFactors)
{
    struct Case {
        FmodAudio::ChannelClass group;
        GameEngine::AudioLevel volume;
        GameEngine::AudioLevel mix;
        const char* sceneKey;
        float values[3];
    };
    const Case cases[] = {
        {FmodAudio::eVoice,
         GameEngine::eVolumeVoice,
         GameEngine::eAudioMixVoice,
         "Scene Audio: Voice",
         {0.5f, 0.8f, 0.5f}},
        {FmodAudio::eSoundEffects,
         GameEngine::eVolumeSound,
         GameEngine::eAudioMixSound,
         "Scene Audio: SFX",
         {0.9f, 0.5f, 1.0f}},
        {FmodAudio::eMusic,
         GameEngine::eVolumeMusic,
         GameEngine::eAudioMixMusic,
         "Scene Audio: Music",
         {0.5f, 0.5f, 1.0f}},
        {FmodAudio::eAmbient,
         GameEngine::eVolumeAmbient,
         GameEngine::eAudioMixAmbient,
         "Scene Audio: Ambient",
         {1.0f, 1.0f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneKey);
        ResetSoundSettings();
        GameEngine::SetAudioLevel(c.volume, c.values[0]);
        GameEngine::SetAudioLevel(c.mix, c.values[1]);
        SetSceneKey(c.sceneKey, c.values[2]);
        const double product = double(c.values[0]) * c.values[1] * c.values[2];
        EXPECT_NEAR(Heard(c.group) / mFullScale, product, 0.01 * product);
        EXPECT_FLOAT_EQ(FmodAudio::GetClassVolume(c.group), float(product));

        // The master's three factors reach every group.
        GameEngine::SetAudioLevel(GameEngine::eVolumeMaster, 0.5f);
        SetSceneKey("Scene Audio: Master", 0.8f);
        EXPECT_NEAR(Heard(c.group) / mFullScale, product * 0.4, 0.01 * product * 0.4);
    }
}

TEST_F(FmodAudioMixTest, ANegativeSceneFactorIsIgnoredAndZeroSilences)
{
    SetSceneKey("Scene Audio: Voice", 0.5f);
    EXPECT_NEAR(Heard(FmodAudio::eVoice) / mFullScale, 0.5, 0.005);
    SetSceneKey("Scene Audio: Voice", -1.0f);
    EXPECT_NEAR(Heard(FmodAudio::eVoice) / mFullScale, 0.5, 0.005);
    SetSceneKey("Scene Audio: Voice", 0.0f);
    EXPECT_LT(Heard(FmodAudio::eVoice) / mFullScale, 1e-4);
    EXPECT_NEAR(Heard(FmodAudio::eMusic) / mFullScale, 1.0, 0.01) << "the other groups play on";
}

TEST_F(FmodAudioMixTest, ThePreferencesAreStoredUncheckedAndTheVolumesSetEveryUpdate)
{
    // A preference above 1 is kept as it is; the device caps a channel at full scale.
    GameEngine::SetAudioLevel(GameEngine::eVolumeMusic, 2.0f);
    GameEngine::SetAudioLevel(GameEngine::eAudioMixMusic, 0.25f);
    EXPECT_NEAR(Heard(FmodAudio::eMusic) / mFullScale, 0.5, 0.005);
    // The master's own volume lasts until the next update.
    FmodAudio::SetMasterVolume(0.1f);
    EXPECT_FLOAT_EQ(FmodAudio::GetMasterVolume(), 0.1f);
    FmodAudio::Update();
    EXPECT_FLOAT_EQ(FmodAudio::GetMasterVolume(), 1.0f);
}

} // namespace
} // namespace sound_test
