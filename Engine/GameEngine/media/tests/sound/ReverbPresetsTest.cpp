// The reverb presets: the table, its conversion to OpenAL's EAX reverb, the
// scenes' choice and each channel's room level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Install/EngineInstall.h"
#include "media/sound/ReverbPresets.h"
#include "media/sound/SoundReverbPreset.h"
#include "media/tests/sound/SoundSystemTestSupport.h"
#include "meta/MetaClassDescription.h"
#include "Platform/audio/tests/AudioTestSignals.h"

namespace sound_test {
namespace {

// Follows a reverb preset from its table entry to the audio device. An index selects properties in
// millibels and percent, the conversion turns them into linear gains and fractions, and an update
// hands the scene's valid choice to the backend, where the fake device records it. A separate path
// turns a reverb scale into a room level and then into one voice's send gain. This helper
// recomputes the expected gains apart from the conversion under test, and the last test covers the
// preset type's registered description.
float FromMillibels(float millibels)
{
    // A hundred millibels make a decibel and twenty decibels a factor of ten in amplitude, hence
    // the 2000: 0 gives 1.0, -2000 gives 0.1 and +200 gives 1.2589.
    return std::pow(10.0f, millibels / 2000.0f);
}

TEST(ReverbPresetsTest, EveryPresetConvertsToTheValuesItsFormulaGives)
{
    for (int i = 0; i < ReverbPresets::kCount; ++i) {
        const SoundReverbProperties& p = ReverbPresets::Get(i);
        SCOPED_TRACE(ReverbPresets::GetName(i));
        const AudioReverbEfx efx = ReverbPresets::ToEfx(p);
        EXPECT_FLOAT_EQ(efx.mDensity, p.Density / 100.0f);
        EXPECT_FLOAT_EQ(efx.mDiffusion, p.Diffusion / 100.0f);
        // The floor needs its own case, because the formula alone would give 0.00001 at -10000 and
        // leave a faint reverb where the conversion must give exact silence.
        EXPECT_FLOAT_EQ(efx.mGain, p.Room <= -10000 ? 0.0f : FromMillibels(float(p.Room)));
        EXPECT_FLOAT_EQ(efx.mGainHF, FromMillibels(float(p.RoomHF)));
        EXPECT_FLOAT_EQ(efx.mGainLF, 1.0f);
        EXPECT_FLOAT_EQ(efx.mDecayTime, p.DecayTime);
        EXPECT_FLOAT_EQ(efx.mDecayHFRatio, p.DecayHFRatio);
        EXPECT_FLOAT_EQ(efx.mDecayLFRatio, 1.0f);
        EXPECT_FLOAT_EQ(efx.mReflectionsGain, FromMillibels(float(p.Reflections)));
        EXPECT_FLOAT_EQ(efx.mReflectionsDelay, p.ReflectionsDelay);
        EXPECT_FLOAT_EQ(efx.mLateReverbGain, FromMillibels(float(p.Reverb)));
        EXPECT_FLOAT_EQ(efx.mLateReverbDelay, p.ReverbDelay);
        EXPECT_FLOAT_EQ(efx.mEchoTime, p.EchoTime);
        EXPECT_FLOAT_EQ(efx.mEchoDepth, p.EchoDepth);
        EXPECT_FLOAT_EQ(efx.mModulationTime, p.ModulationTime);
        EXPECT_FLOAT_EQ(efx.mModulationDepth, p.ModulationDepth);
        EXPECT_FLOAT_EQ(efx.mAirAbsorptionGainHF, FromMillibels(-5.0f));
        EXPECT_FLOAT_EQ(efx.mHFReference, 5000.0f);
        EXPECT_FLOAT_EQ(efx.mLFReference, 250.0f);
        EXPECT_FLOAT_EQ(efx.mRoomRolloffFactor, 0.0f);
        // Only bit 0x20 decides the limit: the generic preset's 0x3f sets it, while the cave's
        // 0x1f leaves it clear.
        EXPECT_EQ(efx.mbDecayHFLimit, (p.Flags & 0x20) != 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(efx.mReflectionsPan[k], 0.0f);
            EXPECT_EQ(efx.mLateReverbPan[k], 0.0f);
        }
        // Every value lies within what OpenAL's EAX reverb takes, so none is refused.
        EXPECT_LE(efx.mReflectionsGain, 3.16f);
        // A gain of 10 is +2000 mB. The reflections' bound just above is tighter, about +1000 mB.
        EXPECT_LE(efx.mLateReverbGain, 10.0f);
        EXPECT_GE(efx.mDecayTime, 0.1f);
        EXPECT_LE(efx.mDecayTime, 20.0f);
        EXPECT_LE(efx.mReflectionsDelay, 0.3f);
        EXPECT_LE(efx.mLateReverbDelay, 0.1f);
        EXPECT_GE(efx.mEchoTime, 0.075f);
    }
}

TEST(ReverbPresetsTest, TheTableHoldsTheNamedEnvironments)
{
    struct Probe {
        int index;
        const char* name;
        int environment;
        int room;
        float decay;
        float density;
        uint32_t flags;
    };
    // The rows take both ends of the table, 0 and 26, and some between. In each of them the
    // environment is one less than the index, so Off carries -1 and the cave at index 9 carries 8.
    const Probe probes[] = {
        {0, "Off", -1, -10000, 1.0f, 0.0f, 0x33f},         {1, "Generic", 0, -1000, 1.49f, 100.0f, 0x3f},
        {9, "Cave", 8, -1000, 2.91f, 100.0f, 0x1f},        {22, "Sewer Pipe", 21, -1000, 2.81f, 60.0f, 0x3f},
        {26, "Psychotic", 25, -1000, 7.56f, 100.0f, 0x1f},
    };
    for (const Probe& probe : probes) {
        const SoundReverbProperties& p = ReverbPresets::Get(probe.index);
        EXPECT_STREQ(ReverbPresets::GetName(probe.index), probe.name);
        EXPECT_EQ(p.Environment, probe.environment);
        EXPECT_EQ(p.Room, probe.room);
        EXPECT_FLOAT_EQ(p.DecayTime, probe.decay);
        EXPECT_FLOAT_EQ(p.Density, probe.density);
        EXPECT_EQ(p.Flags, probe.flags);
        EXPECT_EQ(p.Instance, 0);
        EXPECT_EQ(p.RoomLF, 0);
        EXPECT_FLOAT_EQ(p.AirAbsorptionHF, -5.0f);
    }
    // By value: the generic room is -1000 mB, a gain of 0.3162, and its late reverb +200 mB, 1.2589.
    const AudioReverbEfx generic = ReverbPresets::ToEfx(ReverbPresets::Get(1));
    // These expectations are literals rather than calls to the helper, so an error shared by the
    // helper and the conversion would still show. The room's -1000 mB, for instance, is 10 to the
    // power -0.5.
    EXPECT_NEAR(generic.mGain, 0.3162f, 1e-4f);
    EXPECT_NEAR(generic.mGainHF, 0.8913f, 1e-4f);
    EXPECT_NEAR(generic.mReflectionsGain, 0.0500f, 1e-4f);
    EXPECT_NEAR(generic.mLateReverbGain, 1.2589f, 1e-4f);
    EXPECT_NEAR(generic.mAirAbsorptionGainHF, 0.9943f, 1e-4f);
    // The nearest index beyond each end must be refused; 26, read by the last probe, is still
    // inside.
    EXPECT_FALSE(ReverbPresets::IsValidIndex(-1));
    EXPECT_FALSE(ReverbPresets::IsValidIndex(27));
}

TEST(ReverbPresetsTest, RoomLevelsAtFullHalfAndZeroScale)
{
    // The level runs linearly from -10000 mB at scale 0 to 0 mB at scale 1, so a half gives -5000.
    // With reverb off the scale no longer matters and the floor is returned.
    EXPECT_EQ(ReverbPresets::RoomLevel(1.0f, true), 0);
    EXPECT_EQ(ReverbPresets::RoomLevel(0.5f, true), -5000);
    EXPECT_EQ(ReverbPresets::RoomLevel(0.0f, true), -10000);
    EXPECT_EQ(ReverbPresets::RoomLevel(1.0f, false), -10000) << "reverb off";
    EXPECT_EQ(ReverbPresets::RoomLevel(0.3333f, true), -6667) << "toward zero";
    EXPECT_FLOAT_EQ(AudioBackend::RoomGain(0), 1.0f);
    // Half the scale is not half the loudness: -5000 mB is 10 to the power -2.5, about 0.003. The
    // floor is compared exactly, as it must cut the send completely.
    EXPECT_NEAR(AudioBackend::RoomGain(-5000), 0.003162f, 1e-6f);
    EXPECT_EQ(AudioBackend::RoomGain(-10000), 0.0f);
}

using ReverbChoiceTest = SoundSystemTest;

TEST_F(ReverbChoiceTest, TheScenesChoiceReachesTheLibraryEveryUpdateAndValuesOutsideTheTableAreIgnored)
{
    ASSERT_TRUE(FmodAudio::Initialize());
    // This reference serves only until the shutdown below. After the restart the test reads the
    // source's pointer again, so it does not rely on the old backend still being there.
    FakeAudioBackend& fake = *mSource.mpFake;
    FmodAudio::Update();
    EXPECT_EQ(FmodAudio::GetReverbPresetIndex(), 0);
    EXPECT_EQ(fake.GetReverbProperties(), ReverbPresets::ToEfx(ReverbPresets::Get(0))) << "no scene chose: Off";

    // Each step keeps the state left by the one before. 27, the first index past the end, and 100
    // both leave the cave at 9 in force, while the final 0 is a valid choice and really does
    // switch back to Off.
    const struct {
        int sceneValue;
        int index;
    } steps[] = {{9, 9}, {27, 9}, {100, 9}, {3, 3}, {26, 26}, {0, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sceneValue);
        SceneAudioSettings::Get().mReverbPreset = step.sceneValue;
        FmodAudio::Update();
        EXPECT_EQ(FmodAudio::GetReverbPresetIndex(), step.index);
        EXPECT_EQ(fake.GetReverbProperties(), ReverbPresets::ToEfx(ReverbPresets::Get(step.index)));
        // The properties the backend reports and those recorded for its device must agree, so a
        // choice that is stored but not passed on fails here.
        EXPECT_EQ(fake.mDeviceReverb, fake.GetReverbProperties());
    }
    // The same choice every frame rebuilds nothing.
    const int changes = fake.mReverbChanges;
    FmodAudio::Update();
    EXPECT_EQ(fake.mReverbChanges, changes);

    // The choice outlives a restart.
    SceneAudioSettings::Get().mReverbPreset = 9;
    FmodAudio::Update();
    FmodAudio::Shutdown();
    ASSERT_TRUE(FmodAudio::Initialize());
    // The index is back before the new system's first update; the update that follows must then
    // bring the matching properties to the new backend.
    EXPECT_EQ(FmodAudio::GetReverbPresetIndex(), 9);
    FmodAudio::Update();
    EXPECT_EQ(mSource.mpFake->GetReverbProperties(), ReverbPresets::ToEfx(ReverbPresets::Get(9)));
}

TEST_F(ReverbChoiceTest, AChannelsRoomLevelBecomesItsSendGain)
{
    ASSERT_TRUE(FmodAudio::Initialize());
    AudioBackend& system = *FmodAudio::GetSystem();
    // A tenth of a second of silence at 8000 Hz is enough, since the test reads the voice's mixing
    // state and not its output.
    const std::vector<int16_t> pcm(800, 0);
    const AudioCreateInfo info = audio_test::RawPcm(pcm, 8000);
    AudioSoundHandle sound = 0;
    ASSERT_EQ(system.CreateSound("pcm", eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound), eAudioOk);
    AudioChannelHandle channel = 0;
    ASSERT_EQ(system.PlaySound(sound, false, &channel), eAudioOk);
    for (float scale : {1.0f, 0.5f, 0.0f}) {
        // The channel keeps playing while the level changes, so each pass must overwrite the send
        // gain of the pass before.
        ASSERT_EQ(system.SetReverbRoom(channel, ReverbPresets::RoomLevel(scale, true)), eAudioOk);
        EXPECT_FLOAT_EQ(mSource.mpFake->FindVoice(channel)->mState.mSendGain,
                        AudioBackend::RoomGain(ReverbPresets::RoomLevel(scale, true)));
    }
    // The loop ends at scale 0, and this compares without the few units of rounding that the float
    // comparison allows.
    EXPECT_EQ(mSource.mpFake->FindVoice(channel)->mState.mSendGain, 0.0f);
}

TEST(SoundReverbPresetTest, TheDescriptionHasOneIntMemberAndStartsAtZero)
{
    // The types are registered before the description is looked up, as the checks below read its
    // filled-in name, flags and members.
    RegisterEngineTypes<EngineLibrary::eMedia>();
    MetaClassDescription* type = GetMetaClassDescription<SoundReverbPreset>();
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->mTypeName, "SoundReverbPreset");
    EXPECT_EQ(type->mExtension, nullptr);
    // The initialized bit is masked out, so only flags other than that one can fail the check.
    EXPECT_EQ(type->mFlags & ~uint32_t(eMetaClass_Initialized), 0u) << "no class flags";
    ASSERT_NE(type->mFirstMember, nullptr);
    EXPECT_STREQ(type->mFirstMember->mName, "mPreset");
    EXPECT_EQ(type->mFirstMember->mFlags, 0u);
    EXPECT_EQ(type->mFirstMember->mNext, nullptr);
    // The description creates the object behind an untyped pointer, so it must also be the one to
    // delete it at the end.
    void* made = type->New();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<SoundReverbPreset*>(made)->mPreset, 0);
    static_cast<SoundReverbPreset*>(made)->mPreset = 5;
    // The target starts at 9 and the source holds 5, so neither a copy that does nothing nor one
    // that resets to zero could pass.
    SoundReverbPreset copy{9};
    type->CopyConstruct(&copy, made);
    EXPECT_EQ(copy.mPreset, 5);
    type->Delete(made);
}

} // namespace
} // namespace sound_test
