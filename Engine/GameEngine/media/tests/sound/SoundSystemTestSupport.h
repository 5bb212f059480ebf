#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/sound/FmodAudio.h"
#include "media/sound/SoundBackendSource.h"
#include "media/sound/SoundFrameSteps.h"
#include "Platform/audio/FakeAudioBackend.h"
#include "Platform/audio/OpenALBackend.h"
#include "scene/modules/SceneAudioSettings.h"
#include "shell/GameEngine.h"

namespace sound_test {

// Gives the sound system a fake or a loopback device and keeps a pointer to it.
class TestBackendSource : public SoundBackendSource {
public:
    enum class Kind { eFake, eLoopback, eNone };

    std::unique_ptr<AudioBackend> Create() override
    {
        ++mCreated;
        mpFake = nullptr;
        mpLoopback = nullptr;
        if (mKind == Kind::eNone)
            return nullptr;
        if (mKind == Kind::eLoopback) {
            auto loopback = std::make_unique<OpenALBackend>(OpenALBackend::Output::eLoopback);
            mpLoopback = loopback.get();
            return loopback;
        }
        auto fake = std::make_unique<FakeAudioBackend>();
        fake->mbFailOpen = mbFailOpen;
        mpFake = fake.get();
        return fake;
    }

    Kind mKind = Kind::eFake;
    bool mbFailOpen = false;
    int mCreated = 0;
    FakeAudioBackend* mpFake = nullptr;
    OpenALBackend* mpLoopback = nullptr;
};

// The sound-data and sound steps of each update, as the update called them.
class RecordedSteps : public SoundFrameSteps {
public:
    void ProcessSoundData(bool forcePurge) override { mPurges.push_back(forcePurge); }
    void UpdateSounds() override
    {
        ++mSoundUpdates;
        if (mbFailDuringSounds)
            FmodAudio::PoolFree(FmodAudio::PoolAlloc(size_t(FmodAudio::kPoolSize) * 2));
    }

    std::vector<bool> mPurges;
    int mSoundUpdates = 0;
    // An allocation fails while the sounds update.
    bool mbFailDuringSounds = false;
};

// The factors and choices the sound system reads, back at their defaults.
inline void ResetSoundSettings()
{
    for (int level = 0; level < GameEngine::eAudioLevelCount; ++level)
        GameEngine::SetAudioLevel(GameEngine::AudioLevel(level), 1.0f);
    GameEngine::SetLangRespectVolumeContribution(false);
    SceneAudioSettings::Get() = SceneAudioSettings();
}

// A sound system over the test's backend, shut down after each test.
class SoundSystemTest : public testing::Test {
protected:
    SoundSystemTest() { ResetSoundSettings(); }
    ~SoundSystemTest() override
    {
        FmodAudio::Shutdown();
        FmodAudio::SetReverbPresetIndex(0);
        ResetSoundSettings();
    }

    TestBackendSource mSource;
    ScopedSwap<SoundBackendSource> mInstallSource{&mSource};
    RecordedSteps mSteps;
    ScopedSwap<SoundFrameSteps> mInstallSteps{&mSteps};
};

} // namespace sound_test
