#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/Sound.h"
#include "media/sound/SoundData.h"
#include "media/tests/sound/SoundSystemTestSupport.h"
#include "Platform/audio/tests/AudioTestSignals.h"
#include "resource/tests/MountedCacheTest.h"

namespace sound_test {

// Sound files in a mounted folder, loaded through the cache, and a sound
// system whose frame steps are the real ones, over a fake device (or the
// loopback device). Controllers made here are completed and deleted after
// each test.
class SoundDataTest : public MountedCacheTest<EngineLibrary::eMedia> {
protected:
    static constexpr int kRate = 8000;

    void SetUp() override
    {
        MountedCacheTest::SetUp();
        ResetSoundSettings();
    }

    void TearDown() override
    {
        for (Ptr<PlaybackController>& controller : mControllers)
            controller->Complete();
        mControllers.clear();
        PlaybackController::DeleteUnreferenced();
        mData.clear();
        FmodAudio::Shutdown();
        ResetSoundSettings();
        MountedCacheTest::TearDown();
    }

    void StartSystem(TestBackendSource::Kind kind = TestBackendSource::Kind::eFake)
    {
        mSource.mKind = kind;
        ASSERT_TRUE(FmodAudio::Initialize());
        ASSERT_TRUE(FmodAudio::IsRunning());
    }
    FakeAudioBackend& Fake() { return *mSource.mpFake; }

    // A wave file of a quiet tone, `seconds` long.
    void WriteTone(const std::string& name, float seconds, int rate = kRate, float amplitude = 0.25f)
    {
        const auto samples = audio_test::Sine(int(seconds * float(rate)), rate, 441.0f, amplitude);
        WriteBytes(name, audio_test::Wave(samples, rate));
    }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        mDir.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    // The data of a name, kept alive by a handle for the test.
    SoundData* Data(const char* name)
    {
        mData.emplace_back(String(name));
        return mData.back().GetObject();
    }

    // A playing controller with a sound of `name` attached, as a chore makes it.
    Sound* Play(const char* name, uint32_t flags = 0, float time = 0.0f)
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        controller->mFlags |= flags;
        controller->Play();
        controller->mSampleTime = time;
        auto* sound = static_cast<Sound*>(GetMetaClassDescription<Sound>()->New());
        sound->SetSoundData(Handle<SoundData>(String(name)));
        sound->SetPlaybackController(controller);
        controller->AddObjDataAnonymous<Sound>(sound);
        mControllers.push_back(controller);
        return sound;
    }

    std::vector<Handle<SoundData>> mData;
    std::vector<Ptr<PlaybackController>> mControllers;
    TestBackendSource mSource;
    ScopedSwap<SoundBackendSource> mInstallSource{&mSource};
};

} // namespace sound_test
