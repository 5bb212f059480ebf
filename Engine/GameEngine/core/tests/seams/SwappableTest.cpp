/*
 * Checks that a service can be replaced for a scope. Dice::Get returns the installed object or,
 * with none installed, a Dice of its own, which IsStandIn reports. ScopedSwap puts back the former
 * object on destruction, so nested swaps unwind in order.
 */
#include <gtest/gtest.h>

#include "core/seams/Swappable.h"

namespace {

// A service whose own body is the real one.
class Dice : public Swappable<Dice> {
public:
    virtual int Roll() { return 4; }
};

class LoadedDice : public Dice {
public:
    explicit LoadedDice(int face) : mFace(face) {}
    int Roll() override { return mFace; }
    int mFace;
};

TEST(SwappableTest, ReplacementsNestAndPutBackWhatWasThere)
{
    ASSERT_TRUE(Dice::IsStandIn());
    EXPECT_EQ(Dice::Get().Roll(), 4);
    LoadedDice six(6);
    LoadedDice one(1);
    {
        ScopedSwap<Dice> outer(&six);
        EXPECT_EQ(Dice::Get().Roll(), 6);
        {
            ScopedSwap<Dice> inner(&one);
            EXPECT_EQ(Dice::Get().Roll(), 1);
        }
        EXPECT_EQ(Dice::Get().Roll(), 6);
        // Install returns the object it replaced. The second call restores six before outer ends.
        EXPECT_EQ(Dice::Install(&one), &six);
        EXPECT_EQ(Dice::Install(&six), &one);
    }
    EXPECT_TRUE(Dice::IsStandIn());
    EXPECT_EQ(Dice::Get().Roll(), 4);
}

} // namespace
