/*
 * Checks weak pointers that read as null once their target is gone. A target and its pointers
 * share a WeakPointerSlot, which is made for the first pointer and counts the pointers that hold
 * it. The slot goes back to its pool when the target is destroyed and no pointer holds it,
 * whichever comes last. The tests watch the pool's used bytes to see that.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/memory/TypeBlockPool.h"
#include "core/object/WeakPointer.h"

namespace {

// A first base with data of its own puts the WeakPointerID part at an offset,
// so reading the target must convert the slot's pointer, not reinterpret it.
struct OtherBase {
    virtual ~OtherBase() = default;
    int mPadding[5] = {};
};

struct Watched : OtherBase, WeakPointerID {
    int mValue = 7;
};

// Pool usage is shared by the whole run, so callers compare it with an earlier reading.
size_t SlotBytesInUse()
{
    return TypeBlockPool<WeakPointerSlot>::Get().GetUsedBytes();
}

} // namespace

TEST(WeakPointerTest, ReadsTheTargetUntilItIsDestroyedThenNull)
{
    const size_t before = SlotBytesInUse();
    auto* target = new Watched;
    WeakPointer<Watched> a(target);
    WeakPointer<Watched> b = a;
    EXPECT_EQ(a.get(), target);
    EXPECT_EQ(b->mValue, 7);
    ASSERT_NE(target->GetWeakPointerSlot(), nullptr);
    // The copy joined the same slot, so two pointers are counted for one target.
    EXPECT_EQ(target->GetWeakPointerSlot()->mCount, 2);

    delete target;
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_FALSE(b);
    // The slot outlives the target while pointers hold it.
    EXPECT_GT(SlotBytesInUse(), before);
    a.reset();
    // The second and last pointer lets go, and with the target already gone this returns the slot.
    b = nullptr;
    EXPECT_EQ(SlotBytesInUse(), before);
}

TEST(WeakPointerTest, OneSlotPerTargetCountedOncePerPointer)
{
    Watched target;
    EXPECT_EQ(target.GetWeakPointerSlot(), nullptr);
    WeakPointer<Watched> a;
    a = &target;
    WeakPointerSlot* slot = target.GetWeakPointerSlot();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->mCount, 1);
    {
        WeakPointer<Watched> b(&target);
        WeakPointer<Watched> c(b);
        EXPECT_EQ(b.GetSlot(), slot);
        EXPECT_EQ(slot->mCount, 3);
        // Moving hands over c's hold on the slot, so the count stays at 3 for a, b and moved, and
        // c is left empty.
        WeakPointer<Watched> moved(std::move(c));
        EXPECT_EQ(c.GetSlot(), nullptr);
        EXPECT_EQ(slot->mCount, 3);
    }
    EXPECT_EQ(slot->mCount, 1);
}

TEST(WeakPointerTest, ReassigningTheSameTargetKeepsItsSlot)
{
    const size_t before = SlotBytesInUse();
    {
        Watched target;
        WeakPointer<Watched> a(&target);
        WeakPointerSlot* slot = target.GetWeakPointerSlot();
        // Assigning the same target, or the pointer to itself, must neither lose the slot nor
        // count the pointer twice.
        a = &target;
        a = a;
        EXPECT_EQ(target.GetWeakPointerSlot(), slot);
        EXPECT_EQ(slot->mCount, 1);
        EXPECT_EQ(a.get(), &target);
    }
    // a is destroyed before target, in reverse order of declaration, so it is the target that
    // gives the slot back.
    EXPECT_EQ(SlotBytesInUse(), before);
}

TEST(WeakPointerTest, SlotWithoutPointersGoesBackWithItsTarget)
{
    const size_t before = SlotBytesInUse();
    auto* target = new Watched;
    {
        WeakPointer<Watched> a(target);
    }
    // No pointer holds it, yet the target keeps its slot for the next one.
    ASSERT_NE(target->GetWeakPointerSlot(), nullptr);
    EXPECT_EQ(target->GetWeakPointerSlot()->mCount, 0);
    delete target;
    EXPECT_EQ(SlotBytesInUse(), before);
}

TEST(WeakPointerTest, MovingToAnotherTargetReleasesTheOldSlot)
{
    const size_t before = SlotBytesInUse();
    auto* first = new Watched;
    Watched second;
    WeakPointer<Watched> a(first);
    delete first;
    // a was the last holder of first's slot, so the assignment returns that slot and takes one for
    // second.
    a = &second;
    EXPECT_EQ(a.get(), &second);
    // first's slot had no target and no pointer left.
    EXPECT_EQ(SlotBytesInUse(), before + TypeBlockPool<WeakPointerSlot>::Get().GetBlockSize());
}

TEST(WeakPointerTest, CopiedObjectIsNotWatchedByTheOriginalsPointers)
{
    Watched original;
    WeakPointer<Watched> a(&original);
    // The slot belongs to one object's identity. Copying it would make two objects claim the same
    // slot, and destroying one would clear pointers to the other.
    Watched copy(original);
    EXPECT_EQ(copy.GetWeakPointerSlot(), nullptr);
    copy = original;
    EXPECT_EQ(copy.GetWeakPointerSlot(), nullptr);
    EXPECT_EQ(a.get(), &original);
}

TEST(WeakPointerTest, NullAndGoneTargetsCompareEqual)
{
    WeakPointer<Watched> empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(WeakPointerSlot::Acquire(nullptr), nullptr);
    auto* target = new Watched;
    WeakPointer<Watched> a(target);
    EXPECT_FALSE(a == empty);
    EXPECT_TRUE(a == target);
    delete target;
    // a still holds a slot and empty has none, so equality must go by the target read and not by
    // the slot.
    EXPECT_TRUE(a == empty);
}
