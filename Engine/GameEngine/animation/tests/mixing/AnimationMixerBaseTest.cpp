/*
 * Tests how an animation mixer keeps its contributions in two lists, one active and sorted by
 * priority, one parked, and which controller changes make it sort again. AddValue parks a new
 * entry and sets the dirty bit; an evaluation or a direct RebuildActiveList moves entries to the
 * list they belong in and clears the bit. Tests make a change, read the bit straight from the
 * mixer, rebuild, and then check the lists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/mixing/AnimationMixerBase.h"
#include "animation/tests/controllers/ControllerTestSupport.h"
#include "core/memory/BlockPool.h"
#include "meta/UnitWeights.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using PC = PlaybackController;
using Mixer = AnimationMixerBase;

// The smallest mixer: it only rebuilds when asked to evaluate.
class TestMixer : public AnimationMixerBase {
public:
    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<float>(); }
    void ComputeValue(void*, float, const float*) override { RefreshIfDirty(); }
};

// A plain contribution; counts its deletions.
class TestValue : public AnimationValueInterfaceBase {
public:
    // The counter behind deletions has to outlive the value, as the destructor writes to it.
    explicit TestValue(uint32_t flags = 0, int* deletions = nullptr) : mpDeletions(deletions) { mFlags = flags; }
    ~TestValue() override
    {
        if (mpDeletions)
            ++*mpDeletions;
    }
    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<float>(); }
    void ComputeValue(void*, float, const float*) override {}
    int* mpDeletions;
};

class MixerTest : public ControllerTest {
protected:
    void TearDown() override
    {
        // The mixers go first because their entries still point at the values and hold references
        // on the controllers; the base class tears down its part after both.
        mMixers.clear();
        mValues.clear();
        ControllerTest::TearDown();
    }

    TestMixer* NewMixer()
    {
        mMixers.push_back(std::make_unique<TestMixer>());
        return mMixers.back().get();
    }
    TestValue* NewValue(uint32_t flags = 0)
    {
        mValues.push_back(std::make_unique<TestValue>(flags));
        return mValues.back().get();
    }
    // A playing controller of this priority (its active contribution 1).
    PC* Playing(int32_t priority)
    {
        PC* controller = New();
        controller->SetPriority(priority);
        controller->Play();
        return controller;
    }

    static std::vector<AnimationValueInterfaceBase*> Values(const LinkedList<AnimationMixerValueInfo, 0>& list)
    {
        std::vector<AnimationValueInterfaceBase*> values;
        for (AnimationMixerValueInfo* e = list.GetHead(); e; e = list.Next(e))
            values.push_back(e->mpValue);
        return values;
    }
    static bool Dirty(const Mixer* mixer) { return (mixer->mFlags & Mixer::eValueDirty) != 0; }

    // Declared after the controllers: mixers let go of their entries first.
    std::vector<std::unique_ptr<TestValue>> mValues;
    std::vector<std::unique_ptr<TestMixer>> mMixers;
};

TEST_F(MixerTest, EntriesSortByPriorityAndEqualPrioritiesKeepTheirOrder)
{
    TestMixer* mixer = NewMixer();
    TestValue* a = NewValue();
    TestValue* b = NewValue();
    TestValue* c = NewValue();
    EXPECT_EQ(mixer->AddValue(Playing(5), a, GetUnitWeights(), 0), nullptr);
    mixer->AddValue(Playing(2), b, GetUnitWeights(), 0);
    mixer->AddValue(Playing(5), c, GetUnitWeights(), 0);
    // Parked until the next evaluation.
    EXPECT_THAT(Values(mixer->mInactiveValues), ElementsAre(c, b, a));
    EXPECT_TRUE(Dirty(mixer));
    // The order below is what you get by taking the parked entries from the head, c, b, a, and
    // putting each behind active ones of equal or higher priority: c alone, b after it, then a
    // between them, as 5 ties with c and beats 2.
    mixer->ComputeValue(nullptr, 0.0f, nullptr);
    EXPECT_FALSE(Dirty(mixer));
    // The parked list is newest first: the later 5 precedes the earlier one.
    EXPECT_THAT(Values(mixer->mActiveValues), ElementsAre(c, a, b));
    EXPECT_TRUE(mixer->mInactiveValues.IsEmpty());
    EXPECT_FALSE(mixer->mFlags & Mixer::eValueInactive);

    // A new 5 goes after both: the active ones keep their places.
    TestValue* d = NewValue();
    mixer->AddValue(Playing(5), d, GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    EXPECT_THAT(Values(mixer->mActiveValues), ElementsAre(c, a, d, b));
    EXPECT_EQ(mixer->mMinAdditivePriority, Mixer::kNoAdditivePriority);
}

TEST_F(MixerTest, EntriesParkBelowTheThresholdAndReturnAboveIt)
{
    TestMixer* mixer = NewMixer();
    TestValue* value = NewValue();
    PC* controller = New();
    mixer->AddValue(controller, value, GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    // Stopped: active contribution 0.
    EXPECT_THAT(Values(mixer->mInactiveValues), ElementsAre(value));
    // The mixer carries the inactive bit itself when nothing in it is active, which lets an
    // enclosing mixer park it like another value.
    EXPECT_TRUE(mixer->mFlags & Mixer::eValueInactive);

    controller->SetContribution(0.000005f);
    // Play lifts the active contribution from 0 to 0.000005, still under 0.00001, so no border is
    // crossed.
    controller->Play();
    EXPECT_FALSE(Dirty(mixer)); // still below
    // The border itself belongs to the active side: exactly 0.00001 is enough to bring the entry
    // back.
    controller->SetContribution(0.00001f);
    EXPECT_TRUE(Dirty(mixer));
    mixer->RebuildActiveList();
    EXPECT_THAT(Values(mixer->mActiveValues), ElementsAre(value));
    EXPECT_FALSE(mixer->mFlags & Mixer::eValueInactive);

    // Changes that cross nothing leave the lists alone.
    controller->SetContribution(0.5f);
    controller->SetContribution(1.0f);
    EXPECT_FALSE(Dirty(mixer));
    controller->Stop();
    EXPECT_TRUE(Dirty(mixer));
    mixer->RebuildActiveList();
    EXPECT_THAT(Values(mixer->mInactiveValues), ElementsAre(value));
    // Inactive values park whatever their controller says.
    controller->Play();
    // Writing the bit by hand notifies nobody; it is Play that crossed the border and made a
    // rebuild due. The contribution is 1 again, so only the bit keeps the entry parked.
    value->mFlags |= Mixer::eValueInactive;
    mixer->RebuildActiveList();
    EXPECT_TRUE(mixer->mActiveValues.IsEmpty());
}

TEST_F(MixerTest, OnlyCrossingsDirtyTheMixer)
{
    TestMixer* mixer = NewMixer();
    PC* controller = Playing(1);
    mixer->AddValue(controller, NewValue(), GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    struct Change {
        const char* mpName;
        void (*mApply)(PC*);
        bool mbDirties;
    };
    // The rows run in order on one controller, each starting from the state the row before it
    // left: the same priority row needs the 4 set just above it. Additive mix matters only as
    // being 1 or below 1, so 0.5 to 0.25 is no crossing while 0.25 to 1 is.
    const Change changes[] = {
        {"additive mix 1 to 0.5", [](PC* c) { c->SetAdditiveMix(0.5f); }, true},
        {"additive mix 0.5 to 0.25", [](PC* c) { c->SetAdditiveMix(0.25f); }, false},
        {"additive mix back to 1", [](PC* c) { c->SetAdditiveMix(1.0f); }, true},
        {"priority", [](PC* c) { c->SetPriority(4); }, true},
        {"same priority", [](PC* c) { c->SetPriority(4); }, false},
        {"contribution 1 to 0.25", [](PC* c) { c->SetContribution(0.25f); }, false},
        {"time", [](PC* c) { c->SetTime(0.5f); }, false},
        {"pause", [](PC* c) { c->Pause(); }, false},
        {"stop", [](PC* c) { c->Stop(); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.mpName);
        change.mApply(controller);
        EXPECT_EQ(Dirty(mixer), change.mbDirties);
        // Clears the bit between rows; otherwise one dirtying row would make the next ones look
        // dirty too.
        mixer->RebuildActiveList();
    }
}

TEST_F(MixerTest, AdditiveEntriesSetTheLowestAdditivePriority)
{
    TestMixer* mixer = NewMixer();
    mixer->AddValue(Playing(3), NewValue(Mixer::eValueAdditive), GetUnitWeights(), 0);
    mixer->AddValue(Playing(1), NewValue(), GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    EXPECT_EQ(mixer->mMinAdditivePriority, 3);
    EXPECT_TRUE(mixer->mFlags & Mixer::eValueAdditive);
    // A controller mixing additively below 1 counts as additive too.
    PC* partial = Playing(2);
    partial->SetAdditiveMix(0.5f);
    mixer->AddValue(partial, NewValue(), GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    EXPECT_EQ(mixer->mMinAdditivePriority, 2);
    EXPECT_TRUE(mixer->RemoveValue(partial));
    mixer->RebuildActiveList();
    // The lowest priority is worked out afresh from the remaining entries, so it climbs from 2
    // back to 3.
    EXPECT_EQ(mixer->mMinAdditivePriority, 3);
}

TEST_F(MixerTest, NestedMixersDirtyTheMixersAroundThem)
{
    TestMixer* outer = NewMixer();
    TestMixer* inner = NewMixer();
    PC* innerController = New();
    inner->AddValue(innerController, NewValue(), GetUnitWeights(), 0);
    EXPECT_EQ(outer->AddValue(Playing(0), inner, GetUnitWeights(), 0), inner);
    EXPECT_EQ(inner->mpParentMixer.get(), outer);
    outer->RebuildActiveList();
    // The inner mixer rebuilt first, found nothing active, and was parked.
    EXPECT_FALSE(Dirty(inner));
    EXPECT_TRUE(inner->mFlags & Mixer::eValueInactive);
    EXPECT_THAT(Values(outer->mInactiveValues), ElementsAre(inner));

    innerController->Play();
    EXPECT_TRUE(Dirty(inner));
    EXPECT_TRUE(Dirty(outer));
    // One call on the outer mixer is enough: it brings the inner one up to date first, and that
    // one then no longer counts as inactive, so its entry moves to the active list.
    outer->RebuildActiveList();
    EXPECT_THAT(Values(outer->mActiveValues), ElementsAre(inner));
    EXPECT_THAT(Values(inner->mActiveValues), testing::SizeIs(1));
}

TEST_F(MixerTest, RemovingEntriesReleasesTheirControllersAndOwnedValues)
{
    TestMixer* mixer = NewMixer();
    PC* parked = New();
    mixer->AddValue(parked, NewValue(), GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    // One reference was there before the entry, the other is the entry's own. The controller also
    // keeps a list of the entries that use it.
    EXPECT_EQ(parked->mRefCount, 2);
    EXPECT_EQ(parked->mValueEntries.GetCount(), 1);
    // Only a parked entry: true, and the mixer stays clean.
    EXPECT_TRUE(mixer->RemoveValue(parked));
    EXPECT_FALSE(Dirty(mixer));
    EXPECT_EQ(parked->mRefCount, 1);
    EXPECT_EQ(parked->mValueEntries.GetCount(), 0);
    EXPECT_FALSE(mixer->RemoveValue(parked));

    // An owned nested mixer goes with its entry; one not owned survives.
    PC* controller = Playing(0);
    auto* owned = new TestMixer;
    // Ownership is a bit on the value, set here before the value is added. Removing the entry then
    // deletes the value, so nothing else may delete it.
    owned->mFlags |= Mixer::eValueOwnedByMixer;
    int deletions = 0;
    owned->AddValue(controller, new TestValue(Mixer::eValueOwnedByMixer, &deletions), GetUnitWeights(), 0);
    TestMixer* kept = NewMixer();
    mixer->AddValue(controller, owned, GetUnitWeights(), 0);
    mixer->AddValue(controller, kept, GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    EXPECT_EQ(controller->mValueEntries.GetCount(), 3);
    // One call drops both of the mixer's entries for this controller. Deleting owned releases the
    // third, which brings the controller's list to 0. These entries were active, so unlike the
    // parked one above, their removal dirties the mixer.
    EXPECT_TRUE(mixer->RemoveValue(controller));
    EXPECT_TRUE(Dirty(mixer));
    EXPECT_EQ(deletions, 1); // the owned mixer took its own owned value along
    EXPECT_EQ(kept->mpParentMixer.get(), nullptr);
    EXPECT_EQ(controller->mValueEntries.GetCount(), 0);
    EXPECT_EQ(controller->mRefCount, 1);
}

TEST_F(MixerTest, ANullValueIsRefusedAndDestroyingReleasesEverything)
{
    TestMixer* mixer = NewMixer();
    PC* controller = Playing(0);
    EXPECT_EQ(mixer->AddValue(controller, nullptr, GetUnitWeights(), 0), nullptr);
    EXPECT_EQ(mixer->AddValue(nullptr, NewValue(), GetUnitWeights(), 0), nullptr);
    EXPECT_TRUE(mixer->mInactiveValues.IsEmpty());
    EXPECT_FALSE(Dirty(mixer));
    EXPECT_EQ(controller->mValueEntries.GetCount(), 0);

    mixer->AddValue(controller, NewValue(), GetUnitWeights(), 0);
    mixer->AddValue(controller, NewValue(), GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    mixer->AddValue(controller, NewValue(), GetUnitWeights(), 0);
    // One reference of its own and three from entries, two active and one parked, so destroying
    // the mixer has to empty both lists.
    EXPECT_EQ(controller->mRefCount, 4);
    mMixers.clear();
    EXPECT_EQ(controller->mRefCount, 1);
    EXPECT_EQ(controller->mValueEntries.GetCount(), 0);
    // Notifications after the mixer is gone reach no entry.
    controller->SetPriority(9);
    controller->Stop();
}

// A controller may have one additive and one plain entry in the same mixer, so a lookup needs both
// keys. It covers the parked list too: parked is found though its controller never played.
TEST_F(MixerTest, FindEntryMatchesControllerAndAdditiveBit)
{
    TestMixer* mixer = NewMixer();
    PC* a = Playing(1);
    PC* b = New();
    TestValue* plain = NewValue();
    TestValue* additive = NewValue(Mixer::eValueAdditive);
    TestValue* parked = NewValue();
    mixer->AddValue(a, plain, GetUnitWeights(), 0);
    mixer->AddValue(a, additive, GetUnitWeights(), 0);
    mixer->AddValue(b, parked, GetUnitWeights(), 0);
    mixer->RebuildActiveList();
    EXPECT_EQ(mixer->FindEntry(a, false)->mpValue, plain);
    EXPECT_EQ(mixer->FindEntry(a, true)->mpValue, additive);
    EXPECT_EQ(mixer->FindEntry(b, false)->mpValue, parked);
    EXPECT_EQ(mixer->FindEntry(b, true), nullptr);
}

TEST_F(MixerTest, MixersComeFromTheirPool)
{
    auto* mixer = new TestMixer;
    BlockPool* pool = nullptr;
    for (BlockPool* p = BlockPool::GetFirstPool(); p; p = p->GetNextPool())
        if (std::string(p->GetName()) == "AnimationMixerBase")
            pool = p;
    ASSERT_NE(pool, nullptr);
    const size_t used = pool->GetUsedBytes();
    delete mixer;
    // The pool is named after the base class, yet the derived TestMixer lives in it: deleting one
    // gives back a single block of kPoolBlockSize.
    EXPECT_EQ(pool->GetUsedBytes(), used - Mixer::kPoolBlockSize);
}

} // namespace
} // namespace animation_test
