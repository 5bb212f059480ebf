// The sound system over the fake library: start-up and restart, a device
// that cannot open, the mute hold, pausing, and the memory pool's failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "media/sound/SoundReverbPreset.h"
#include "media/tests/sound/SoundSystemTestSupport.h"
#include "Platform/audio/tests/AudioTestSignals.h"
#include "shell/seams/SoundSeam.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;

namespace sound_test {
namespace {

// The names and the classes below are parallel: the same index means the same group, so both must
// be changed together.
const char* const kGroupNames[] = {"voice", "music", "ambient", "sfx"};
const FmodAudio::ChannelClass kGroupClasses[] = {FmodAudio::eVoice, FmodAudio::eMusic, FmodAudio::eAmbient,
                                                 FmodAudio::eSoundEffects};

// Half a second of silence as a wave file, looping in a group.
AudioChannelHandle PlayIn(FmodAudio::ChannelClass channelClass)
{
    // Static, so the bytes that the create info points at stay valid after this function returns.
    // 24000 samples at 48000 Hz make the half second.
    static const std::vector<uint8_t> kFile = audio_test::Wave(std::vector<int16_t>(24000, 0), 48000);
    AudioBackend* system = FmodAudio::GetSystem();
    AudioCreateInfo info;
    info.mpData = kFile.data();
    info.mLength = uint32_t(kFile.size());
    AudioSoundHandle sound = 0;
    // Looping keeps the channel playing through however many updates a test runs.
    EXPECT_EQ(system->CreateSound("silence.wav", eAudioModeOpenMemory | eAudioModeLoopNormal, &info, &sound), eAudioOk);
    AudioChannelHandle channel = 0;
    EXPECT_EQ(system->PlaySound(sound, false, &channel), eAudioOk);
    EXPECT_EQ(system->SetChannelGroup(channel, FmodAudio::GetGroup(channelClass)), eAudioOk);
    return channel;
}

using FmodAudioTest = SoundSystemTest;

TEST_F(FmodAudioTest, StartsTheFourGroupsUnderTheMasterGroupOnce)
{
    ASSERT_TRUE(FmodAudio::Initialize());
    AudioBackend* system = FmodAudio::GetSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(FmodAudio::GetGroup(FmodAudio::eMaster), system->GetMasterGroup());
    for (int i = 0; i < 4; ++i) {
        const char* name = nullptr;
        ASSERT_EQ(system->GetGroupName(FmodAudio::GetGroup(kGroupClasses[i]), &name), eAudioOk);
        EXPECT_STREQ(name, kGroupNames[i]);
    }
    // A group under the master: muting the master silences a channel in it.
    const AudioChannelHandle channel = PlayIn(FmodAudio::eAmbient);
    // The gain is read from the fake's own voice, so it shows what reaches the channel and not
    // just the flag that FmodAudio keeps.
    FmodAudio::SetMasterMute(true);
    EXPECT_EQ(mSource.mpFake->FindVoice(channel)->mState.mGain, 0.0f);
    FmodAudio::SetMasterMute(false);
    EXPECT_EQ(mSource.mpFake->FindVoice(channel)->mState.mGain, 1.0f);

    // Again while running: nothing changes.
    const AudioGroupHandle voice = FmodAudio::GetGroup(FmodAudio::eVoice);
    // A second start while running must reuse everything: still one backend created, the same
    // system pointer and group handle, and the channel from before still playing.
    EXPECT_TRUE(FmodAudio::Initialize());
    EXPECT_EQ(mSource.mCreated, 1);
    EXPECT_EQ(FmodAudio::GetSystem(), system);
    EXPECT_EQ(FmodAudio::GetGroup(FmodAudio::eVoice), voice);
    bool playing = false;
    EXPECT_EQ(system->IsPlaying(channel, &playing), eAudioOk);
    EXPECT_TRUE(playing);
}

TEST_F(FmodAudioTest, ShutdownThenInitializeGivesAFreshLibraryAndGroups)
{
    ASSERT_TRUE(FmodAudio::Initialize());
    // Mute and volume are moved off their defaults first, so that the values read after the
    // restart show a reset and not settings that were never touched.
    FmodAudio::SetMasterMute(true);
    FmodAudio::SetMasterVolume(0.5f);
    FmodAudio::Shutdown();
    EXPECT_FALSE(FmodAudio::IsRunning());
    // Group handles do not outlive the library: after shutdown a group reads as 0 and must be
    // fetched again after the next start.
    EXPECT_EQ(FmodAudio::GetGroup(FmodAudio::eMusic), 0u);
    ASSERT_TRUE(FmodAudio::Initialize());
    EXPECT_EQ(mSource.mCreated, 2);
    EXPECT_FALSE(FmodAudio::IsMasterMuted());
    EXPECT_EQ(FmodAudio::GetMasterVolume(), 1.0f);
    for (FmodAudio::ChannelClass c : kGroupClasses) {
        float volume = 0.0f;
        EXPECT_EQ(FmodAudio::GetSystem()->GetGroupVolume(FmodAudio::GetGroup(c), &volume), eAudioOk);
        EXPECT_EQ(volume, 1.0f);
    }
    EXPECT_EQ(FmodAudio::GetMemoryUsed(), 0);
}

TEST_F(FmodAudioTest, ADeviceThatCannotOpenLeavesTheGameSilentWithOneLine)
{
    // Covers both a backend that fails to open and a source of kind eNone; the two must look the
    // same to the game.
    for (TestBackendSource::Kind kind : {TestBackendSource::Kind::eFake, TestBackendSource::Kind::eNone}) {
        SCOPED_TRACE(int(kind));
        mSource.mKind = kind;
        mSource.mbFailOpen = true;
        ConsoleCapture console;
        // Start-up reports success even though no device opened, so IsRunning is the call that
        // tells whether there is sound.
        EXPECT_TRUE(FmodAudio::Initialize());
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0].channel, "Sound");
        EXPECT_FALSE(FmodAudio::IsRunning());

        // Every operation does nothing or answers its default, and the frame goes on.
        FmodAudio::SetMasterMute(true);
        EXPECT_FALSE(FmodAudio::IsMasterMuted());
        FmodAudio::SetMasterPaused(true);
        EXPECT_FALSE(FmodAudio::IsMasterPaused());
        FmodAudio::SetMasterVolume(0.25f);
        EXPECT_EQ(FmodAudio::GetMasterVolume(), 1.0f);
        FmodAudio::PauseAllSounds(true);
        FmodAudio::MuteForFrames(1);
        for (int i = 0; i < 3; ++i)
            FmodAudio::Update();
        // A level of -1 means that no hold is active; the request for one frame above was dropped,
        // not kept for later.
        EXPECT_EQ(FmodAudio::GetMuteHoldLevel(), -1);
        EXPECT_EQ(FmodAudio::GetMemoryUsed(), 0);
        EXPECT_EQ(FmodAudio::GetGroup(FmodAudio::eVoice), 0u);
        EXPECT_TRUE(FmodAudio::Initialize()) << "a second start changes nothing";
        EXPECT_EQ(console.Lines().size(), 1u);
        // Ends this round's silent start, so that the next kind goes through a full Initialize and
        // prints its own line.
        FmodAudio::Shutdown();
        EXPECT_EQ(mSteps.mSoundUpdates, 3) << "the sound steps still run";
        // The step counter is shared by both rounds, so it goes back to 0 for the next one to
        // count its own 3 updates.
        mSteps.mSoundUpdates = 0;
    }
}

TEST_F(FmodAudioTest, MuteHoldCountsDownAndPutsTheEarlierStateBack)
{
    ASSERT_TRUE(FmodAudio::Initialize());
    // Two frames: muted during the next two updates, unmuted at the third.
    FmodAudio::MuteForFrames(2);
    EXPECT_TRUE(FmodAudio::IsMasterMuted());
    std::vector<bool> muted;
    for (int i = 0; i < 4; ++i) {
        FmodAudio::Update();
        muted.push_back(FmodAudio::IsMasterMuted());
    }
    // A hold of n frames is still on after update n and ends in update n + 1, so 2 frames give two
    // muted updates and then sound.
    EXPECT_EQ(muted, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(FmodAudio::GetMuteHoldLevel(), -1);

    // A longer hold during a hold extends it; a shorter one does not shorten it.
    FmodAudio::MuteForFrames(2);
    FmodAudio::Update();
    // One of the first hold's 2 frames has been used up here. The 5 replaces what is left instead
    // of adding to it, and the 1 is ignored, so exactly five more updates are muted.
    FmodAudio::MuteForFrames(5);
    FmodAudio::MuteForFrames(1);
    muted.clear();
    for (int i = 0; i < 7; ++i) {
        FmodAudio::Update();
        muted.push_back(FmodAudio::IsMasterMuted());
    }
    EXPECT_EQ(muted, (std::vector<bool>{true, true, true, true, true, false, false}));

    // SetMasterMute ends a hold at once.
    FmodAudio::MuteForFrames(3);
    FmodAudio::SetMasterMute(false);
    EXPECT_EQ(FmodAudio::GetMuteHoldLevel(), -1);
    EXPECT_FALSE(FmodAudio::IsMasterMuted());
    FmodAudio::Update();
    EXPECT_FALSE(FmodAudio::IsMasterMuted());

    // A master muted before the hold stays muted after it.
    FmodAudio::SetMasterMute(true);
    FmodAudio::MuteForFrames(1);
    FmodAudio::Update();
    // A hold of 1 ends in the second update, so this is the point where a wrong unmute would show.
    FmodAudio::Update();
    EXPECT_TRUE(FmodAudio::IsMasterMuted());
    EXPECT_EQ(FmodAudio::GetMuteHoldLevel(), -1);

    // CancelMuteHold forgets the hold and leaves the master as it is.
    FmodAudio::SetMasterMute(false);
    FmodAudio::MuteForFrames(4);
    FmodAudio::CancelMuteHold();
    // Six updates are one more than a hold of 4 needs to end, so a hold that was still counting
    // would have unmuted the master by now.
    for (int i = 0; i < 6; ++i)
        FmodAudio::Update();
    EXPECT_TRUE(FmodAudio::IsMasterMuted());
}

TEST_F(FmodAudioTest, PauseAllAndTheSuspendSwitchReachEveryChannel)
{
    // The media install lasts as long as this object, so the seam is shut down explicitly at the
    // end of the test, before it goes out of scope.
    EngineInstallWithTypes<EngineLibrary::eMedia, EngineLibrary::eMedia> media;
    ASSERT_TRUE(SoundSeam::Get().Initialize());
    std::vector<AudioChannelHandle> channels;
    for (FmodAudio::ChannelClass c : kGroupClasses)
        channels.push_back(PlayIn(c));
    // Reads the pause flag of each channel straight from the fake, in group order, so a single
    // group left out shows up in the comparison.
    auto paused = [&] {
        std::vector<bool> states;
        for (AudioChannelHandle channel : channels)
            states.push_back(mSource.mpFake->FindVoice(channel)->mState.mbPaused);
        return states;
    };
    FmodAudio::PauseAllSounds(true);
    EXPECT_EQ(paused(), std::vector<bool>(4, true));
    FmodAudio::PauseAllSounds(false);
    EXPECT_EQ(paused(), std::vector<bool>(4, false));

    // Suspending does two things, pausing the channels and muting the master, and resuming has to
    // undo both.
    GameEngine::SetSuspended(true);
    EXPECT_EQ(paused(), std::vector<bool>(4, true));
    EXPECT_TRUE(FmodAudio::IsMasterMuted());
    GameEngine::SetSuspended(false);
    EXPECT_EQ(paused(), std::vector<bool>(4, false));
    EXPECT_FALSE(FmodAudio::IsMasterMuted());
    SoundSeam::Get().Shutdown();
    EXPECT_FALSE(FmodAudio::IsRunning());
}

TEST_F(FmodAudioTest, AnAllocationFailurePrintsOnceAndForcesOnlyTheNextPurge)
{
    ASSERT_TRUE(FmodAudio::Initialize());
    ConsoleCapture console;
    FakeAudioBackend& fake = *mSource.mpFake;
    // Makes a load ask for as much as the whole pool holds, so the allocation behind the next
    // CreateSound fails.
    fake.mLoadBytes = size_t(FmodAudio::kPoolSize);
    const std::vector<int16_t> pcm(6, 0);
    const AudioCreateInfo info = audio_test::RawPcm(pcm, 8000);
    AudioSoundHandle sound = 0;
    EXPECT_EQ(fake.CreateSound("big", eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound), eAudioErrMemory);
    EXPECT_EQ(console.DebugText(), FmodAudio::kOutOfMemoryText);
    EXPECT_TRUE(FmodAudio::IsOutOfMemory());
    FmodAudio::Update();
    FmodAudio::Update();
    // The first update forces its purge because of the failure and clears the flag; the second
    // finds it clear and purges normally.
    EXPECT_EQ(mSteps.mPurges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(FmodAudio::IsOutOfMemory());

    // The library's own report counts the same.
    fake.RaiseOutOfMemory();
    FmodAudio::Update();
    // The text is there twice, once for each failure; the updates in between added nothing.
    EXPECT_EQ(console.DebugText(), std::string(FmodAudio::kOutOfMemoryText) + FmodAudio::kOutOfMemoryText);

    // A failure while the sounds update is cleared with the frame: the next purge is not forced.
    mSteps.mbFailDuringSounds = true;
    // The purge comes before the sounds in an update, so this one has already purged unforced when
    // the failure happens. The flag is cleared before the update ends, which is why the last two
    // entries are both false.
    FmodAudio::Update();
    mSteps.mbFailDuringSounds = false;
    FmodAudio::Update();
    EXPECT_EQ(mSteps.mPurges, (std::vector<bool>{true, false, true, false, false}));
    // The out-of-memory text goes to the debug output, so the console lines stay empty.
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(FmodAudioTest, TheLibrarysBuffersComeFromThePool)
{
    ASSERT_TRUE(FmodAudio::Initialize());
    EXPECT_EQ(FmodAudio::GetPoolSize(), 15 * 1024 * 1024);
    EXPECT_EQ(FmodAudio::GetMemoryBudget(), 12 * 1024 * 1024);
    const std::vector<int16_t> pcm(5000, 0);
    const AudioCreateInfo info = audio_test::RawPcm(pcm, 8000);
    AudioSoundHandle sound = 0;
    ASSERT_EQ(FmodAudio::GetSystem()->CreateSound("pcm", eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound),
              eAudioOk);
    // 5000 samples of 2 bytes are 10000 bytes; the check is a lower bound because the pool may use
    // more than was asked for.
    EXPECT_GE(FmodAudio::GetMemoryUsed(), 10000);
    EXPECT_EQ(FmodAudio::GetSystem()->ReleaseSound(sound), eAudioOk);
    EXPECT_EQ(FmodAudio::GetMemoryUsed(), 0);

    // A block grows in place or moves, within the pool.
    ConsoleCapture console;
    void* block = FmodAudio::PoolAlloc(100);
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, 100);
    void* grown = FmodAudio::PoolRealloc(block, 100000);
    ASSERT_NE(grown, nullptr);
    // Byte 99 is the last of the original block, so finding the 7 there shows that the old
    // contents came along.
    EXPECT_EQ(static_cast<uint8_t*>(grown)[99], 7);
    // A failed realloc returns null and leaves the old block allocated, so grown is still owned
    // here and is freed at the end.
    EXPECT_EQ(FmodAudio::PoolRealloc(grown, size_t(FmodAudio::kPoolSize)), nullptr);
    EXPECT_TRUE(FmodAudio::IsOutOfMemory());
    EXPECT_EQ(console.DebugText(), FmodAudio::kOutOfMemoryText);
    FmodAudio::PoolFree(grown);
}

TEST_F(FmodAudioTest, ErrorTextFormatsTheCodeInOneBuffer)
{
    const char* first = FmodAudio::ErrorText(eAudioErrFileEof);
    // This text has to be checked before the next call, which writes over the same buffer; a
    // caller that wants to keep it must copy it.
    EXPECT_STREQ(first, "FMOD_ERR(0x00000001)");
    const char* second = FmodAudio::ErrorText(-2);
    EXPECT_EQ(first, second);
    // A negative code is printed as its 32-bit two's complement pattern, so -2 becomes 0xFFFFFFFE.
    EXPECT_STREQ(second, "FMOD_ERR(0xFFFFFFFE)");
}

TEST_F(FmodAudioTest, TheSeamGivesTheReverbPresetType)
{
    EngineInstallWithTypes<EngineLibrary::eMedia, EngineLibrary::eMedia> media;
    MetaClassDescription* type = SoundSeam::Get().GetSoundReverbPresetDescription();
    ASSERT_NE(type, nullptr);
    // Compares pointers, not names: the seam must hand out the very description that the type
    // lookup gives.
    EXPECT_EQ(type, GetMetaClassDescription<SoundReverbPreset>());
}

} // namespace
} // namespace sound_test
