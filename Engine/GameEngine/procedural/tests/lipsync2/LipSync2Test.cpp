// LipSync 2.0 on a fake clock: the phoneme chore built from a line's keys
// (ranks and weight curves worked out here from the keys), the chore kept per
// (animation, table) and built again when another pair holds its name, the
// fades of a table change, a line's end, and the switch.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreInst.h"
#include "animation/resource/Animation.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/PhonemeKey.h"
#include "animvalues/sampling/PhonemeSampling.h"
#include "animvalues/tests/support/KeyframeTestCurves.h"
#include "Install/EngineInstall.h"
#include "navigation/tests/movers/AgentMotionTestSupport.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "procedural/lipsync2/LipSync2.h"
#include "procedural/tests/lipsync/PhonemeShapes.h"
#include "propertyset/PropertySet.h"

namespace lipsync2_test {
namespace {

using motion_test::AgentMotionTest;

// The same symbols name the table entries and the phonemes of the keys. AA and EE keys become
// resources of the chore, while Default names the rest shape and gives no resource when it appears
// as a key.
const Symbol kAA("AA");
const Symbol kEE("EE");
const Symbol kDefault("Default");

// The time stays outside the PhonemeKey because the track stores it on the sample. AddLine writes
// both into the track, and KeyCurve works out the expected weights from the same pair.
struct TimedKey {
    float mTime;
    PhonemeKey mKey;
};

// A plain copy of one curve sample. The tangent mode is held as an int so that read samples and
// expected ones compare directly against the tangent constants.
struct Sample {
    float mTime;
    float mValue;
    int mMode;
};

// Each test follows the same road: AddLine caches an animation, SetPhonemeTable picks the table,
// Voice makes the controller, and AddVoiceLine joins them. What comes out is read from the cached
// chore by its name, or from the module's record through Record and ChoreOf.
class LipSync2Test : public AgentMotionTest {
protected:
    // The order matters: the install has to exist before the shapes, the tables and the module
    // that use its types, and the module gets its agent before it is attached to the agent's node.
    void SetUp() override
    {
        AgentMotionTest::SetUp();
        mProcedural.emplace();
        AddShape("aa.anm", 1.0f);
        AddShape("ee.anm", 2.0f);
        AddShape("rest.anm", 0.0f);
        AddTable("mouth.ptable", {{kAA, "aa.anm"}, {kEE, "ee.anm"}, {kDefault, "rest.anm"}});
        // AA and EE trade shapes compared with mouth.ptable, so one line gives a different chore
        // under each table.
        AddTable("wide.ptable", {{kAA, "ee.anm"}, {kEE, "aa.anm"}, {kDefault, "rest.anm"}});
        mpLips = static_cast<LipSync2*>(GetMetaClassDescription<LipSync2>()->New());
        mpLips->SetAgent(mHero);
        // From here the node holds the module and mpLips is a plain pointer to it, good only until
        // the object data is removed. A failure here is fatal in SetUp, so the test body does not
        // run with a module that was not attached.
        ASSERT_NE(mHero->GetNode()->AddObjData<LipSync2>(Symbol(), mpLips), nullptr);
        Tick(125);
    }

    // The switch is static and would outlast this fixture. It is put back to off because the
    // switch test expects to find it off. The install is released last, so it is still there while
    // the base class takes down what it holds.
    void TearDown() override
    {
        mpLips = nullptr;
        LipSync2::SetEnabled(false);
        AgentMotionTest::TearDown();
        mProcedural.reset();
    }

    void AddShape(const char* name, float jaw) { lipsync_test::AddJawShape(Cache(), name, jaw); }
    void AddTable(const char* name, const std::vector<std::pair<Symbol, const char*>>& shapes)
    {
        lipsync_test::AddPhonemeTable(Cache(), name, shapes);
    }

    // A lip-sync animation whose "Phoneme" track holds the keys.
    Handle<Animation> AddLine(const char* name, const std::vector<TimedKey>& keys)
    {
        auto* line = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        // Two seconds for each line made here. Tests that check weight curves pass the same 2.0 to
        // KeyCurve, since the squeeze of late keys depends on it.
        line->mLength = 2.0f;
        auto* track = new KeyframedValue<PhonemeKey>;
        track->mName = Symbol("Phoneme");
        for (const TimedKey& key : keys) {
            KeyframedValue<PhonemeKey>::Sample sample;
            sample.mTime = key.mTime;
            sample.mValue = key.mKey;
            track->mSamples.Add(sample);
        }
        // Runs once, after the last sample is in, and also for a track without samples, as
        // empty.anm has.
        track->UpdateRecipTimes();
        line->mValues.Add(Ptr<AnimationValueInterfaceBase>(static_cast<AnimatedValueInterface<PhonemeKey>*>(track)));
        // The handle below is made from the name alone, so the animation has to be in the cache
        // first.
        Cache().AddObject<Animation>(String(name), line);
        return Handle<Animation>(String(name));
    }

    // The line's controller, playing.
    Ptr<PlaybackController> Voice(float length = 2.0f)
    {
        // The controller gets one update of zero seconds after Play, so it has been through the
        // update loop before the module sees it, with no time gone. The length is the voice's own
        // and may be shorter than the animation's, as in the test of a line's end.
        Ptr<PlaybackController> voice(PlaybackController::Create());
        voice->SetLength(length);
        voice->Play();
        PlaybackController::UpdateAll(0.0f, 0.0f);
        return voice;
    }

    // Takes any name without checking that the table exists; one test uses that to hand over a
    // table that does not load.
    static Handle<PhonemeTable> Table(const char* name) { return Handle<PhonemeTable>(String(name)); }

    // One frame of `milliseconds`: the clock, the controllers, the module.
    void Frame(uint32_t milliseconds = 125)
    {
        // Controllers move before the module so that its update sees this frame's state. The
        // default of 125 ms is 0.125 s, which a float holds exactly, and two such frames make up
        // the quarter second of a table fade, so the end values can be compared exactly.
        Tick(milliseconds);
        const float delta = float(milliseconds) / 1000.0f;
        PlaybackController::UpdateAll(delta, delta);
        mpLips->Update();
    }

    // Reads the resource's contribution curve. A resource without such a curve gives an empty
    // list, which then fails the size check in ExpectSamples instead of a null access.
    static std::vector<Sample> Samples(const ChoreResource& resource)
    {
        std::vector<Sample> samples;
        Ptr<AnimationValueInterfaceBase> value =
            resource.FindValue(Symbol("contribution"), GetMetaClassDescription<float>());
        const KeyframedValue<float>* curve = KeyframedValue<float>::FromValue(value.get());
        if (!curve)
            return samples;
        for (const KeyframedValue<float>::Sample& s : curve->mSamples)
            samples.push_back({s.mTime, s.mValue, s.mTangentMode});
        return samples;
    }

    // Times may differ by rounding, since they come from sums and a scale, but values and tangent
    // modes must match exactly. The size assertion leaves this helper before the loop could index
    // past the shorter list; the calling test goes on.
    static void ExpectSamples(const ChoreResource& resource, const std::vector<Sample>& expected)
    {
        const std::vector<Sample> actual = Samples(resource);
        ASSERT_EQ(actual.size(), expected.size()) << resource.mResName.c_str();
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(actual[i].mTime, expected[i].mTime, 1e-5f) << resource.mResName.c_str() << " " << i;
            EXPECT_EQ(actual[i].mValue, expected[i].mValue) << resource.mResName.c_str() << " " << i;
            EXPECT_EQ(actual[i].mMode, expected[i].mMode) << resource.mResName.c_str() << " " << i;
        }
    }

    // The samples of a key's resource, as the weight curve's definition gives them.
    static std::vector<Sample> KeyCurve(float length, const TimedKey& key)
    {
        // The curve rises from 0 at the key's time to the target weight, holds it, and falls back
        // to 0. For a key at 1.0 with 0.2 for each part and weight 0.9, the times are 1.0, 1.2,
        // 1.4 and 1.6.
        const float t = key.mTime;
        const float a = key.mKey.mFadeInTime;
        const float h = key.mKey.mHoldTime;
        const float o = key.mKey.mFadeOutTime;
        const float c = key.mKey.mTargetContribution;
        // A key that would run past the line's end has its three parts scaled to fit. At 1.9 with
        // three parts of 0.2 and a length of 2.0, the end would be 2.5, so k is 0.1 / 0.6 and the
        // times become 1.9, 1.9333, 1.9667 and 2.0. The test for a zero sum keeps the division
        // away from 0 and leaves all four samples at the key's time.
        const float k = length < t + a + h + o && a + h + o != 0.0f ? (length - t) / (a + h + o) : 1.0f;
        return {{t, 0.0f, eTangentFlat},
                {t + a * k, c, eTangentSmooth},
                {t + (a + h) * k, c, eTangentSmooth},
                {t + (a + h + o) * k, 0.0f, eTangentFlat}};
    }

    // The rest shape fades in over the first quarter second and out over the last one before
    // holdEnd, which is where the last non-default key stops holding. With 1.4 the times are 0,
    // 0.25, 1.15 and 1.4. Below 0.5 this list is no longer in time order, so such a case needs its
    // samples written out by hand.
    static std::vector<Sample> DefaultCurve(float holdEnd)
    {
        return {{0.0f, 0.0f, eTangentFlat},
                {0.25f, 1.0f, eTangentFlat},
                {holdEnd - 0.25f, 1.0f, eTangentFlat},
                {holdEnd, 0.0f, eTangentFlat}};
    }

    // Records are keyed by the controller's address. The lookup throws when there is no record,
    // which fails the test, so a check that a record is absent has to use count instead. The const
    // is cast away so that a test can release a record; the reference holds only until the module
    // removes that record.
    LipSync2::PhonemeAnimationData& Record(const Ptr<PlaybackController>& voice)
    {
        return const_cast<LipSync2::PhonemeAnimationData&>(mpLips->GetAnimationData().at(voice.get()));
    }

    // Looks up with find, so asking for a table that has no chore gives null and does not add an
    // entry to the record.
    static PlaybackController* ChoreOf(LipSync2::PhonemeAnimationData& record, const char* table)
    {
        auto found = record.mPhonemeChores.find(String(table));
        return found == record.mPhonemeChores.end() ? nullptr : found->second.mpController.get();
    }

    // Optional so that SetUp and TearDown decide when the install begins and ends relative to the
    // base fixture, instead of the member's construction and destruction deciding it.
    std::optional<EngineInstallWithTypes<EngineLibrary::eProcedural, EngineLibrary::eProcedural>> mProcedural;
    LipSync2* mpLips = nullptr;
};

TEST_F(LipSync2Test, TheChoreHasOneResourceAKeyRankedByTimeAndTheDefaultShapeLast)
{
    // The first key sits at time 0 and fits well inside the line; the second starts 0.1 before the
    // end and has to be squeezed.
    const std::vector<TimedKey> keys = {{0.0f, {kAA, 0.1f, 0.3f, 0.1f, 1.0f}}, {1.9f, {kEE, 0.2f, 0.2f, 0.2f, 0.8f}}};
    const Handle<Animation> line = AddLine("line.anm", keys);
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    const Ptr<PlaybackController> voice = Voice(2.0f);
    // The table is set before the line is added, so the chore is built at once from the pair.
    mpLips->AddVoiceLine(line, voice);

    const Handle<Chore> handle(String("line.anmmouth.ptable.chore"));
    // The chore's name is the animation's name, the table's name and ".chore" run together, so it
    // can be fetched from the cache without going through the module.
    const Chore* chore = handle.GetObject();
    ASSERT_NE(chore, nullptr);
    EXPECT_EQ(chore->mLength, 2.0f);
    ASSERT_EQ(chore->GetAgentCount(), 1);
    EXPECT_EQ(chore->GetAgent(0)->GetAgentName(), "default");
    ASSERT_EQ(chore->GetResourceCount(), 3);
    EXPECT_EQ(chore->GetResource(0)->mResName, "aa.anm");
    // A key at time 0 takes rank 1 and the next later time takes rank 2, so a later phoneme stands
    // above an earlier one. The default shape keeps 0, below them all.
    EXPECT_EQ(chore->GetResource(0)->mPriority, 1);
    ExpectSamples(*chore->GetResource(0), KeyCurve(2.0f, keys[0]));
    EXPECT_EQ(chore->GetResource(1)->mResName, "ee.anm");
    EXPECT_EQ(chore->GetResource(1)->mPriority, 2);
    // EE ends with the line: its times are squeezed by 0.1 / 0.6.
    ExpectSamples(*chore->GetResource(1), KeyCurve(2.0f, keys[1]));
    // Checked against plain numbers too, so that the expectation does not rest on KeyCurve alone:
    // 1.9 + 0.2 / 6 is 1.9333, and the last sample lands on the line's end.
    EXPECT_NEAR(Samples(*chore->GetResource(1))[1].mTime, 1.9f + 0.2f / 6.0f, 1e-5f);
    EXPECT_NEAR(Samples(*chore->GetResource(1))[3].mTime, 2.0f, 1e-5f);
    EXPECT_EQ(chore->GetResource(2)->mResName, "rest.anm");
    EXPECT_EQ(chore->GetResource(2)->mPriority, 0);
    // The rest shape ends where the last key's squeezed hold ends: fade-in and hold are 0.4, a
    // sixth of that is 0.0667, so 1.9667.
    ExpectSamples(*chore->GetResource(2), DefaultCurve(1.9f + 0.4f / 6.0f));

    // It plays under the line's controller, following its time.
    PlaybackController* played = ChoreOf(Record(voice), "mouth.ptable");
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->GetParent().get(), voice.get());
    EXPECT_EQ(played->mPriority, 11000);
    // The instance hangs on the controller as object data. The same lookup gives null once the
    // line has ended, so a result here shows that the chore is being played.
    EXPECT_NE(played->GetObjData<ChoreInst>(Symbol(), false), nullptr);
    Frame(500);
    EXPECT_FLOAT_EQ(played->mSampleTime, voice->mSampleTime);
}

TEST_F(LipSync2Test, KeysAtOneTimeShareARankAndDefaultKeysAddNothing)
{
    // Default keys are placed before, between and after the others' times to show that they
    // neither add a resource nor use up a rank: if the one at 0.8 counted, the AA at 1.0 would
    // have rank 4 instead of 3.
    const std::vector<TimedKey> keys = {
        {0.0f, {kDefault, 0.1f, 0.1f, 0.1f, 1.0f}}, {0.5f, {kAA, 0.1f, 0.2f, 0.1f, 1.0f}},
        {0.5f, {kEE, 0.1f, 0.1f, 0.1f, 0.5f}},      {0.8f, {kDefault, 0.5f, 0.5f, 0.5f, 1.0f}},
        {1.0f, {kAA, 0.2f, 0.2f, 0.2f, 0.9f}},
    };
    const Handle<Animation> line = AddLine("ranks.anm", keys);
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    const Ptr<PlaybackController> voice = Voice(2.0f);
    mpLips->AddVoiceLine(line, voice);
    const Chore* chore = Handle<Chore>(String("ranks.anmmouth.ptable.chore")).GetObject();
    ASSERT_NE(chore, nullptr);
    // Three keys that are not Default, plus the closing rest shape.
    ASSERT_EQ(chore->GetResourceCount(), 4);
    // A first key after time 0 starts at rank 2.
    const int ranks[] = {2, 2, 3, 0};
    // Keys 0 and 3 are the Default ones and are left out, so the sources line up with the first
    // three resources.
    const TimedKey* sources[] = {&keys[1], &keys[2], &keys[4]};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chore->GetResource(i)->mPriority, ranks[i]) << i;
    for (int i = 0; i < 3; ++i)
        ExpectSamples(*chore->GetResource(i), KeyCurve(2.0f, *sources[i]));
    // The last AA key fits the line unsqueezed, so its hold ends at 1.0 + 0.2 + 0.2.
    ExpectSamples(*chore->GetResource(3), DefaultCurve(1.4f));
}

TEST_F(LipSync2Test, ALineOfOnlyDefaultKeysGivesTheDefaultShapeWithItsSamplesSortedByTime)
{
    // The key at 0.3 is a Default one and does not move the end of the hold, which therefore stays
    // at 0 and puts the start of the fade-out at -0.25.
    const Handle<Animation> line = AddLine("quiet.anm", {{0.3f, {kDefault, 0.1f, 0.1f, 0.1f, 1.0f}}});
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    const Ptr<PlaybackController> voice = Voice(2.0f);
    mpLips->AddVoiceLine(line, voice);
    const Chore* chore = Handle<Chore>(String("quiet.anmmouth.ptable.chore")).GetObject();
    ASSERT_NE(chore, nullptr);
    ASSERT_EQ(chore->GetResourceCount(), 1);
    // Added at 0, 0.25, -0.25 and 0; the two at 0 keep their order.
    ExpectSamples(*chore->GetResource(0), {{-0.25f, 1.0f, eTangentFlat},
                                           {0.0f, 0.0f, eTangentFlat},
                                           {0.0f, 0.0f, eTangentFlat},
                                           {0.25f, 1.0f, eTangentFlat}});
}

TEST_F(LipSync2Test, ALineWithoutPhonemeKeysOrAnUnloadableAnimationPlaysNothing)
{
    // Three ways to have nothing to say: an animation with no Phoneme track, one whose track has
    // no samples, and a name that is not in the cache. The first two still give the voice a
    // record, only without chores; the third gives no record at all.
    auto* bare = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
    bare->mLength = 1.0f;
    Cache().AddObject<Animation>(String("bare.anm"), bare);
    const Handle<Animation> empty = AddLine("empty.anm", {});
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    const Ptr<PlaybackController> voice = Voice();
    mpLips->AddVoiceLine(Handle<Animation>(String("bare.anm")), voice);
    mpLips->AddVoiceLine(empty, voice);
    EXPECT_TRUE(Record(voice).mPhonemeChores.empty());
    // No chore is left in the cache either, not even an empty one.
    EXPECT_EQ(Cache().FindObject("bare.anmmouth.ptable.chore"), nullptr);
    const Ptr<PlaybackController> other = Voice();
    mpLips->AddVoiceLine(Handle<Animation>(String("missing.anm")), other);
    // Uses count because Record would throw for a controller without a record.
    EXPECT_EQ(mpLips->GetAnimationData().count(other.get()), 0u);
}

TEST_F(LipSync2Test, AChoreIsBuiltOncePerAnimationAndTableAndAgainWhenAnotherPairHoldsItsName)
{
    const std::vector<TimedKey> keys = {{0.0f, {kAA, 0.1f, 0.3f, 0.1f, 1.0f}}};
    const Handle<Animation> line = AddLine("x.anm", keys);
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    const Ptr<PlaybackController> first = Voice();
    mpLips->AddVoiceLine(line, first);
    HandleObjectInfo* built = Cache().FindObject("x.anmmouth.ptable.chore");
    ASSERT_NE(built, nullptr);
    // Kept as an address only, to tell later whether the cache still holds this very chore.
    const void* chore = built->mpObject;

    // The same pair again: the cached chore, a playback of its own.
    const Ptr<PlaybackController> second = Voice();
    mpLips->AddVoiceLine(line, second);
    EXPECT_EQ(Cache().FindObject("x.anmmouth.ptable.chore"), built);
    EXPECT_EQ(built->mpObject, chore);
    // The chore is shared, but each voice has its own controller, so the two lines can be at
    // different times and weights.
    EXPECT_NE(ChoreOf(Record(second), "mouth.ptable"), ChoreOf(Record(first), "mouth.ptable"));

    // Another table: a second chore.
    mpLips->SetPhonemeTable(Table("wide.ptable"));
    HandleObjectInfo* wide = Cache().FindObject("x.anmwide.ptable.chore");
    ASSERT_NE(wide, nullptr);
    EXPECT_NE(wide->mpObject, chore);

    // "x.anmm" with "outh.ptable" forms the first pair's name: built again
    // for its own pair, while the first pair's chore plays on.
    AddTable("outh.ptable", {{kAA, "ee.anm"}, {kDefault, "rest.anm"}});
    // The twin's key is at 0.5 and its table maps AA to ee.anm, so both the shape and the rank
    // show which pair the rebuilt chore came from: the first pair would give aa.anm at rank 1.
    const Handle<Animation> twin = AddLine("x.anmm", {{0.5f, {kAA, 0.1f, 0.1f, 0.1f, 1.0f}}});
    mpLips->SetPhonemeTable(Table("outh.ptable"));
    const Ptr<PlaybackController> third = Voice();
    mpLips->AddVoiceLine(twin, third);
    const Chore* rebuilt = Handle<Chore>(String("x.anmmouth.ptable.chore")).GetObject();
    ASSERT_NE(rebuilt, nullptr);
    // Comparing addresses is meaningful because the first chore is still being played and so its
    // memory cannot have been handed out again; the last check of this test confirms that.
    EXPECT_NE(static_cast<const void*>(rebuilt), chore);
    ASSERT_EQ(rebuilt->GetResourceCount(), 2);
    EXPECT_EQ(rebuilt->GetResource(0)->mResName, "ee.anm");
    EXPECT_EQ(rebuilt->GetResource(0)->mPriority, 2);
    ChoreInst* playing = ChoreOf(Record(first), "mouth.ptable")->GetObjData<ChoreInst>(Symbol(), false);
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(static_cast<const void*>(playing->GetChore()), chore);
}

TEST_F(LipSync2Test, ATableChangeMidLineFadesTheOldChoreOutAndTheNewOneIn)
{
    // The long hold and the two-second voice keep the line speaking through the five frames of
    // this test, which take 0.625 seconds.
    const Handle<Animation> line = AddLine("line.anm", {{0.0f, {kAA, 0.1f, 1.0f, 0.1f, 1.0f}}});
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    const Ptr<PlaybackController> voice = Voice();
    mpLips->AddVoiceLine(line, voice);
    PlaybackController* mouth = ChoreOf(Record(voice), "mouth.ptable");
    ASSERT_NE(mouth, nullptr);
    // The first chore of a line starts at full weight, without a fade.
    EXPECT_EQ(mouth->mContribution, 1.0f);
    Frame();

    // The same table again changes nothing.
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    EXPECT_FALSE(mouth->mFlags & PlaybackController::eFading);

    mpLips->SetPhonemeTable(Table("wide.ptable"));
    PlaybackController* wide = ChoreOf(Record(voice), "wide.ptable");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetParent().get(), voice.get());
    // The change only sets up the fade; the weights are still at their starting values until the
    // next frame moves them.
    EXPECT_EQ(mouth->mContribution, 1.0f);
    EXPECT_EQ(wide->mContribution, 0.0f);
    // Eased over the quarter second: halfway at half the time.
    Frame();
    EXPECT_NEAR(mouth->mContribution, 0.5f, 1e-5f);
    EXPECT_NEAR(wide->mContribution, 0.5f, 1e-5f);
    Frame();
    // The second frame completes the 0.25 seconds. Both weights have to land exactly on their
    // ends, and the fading flags have to be cleared with them.
    EXPECT_EQ(mouth->mContribution, 0.0f);
    EXPECT_EQ(wide->mContribution, 1.0f);
    EXPECT_FALSE(mouth->mFlags & PlaybackController::eFading);
    EXPECT_FALSE(wide->mFlags & PlaybackController::eFading);

    // Back to the first: its chore fades in again, no third one is made.
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    // The record keeps the faded-out chore under its table's name, so going back finds it again
    // and the count stays at two.
    EXPECT_EQ(Record(voice).mPhonemeChores.size(), 2u);
    Frame();
    Frame();
    EXPECT_EQ(mouth->mContribution, 1.0f);
    EXPECT_EQ(wide->mContribution, 0.0f);
}

TEST_F(LipSync2Test, TheLinesEndEndsItsChoresAndTheRecordGoesAtTheNextUpdate)
{
    const Handle<Animation> line = AddLine("line.anm", {{0.0f, {kAA, 0.1f, 0.3f, 0.1f, 1.0f}}});
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    // Half a second is four frames of 0.125.
    const Ptr<PlaybackController> voice = Voice(0.5f);
    mpLips->AddVoiceLine(line, voice);
    // Held by a Ptr of the test's own, because the record lets its controllers go at the line's
    // end and this one is still read after that.
    Ptr<PlaybackController> mouth(ChoreOf(Record(voice), "mouth.ptable"));
    ASSERT_NE(mouth->GetObjData<ChoreInst>(Symbol(), false), nullptr);
    // Counted after the line was added, so the module's own callback is in the number and a lower
    // count later shows that it was taken off.
    const int callbacks = voice->mCompletionCallbacks.GetCount();

    // A frame to start, four to the end, one to reach past it, one to complete.
    for (int i = 0; i < 7; ++i) {
        Tick(125);
        PlaybackController::UpdateAll(0.125f, 0.125f);
    }
    // The loop above leaves out the module's update on purpose: Frame would run it and the ended
    // record would be gone before it could be looked at.
    EXPECT_TRUE(voice->mFlags & PlaybackController::eDone);
    EXPECT_EQ(mouth->GetObjData<ChoreInst>(Symbol(), false), nullptr);
    ASSERT_EQ(mpLips->GetAnimationData().size(), 1u);
    // The record has dropped its controller, yet it is still found, because the key is the bare
    // address and the test keeps the voice alive.
    EXPECT_FALSE(Record(voice).mpVoiceController);
    EXPECT_TRUE(Record(voice).mPhonemeChores.empty());
    EXPECT_LT(voice->mCompletionCallbacks.GetCount(), callbacks);
    mpLips->Update();
    EXPECT_TRUE(mpLips->GetAnimationData().empty());
}

TEST_F(LipSync2Test, ALineOnTheControllerOfAnEndedLineThatWaitsToGoIsALineOfItsOwn)
{
    const Handle<Animation> first = AddLine("first.anm", {{0.0f, {kAA, 0.1f, 0.3f, 0.1f, 1.0f}}});
    const Handle<Animation> second = AddLine("second.anm", {{0.0f, {kEE, 0.1f, 0.3f, 0.1f, 1.0f}}});
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    const Ptr<PlaybackController> voice = Voice();
    mpLips->AddVoiceLine(first, voice);
    // Puts the record into the state that a line's end leaves behind, without playing the line
    // through.
    Record(voice).Release();
    // Before the update that would remove it, the same address speaks again.
    mpLips->AddVoiceLine(second, voice);
    // Still one record, since the key is the same address, but it has to be the new line's.
    // Reusing the old one as it stood would leave first.anm in it and no chore for the second
    // line.
    ASSERT_EQ(mpLips->GetAnimationData().size(), 1u);
    EXPECT_EQ(Record(voice).mhLipSyncAnimation.GetObjectName(), "second.anm");
    EXPECT_NE(ChoreOf(Record(voice), "mouth.ptable"), nullptr);
    EXPECT_NE(Cache().FindObject("second.anmmouth.ptable.chore"), nullptr);
}

TEST_F(LipSync2Test, TheSwitchAndTheVoiceLineRoadReachTheAgentsModule)
{
    // Holds whatever test ran before, because TearDown switches it off again.
    EXPECT_FALSE(LipSync2::IsEnabled());
    LipSync2::SetEnabled(true);
    EXPECT_TRUE(LipSync2::IsEnabled());

    const Handle<Animation> line = AddLine("line.anm", {{0.0f, {kAA, 0.1f, 0.3f, 0.1f, 1.0f}}});
    mpLips->SetPhonemeTable(Table("mouth.ptable"));
    const Ptr<PlaybackController> voice = Voice();
    // Called on the agent, not on the module, so the record below shows that the call found the
    // module through the agent.
    LipSync2::AddVoiceLineToAgent(*mHero, line, voice);
    ASSERT_EQ(mpLips->GetAnimationData().size(), 1u);
    EXPECT_NE(ChoreOf(Record(voice), "mouth.ptable"), nullptr);

    // An agent without the module takes nothing.
    Ptr<Agent> other = NewAgent("other");
    LipSync2::AddVoiceLineToAgent(*other, line, Voice());
    EXPECT_EQ(mpLips->GetAnimationData().size(), 1u);
}

TEST_F(LipSync2Test, TheModuleFollowsTheAgentsPhonemeTableKeyAndLeavesItWhenDestroyed)
{
    // The table is now changed through the agent's properties instead of SetPhonemeTable. Each
    // change is followed by a run of the pending callbacks before the module is asked for its
    // table.
    PropertySet* props = mHero->GetAgentProps().GetObject();
    ASSERT_NE(props, nullptr);
    props->SetKeyValue(Symbol("Phoneme Table"), Table("wide.ptable"), true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(mpLips->GetPhonemeTable().GetObjectName(), "wide.ptable");
    // A table that does not load leaves the current one.
    props->SetKeyValue(Symbol("Phoneme Table"), Table("nowhere.ptable"), true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(mpLips->GetPhonemeTable().GetObjectName(), "wide.ptable");

    const Handle<Animation> line = AddLine("line.anm", {{0.0f, {kAA, 0.1f, 0.3f, 0.1f, 1.0f}}});
    const Ptr<PlaybackController> voice = Voice();
    mpLips->AddVoiceLine(line, voice);
    // The voice outlives the module in this test, so a callback left on it would later call into a
    // destroyed object. The count taken here lets the check after the removal show that the module
    // took its own off.
    const int callbacks = voice->mCompletionCallbacks.GetCount();
    ASSERT_TRUE(mHero->GetNode()->RemoveObjData<LipSync2>(Symbol()));
    // Removing the object data ended the module, so the pointer must not be used again, by
    // TearDown either.
    mpLips = nullptr;
    EXPECT_LT(voice->mCompletionCallbacks.GetCount(), callbacks);
    // There is nothing to compare after this change: the test passes if running the callbacks no
    // longer reaches the destroyed module.
    props->SetKeyValue(Symbol("Phoneme Table"), Table("mouth.ptable"), true);
    PropertySet::UpdateAllPendingCallbacks();
}

} // namespace
} // namespace lipsync2_test
