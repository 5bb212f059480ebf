/*
 * Checks how changes to keys turn into callback calls. Setting a key only queues its set in a list
 * shared by the whole process; UpdateAllPendingCallbacks then empties that list and calls what is
 * registered on the changed keys, while CallAllCallbacks calls at once for one object or for
 * everyone. The tests follow a change through parents, redirects and feedback loops, and then
 * destroy targets, sets and callbacks at awkward moments. Because the pending list is shared, many
 * tests flush once after their setup and check that the queue ends empty.
 */
#include "PropertySetTestSupport.h"

#include <memory>
#include <vector>

#include "propertyset/PropertyKeyFunction.h"

using prop_test::PropertySetTest;

namespace {

const Symbol kK("k"), kL("l");

// Records what it was called with. The two methods take the same int by value and by reference,
// and the second stores ten times the value, so the recorded numbers show which one ran: 3 gives 3
// from OnInt and 30 from OnIntRef.
struct Watcher : KeyCallbackTarget {
    std::vector<int> mSeen;
    void OnInt(int value) { mSeen.push_back(value); }
    void OnIntRef(const int& value) { mSeen.push_back(value * 10); }
};

// Sets its own key once more on every call.
struct Rewriter : KeyCallbackTarget {
    PropertySet* mpSet = nullptr;
    Symbol mKey;
    int mCalls = 0;
    void OnInt(int value)
    {
        ++mCalls;
        // Setting the key from inside its own callback queues the set again instead of calling
        // back at once, so the call depth does not grow. The climbing value makes each write a
        // real change.
        mpSet->SetKeyValue(mKey, value + 1, true);
    }
};

int sPlainCalls = 0;
void PlainCallback(float)
{
    ++sPlainCalls;
}

TEST_F(PropertySetTest, AWatchedKeySetThreeTimesRunsOnceWithTheLastValue)
{
    PropertySet& set = NewSet();
    Watcher w;
    set.AddKeyCallback(kK, &w, &Watcher::OnInt);
    set.AddKeyCallback(kK, &w, &Watcher::OnIntRef);
    set.SetKeyValue(kK, 1, true);
    set.SetKeyValue(kK, 2, true);
    set.SetKeyValue(kK, 3, true);
    EXPECT_TRUE(w.mSeen.empty()); // nothing runs while keys change
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 1);
    PropertySet::UpdateAllPendingCallbacks();
    // Callbacks on one key run in the order they were added, each once. The values 1 and 2 were
    // overwritten before the flush and are not reported.
    EXPECT_EQ(w.mSeen, (std::vector<int>{3, 30}));
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 0);
    // The first flush used up the change, so a second one has nothing to deliver and the two
    // recorded values stay two.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(w.mSeen.size(), 2u);
}

TEST_F(PropertySetTest, ChildrenSeeInheritedChangesButNotOverriddenOnes)
{
    PropertySet& parent = NewSet();
    PropertySet& inherits = NewSet();
    PropertySet& overrides = NewSet();
    ASSERT_TRUE(inherits.AddParent(parent.GetHandle(), false));
    ASSERT_TRUE(overrides.AddParent(parent.GetHandle(), false));
    // Set before the callback is added, so this 100 is not reported to b, and b stays empty to the
    // end.
    overrides.SetKeyValue(kK, 100, true);
    Watcher a, b;
    inherits.AddKeyCallback(kK, &a, &Watcher::OnInt);
    overrides.AddKeyCallback(kK, &b, &Watcher::OnInt);
    // Drains what the setup may have queued, so that the next flush shows the effect of the
    // parent's change alone.
    PropertySet::UpdateAllPendingCallbacks();
    parent.SetKeyValue(kK, 5, true);
    PropertySet::UpdateAllPendingCallbacks();
    // One write to the parent gives two outcomes: the set without its own k hears 5, while the one
    // holding 100 hears nothing, since the value it sees has not changed.
    EXPECT_EQ(a.mSeen, std::vector<int>{5});
    EXPECT_TRUE(b.mSeen.empty());
}

// A change reaches callbacks two and three sets down, as an agent's set
// hears of a key written into the run-time set it inherits through another.
TEST_F(PropertySetTest, ChangesReachGrandchildren)
{
    PropertySet& top = NewSet();
    PropertySet& middle = NewSet();
    PropertySet& bottom = NewSet();
    PropertySet& lowest = NewSet();
    // The chain is top, middle, bottom, lowest. Middle has no callback of its own, so the change
    // must pass through a set where nobody listens.
    ASSERT_TRUE(middle.AddParent(top.GetHandle(), false));
    ASSERT_TRUE(bottom.AddParent(middle.GetHandle(), false));
    ASSERT_TRUE(lowest.AddParent(bottom.GetHandle(), false));
    Watcher w2, w3;
    bottom.AddKeyCallback(kK, &w2, &Watcher::OnInt);
    lowest.AddKeyCallback(kK, &w3, &Watcher::OnInt);
    PropertySet::UpdateAllPendingCallbacks();
    top.SetKeyValue(kK, 7, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(w2.mSeen, std::vector<int>{7});
    EXPECT_EQ(w3.mSeen, std::vector<int>{7});
}

TEST_F(PropertySetTest, ANewParentAnnouncesItsKeysOnlyWhenAsked)
{
    PropertySet& child = NewSet();
    PropertySet& quiet = NewSet();
    PropertySet& loud = NewSet();
    quiet.SetKeyValue(kK, 1, true);
    loud.SetKeyValue(kL, 2, true);
    Watcher w;
    child.AddKeyCallback(kK, &w, &Watcher::OnInt);
    child.AddKeyCallback(kL, &w, &Watcher::OnInt);
    PropertySet::UpdateAllPendingCallbacks();
    // With false the child now inherits k = 1 but its callback is not told. The loud parent below
    // is added with true, and its l = 2 is reported at the next flush.
    ASSERT_TRUE(child.AddParent(quiet.GetHandle(), false));
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(w.mSeen.empty());
    ASSERT_TRUE(child.AddParent(loud.GetHandle(), true));
    PropertySet::UpdateAllPendingCallbacks();
    // Only 2 is recorded: announcing the second parent's keys does not bring up the first parent's
    // k as well.
    EXPECT_EQ(w.mSeen, std::vector<int>{2});
}

TEST_F(PropertySetTest, ASelfSettingCallbackStopsAfterTenPasses)
{
    PropertySet& set = NewSet();
    Rewriter r;
    r.mpSet = &set;
    r.mKey = kK;
    set.AddKeyCallback(kK, &r, &Rewriter::OnInt);
    set.SetKeyValue(kK, 0, true);
    PropertySet::UpdateAllPendingCallbacks();
    // The callback is given 0, writes 1, is given 1, writes 2 and so on. The tenth call gets 9 and
    // writes 10, and no eleventh call follows.
    EXPECT_EQ(r.mCalls, PropertySet::kMaxCallbackPasses);
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 0); // the eleventh change was dropped
    // No callback state may stay behind on the set after the loop is cut off.
    EXPECT_EQ(set.mCallbackFlags, 0u);
}

TEST_F(PropertySetTest, TwoSetsFeedingEachOtherStopWithinTheFrameBound)
{
    PropertySet& a = NewSet();
    PropertySet& b = NewSet();
    Rewriter ra, rb;
    // Each rewriter watches one set and writes into the other. Starting from a = 0, ra gets 0 and
    // writes 1 into b, rb gets 1 and writes 2 into a, and so on. Neither set repeats within its
    // own passes, so the limit on passes for a single set does not stop this; the bound on the
    // whole flush does.
    ra.mpSet = &b;
    ra.mKey = kK;
    rb.mpSet = &a;
    rb.mKey = kK;
    a.AddKeyCallback(kK, &ra, &Rewriter::OnInt);
    b.AddKeyCallback(kK, &rb, &Rewriter::OnInt);
    a.SetKeyValue(kK, 0, true);
    PropertySet::UpdateAllPendingCallbacks();
    // One set queued at the start: at most 100 flushes of one pass each.
    EXPECT_EQ(ra.mCalls + rb.mCalls, PropertySet::kFlushStepsPerQueuedSet);
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 1); // the rest waits for the next frame
    // ClearKeys drops the callbacks along with the keys, which breaks the loop. The flush after it
    // can then empty the shared list, so nothing carries over into the next test.
    a.ClearKeys(true);
    b.ClearKeys(true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 0);
}

TEST_F(PropertySetTest, RemovingAnEqualCallbackKeepsTheGivenOneAlive)
{
    PropertySet& set = NewSet();
    Watcher w;
    set.AddKeyCallback(kK, &w, &Watcher::OnInt);
    set.AddKeyCallback(kL, &PlainCallback);
    // Built on the stack only to be compared. It equals the stored callback because target and
    // method are the same, so a caller can look up or remove a callback without having kept the
    // pointer to it.
    Method1<Watcher, int> probe(&w, &Watcher::OnInt);
    // Same target but another method, so it does not count as equal.
    Method1<Watcher, const int&> other(&w, &Watcher::OnIntRef);
    EXPECT_TRUE(set.HasKeyCallback(kK, &probe));
    EXPECT_FALSE(set.HasKeyCallback(kK, &other));
    Function1<float> plain(&PlainCallback);
    EXPECT_TRUE(set.HasKeyCallback(kL, &plain));
    EXPECT_TRUE(set.RemoveKeyCallback(kK, &probe));
    // A null callback asks whether the key has any callback at all.
    EXPECT_FALSE(set.HasKeyCallback(kK, nullptr)); // the empty entry is gone
    EXPECT_FALSE(set.RemoveKeyCallback(kK, &probe));
    // Removal takes out the set's own equal callback. The one passed in is just a pattern, still
    // belongs to the caller and keeps its target.
    EXPECT_EQ(probe.GetTarget(), &w);
}

TEST_F(PropertySetTest, CallAllCallbacksFiltersByObjectAndSkipsRunTimeValues)
{
    PropertySet& set = NewSet();
    PropertySet& runtime = NewSet();
    // Marks the parent as a run-time set. Its l = 7 is inherited and has a callback in the child,
    // yet CallAllCallbacks leaves it out, which is why a records only 4.
    runtime.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    runtime.SetKeyValue(kL, 7, true);
    ASSERT_TRUE(set.AddParent(runtime.GetHandle(), false));
    set.SetKeyValue(kK, 4, true);
    Watcher a, b;
    set.AddKeyCallback(kK, &a, &Watcher::OnInt);
    set.AddKeyCallback(kL, &a, &Watcher::OnInt);
    set.AddKeyCallback(kK, &b, &Watcher::OnInt);
    set.CallAllCallbacks(&a);
    EXPECT_EQ(a.mSeen, std::vector<int>{4});
    EXPECT_TRUE(b.mSeen.empty());
    // Null means no filter, so b gets its first call here. The values come from the keys as they
    // stand now, without waiting for a flush.
    set.CallAllCallbacks(nullptr);
    EXPECT_EQ(b.mSeen, std::vector<int>{4});
}

// An object taking its first values must not take another's pending change
// out of the next flush.
TEST_F(PropertySetTest, CallAllCallbacksOfOneObjectLeavesAnothersChangeQueued)
{
    PropertySet& set = NewSet();
    Watcher a, b;
    set.AddKeyCallback(kK, &a, &Watcher::OnInt);
    set.SetKeyValue(kK, 3, true);
    set.AddKeyCallback(kL, &b, &Watcher::OnInt);
    set.SetKeyValue(kL, 4, true);
    // Delivers l = 4 to b straight away. The change of k that a is waiting for must remain queued,
    // so the set has to stay in the pending list.
    set.CallAllCallbacks(&b);
    EXPECT_EQ(b.mSeen, std::vector<int>{4});
    EXPECT_TRUE(a.mSeen.empty());
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 1);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(a.mSeen, std::vector<int>{3});
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 0);
    // With nothing else waiting, the call takes the set out of the flush.
    set.SetKeyValue(kL, 5, true);
    set.CallAllCallbacks(&b);
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 0);
}

TEST_F(PropertySetTest, ADeadTargetIsNeverCalled)
{
    PropertySet& set = NewSet();
    auto w = std::make_unique<Watcher>();
    set.AddKeyCallback(kK, w.get(), &Watcher::OnInt);
    set.SetKeyValue(kK, 1, true); // pending when the target dies
    // Callbacks are registered under the address of the KeyCallbackTarget part of the object. The
    // cast gives that address before it turns into an untyped pointer, after which no adjustment
    // would be possible.
    EXPECT_TRUE(GuardedKeyCallback::HasCallbacksGuardedBy(static_cast<KeyCallbackTarget*>(w.get())));
    w.reset();
    // The callback is gone as soon as the target dies, not at the next flush, although the change
    // to k is still pending.
    EXPECT_FALSE(set.HasKeyCallback(kK, nullptr));
    PropertySet::UpdateAllPendingCallbacks(); // ASan reports any call into the dead object

    // A callback that kills its own target halfway through an entry.
    struct Killer : KeyCallbackTarget {
        std::unique_ptr<Watcher>* mpVictim = nullptr;
        void OnInt(int) { mpVictim->reset(); }
    };
    auto victim = std::make_unique<Watcher>();
    Killer killer;
    killer.mpVictim = &victim;
    // Added before the victim's callback, so it runs first and destroys the victim while the entry
    // is still being walked. The walk must cope with a later callback vanishing under it.
    set.AddKeyCallback(kK, &killer, &Killer::OnInt);
    set.AddKeyCallback(kK, victim.get(), &Watcher::OnInt);
    set.SetKeyValue(kK, 2, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(victim, nullptr);
}

// Guards whose callbacks interleave in sets and keys: a dying guard takes
// exactly its own, wherever they stand in the registry.
TEST_F(PropertySetTest, ADyingGuardTakesItsOwnCallbacksAndNoOthers)
{
    PropertySet& first = NewSet();
    PropertySet& second = NewSet();
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 0; i < 4; ++i)
        watchers.push_back(std::make_unique<Watcher>());
    // Each watcher is added to the first set 15 times under k (odd rounds) and 15 times under l
    // (even rounds), and to the second set 30 times under k. Equal callbacks are not merged, so
    // each registration counts as a call of its own.
    for (int round = 0; round < 30; ++round)
        for (auto& w : watchers) {
            first.AddKeyCallback(round % 2 ? kK : kL, w.get(), &Watcher::OnInt);
            second.AddKeyCallback(kK, w.get(), &Watcher::OnInt);
        }
    struct Case {
        int dies;
        size_t survivors;
    };
    // The order of deaths takes a watcher from the middle, then the last, then the first, leaving
    // 3, 2 and 1 alive. Watcher 2 remains until the end.
    for (const Case& c : {Case{1, 3}, Case{3, 2}, Case{0, 1}}) {
        // Taken before the reset, because afterwards there is no object to ask. From then on the
        // address is only compared, not followed.
        const void* guard = static_cast<KeyCallbackTarget*>(watchers[size_t(c.dies)].get());
        EXPECT_TRUE(GuardedKeyCallback::HasCallbacksGuardedBy(guard));
        watchers[size_t(c.dies)].reset();
        EXPECT_FALSE(GuardedKeyCallback::HasCallbacksGuardedBy(guard));
        first.SetKeyValue(kK, 7, true);
        second.SetKeyValue(kK, 8, true);
        PropertySet::UpdateAllPendingCallbacks(); // ASan reports any call into a dead one
        size_t alive = 0;
        for (auto& w : watchers) {
            if (!w)
                continue;
            ++alive;
            EXPECT_EQ(w->mSeen.size(), 45u); // 15 from the first set's k, 30 from the second's
            // Starts the next case from zero, so that 45 is expected again instead of a running
            // total.
            w->mSeen.clear();
        }
        EXPECT_EQ(alive, c.survivors);
    }
    watchers[2].reset();
    // With the last watcher gone, no entry may remain under either key of either set.
    EXPECT_FALSE(first.HasKeyCallback(kK, nullptr));
    EXPECT_FALSE(second.HasKeyCallback(kK, nullptr));
    EXPECT_FALSE(first.HasKeyCallback(kL, nullptr));
}

TEST_F(PropertySetTest, ACallbackMayDestroyTheSetItWatches)
{
    // Owns the set it watches, so the callback destroys the very set that is calling it, along
    // with the other callbacks registered there.
    struct Owner : KeyCallbackTarget {
        std::unique_ptr<PropertySet> mpSet;
        int mCalls = 0;
        void OnInt(int)
        {
            ++mCalls;
            mpSet.reset();
        }
    };
    Owner owner;
    owner.mpSet = std::make_unique<PropertySet>();
    owner.mpSet->AddKeyCallback(kK, &owner, &Owner::OnInt);
    owner.mpSet->AddKeyCallback(kK, &owner, &Owner::OnInt);
    owner.mpSet->AddKeyCallback(kL, &owner, &Owner::OnInt);
    owner.mpSet->SetKeyValue(kK, 1, true);
    owner.mpSet->SetKeyValue(kL, 1, true);
    PropertySet::UpdateAllPendingCallbacks();
    // Two more callbacks were due, one on the same key and one on l. Whichever key is taken first,
    // the flush must stop after one call, since the set and its lists are gone.
    EXPECT_EQ(owner.mCalls, 1);
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 0);

    // The same again through CallAllCallbacks, where the set dies inside its own method call. One
    // more call brings the count to 2.
    owner.mpSet = std::make_unique<PropertySet>();
    owner.mpSet->SetKeyValue(kK, 1, true);
    owner.mpSet->AddKeyCallback(kK, &owner, &Owner::OnInt);
    owner.mpSet->CallAllCallbacks(nullptr);
    EXPECT_EQ(owner.mCalls, 2);
}

TEST_F(PropertySetTest, ACallbackMarkedNotOwnedIsCalledButNeverDeletedByTheSet)
{
    // Lives on the stack: a delete by the set would also be an ASan report.
    struct Counted : FunctionBase {
        int mCalls = 0;
        int* mpDestroyed = nullptr;
        // Equal only to itself, so the set must be holding this very object for DeleteKeyCallback
        // to find it below.
        bool IsEqual(const FunctionBase* other) const override { return other == this; }
        void Call(void*, MetaClassDescription*) override { ++mCalls; }
        ~Counted() override { ++*mpDestroyed; }
    };
    // Declared before the callback, since locals are destroyed in reverse order and the destructor
    // of Counted still writes to this counter at the end of the test.
    int destroyed = 0;
    Counted kept;
    kept.mpDestroyed = &destroyed;
    // Must be set before the callback is given to a set, which otherwise treats it as its own and
    // deletes it.
    kept.SetNotOwned(true);
    {
        auto set = std::make_unique<PropertySet>();
        set->AddKeyCallback(kK, &kept);
        set->SetKeyValue(kK, 1, true);
        PropertySet::UpdateAllPendingCallbacks();
        EXPECT_EQ(kept.mCalls, 1);

        // Every way a set lets go of a callback unlinks it and nothing more.
        EXPECT_TRUE(set->DeleteKeyCallback(kK, &kept));
        EXPECT_FALSE(set->HasKeyCallback(kK, nullptr));
        set->AddKeyCallback(kK, &kept);
        EXPECT_TRUE(set->RemoveAllCallbacks(nullptr));
        EXPECT_FALSE(set->HasKeyCallback(kK, nullptr));
        set->AddKeyCallback(kK, &kept);
        // Clearing the keys lets go of callbacks too, so the callback has to be added once more to
        // be held when the set dies.
        set->ClearKeys(true);
        EXPECT_FALSE(set->HasKeyCallback(kK, nullptr));
        set->AddKeyCallback(kK, &kept);
    } // the set dies holding it
    EXPECT_EQ(destroyed, 0);
    // Still the one call from the flush: unlinking, clearing and destroying the set call nothing.
    EXPECT_EQ(kept.mCalls, 1);

    // A guarded one forgets each set it leaves: its target's death reaches
    // neither a dead set (ASan) nor a live one that no longer holds it.
    auto w = std::make_unique<Watcher>();
    Method1<Watcher, int> guarded(w.get(), &Watcher::OnInt);
    guarded.SetNotOwned(true);
    {
        auto set = std::make_unique<PropertySet>();
        set->AddKeyCallback(kK, &guarded);
    }
    // The callback outlived its first set and can be given to another. If it still remembered the
    // first one, the target's death below would reach into freed memory.
    PropertySet& live = NewSet();
    live.AddKeyCallback(kL, &guarded);
    w.reset();
    EXPECT_FALSE(live.HasKeyCallback(kL, nullptr));
    // The callback object lives on after its target, with the pointer cleared and no entry left
    // under its guard.
    EXPECT_EQ(guarded.mpTarget, nullptr);
    EXPECT_FALSE(GuardedKeyCallback::HasCallbacksGuardedBy(guarded.GetGuard()));
}

TEST_F(PropertySetTest, KeyMirrorsFollowTheSourceAndDieWithTheTarget)
{
    PropertySet& source = NewSet();
    auto mirror = std::make_unique<PropertySet>();
    // The callback copies the source's k into the mirror's l at each flush. The source holds it,
    // but its life is tied to the mirror, which is the target here.
    source.AddKeyCallback(kK, PropertyKeyFunction::Create(mirror.get(), kL));
    source.SetKeyValue(kK, 42, true);
    PropertySet::UpdateAllPendingCallbacks();
    int v = 0;
    EXPECT_TRUE(mirror->GetKeyValue(kL, v, 0));
    EXPECT_EQ(v, 42);
    // Left pending on purpose, so that the mirror dies with a copy still due. The callback must be
    // gone at once and the flush must not write into the dead set.
    source.SetKeyValue(kK, 43, true);
    mirror.reset();
    EXPECT_FALSE(source.HasKeyCallback(kK, nullptr));
    PropertySet::UpdateAllPendingCallbacks();
}

TEST_F(PropertySetTest, ARemovedKeyCallsNothing)
{
    PropertySet& set = NewSet();
    Watcher w;
    set.AddKeyCallback(kK, &w, &Watcher::OnInt);
    set.SetKeyValue(kK, 1, true);
    // Removing the key before the flush cancels the pending call, because there is no value left
    // to pass.
    set.RemoveKey(kK);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(w.mSeen.empty());
    // Destroying a queued set takes it out of the pending list.
    auto queued = std::make_unique<PropertySet>();
    queued->AddKeyCallback(kK, &w, &Watcher::OnInt);
    queued->SetKeyValue(kK, 1, true);
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 1);
    queued.reset();
    EXPECT_EQ(PropertySet::GetPendingSetCount(), 0);
}

// The agent arrangement: a set that redirects new keys to its own parent. A
// key created through the redirect is inherited by the set, so the set's
// callbacks on it run at the next flush, once, with the new value.
TEST_F(PropertySetTest, AKeyCreatedThroughTheRedirectReachesTheRedirectingSet)
{
    // One way of creating a key through the agent, with the values the agent's watcher should then
    // have seen. The lambdas capture nothing, which lets them be stored as plain function
    // pointers.
    struct Case {
        const char* what;
        void (*create)(PropertySet& agent);
        std::vector<int> seen;
    };
    const Case cases[] = {
        {"CreateKey", [](PropertySet& agent) { agent.CreateKey(kK, GetMetaClassDescription<int>()); }, {0}},
        {"SetKeyValue", [](PropertySet& agent) { agent.SetKeyValue(kK, 7, true); }, {7}},
        {"CreateKeyCopy", [](PropertySet& agent) { agent.CreateKeyCopy(kK); }, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PropertySet& global = NewSet();
        PropertySet& runtime = NewSet();
        PropertySet& agent = NewSet();
        global.SetKeyValue(kK, 3, true);
        // Only the copy needs k to exist further up: it takes the 3 from the global set. In the
        // other two cases the run-time set must not inherit k, so that the key is truly new, with
        // 0 as the default for an int.
        if (std::string(c.what) == "CreateKeyCopy") {
            ASSERT_TRUE(runtime.AddParent(global.GetHandle(), false));
        }
        ASSERT_TRUE(agent.AddParent(runtime.GetHandle(), false));
        // The target is also the agent's parent. That is what lets a key written there come back
        // to the agent as an inherited one.
        agent.SetRedirectTarget(runtime.GetHandle());
        // Lives for one case only. Its callback leaves the agent when it goes out of scope, so the
        // next case starts without it.
        Watcher w;
        agent.AddKeyCallback(kK, &w, &Watcher::OnInt);
        PropertySet::UpdateAllPendingCallbacks();
        w.mSeen.clear();
        c.create(agent);
        // The key must land in the run-time set and not in the agent, or the watcher would hear of
        // it for the wrong reason.
        EXPECT_FALSE(agent.ExistKey(kK, false));
        EXPECT_TRUE(runtime.ExistKey(kK, false));
        PropertySet::UpdateAllPendingCallbacks();
        EXPECT_EQ(w.mSeen, c.seen);
    }
}

} // namespace
