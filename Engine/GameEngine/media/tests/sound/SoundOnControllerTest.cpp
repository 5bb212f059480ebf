// A sound as chores play it, and what the loopback device renders of it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreResource.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "media/tests/sound/SoundDataTestSupport.h"
#include "meta/MetaOperations.h"
#include "support/ByteWriter.h"

namespace sound_test {
namespace {

using PC = PlaybackController;

TEST_F(SoundDataTest, PlayOnAgentAttachesASoundToTheChoresControllerWithItsPitch)
{
    StartSystem();
    WriteTone("chime.wav", 2.0f);
    SoundData* data = Data("chime.wav");
    ASSERT_NE(data, nullptr);

    Ptr<PlaybackController> controller(PlaybackController::Create());
    mControllers.push_back(controller);
    controller->Play();
    controller->mSampleTime = 0.5f;
    Chore chore;
    ChoreResource resource;
    resource.SetChore(&chore);
    auto* pitch = new KeyframedValue<float>();
    pitch->mName = Symbol("pitch");
    auto* key = pitch->mSamples.AddDefault();
    key->mTime = 0.0f;
    key->mValue = 1.5f;
    pitch->UpdateRecipTimes();
    resource.GetControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(pitch));
    ChoreAgentInst inst;
    inst.mpCurrentController = controller;
    inst.mpCurrentResource = &resource;

    const int soundsBefore = Sound::GetCount();
    EXPECT_EQ(PerformMetaOperation(data, GetMetaClassDescription<SoundData>(), nullptr, eMetaOpPlayOnAgent,
                                   &MetaOperation_Fail, &inst),
              eMetaOp_Succeed);
    ASSERT_EQ(Sound::GetCount(), soundsBefore + 1);
    ASSERT_EQ(controller->GetObjDataCount(), 1);
    const ObjOwner::ObjData* entry = controller->GetFirstObjData();
    EXPECT_EQ(entry->mpObjDescription, GetMetaClassDescription<Sound>());
    auto* sound = static_cast<Sound*>(entry->mpObj);
    EXPECT_EQ(sound->GetController(), controller.get());
    EXPECT_EQ(sound->GetSoundData().GetHandleObjectInfo(), data->GetHandleObjectInfo());
    EXPECT_EQ(data->GetHandleObjectInfo()->mLockCount, 1) << "the sound locks its data";
    EXPECT_TRUE(chore.IsHeldByPlayback()) << "the sound reads the chore's pitch curve";

    FmodAudio::Update();
    FmodAudio::Update();
    ASSERT_NE(sound->GetChannel(), 0u);
    EXPECT_FLOAT_EQ(sound->GetPitch(), 1.5f) << "the chore's pitch value";
    float frequency = 0.0f;
    FmodAudio::GetSystem()->GetFrequency(sound->GetChannel(), &frequency);
    EXPECT_FLOAT_EQ(frequency, float(kRate) * 1.5f);

    controller->Complete();
    EXPECT_EQ(sound->GetChannel(), 0u);
    EXPECT_EQ(controller->mCompletionCallbacks.GetCount(), 0) << "the sound's callback left with it";
    EXPECT_EQ(data->GetHandleObjectInfo()->mLockCount, 0);
    EXPECT_FALSE(chore.IsHeldByPlayback()) << "released with the sound";
    inst.mpCurrentResource = nullptr;
}

// A ramp the render can be placed on: sample i of the clip is a + b i.
class SoundLoopbackTest : public SoundDataTest {
protected:
    static constexpr int kClipRate = FmodAudio::kSampleRate;
    static constexpr double kStart = -0.5;
    static constexpr double kSlope = 1.0 / double(2 * kClipRate); // over the 2 s clip

    void SetUp() override
    {
        SoundDataTest::SetUp();
        StartSystem(TestBackendSource::Kind::eLoopback);
        std::vector<int16_t> ramp(size_t(2 * kClipRate));
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = int16_t(std::lround((kStart + kSlope * double(i)) * 32767.0));
        WriteBytes("ramp.wav", audio_test::Wave(ramp, kClipRate));
    }

    // Renders half a frame's worth to let gains settle, then fits the left
    // channel of the next 2400 frames to gain × ramp(offset + k): the clip's
    // sample heard first and the level it is heard at.
    void Heard(double* offset, double* gain)
    {
        std::vector<float> mix(4800 * 2);
        mSource.mpLoopback->Render(mix.data(), 2400);
        mSource.mpLoopback->Render(mix.data(), 2400);
        double sk = 0, sy = 0, skk = 0, sky = 0;
        const double n = 2400;
        for (int k = 0; k < 2400; ++k) {
            const double y = mix[size_t(2 * k)];
            sk += k;
            sy += y;
            skk += double(k) * k;
            sky += k * y;
        }
        const double slope = (n * sky - sk * sy) / (n * skk - sk * sk);
        const double intercept = (sy - slope * sk) / n;
        *gain = slope / kSlope;
        // intercept = gain × (start + slope × first), first 2400 frames before the window.
        *offset = (intercept / *gain - kStart) / kSlope - 2400.0;
    }
};

TEST_F(SoundLoopbackTest, AMusicControllerIsHeardFromItsTimeAtItsGroupsLevelAndResyncsAfterASuspend)
{
    Sound* sound = Play("ramp.wav", PC::eMusic | PC::eTimeChanged, 0.5f);
    FmodAudio::Update();
    ASSERT_NE(sound->GetChannel(), 0u);
    AudioGroupHandle group = 0;
    FmodAudio::GetSystem()->GetChannelGroup(sound->GetChannel(), &group);
    EXPECT_EQ(group, FmodAudio::GetGroup(FmodAudio::eMusic));
    double offset = 0.0, full = 0.0;
    Heard(&offset, &full);
    EXPECT_NEAR(offset, 0.5 * kClipRate, 2.0) << "heard from the controller's time";
    EXPECT_GT(full, 0.5);
    EXPECT_LT(full, 1.01);

    // Half the music volume: half the level, from where it was.
    GameEngine::SetAudioLevel(GameEngine::eVolumeMusic, 0.5f);
    FmodAudio::Update();
    double half = 0.0;
    Heard(&offset, &half);
    EXPECT_NEAR(half / full, 0.5, 0.005);
    EXPECT_NEAR(offset, 0.5 * kClipRate + 4800, 2.0);

    // The engine is suspended while the game's clock moves on; on resume the
    // roots are marked for a resync.
    FmodAudio::PauseAllSounds(true);
    FmodAudio::SetMasterMute(true);
    sound->GetController()->mSampleTime = 1.25f;
    FmodAudio::PauseAllSounds(false);
    sound->GetController()->mFlags |= PC::eTimeChanged;
    FmodAudio::SetMasterMute(false);
    FmodAudio::Update();
    EXPECT_FALSE(sound->GetController()->mFlags & PC::eTimeChanged);
    Heard(&offset, &half);
    EXPECT_NEAR(offset, 1.25 * kClipRate, 2.0) << "sought back to its controller's time";
    EXPECT_NEAR(half / full, 0.5, 0.005);
}

} // namespace
} // namespace sound_test
