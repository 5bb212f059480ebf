// Playing sounds on the fake device's clock: the start window, the volume
// rules, drift seeks, loop wraps, pitch, tickets on shared data and the tail
// that plays out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "media/tests/sound/SoundDataTestSupport.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace sound_test {
namespace {

using PC = PlaybackController;

// Runs sounds on the fake device frame by frame and checks when a sound gets a channel, loses it
// or has it seeked. A test's usual path is Play, which hands back a sound with its controller; a
// change to the controller's time, flags or contribution; FmodAudio::Update, which moves the fake
// clock 16 ms and then updates the sounds; and a look at the channel. Time scale, audio levels and
// the language setting are global to the game, so a test that changes one affects whatever updates
// next. Loops over cases call Complete at the end of a pass, so that its sound gives its channel
// back before the next row.
class SoundPlaybackTest : public SoundDataTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the sound system, then the files. The three lengths
        // matter to the tests: 0.8 s and 10 s put the end of the start window at different
        // distances from the end, and 2 s makes the loop and tail numbers easy to follow.
        SoundDataTest::SetUp();
        StartSystem();
        WriteTone("short.wav", 0.8f);
        WriteTone("long.wav", 10.0f);
        WriteTone("two.wav", 2.0f);
    }
    void TearDown() override
    {
        // The frame timer outlives the test and ResetSoundSettings does not touch it, so a scale
        // of 0.005 left by a test would keep later sounds from starting.
        GameEngine::GetFrameTimer().SetTimeScale(1.0f);
        SoundDataTest::TearDown();
    }

    float Volume(const Sound* sound)
    {
        // Starts at a value no channel can have, so a call that writes nothing cannot pass for a
        // real volume.
        float volume = -1.0f;
        FmodAudio::GetSystem()->GetVolume(sound->GetChannel(), &volume);
        return volume;
    }
    // Puts the channel at `seconds` and the controller at `t`, then one frame;
    // the channel's position after it (the fake clock moved 16 ms first).
    float PositionAfterFrame(Sound* sound, float seconds, float t)
    {
        // The position is given in whole milliseconds, so a fraction is cut off. EXPECT is used
        // because gtest's ASSERT macros return void and cannot stand in a method that returns a
        // float.
        EXPECT_EQ(FmodAudio::GetSystem()->SetPosition(sound->GetChannel(), uint32_t(seconds * 1000.0f)), eAudioOk);
        // Writing the field directly raises no eTimeChanged flag, so a seek seen after the frame
        // comes from the drift check and not from a pending resync.
        sound->GetController()->mSampleTime = t;
        FmodAudio::Update();
        return sound->GetPosition();
    }
};

TEST_F(SoundPlaybackTest, ASoundStartsOnlyInsideItsStartWindow)
{
    struct Case {
        const char* file;
        float t;
        bool starts;
    };
    // The window's upper edge is neither a fixed share of the file nor a fixed distance from its
    // end: the 0.8 s file still starts 0.12 s before its end, while the 10 s file starts 0.5 s
    // before it but not 0.4 s. The lower edge leaves out 0 itself, yet 0.001 is inside.
    const Case cases[] = {
        {"short.wav", 0.68f, true}, {"short.wav", 0.69f, false}, {"long.wav", 9.5f, true},
        {"long.wav", 9.6f, false},  {"long.wav", 0.0f, false},   {"long.wav", 0.001f, true},
    };
    for (const Case& c : cases) {
        // The pending resync is what makes the new channel begin at the controller's time; without
        // the flag a channel begins at the start of the file.
        Sound* sound = Play(c.file, PC::eTimeChanged, c.t);
        FmodAudio::Update();
        EXPECT_EQ(sound->GetChannel() != 0, c.starts) << c.file << " at " << c.t;
        EXPECT_FALSE(sound->GetController()->mFlags & PC::eTimeChanged) << "the resync flag is cleared either way";
        if (c.starts) {
            EXPECT_NEAR(sound->GetPosition(), c.t, 0.002f) << "a pending resync seeks the new channel";
        }
        // Completing here also frees the channel in the rows that started, so a row cannot be
        // affected by the one before.
        sound->GetController()->Complete();
        EXPECT_EQ(sound->GetChannel(), 0u) << "completion releases the sound";
    }
}

TEST_F(SoundPlaybackTest, TheVolumeFollowsContributionVoicePreferenceAndTimeScale)
{
    struct Case {
        uint32_t flags;
        float contribution;
        bool respect;
        float timeScale;
        float volume; // -1: no channel
    };
    // The first four rows show that the language setting matters to voices: at 0.3 a voice plays
    // at full volume unless the contribution is respected, and at 0.005 it loses its channel only
    // when it is. A contribution of 0 silences a voice under either setting. The rows without
    // eVoice follow the contribution whatever the setting, and the last shows that a nearly
    // stopped game starts nothing even at full contribution.
    const Case cases[] = {
        {PC::eVoice, 0.3f, false, 1.0f, 1.0f},
        {PC::eVoice, 0.3f, true, 1.0f, 0.3f},
        {PC::eVoice, 0.005f, false, 1.0f, 1.0f},
        {PC::eVoice, 0.005f, true, 1.0f, -1.0f},
        {PC::eVoice, 0.0f, false, 1.0f, -1.0f},
        {0, 0.3f, false, 1.0f, 0.3f},
        {0, 0.3f, true, 1.0f, 0.3f},
        {0, 1.0f, false, 0.005f, -1.0f},
    };
    for (const Case& c : cases) {
        // Both globals are set in every pass, so no row inherits them from the row before.
        GameEngine::SetLangRespectVolumeContribution(c.respect);
        GameEngine::GetFrameTimer().SetTimeScale(c.timeScale);
        // One second into a ten-second file is well inside the start window, so the volume rules
        // alone decide whether a channel is given.
        Sound* sound = Play("long.wav", c.flags, 1.0f);
        // Set between Play and the first update, so the sound already has this contribution when
        // it first looks for a channel.
        sound->GetController()->mEffectiveContribution = c.contribution;
        FmodAudio::Update();
        // The expected volume doubles as the expected outcome: -1 means no channel, and then there
        // is no volume to read.
        EXPECT_EQ(sound->GetChannel() != 0, c.volume >= 0.0f) << c.contribution;
        if (c.volume >= 0.0f) {
            EXPECT_FLOAT_EQ(Volume(sound), c.volume) << c.contribution << (c.respect ? " respected" : "");
        }
        sound->GetController()->Complete();
    }
}

TEST_F(SoundPlaybackTest, ASlowGameOrASilentGroupStopsAPlayingSoundAndItStartsAgainLater)
{
    Sound* sound = Play("long.wav", PC::eMusic | PC::eLooping, 1.0f);
    FmodAudio::Update();
    ASSERT_NE(sound->GetChannel(), 0u);
    // The group is asked of the channel itself, which shows that eMusic routed it there. The
    // silent-group part below depends on this, as it turns down the music level and nothing else.
    AudioGroupHandle group = 0;
    FmodAudio::GetSystem()->GetChannelGroup(sound->GetChannel(), &group);
    EXPECT_EQ(group, FmodAudio::GetGroup(FmodAudio::eMusic));

    GameEngine::GetFrameTimer().SetTimeScale(0.005f);
    // A single frame must both stop the channel and leave it stopped; a sound that stopped and
    // looked for a channel in the same update would show a new handle here.
    FmodAudio::Update();
    EXPECT_EQ(sound->GetChannel(), 0u) << "stopped, not started again";
    GameEngine::GetFrameTimer().SetTimeScale(1.0f);
    FmodAudio::Update();
    ASSERT_NE(sound->GetChannel(), 0u);

    GameEngine::SetAudioLevel(GameEngine::eVolumeMusic, 0.0f);
    FmodAudio::Update();
    EXPECT_EQ(sound->GetChannel(), 0u);
    // The first silent frame stops the channel; this second one shows that the sound, now free to
    // look for a channel, does not get one.
    FmodAudio::Update();
    EXPECT_EQ(sound->GetChannel(), 0u) << "a silent group starts nothing";
    GameEngine::SetAudioLevel(GameEngine::eVolumeMusic, 1.0f);
    FmodAudio::Update();
    EXPECT_NE(sound->GetChannel(), 0u);
    // The controller was put at 1 s, so a position under 0.1 s tells a plain start from a seek to
    // the controller's time.
    EXPECT_LT(sound->GetPosition(), 0.1f) << "from the stream's start: no resync was pending";
}

TEST_F(SoundPlaybackTest, DriftIsSeekedUnlessTolerableALoopWrapOrAChangedPitch)
{
    struct Case {
        const char* what;
        uint32_t flags;
        float pitch;
        float channel;
        float t;
        bool seeks;
    };
    // The frame's 16 ms count before drift is judged: 1.4 becomes 1.416, which is 0.584 s behind
    // 2.0 and is seeked, while 1.6 becomes 1.616, 0.384 s behind, and is left. In the loop wrap,
    // 9.8 and 0.2 are 9.6 s apart directly but 0.4 s apart around the end of the 10 s file, so it
    // is tolerated; 3 and 5 are 2 s apart even by the shorter way.
    const Case cases[] = {
        {"0.6 s behind", 0, 1.0f, 1.4f, 2.0f, true},
        {"0.4 s behind", 0, 1.0f, 1.6f, 2.0f, false},
        {"0.6 s ahead", 0, 1.0f, 2.6f, 2.0f, true},
        {"pitch 1.2", 0, 1.2f, 1.4f, 2.0f, false},
        {"a voice", PC::eVoice, 1.0f, 1.4f, 2.0f, false},
        {"time sync off", PC::eNoTimeSync, 1.0f, 1.4f, 2.0f, false},
        {"a loop wrap", PC::eLooping, 1.0f, 9.8f, 0.2f, false},
        {"a looping drift", PC::eLooping, 1.0f, 3.0f, 5.0f, true},
    };
    for (const Case& c : cases) {
        Sound* sound = Play("long.wav", c.flags, 1.0f);
        sound->SetPitch(c.pitch);
        FmodAudio::Update();
        FmodAudio::Update(); // the pitch reaches the channel
        ASSERT_NE(sound->GetChannel(), 0u) << c.what;
        const float after = PositionAfterFrame(sound, c.channel, c.t);
        // A seek lands on the controller's time exactly, since the clock moved before the sounds
        // were updated. Without one the channel has moved by a frame at its pitch: 1.4 + 0.016 *
        // 1.2 = 1.4192 for the pitched row. The 3 ms tolerance is well under a frame, so an extra
        // or missing frame would show.
        const float expected = c.seeks ? c.t : c.channel + 0.016f * c.pitch;
        EXPECT_NEAR(after, expected, 0.003f) << c.what;
        // Shows that the pitched row really played at 1.2, and that a seek leaves the channel's
        // rate alone.
        float frequency = 0.0f;
        FmodAudio::GetSystem()->GetFrequency(sound->GetChannel(), &frequency);
        EXPECT_FLOAT_EQ(frequency, float(kRate) * c.pitch) << c.what;
        sound->GetController()->Complete();
    }
}

TEST_F(SoundPlaybackTest, ALoopingSoundKeepsItsChannelThroughTheLastMillisecondOfItsLoop)
{
    struct Case {
        const char* what;
        uint32_t flags;
        float t;
        bool kept;
    };
    // A looping sound's time may reach the file's full 2 s and still keep the channel, because the
    // next moment belongs to the following pass; dropping the channel there would break the sound
    // at the wrap. Outside 0 to 2 s, or for a sound that plays once, the channel is let go.
    const Case cases[] = {
        {"looping, half a millisecond before the wrap", PC::eLooping, 1.9995f, true},
        {"looping, at the wrap", PC::eLooping, 2.0f, true},
        {"looping, past the end", PC::eLooping, 2.01f, false},
        {"looping, before the start", PC::eLooping, -0.01f, false},
        {"once, half a millisecond before the end", 0, 1.9995f, false},
    };
    for (const Case& c : cases) {
        Sound* sound = Play("two.wav", c.flags, 0.5f);
        FmodAudio::Update();
        const AudioChannelHandle channel = sound->GetChannel();
        ASSERT_NE(channel, 0u) << c.what;
        sound->GetController()->mSampleTime = c.t;
        FmodAudio::Update();
        // Handles are compared, not just tested for zero, so a channel that was stopped and
        // replaced within the frame counts as lost.
        EXPECT_EQ(sound->GetChannel() == channel, c.kept) << c.what;
        // Still one start in the rows that lost their channel: their times lie outside the start
        // window too, so the sound does not come back.
        EXPECT_EQ(sound->GetStartCount(), 1) << c.what;
        sound->GetController()->Complete();
    }
}

TEST_F(SoundPlaybackTest, TwoSoundsOnOneDataTakeTicketsInTurn)
{
    Sound* a = Play("two.wav", 0, 0.5f);
    Sound* b = Play("two.wav", 0, 0.5f);
    FmodAudio::Update();
    SoundData* data = a->GetSoundData().GetObject();
    // Tickets are handed out in the order the sounds start, and the data remember the latest, so
    // B's ticket 1 is the current one although both count as players.
    EXPECT_EQ(a->GetPlayId(), 0);
    EXPECT_EQ(b->GetPlayId(), 1);
    EXPECT_EQ(data->mCurrentPlayId, 1);
    EXPECT_EQ(data->mPlayerCount, 2);

    // Stopping A leaves the current ticket alone because it is B's. That ticket is what keeps A
    // from starting again in the next update.
    a->StopChannel();
    FmodAudio::Update();
    EXPECT_EQ(a->GetChannel(), 0u) << "A cannot restart while B holds the data";
    EXPECT_EQ(data->mCurrentPlayId, 1);

    b->StopChannel();
    EXPECT_EQ(data->mCurrentPlayId, -1) << "B handed its ticket back";
    // A is updated by itself instead of through FmodAudio::Update, so B gets no turn in which to
    // take the free ticket. A takes ticket 0 again, its second start.
    a->Update();
    EXPECT_NE(a->GetChannel(), 0u);
    EXPECT_EQ(data->mCurrentPlayId, 0);
    EXPECT_EQ(a->GetStartCount(), 2);
}

TEST_F(SoundPlaybackTest, TheLastHalfSecondPlaysOutAndKeepsAVoicesDataOpen)
{
    struct Case {
        uint32_t flags;
        float channel;
        bool tail;
    };
    // In the 2 s file, 1.7 leaves 0.3 s to play, inside the last half second, and 1.0 leaves a
    // full second. A looping sound has no end to play out to, so it is cut even at 1.7.
    const Case cases[] = {{0, 1.7f, true},
                          {0, 1.0f, false},
                          {PC::eVoice, 1.7f, true},
                          {PC::eVoice, 1.0f, false},
                          {PC::eLooping, 1.7f, false}};
    for (const Case& c : cases) {
        Sound* sound = Play("two.wav", c.flags, 0.5f);
        FmodAudio::Update();
        // Kept because the sound forgets its handle in StopChannel, while the device may go on
        // playing that channel.
        const AudioChannelHandle channel = sound->GetChannel();
        ASSERT_NE(channel, 0u);
        ASSERT_EQ(FmodAudio::GetSystem()->SetPosition(channel, uint32_t(c.channel * 1000.0f)), eAudioOk);
        SoundData* data = sound->GetSoundData().GetObject();
        sound->StopChannel();
        EXPECT_EQ(sound->GetChannel(), 0u);
        bool playing = false;
        FmodAudio::GetSystem()->IsPlaying(channel, &playing);
        EXPECT_EQ(playing, c.tail) << c.flags << " at " << c.channel;
        // A tail does not count as a player: the count drops at once, and eKeepOpen is not what
        // holds a voice's data open during the tail.
        EXPECT_EQ(data->mPlayerCount, 0);
        EXPECT_FALSE(data->mFlags & SoundData::eKeepOpen);
        // A voice's data close with their last player, unless its tail plays.
        const bool open = !(c.flags & PC::eVoice) || c.tail;
        EXPECT_EQ(data->HasImpl(), open) << c.flags << " at " << c.channel;
        sound->GetController()->Complete();
        // A tail outlives the completed sound, so it is stopped by its handle; otherwise it would
        // run on into the next case.
        FmodAudio::GetSystem()->Stop(channel);
    }
}

TEST_F(SoundPlaybackTest, BeyondTheChannelCountASoundWaitsForAFreeChannel)
{
    std::vector<Sound*> sounds;
    // The bound is inclusive, so there is one sound more than there are channels. Ambient and
    // plain sounds alternate to show that they draw on the same channels.
    for (int i = 0; i <= FmodAudio::kChannelCount; ++i)
        sounds.push_back(Play("long.wav", i % 2 ? uint32_t(PC::eAmbient) : 0u, 1.0f));
    FmodAudio::Update();
    for (int i = 0; i < FmodAudio::kChannelCount; ++i)
        EXPECT_NE(sounds[size_t(i)]->GetChannel(), 0u) << i;
    Sound* last = sounds.back();
    EXPECT_EQ(last->GetChannel(), 0u) << "no channel is taken from a sound that plays";
    EXPECT_FALSE(FmodAudio::GetSystem()->HasFreeChannel());
    // A second frame, in which the waiting sound asks again, must not take a channel from the
    // first one either.
    FmodAudio::Update();
    EXPECT_NE(sounds[0]->GetChannel(), 0u);
    EXPECT_EQ(last->GetChannel(), 0u);

    sounds[0]->GetController()->Complete();
    FmodAudio::Update();
    EXPECT_NE(last->GetChannel(), 0u) << "it starts once a channel is free";
}

// While it waits, a sound's time jump is forgotten only when its time is
// outside the start window, as when it had a channel to look for; inside,
// the jump waits with it, and it starts where its time is.
TEST_F(SoundPlaybackTest, AWaitingSoundKeepsItsTimeJumpOnlyInsideItsStartWindow)
{
    std::vector<Sound*> sounds;
    for (int i = 0; i < FmodAudio::kChannelCount; ++i)
        sounds.push_back(Play("long.wav", 0u, 1.0f));
    Sound* last = Play("long.wav", 0u, 1.0f);
    FmodAudio::Update();
    ASSERT_EQ(last->GetChannel(), 0u);
    PlaybackController& controller = *last->GetController();

    // In the 10 s file 9.8 is past the window's end, which lies between 9.5 and 9.6. The flag has
    // to be set by hand, as writing the time does not raise it.
    controller.mSampleTime = 9.8f;
    controller.mFlags |= PC::eTimeChanged;
    FmodAudio::Update();
    EXPECT_FALSE(controller.mFlags & PC::eTimeChanged) << "past the window: forgotten";

    controller.mSampleTime = 4.0f;
    controller.mFlags |= PC::eTimeChanged;
    FmodAudio::Update();
    EXPECT_TRUE(controller.mFlags & PC::eTimeChanged) << "inside the window: kept while it waits";
    EXPECT_EQ(last->GetChannel(), 0u);

    // Frees one channel. The waiting sound takes it in the next update and uses up the kept jump,
    // so it begins at 4 s and not at 0.
    sounds[0]->GetController()->Complete();
    FmodAudio::Update();
    ASSERT_NE(last->GetChannel(), 0u);
    EXPECT_FALSE(controller.mFlags & PC::eTimeChanged);
    EXPECT_NEAR(last->GetPosition(), 4.0f, 0.05f) << "it starts where its time is";
}

TEST_F(SoundPlaybackTest, AChannelThatEndsIsStoppedAtTheNextUpdateAndAVoicePlaysOnce)
{
    WriteTone("blip.wav", 0.25f);
    Sound* voice = Play("blip.wav", PC::eVoice, 0.1f);
    FmodAudio::Update();
    ASSERT_NE(voice->GetChannel(), 0u);
    // At 16 ms a frame the 0.25 s file ends within 16 frames; 20 frames are 0.32 s, so the limit
    // leaves a little room and still stops the loop if the voice does not end.
    for (int i = 0; i < 20 && !voice->HasEnded(); ++i)
        FmodAudio::Update();
    EXPECT_TRUE(voice->HasEnded());
    EXPECT_EQ(voice->GetChannel(), 0u) << "the finished channel was let go";
    // One more update gives the voice a chance to start again, which its ended state must refuse;
    // the start count confirms it.
    FmodAudio::Update();
    EXPECT_EQ(voice->GetChannel(), 0u) << "a voice line plays once";
    EXPECT_EQ(voice->GetStartCount(), 1);
}

} // namespace
} // namespace sound_test
