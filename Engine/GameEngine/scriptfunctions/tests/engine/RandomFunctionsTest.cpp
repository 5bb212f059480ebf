/*
 * Checks the script's random functions against known sequences, bounds and Lua's own math.random.
 * They all draw from the one generator in RandomNumbers, so seeding it by any route fixes what the
 * others return next. The expected values depend on the exact number and order of draws, so an
 * extra draw anywhere would shift them.
 */
#include "core/math/RandomNumbers.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace scriptfunctions_test {
namespace {

using Strings = std::vector<std::string>;

class RandomFunctionsTest : public ScriptFunctionTest {};

TEST_F(RandomFunctionsTest, SeededSequencesRepeat)
{
    ASSERT_TRUE(Start("RandomSeed(1)"));
    // The values fit draws scaled by 6/32768, truncated, plus 1: 41 gives 0.008 and so 1, 18467
    // gives 3.38 and so 4.
    EXPECT_EQ(Results("RandomInt(1, 6), RandomInt(1, 6), RandomInt(1, 6), RandomInt(1, 6), RandomInt(1, 6), "
                      "RandomInt(1, 6)"),
              (Strings{"1", "4", "2", "5", "4", "3"}));
    // Bounds in either order; equal bounds give the bound.
    ASSERT_TRUE(Start("RandomSeed(1)"));
    EXPECT_EQ(Results("RandomInt(6, 1)"), Strings{"1"});
    EXPECT_EQ(Results("RandomInt(5, 5), RandomInt(5, 5), RandomInt(-3, -3)"), (Strings{"5", "5", "-3"}));
    // The draws 41 and 18467 of seed 1, scaled.
    ASSERT_TRUE(Start("RandomSeed(1)"));
    // The second value runs from the first bound towards the second: 18467/32767 is 0.56359, and
    // 10 - 5.6359 is 4.3641.
    EXPECT_EQ(Results("RandomFloat(0, 32767), RandomFloat(10, 0)"), (Strings{"41", "4.3641467"}));
    // The seed is truncated to an integer, so 7.9 gives the sequence of 7.
    ASSERT_TRUE(Start("RandomSeed(7.9)"));
    const Strings seven = Results("RandomInt(0, 1000), RandomInt(0, 1000)");
    ASSERT_TRUE(Start("RandomSeed(7)"));
    EXPECT_EQ(Results("RandomInt(0, 1000), RandomInt(0, 1000)"), seven);
    // 0 seeds from the clock: the sequence is not that of seed 0.
    ASSERT_TRUE(Start("RandomSeed(0)"));
    const Strings clock = Results("RandomInt(0, 30000), RandomInt(0, 30000), RandomInt(0, 30000)");
    RandomNumbers::Seed(0);
    const std::string zero[] = {std::to_string(RandomNumbers::Draw()), std::to_string(RandomNumbers::Draw())};
    EXPECT_NE(clock[0] + clock[1], zero[0] + zero[1]);
}

TEST_F(RandomFunctionsTest, ValuesStayWithinTheirBounds)
{
    // The extremes start beyond the opposite bounds, so the first value replaces them. They are
    // globals, because Eval() reads them after this chunk has ended.
    ASSERT_TRUE(Start("RandomSeed(3)\n"
                      "lo, hi, flo, fhi = 100, -100, 100, -100\n"
                      "for i = 1, 2000 do\n"
                      "  local v = RandomInt(10, 1)\n"
                      "  if v < lo then lo = v end\n"
                      "  if v > hi then hi = v end\n"
                      "  local f = RandomFloat(2, -2)\n"
                      "  if f < flo then flo = f end\n"
                      "  if f > fhi then fhi = f end\n"
                      "end"));
    // With 2000 draws over ten values both ends are sure to come up in practice, and the fixed
    // seed makes each run the same.
    EXPECT_EQ(Eval("lo"), "1");
    EXPECT_EQ(Eval("hi"), "10");
    EXPECT_EQ(Eval("flo >= -2 and fhi <= 2"), "true");
    // Bounds at the ends of the integer range neither overflow nor leave it.
    EXPECT_EQ(Results("RandomInt(1e30, 1e30) == 2147483647, RandomInt(0/0, 0/0)"), (Strings{"true", "0"}));
}

TEST_F(RandomFunctionsTest, LuaMathRandomSharesTheGenerator)
{
    RandomNumbers::Seed(1);
    const int first = RandomNumbers::Draw();
    ASSERT_TRUE(Start("RandomSeed(1)"));
    // Lua scales the draw to 0..32766 and adds 1, so the first draw of 41 comes out as 42.
    EXPECT_EQ(Results("math.random(32767)"), Strings{std::to_string(first + 1)});
    ASSERT_TRUE(Start("math.randomseed(1)"));
    EXPECT_EQ(Results("RandomInt(1, 6)"), Strings{"1"});
    ASSERT_TRUE(Start("math.randomseed(1)"));
    EXPECT_EQ(Results("math.random(3, 4), math.random() < 1"), (Strings{"3", "true"}));
    // Unlike RandomInt, math.random keeps Lua's rule that the bounds must be in order.
    EXPECT_NE(Run("math.random(5, 1)").find("interval is empty"), std::string::npos);
}

// Needs no fixture, since the generator is used through static calls without a script. The
// expected values in the tests above rest on this sequence.
TEST(RandomNumbersTest, DrawsTheClassicSequence)
{
    RandomNumbers::Seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected)
        EXPECT_EQ(RandomNumbers::Draw(), value);
}

} // namespace
} // namespace scriptfunctions_test
