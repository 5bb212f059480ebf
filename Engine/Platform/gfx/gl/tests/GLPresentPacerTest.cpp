#include <gtest/gtest.h>

#include <chrono>

#include "Platform/gfx/gl/GLPresentPacer.h"

namespace {

using Clock = GLPresentPacer::Clock;
using std::chrono::milliseconds;

} // namespace

TEST(GLPresentPacerTest, PresentsWaitForTheRestOfTheRefreshPeriod)
{
    GLPresentPacer pacer;
    const Clock::time_point t0 = Clock::now();
    // Off, nothing waits.
    EXPECT_EQ(pacer.Due(t0), t0);
    EXPECT_EQ(pacer.Due(t0), t0);

    pacer.Start(50);
    ASSERT_EQ(pacer.GetPeriod(), milliseconds(20));
    EXPECT_EQ(pacer.Due(t0), t0);
    // A frame drawn in 5 ms waits for the next refresh, and so does the one after.
    EXPECT_EQ(pacer.Due(t0 + milliseconds(5)), t0 + milliseconds(20));
    EXPECT_EQ(pacer.Due(t0 + milliseconds(21)), t0 + milliseconds(40));
    // A late frame goes at once; the next waits a whole period after it.
    EXPECT_EQ(pacer.Due(t0 + milliseconds(100)), t0 + milliseconds(100));
    EXPECT_EQ(pacer.Due(t0 + milliseconds(101)), t0 + milliseconds(120));

    pacer.Stop();
    EXPECT_FALSE(pacer.IsOn());
    EXPECT_EQ(pacer.Due(t0 + milliseconds(102)), t0 + milliseconds(102));
}

TEST(GLPresentPacerTest, ADisplayWithoutARefreshRateIsPacedAtSixtyHertz)
{
    GLPresentPacer pacer;
    pacer.Start(0);
    EXPECT_TRUE(pacer.IsOn());
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(pacer.GetPeriod()).count(), 16666);
}
