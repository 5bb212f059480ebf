/*
 * Checks the order in which Callbacks calls its entries, what happens when an entry is removed
 * during a call, and who deletes the entries. Recorder entries write to a shared log and can
 * remove themselves or another entry while being called. Logs and counters are declared before the
 * list, so they outlive the callbacks that point at them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/Callbacks.h"

namespace {

struct Recorder : FunctionBase {
    Recorder(std::vector<std::string>* log, std::string name, int* destroyed = nullptr)
        : mpLog(log), mName(std::move(name)), mpDestroyed(destroyed)
    {
    }
    ~Recorder() override
    {
        if (mpDestroyed)
            ++*mpDestroyed;
    }
    // Identity, so two recorders with the same name still count as different.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        mpLog->push_back(mName + "=" + std::to_string(*static_cast<int*>(value)));
        if (mpRemoveOnCall) {
            // The request is cleared before it is carried out, so a recorder removes at most once.
            Callbacks* list = mpRemoveOnCall;
            mpRemoveOnCall = nullptr;
            list->Remove(mpVictim ? mpVictim : this);
            // Remove only has to unlink; the deletion is done here. With no victim set this is
            // delete this, so no member may be touched afterwards.
            if (mbDeleteVictim)
                delete (mpVictim ? mpVictim : this);
        }
    }
    std::vector<std::string>* mpLog;
    std::string mName;
    int* mpDestroyed;
    Callbacks* mpRemoveOnCall = nullptr;
    FunctionBase* mpVictim = nullptr;
    bool mbDeleteVictim = false;
};

} // namespace

TEST(CallbacksTest, CallsEveryCallbackInOrderWithTheValue)
{
    std::vector<std::string> log;
    Callbacks callbacks;
    callbacks.Add(new Recorder(&log, "a"));
    callbacks.Add(new Recorder(&log, "b"));
    int value = 3;
    callbacks.Call(&value, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a=3", "b=3"}));
}

TEST(CallbacksTest, CallbackRemovingItselfStillLetsLaterOnesRunOnce)
{
    std::vector<std::string> log;
    Callbacks callbacks;
    auto* first = new Recorder(&log, "first");
    auto* self = new Recorder(&log, "self");
    // No victim is set, so the recorder removes and deletes itself in the middle of the list's
    // walk.
    self->mpRemoveOnCall = &callbacks;
    self->mbDeleteVictim = true;
    callbacks.Add(first);
    callbacks.Add(self);
    callbacks.Add(new Recorder(&log, "later"));
    callbacks.Add(new Recorder(&log, "last"));
    int value = 1;
    callbacks.Call(&value, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first=1", "self=1", "later=1", "last=1"}));
    EXPECT_EQ(callbacks.GetCount(), 3);
    log.clear();
    // A second round shows that the links around the removed entry were joined properly.
    callbacks.Call(&value, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first=1", "later=1", "last=1"}));
}

TEST(CallbacksTest, CallbackRemovingTheNextOneSkipsIt)
{
    std::vector<std::string> log;
    int destroyed = 0;
    Callbacks callbacks;
    auto* remover = new Recorder(&log, "remover");
    auto* victim = new Recorder(&log, "victim", &destroyed);
    remover->mpRemoveOnCall = &callbacks;
    remover->mpVictim = victim;
    remover->mbDeleteVictim = true;
    callbacks.Add(remover);
    callbacks.Add(victim);
    callbacks.Add(new Recorder(&log, "after"));
    int value = 2;
    callbacks.Call(&value, nullptr);
    // The victim was next in line when it was removed, so a walk that had already stored it as its
    // next step would call a deleted object.
    EXPECT_EQ(log, (std::vector<std::string>{"remover=2", "after=2"}));
    EXPECT_EQ(destroyed, 1);
}

TEST(CallbacksTest, ClearDeletesOwnedAndOnlyUnlinksNotOwned)
{
    std::vector<std::string> log;
    int destroyed = 0;
    Recorder kept(&log, "kept", &destroyed);
    kept.SetNotOwned(true);
    // Ownership is one bit of mCallForm, set through SetNotOwned.
    EXPECT_EQ(kept.mCallForm & FunctionBase::kNotOwned, 0x10000u);
    {
        Callbacks callbacks;
        callbacks.Add(new Recorder(&log, "owned1", &destroyed));
        callbacks.Add(&kept);
        callbacks.Add(new Recorder(&log, "owned2", &destroyed));
        callbacks.Clear();
        EXPECT_EQ(callbacks.GetCount(), 0);
        EXPECT_EQ(destroyed, 2);
        // Clear resets the links of a callback it does not delete, which lets the same object be
        // added again below.
        EXPECT_EQ(kept.mpPrev, nullptr);
        EXPECT_EQ(kept.mpNext, nullptr);
        callbacks.Add(&kept);
    }
    // Destruction clears too, and still leaves the not-owned callback alive.
    EXPECT_EQ(destroyed, 2);
}
