// The lip-sync module on a fake clock: each key's envelope against the
// Catmull-Rom formula worked out here, priorities of quick keys, table
// switches, the enable key, phonemes without a shape and chore shapes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/playback/ChoreInst.h"
#include "animation/resource/Animation.h"
#include "animvalues/tests/support/KeyframeTestCurves.h"
#include "Install/EngineInstall.h"
#include "navigation/tests/movers/AgentMotionTestSupport.h"
#include "procedural/lipsync/LipSync.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "procedural/tests/lipsync/PhonemeShapes.h"
#include "propertyset/PropertySet.h"

namespace motion_test {
namespace {

// Drives one LipSync module by hand on the hero agent and checks the contribution, priority and
// lifetime of the playback controllers it makes. A phoneme key takes a playback from the current
// table's idle list to its active list; updates then set its controller's contribution from the
// envelope until the key ends and the playback returns to idle. Each table has a master controller
// of its own, and a table no longer chosen stays until its last key has ended. Time moves only
// through Tick, so the tests count in frames of 125 ms.
const Symbol kAA("AA");
const Symbol kEE("EE");

// The weight of one segment with control points p0..p3 at s, as a reader of
// the curve's definition would write it.
float Segment(float p0, float p1, float p2, float p3, float s)
{
    // At s = 0 the sum leaves p1 and at s = 1 it leaves p2, so neighbouring segments meet at the
    // inner control points; p0 and p3 only shape the slope.
    const float s2 = s * s;
    const float s3 = s2 * s;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * s3);
}

// The envelope through 0, c, c, 0 with doubled end points.
float Envelope(float a, float h, float o, float c, float t)
{
    // The comparison is strict, so with a fade-in of 0 no time falls in this branch and the
    // division by a is never reached. Halfway through, the points 0, 0, c, c give c / 2.
    if (t < a)
        return Segment(0.0f, 0.0f, c, c, t / a);
    // The outer points are 0 here, so the curve bulges above the target between its ends: halfway,
    // 0.5 * (2c + 0.5c - 0.25c) = 1.125c.
    if (t < a + h)
        return Segment(0.0f, c, c, 0.0f, (t - a) / h);
    // The clamp keeps s at 1 for times past the end, where the segment's value is its third point,
    // 0.
    return Segment(c, c, 0.0f, 0.0f, std::min(1.0f, (t - a - h) / o));
}

// Gives each test a hero with a module on its node, two shapes and two tables. The tests call
// Update themselves through Frame, so they decide how many updates a key gets.
class LipSyncTest : public AgentMotionTest {
protected:
    void SetUp() override
    {
        AgentMotionTest::SetUp();
        // Comes before the shapes, tables and module, because those are built through type
        // descriptions looked up further down.
        mProcedural.emplace();
        AddShape("aa.anm", 1.0f);
        AddShape("ee.anm", 2.0f);
        // The two tables differ in size on purpose: "mouth" starts with two idle playbacks and
        // "wide" with one. Both shapes animate the same value, "jaw", which is what makes them
        // share a mixer.
        AddTable("mouth.ptable", {{kAA, "aa.anm"}, {kEE, "ee.anm"}});
        AddTable("wide.ptable", {{kAA, "aa.anm"}});
        // Object data is deleted through its description.
        mpLip = static_cast<LipSync*>(GetMetaClassDescription<LipSync>()->New());
        mpLip->SetAgent(mHero);
        ASSERT_NE(mHero->GetNode()->AddObjData<LipSync>(Symbol(), mpLip), nullptr);
        Tick(125);
    }

    void TearDown() override
    {
        mpLip = nullptr;
        AgentMotionTest::TearDown();
        // Reset last, in the reverse order of SetUp, so the procedural install is still in place
        // while the base fixture takes the agent down.
        mProcedural.reset();
    }

    void AddShape(const char* name, float jaw) { lipsync_test::AddJawShape(Cache(), name, jaw); }
    void AddTable(const char* name, const std::vector<std::pair<Symbol, const char*>>& shapes)
    {
        lipsync_test::AddPhonemeTable(Cache(), name, shapes);
    }

    static Handle<PhonemeTable> Table(const char* name) { return Handle<PhonemeTable>(String(name)); }

    // One frame of `milliseconds`: the clock, then the module's update.
    void Frame(uint32_t milliseconds = 125)
    {
        Tick(milliseconds);
        mpLip->Update();
    }

    LipSync::TableEntry& Current() { return *mpLip->GetCurrentTable(); }
    // Copies the linked list into a vector, head first. The pointers are borrowed and the copy is
    // a snapshot: it does not follow a playback that later moves between the active and idle
    // lists.
    static std::vector<LipSync::PhonemePlayback*> List(const LipSync::PlaybackList& list)
    {
        std::vector<LipSync::PhonemePlayback*> all;
        for (LipSync::PhonemePlayback* p = list.GetHead(); p; p = LipSync::PlaybackList::Next(p))
            all.push_back(p);
        return all;
    }

    std::optional<EngineInstallWithTypes<EngineLibrary::eProcedural, EngineLibrary::eProcedural>> mProcedural;
    // Not owned here: the hero's node holds the module as object data, and removing that data ends
    // it.
    LipSync* mpLip = nullptr;
};

TEST(LipSyncEnvelopeTest, TheKeysWeightsAreTheCatmullRomCurveAtItsTimes)
{
    // A bare playback with no table or controller is enough, since the weight comes from the three
    // times and the target contribution.
    LipSync::PhonemePlayback key;
    key.mFadeInTime = 0.2f;
    key.mHoldTime = 0.4f;
    key.mFadeOutTime = 0.2f;
    key.mTargetContribution = 1.0f;
    const float times[] = {0.0f, 0.1f, 0.2f, 0.4f, 0.6f, 0.7f};
    // 0.1 and 0.7 lie halfway through the fades and give 0.5. 0.4 is the middle of the hold and
    // gives 1.125, so a weight may exceed the target contribution.
    const float weights[] = {0.0f, 0.5f, 1.0f, 1.125f, 1.0f, 0.5f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(LipSync::EnvelopeWeight(key, times[i]), weights[i], 1e-5f) << times[i];
        EXPECT_NEAR(LipSync::EnvelopeWeight(key, times[i]), Envelope(0.2f, 0.4f, 0.2f, 1.0f, times[i]), 1e-5f);
    }
    key.mTargetContribution = 0.6f;
    // Steps through all three segments with a target other than 1, which shows that the whole
    // curve scales: the middle of the hold peaks at 0.6 * 1.125 = 0.675.
    for (float t = 0.0f; t < 0.8f; t += 0.05f)
        EXPECT_NEAR(LipSync::EnvelopeWeight(key, t), Envelope(0.2f, 0.4f, 0.2f, 0.6f, t), 1e-5f) << t;
}

TEST_F(LipSyncTest, AKeysEnvelopeRunsFrameByFrameAndRetiresInTheFrameThatReachesItsEnd)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    ASSERT_NE(mpLip->GetCurrentTable(), nullptr);
    // Choosing a table makes one playback for each of its two shapes straight away, before any key
    // arrives.
    EXPECT_EQ(List(Current().mIdle).size(), 2u);
    mpLip->SetPhoneme(PhonemeKey{kAA, 0.25f, 0.5f, 0.25f, 1.0f});
    ASSERT_EQ(List(Current().mActive).size(), 1u);
    PlaybackController& aa = *Current().mActive.GetHead()->mpController;
    // The table's master sits at 11000 and keys are stacked above it in steps of 100, so the first
    // gets 11100.
    EXPECT_EQ(aa.mPriority, 11100);
    // A frame shows the weight of the time before its step.
    const float expected[] = {0.0f,   0.5f,
                              1.0f,   Envelope(0.25f, 0.5f, 0.25f, 1.0f, 0.375f),
                              1.125f, Envelope(0.25f, 0.5f, 0.25f, 1.0f, 0.625f),
                              1.0f};
    // Seven frames show the times 0 to 0.75 s. The last of them is the start of the fade-out,
    // where the weight is still the full 1.0.
    for (float weight : expected) {
        Frame();
        EXPECT_NEAR(aa.mContribution, weight, 1e-5f);
        ASSERT_EQ(List(Current().mActive).size(), 1u);
    }
    // The eighth frame shows 0.875 s and steps to 1.0: the key retires.
    Frame();
    EXPECT_TRUE(Current().mActive.IsEmpty());
    EXPECT_EQ(List(Current().mIdle).size(), 2u);
    // Retiring resets the controller as well as moving the playback: contribution 0, and priority
    // back at the 11000 of the master.
    EXPECT_EQ(aa.mContribution, 0.0f);
    EXPECT_EQ(aa.mPriority, 11000);
}

TEST_F(LipSyncTest, AKeyWhoseTimesAreAllZeroRetiresInTheFirstUpdateWithoutContributing)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    mpLip->SetPhoneme(PhonemeKey{kAA, 0.0f, 0.0f, 0.0f, 1.0f});
    // Taken before the update, because the active list is empty afterwards. The key's length is 0,
    // so it is over at time 0 and retires before any weight shows.
    PlaybackController& aa = *Current().mActive.GetHead()->mpController;
    Frame();
    EXPECT_TRUE(Current().mActive.IsEmpty());
    EXPECT_EQ(aa.mContribution, 0.0f);
}

TEST_F(LipSyncTest, AFadeInOfZeroStartsInTheHoldAtTheTargetContribution)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    mpLip->SetPhoneme(PhonemeKey{kAA, 0.0f, 0.5f, 0.25f, 0.75f});
    PlaybackController& aa = *Current().mActive.GetHead()->mpController;
    Frame();
    // Time 0 is not below a fade-in of 0, so the hold applies at s = 0 and gives its second
    // control point, the target itself. The result is exact, hence no tolerance.
    EXPECT_EQ(aa.mContribution, 0.75f);
}

TEST_F(LipSyncTest, TwoQuickKeysOfOnePhonemeUseTwoPlaybacksTheSecondAbove)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    const PhonemeKey key{kAA, 0.25f, 0.25f, 0.25f, 1.0f};
    mpLip->SetPhoneme(key);
    Frame();
    // AA's only playback is still busy with the first key, so the module has to make another one
    // instead of restarting it.
    mpLip->SetPhoneme(key);
    const std::vector<LipSync::PhonemePlayback*> active = List(Current().mActive);
    ASSERT_EQ(active.size(), 2u);
    EXPECT_NE(active[0]->mpController, active[1]->mpController);
    EXPECT_EQ(active[0]->mpController->mPriority, 11100);
    EXPECT_EQ(active[1]->mpController->mPriority, 11200);
    EXPECT_EQ(mpLip->GetNextPriority(), 11300);
    // Both play into the one mixer of "jaw", with EE's idle playback.
    const Ptr<AnimationValueInterfaceBase> jaw = Current().mComposite.FindValue(Symbol("jaw"));
    AnimationMixerBase* mixer = AnimationMixerBase::FromValue(jaw.get());
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(Current().mComposite.mValues.GetSize(), 1);
    // Two playbacks for AA and one for EE. Active and inactive values are added together because
    // only the total matters here.
    EXPECT_EQ(mixer->mActiveValues.GetCount() + mixer->mInactiveValues.GetCount(), 3);

    // Once everything has retired the next key starts at the base again,
    // on a playback already made.
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_TRUE(Current().mActive.IsEmpty());
    // The counter falls back only when nothing is active any more; while keys overlap it keeps
    // climbing, so a later key lies above an earlier one.
    EXPECT_EQ(mpLip->GetNextPriority(), 11100);
    EXPECT_EQ(List(Current().mIdle).size(), 3u);
    mpLip->SetPhoneme(key);
    // The first playback retired one frame before the second and is the one picked again; no
    // fourth is made.
    EXPECT_EQ(Current().mActive.GetHead(), active[0]);
    EXPECT_EQ(active[0]->mpController->mPriority, 11100);
}

TEST_F(LipSyncTest, TheOldTablePlaysOutAfterASwitchAndIsReusedWhenChosenAgainFirst)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    LipSync::TableEntry* mouth = mpLip->GetCurrentTable();
    // Holding a reference keeps this controller alive, so the later comparison shows the master
    // was kept and not replaced by a new one.
    Ptr<PlaybackController> mouthMaster = mouth->mpController;
    EXPECT_EQ(mouthMaster->mPriority, 11000);
    EXPECT_TRUE(mouthMaster->IsActive());
    EXPECT_EQ(mouthMaster->mName, Symbol("mouth.ptable"));
    mpLip->SetPhoneme(PhonemeKey{kAA, 0.25f, 0.25f, 0.25f, 1.0f});

    mpLip->SetPhonemeTable(Table("wide.ptable"));
    LipSync::TableEntry* wide = mpLip->GetCurrentTable();
    ASSERT_NE(wide, mouth);
    EXPECT_EQ(mpLip->GetTables().size(), 2u);
    Frame();
    // The key has run one of its six frames, and that keeps the old table in the map although it
    // is no longer current.
    EXPECT_EQ(List(mouth->mActive).size(), 1u);
    // Back before it ended: the same entry, its master still playing.
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    EXPECT_EQ(mpLip->GetCurrentTable(), mouth);
    EXPECT_EQ(mouth->mpController, mouthMaster);
    EXPECT_TRUE(mouthMaster->IsActive());
    // The idle table goes at the next update.
    Frame();
    // "wide" has no active key and is not current, so this update drops it. "mouth" stays for both
    // reasons. The pointer wide must not be used from here on.
    EXPECT_EQ(mpLip->GetTables().size(), 1u);

    // Away again: mouth plays its key out, then goes.
    mpLip->SetPhonemeTable(Table("wide.ptable"));
    // The key has already had two of its six frames, so these four end it. The table has to go in
    // the same update that retires its last key.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(mpLip->GetTables().size(), 1u);
    EXPECT_EQ(mpLip->GetTables().begin()->first, "wide.ptable");
}

TEST_F(LipSyncTest, ChoosingTheCurrentTablesNameAgainChangesNothing)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    LipSync::TableEntry* mouth = mpLip->GetCurrentTable();
    // Only the case differs. The name still counts as the current table's, so no second entry is
    // made.
    mpLip->SetPhonemeTable(Table("MOUTH.ptable"));
    EXPECT_EQ(mpLip->GetCurrentTable(), mouth);
    EXPECT_EQ(mpLip->GetTables().size(), 1u);
}

TEST_F(LipSyncTest, ATableThatDoesNotLoadClearsTheCurrentTableAndKeysAreOnlyKept)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    mpLip->SetPhoneme(PhonemeKey{kAA, 0.25f, 0.25f, 0.25f, 1.0f});
    mpLip->SetPhonemeTable(Table("missing.ptable"));
    EXPECT_EQ(mpLip->GetCurrentTable(), nullptr);
    // The one entry left is "mouth", which still has a key to play out; the failed table gets no
    // entry.
    EXPECT_EQ(mpLip->GetTables().size(), 1u);
    const PhonemeKey ee{kEE, 0.25f, 0.25f, 0.25f, 0.5f};
    // Without a current table the key is stored as the current key but starts no playback, not
    // even in "mouth", which does have EE.
    mpLip->SetPhoneme(ee);
    EXPECT_TRUE(PhonemeKey::Equivalent(mpLip->GetCurrentKey(), ee));
    // Six frames of 125 ms cover the 0.75 s of the key that was running, after which the map is
    // empty.
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_TRUE(mpLip->GetTables().empty());
    // The module itself says nothing; the loader's lines name the file.
    for (const std::string& line : ConsoleTexts())
        EXPECT_NE(line.find("missing.ptable"), std::string::npos) << line;
}

TEST_F(LipSyncTest, DisablingZeroesEveryMasterWhileKeysStillRun)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    LipSync::TableEntry* mouth = mpLip->GetCurrentTable();
    mpLip->SetPhonemeTable(Table("wide.ptable"));
    LipSync::TableEntry* wide = mpLip->GetCurrentTable();
    // No update may run between the switch and these checks: "mouth" is idle and no longer
    // current, so an update would drop it and leave the pointer dangling.
    mpLip->SetEnabled(false);
    EXPECT_EQ(mouth->mpController->mContribution, 0.0f);
    EXPECT_EQ(wide->mpController->mContribution, 0.0f);
    mpLip->SetPhoneme(PhonemeKey{kAA, 0.25f, 0.25f, 0.25f, 1.0f});
    Frame();
    Frame();
    // The second frame shows 0.125 s, halfway through the 0.25 s fade-in, hence 0.5. Disabling
    // acts on the masters only, so a key's own envelope goes on and is in step when lip sync is
    // enabled again.
    EXPECT_EQ(wide->mActive.GetHead()->mpController->mContribution, 0.5f);
    mpLip->SetEnabled(true);
    EXPECT_EQ(wide->mpController->mContribution, 1.0f);
}

TEST_F(LipSyncTest, NeutralWithoutAnEntryOnlyBecomesTheCurrentKey)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    // The count before and after shows that no controller is made for a phoneme missing from the
    // table. The next priority stays at 11100 as well, so such a key uses up no step.
    const int controllers = PlaybackController::GetCount();
    const PhonemeKey neutral{Symbol("Neutral"), 0.25f, 0.25f, 0.25f, 1.0f};
    mpLip->SetPhoneme(neutral);
    EXPECT_TRUE(PhonemeKey::Equivalent(mpLip->GetCurrentKey(), neutral));
    EXPECT_TRUE(Current().mActive.IsEmpty());
    EXPECT_EQ(PlaybackController::GetCount(), controllers);
    EXPECT_EQ(mpLip->GetNextPriority(), 11100);
}

TEST_F(LipSyncTest, AChoreShapePlaysForTheDefaultAgentAndNotWithoutAFittingOne)
{
    // A chore's agent called "default" is played by the module's own agent. "stranger" fits no
    // agent, so its chore ends up with nobody to play it.
    for (const char* agentName : {"default", "stranger"}) {
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = String(agentName) + ".chore";
        chore->AddAgent(String(agentName));
        chore->SetLength(0.5f);
        Cache().AddObject<Chore>(chore->mName, chore);
    }
    auto* table = static_cast<PhonemeTable*>(GetMetaClassDescription<PhonemeTable>()->New());
    table->SetChore(kAA, Handle<Chore>(String("default.chore")));
    table->SetChore(kEE, Handle<Chore>(String("stranger.chore")));
    Cache().AddObject<PhonemeTable>(String("chores.ptable"), table);

    mpLip->SetPhonemeTable(Table("chores.ptable"));
    // Two phonemes are listed but only AA gets a playback; EE is left out when the table is set
    // up.
    ASSERT_EQ(List(Current().mIdle).size(), 1u);
    LipSync::PhonemePlayback* aa = Current().mIdle.GetHead();
    EXPECT_EQ(aa->mPhoneme, kAA);
    ChoreInst* inst = aa->mpController->GetObjData<ChoreInst>(Symbol(), false);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetAgentInstCount(), 1);
    EXPECT_NE(inst->FindAgentInst(mHero.get()), nullptr);
    EXPECT_EQ(aa->mpController->GetLength(), 0.5f);

    // EE is in the table but has no playback, so its key is passed over quietly, and AA still
    // plays afterwards.
    mpLip->SetPhoneme(PhonemeKey{kEE, 0.25f, 0.25f, 0.25f, 1.0f});
    EXPECT_TRUE(Current().mActive.IsEmpty());
    mpLip->SetPhoneme(PhonemeKey{kAA, 0.25f, 0.25f, 0.25f, 1.0f});
    EXPECT_EQ(Current().mActive.GetHead(), aa);
}

TEST_F(LipSyncTest, TheAgentsKeysDriveTheModule)
{
    PropertySet* props = mHero->GetAgentProps().GetObject();
    props->SetKeyValue(Symbol("Phoneme Table"), Table("mouth.ptable"), true);
    // The table's callback has to run before the phoneme keys are set, as a key that arrives
    // without a current table starts nothing.
    PropertySet::UpdateAllPendingCallbacks();
    props->SetKeyValue(Symbol("Phoneme"), PhonemeKey{kAA, 0.25f, 0.25f, 0.25f, 1.0f}, true);
    props->SetKeyValue(Symbol("Phoneme Override"), PhonemeKey{kEE, 0.25f, 0.25f, 0.25f, 1.0f}, true);
    PropertySet::UpdateAllPendingCallbacks();
    ASSERT_NE(mpLip->GetCurrentTable(), nullptr);
    // "Phoneme" and "Phoneme Override" each start a key of their own; neither replaces the other.
    EXPECT_EQ(List(Current().mActive).size(), 2u);
    props->SetKeyValue(Symbol("Phoneme Enable"), false, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_FALSE(mpLip->IsEnabled());
    EXPECT_EQ(Current().mpController->mContribution, 0.0f);
}

TEST_F(LipSyncTest, LeavingTheAgentEndsEveryControllerItMade)
{
    mpLip->SetPhonemeTable(Table("mouth.ptable"));
    mpLip->SetPhoneme(PhonemeKey{kAA, 0.25f, 0.25f, 0.25f, 1.0f});
    // These references keep both controllers alive after the module has gone, so their flags can
    // still be read.
    Ptr<PlaybackController> master = Current().mpController;
    Ptr<PlaybackController> aa = Current().mActive.GetHead()->mpController;
    // The address is taken as the callback base, which need not equal the module's own address.
    // After the removal it serves only as a value to search for and is never dereferenced.
    const void* guard = static_cast<const KeyCallbackTarget*>(mpLip);
    EXPECT_TRUE(GuardedKeyCallback::HasCallbacksGuardedBy(guard));
    ASSERT_TRUE(mHero->GetNode()->RemoveObjData<LipSync>(Symbol()));
    mpLip = nullptr;
    EXPECT_TRUE(master->mFlags & PlaybackController::eDone);
    EXPECT_TRUE(aa->mFlags & PlaybackController::eDone);
    EXPECT_FALSE(GuardedKeyCallback::HasCallbacksGuardedBy(guard));
}

} // namespace
} // namespace motion_test
