// Sound resources: the name search, the queued opens one a frame, a file that
// fails, and the purge of idle data over the pool's budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/sound/SoundDataFmodImpl.h"
#include "media/tests/sound/SoundDataTestSupport.h"
#include "support/ByteWriter.h"

namespace sound_test {
namespace {

// Takes sound data through its life: a name resolves to a file, loading leaves it closed, and an
// open comes either from the queue, which each system update advances, or at once when the length
// or sound is asked for. A failed open prints a line and can be tried again later. Open data stand
// in a list ordered by use, from which the purge closes idle ones. The tests script the fake
// backend's open states and load sizes, and count failures through this filter on the console's
// sound channel.
std::vector<std::string> SoundLines(const velmora_test::ConsoleCapture& capture)
{
    std::vector<std::string> lines;
    for (const velmora_test::ConsoleLine& line : capture.Lines())
        if (line.channel == "Sound")
            lines.push_back(line.text);
    return lines;
}

TEST_F(SoundDataTest, TheExactNameIsFoundFirstThenTheEndingsInOrder)
{
    for (const char* file : {"a.wav", "b.aud", "c.vox", "c.wav", "d.wav", "d.mid", "e.mid", "f.ogg"})
        WriteBytes(file, {1});
    struct Case {
        const char* requested;
        const char* found;
    };
    // The rows fix the order by giving some names two files. c.ogg has no exact match and takes
    // c.vox over c.wav, so vox comes before wav; d.ogg takes d.wav over d.mid. f.wav finds nothing
    // although f.ogg exists, as ogg is matched only by its exact name.
    const Case cases[] = {
        {"a.wav", "a.wav"}, {"b.wav", "b.aud"}, {"c.wav", "c.wav"}, {"c.ogg", "c.vox"}, {"d.ogg", "d.wav"},
        {"e.wav", "e.mid"}, {"f.ogg", "f.ogg"}, {"f.wav", ""},      {"g.wav", ""},      {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(SoundData::FindSoundFile(String(c.requested)).c_str()), c.found) << c.requested;
        SoundData* data = Data(c.requested);
        if (*c.found) {
            ASSERT_NE(data, nullptr) << c.requested;
            EXPECT_EQ(std::string(data->mName.c_str()), c.found) << "the data's name is the file found";
        } else {
            EXPECT_EQ(data, nullptr) << c.requested << " is not loaded";
        }
    }
    // The existence check goes through the same search: b.wav exists because b.aud does.
    EXPECT_TRUE(Handle<SoundData>(String("b.wav")).GetHandleObjectInfo()->CheckExists());
    EXPECT_FALSE(Handle<SoundData>(String("g.wav")).GetHandleObjectInfo()->CheckExists());
}

TEST_F(SoundDataTest, LoadingOpensNothingAndAWaveInAnotherCaseOpensThroughThePlainImplementation)
{
    StartSystem();
    WriteTone("line.WAV", 0.5f);
    SoundData* data = Data("line.WAV");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->HasImpl()) << "a load only finds the file";
    // Asking for the length is what opens the file, so the order matters: the check that nothing
    // is open has to come first.
    EXPECT_FLOAT_EQ(data->GetLength(), 0.5f);
    EXPECT_NE(dynamic_cast<SoundDataFmodImpl*>(data->GetImpl()), nullptr);
    EXPECT_TRUE(data->mFlags & SoundData::eLengthCached);
}

TEST_F(SoundDataTest, OneOpenIsStartedAFrameInQueueOrder)
{
    StartSystem();
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        WriteTone(name, 0.25f);
    // The first open loads for two updates; the second is ready at once.
    Fake().mOpenStates = {{eAudioOpenLoading, eAudioOpenLoading, eAudioOpenReady}, {eAudioOpenReady}};
    SoundData* one = Data("one.wav");
    SoundData* two = Data("two.wav");
    SoundData* three = Data("three.wav");
    // The first data are queued twice, and the second request must not add another entry.
    for (SoundData* data : {one, two, three, one})
        data->QueueOpen();
    EXPECT_EQ(SoundData::GetPendingCount(), 3) << "queued once each";

    // One update starts one open. The first then holds the queue through its two loading states,
    // so the count stays at 3 until the third update finds it ready, drops it and starts the
    // second.
    FmodAudio::Update();
    EXPECT_TRUE(one->HasImpl());
    EXPECT_FALSE(two->HasImpl());
    // Starts as an error so that reading back the loading state proves it was written.
    AudioOpenState state = eAudioOpenError;
    one->GetOpenState(&state);
    EXPECT_EQ(state, eAudioOpenLoading);
    EXPECT_EQ(one->GetSound(), 0u) << "not ready while it loads; nothing waits";

    FmodAudio::Update(); // still loading: the others wait
    EXPECT_FALSE(two->HasImpl());
    EXPECT_EQ(SoundData::GetPendingCount(), 3);

    FmodAudio::Update(); // ready: it leaves the queue and the second starts
    EXPECT_TRUE(two->HasImpl());
    EXPECT_FALSE(three->HasImpl());
    EXPECT_EQ(SoundData::GetPendingCount(), 2);
    EXPECT_FALSE(one->mFlags & SoundData::ePending);
    EXPECT_NE(one->GetSound(), 0u);

    // The second was ready at once, so this update retires it and starts the third. One more
    // update is needed to see the third ready and empty the queue.
    FmodAudio::Update();
    EXPECT_TRUE(three->HasImpl());
    FmodAudio::Update();
    EXPECT_EQ(SoundData::GetPendingCount(), 0);
}

// A cut file ahead of a good one: its open fails with its line and it
// leaves the queue; the good one opens the next frame; the cut one is not
// read again until a start asks for it. Data whose last open failed leave
// the queue unread and hold up no other open.
TEST_F(SoundDataTest, AnOpenThatFailsLeavesTheQueueAndTheNextOpensTheFrameAfter)
{
    StartSystem();
    std::vector<uint8_t> cut = audio_test::Wave(audio_test::Sine(4000, kRate, 441.0f, 0.25f), kRate);
    cut.resize(30); // inside its format chunk
    WriteBytes("cut.wav", cut);
    WriteTone("good.wav", 0.25f);
    SoundData* bad = Data("cut.wav");
    SoundData* good = Data("good.wav");
    bad->QueueOpen();
    good->QueueOpen();

    // A failed open still uses up the frame's turn: the cut file leaves the queue, but the good
    // one behind it is not yet touched.
    FmodAudio::Update();
    EXPECT_EQ(bad->mOpenCount, 1u);
    EXPECT_EQ(good->mOpenCount, 0u);
    EXPECT_FALSE(bad->mFlags & SoundData::ePending);
    EXPECT_EQ(SoundData::GetPendingCount(), 1);
    EXPECT_EQ(SoundLines(mCapture).size(), 1u);

    FmodAudio::Update();
    EXPECT_EQ(good->mOpenCount, 1u);
    EXPECT_NE(good->GetImpl()->GetSound(), 0u);
    // Spare frames give a mistaken retry the chance to happen; the cut file's open count must stay
    // at 1.
    for (int frame = 0; frame < 5; ++frame)
        FmodAudio::Update();
    EXPECT_EQ(SoundData::GetPendingCount(), 0);
    EXPECT_EQ(bad->mOpenCount, 1u) << "read once";
    EXPECT_EQ(SoundLines(mCapture).size(), 1u);

    // Queued again after its failure: it leaves unread, and the open behind
    // it starts in the same frame.
    WriteTone("third.wav", 0.25f);
    SoundData* third = Data("third.wav");
    bad->QueueOpen();
    third->QueueOpen();
    FmodAudio::Update();
    EXPECT_EQ(bad->mOpenCount, 1u);
    EXPECT_EQ(third->mOpenCount, 1u);

    // A sound that plays it asks for it: it is read again, once.
    Play("cut.wav", 0, 0.1f)->GetController()->mEffectiveContribution = 1.0f;
    FmodAudio::Update();
    // A playing sound's request gets past the rule that keeps failed data unread in the queue, so
    // the count goes from 1 to 2.
    EXPECT_EQ(bad->mOpenCount, 2u);
    EXPECT_EQ(bad->GetSound(), 0u);
    EXPECT_EQ(SoundLines(mCapture).size(), 1u) << "a failure that repeats stays quiet";
}

TEST_F(SoundDataTest, AFileThatFailsPrintsItsLineIsNotCachedAndIsTriedAgain)
{
    StartSystem();
    // The file stops inside the size field that follows its signature, so it cannot yield a format
    // or a length.
    WriteBytes("late.wav", {'R', 'I', 'F', 'F', 1, 2});
    SoundData* data = Data("late.wav");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetLength(), 0.0f);
    EXPECT_FALSE(data->mFlags & SoundData::eLengthCached);
    EXPECT_EQ(data->GetSound(), 0u);
    EXPECT_EQ(SoundLines(mCapture).size(), 1u) << "one line, not one for each retry";
    EXPECT_NE(SoundLines(mCapture)[0].find("Failed to create"), std::string::npos);

    // The file is replaced under the same data object. Since the zero length was not cached, the
    // next request reads the new file.
    WriteTone("late.wav", 1.5f);
    EXPECT_FLOAT_EQ(data->GetLength(), 1.5f) << "the next open tries the file again";
    EXPECT_NE(data->GetSound(), 0u);
    // Without the close, the next request would return the sound already open and not notice the
    // damaged file.
    data->Close();
    WriteBytes("late.wav", {'R', 'I', 'F', 'F', 1, 2});
    EXPECT_EQ(data->GetSound(), 0u);
    EXPECT_EQ(SoundLines(mCapture).size(), 2u) << "a new failure after a success says so again";
}

TEST_F(SoundDataTest, AnOpenThatFailsInTheBackgroundIsGivenUpWithItsLine)
{
    StartSystem();
    WriteTone("far.wav", 0.5f);
    // The single script entry covers only the first open, which loads for one update and then
    // fails. The later open has no entry left.
    Fake().mOpenStates = {{eAudioOpenLoading, eAudioOpenError}};
    SoundData* data = Data("far.wav");
    data->QueueOpen();
    // The first update starts the open and the second sees its error. The entry leaves the queue
    // silently, and the line is printed only when the sound is asked for.
    FmodAudio::Update();
    FmodAudio::Update();
    EXPECT_EQ(SoundData::GetPendingCount(), 0) << "an error ends the wait";
    EXPECT_TRUE(SoundLines(mCapture).empty()) << "nobody asked for it yet";
    EXPECT_NE(data->GetSound(), 0u) << "given up with its line and opened again (ready at once now)";
    EXPECT_EQ(SoundLines(mCapture).size(), 1u);
}

// Sizes each open so that two fit in the memory budget and three exceed it by about 192 KB.
// Opening a third file is therefore what makes a purge necessary, and closing one is enough to end
// it.
class SoundDataPurgeTest : public SoundDataTest {
protected:
    void SetUp() override
    {
        SoundDataTest::SetUp();
        StartSystem();
        // Each open takes a third of the budget and a little more.
        Fake().mLoadBytes = size_t(FmodAudio::kMemoryBudget) / 3 + 65536;
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
            WriteTone(name, 0.25f);
    }

    // Lists the open data in the order the purge considers them, least recently used first, by
    // walking the shared list and mapping each implementation back to its owner's name.
    std::vector<std::string> OpenNames() const
    {
        std::vector<std::string> names;
        for (SoundDataImpl* impl = SoundData::GetFirstOpen(); impl; impl = SoundData::GetNextOpen(impl))
            names.push_back(impl->GetOwner()->mName.c_str());
        return names;
    }
};

TEST_F(SoundDataPurgeTest, OverTheBudgetTheLeastRecentlyPlayedIdleDataCloseFirst)
{
    SoundData* a = Data("a.wav");
    SoundData* b = Data("b.wav");
    SoundData* c = Data("c.wav");
    a->Open();
    b->Open();
    // Opening gave a, b; gaining a player moves a to the end, giving b, a. Opening c then appends
    // it, so the purge meets b first.
    a->AddPlayer(nullptr); // played: now the most recent, and busy
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"b.wav", "a.wav"}));
    c->Open();
    // Were the budget not exceeded, the purge would rightly do nothing and the checks below would
    // prove nothing.
    ASSERT_GT(FmodAudio::GetMemoryUsed(), FmodAudio::kMemoryBudget);

    // An unforced purge stops as soon as use is under the budget, which is why c stays open
    // although it is idle too.
    const int freed = SoundData::PurgeIdle(false);
    EXPECT_GT(freed, 0);
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a.wav", "c.wav"})) << "b, the oldest idle data, went alone";
    EXPECT_FALSE(b->HasImpl());
    EXPECT_LT(FmodAudio::GetMemoryUsed(), FmodAudio::kMemoryBudget);
    EXPECT_EQ(SoundData::PurgeIdle(false), 0) << "under the budget nothing closes";
    a->RemovePlayer(nullptr, false);
}

TEST_F(SoundDataPurgeTest, DataWithPlayersOrKeptOpenNeverCloseEvenWhenForced)
{
    SoundData* a = Data("a.wav");
    SoundData* b = Data("b.wav");
    SoundData* c = Data("c.wav");
    for (SoundData* data : {a, b, c})
        data->Open();
    a->AddPlayer(nullptr);
    b->mFlags |= SoundData::eKeepOpen;
    b->Close();
    EXPECT_TRUE(b->HasImpl()) << "Close leaves kept data open";
    // A forced purge ignores the budget but not the two protections: c alone closes. The player
    // moved a behind b, hence the order of the names.
    SoundData::PurgeIdle(true);
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"b.wav", "a.wav"}));
    // The flag and the player are both taken back before teardown shuts the system down.
    b->mFlags &= ~SoundData::eKeepOpen;
    a->RemovePlayer(nullptr, false);
}

TEST_F(SoundDataPurgeTest, AnAllocationFailureForcesTheNextUpdatesPurge)
{
    // Replaces the fixture's large size before anything opens, so use stays far under the budget
    // and only the forced purge can explain the close.
    Fake().mLoadBytes = 65536;
    SoundData* a = Data("a.wav");
    a->Open();
    FmodAudio::Update();
    EXPECT_TRUE(a->HasImpl()) << "under the budget";
    // Raising the failure closes nothing by itself; the purge waits for the next update.
    Fake().RaiseOutOfMemory();
    FmodAudio::Update();
    EXPECT_FALSE(a->HasImpl()) << "the forced purge closes every idle data";
    EXPECT_NE(a->GetSound(), 0u) << "and it opens again when asked";
}

// Damaged and unplayable files: one line each, no sound, nothing cached.
TEST_F(SoundDataTest, BadFilesGiveOneLineEachAndNoSound)
{
    StartSystem();
    const std::vector<uint8_t> good = audio_test::Wave(audio_test::Sine(800, kRate, 441.0f, 0.5f), kRate);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 30);
    std::vector<uint8_t> pastTheEnd = good;
    // This is the highest byte of a little-endian length, so the chunk claims over two billion
    // bytes.
    pastTheEnd[19] = 0x7F; // the format chunk's length runs past the file
    std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9};
    ogg.resize(200, 0x5A);
    // tune.mid holds the bytes of a sound wave file, so it fails because of its ending and not its
    // content.
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"truncated.wav", truncated}, {"chunk.wav", pastTheEnd},
        {"corrupt.ogg", ogg},         {"empty.wav", {}},
        {"tune.mid", good},           {"noise.mp3", std::vector<uint8_t>(500, 0x33)},
    };
    for (const auto& [name, bytes] : files) {
        WriteBytes(name, bytes);
        // Clears the lines of the file before, so the count below belongs to this file alone.
        mCapture.Clear();
        SoundData* data = Data(name);
        ASSERT_NE(data, nullptr) << name;
        // The sound and the length each try to open the file, and the second failure must add no
        // line.
        EXPECT_EQ(data->GetSound(), 0u) << name;
        EXPECT_EQ(data->GetLength(), 0.0f) << name;
        const std::vector<std::string> lines = SoundLines(mCapture);
        ASSERT_EQ(lines.size(), 1u) << name << ": one line for both opens";
        EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    }
}

// A file FFmpeg reads: a 16-bit big-endian AIFF, written byte by byte.
TEST_F(SoundDataTest, AnAiffFileDecodesThroughFFmpeg)
{
    StartSystem();
    const std::vector<int16_t> samples = audio_test::Sine(kRate, kRate, 441.0f, 0.5f);
    velmora_test::ByteWriter out;
    // Two bytes a sample: 8000 samples make 16000 bytes, the figure both size fields below build
    // on.
    const uint32_t data = uint32_t(samples.size() * 2);
    auto be32 = [&](uint32_t v) {
        const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        out.Raw(b, 4);
    };
    auto be16 = [&](uint16_t v) {
        const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
        out.Raw(b, 2);
    };
    out.Raw("FORM", 4);
    // The outer size leaves out its own 8-byte header. It counts 4 for the form type, 26 for the
    // format chunk with its header, 16 for the sound chunk's header and two leading fields, and
    // then the samples: 16046 in all.
    be32(4 + 26 + 16 + data);
    out.Raw("AIFF", 4).Raw("COMM", 4);
    // The format chunk's body is 2 bytes of channel count, 4 of frame count, 2 of sample size and
    // 10 of rate.
    be32(18);
    be16(1);
    be32(uint32_t(samples.size()));
    be16(16);
    // 8000 as an 80-bit extended float.
    const uint8_t rate[10] = {0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0};
    out.Raw(rate, 10).Raw("SSND", 4);
    // The extra 8 bytes are the offset and block size, both zero, written before the samples.
    be32(8 + data);
    be32(0);
    be32(0);
    for (int16_t s : samples)
        be16(uint16_t(s));
    WriteBytes("tone.aif", out.Get());
    SoundData* sound = Data("tone.aif");
    ASSERT_NE(sound, nullptr);
    // 8000 frames at 8000 Hz last one second. The rate bytes are fixed, so a different test rate
    // would need new ones.
    EXPECT_FLOAT_EQ(sound->GetLength(), 1.0f);
    EXPECT_TRUE(SoundLines(mCapture).empty());
}

} // namespace
} // namespace sound_test
