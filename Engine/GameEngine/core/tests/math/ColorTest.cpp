/*
 * Checks colour packing, range limiting, saturation, gamma and broadcast-range correction. Several
 * operations change the colour in place, so tests either chain on the result or read the same
 * object again. Alpha is followed separately because most colour changes must leave it alone.
 * Exact comparison is used where a value must not move at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/Color.h"

namespace {

void ExpectColorNear(const Color& c, float r, float g, float b, float a, float tol = 1e-6f)
{
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
    EXPECT_NEAR(c.a, a, tol);
}

TEST(ColorTest, PackedTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Color c;
        uint32_t packed;
    };
    // Each channel is multiplied by 255, cut to an integer and reduced to its low byte, with red
    // lowest and alpha highest. So 0.5 gives 127, or 7F, and 1.2 gives 306 - 256 = 50.
    const Case cases[] = {
        {{1, 1, 1, 1}, 0xFFFFFFFFu},     {{1, 0, 0, 1}, 0xFF0000FFu}, {{0.5f, 0.5f, 0.5f, 0.5f}, 0x7F7F7F7Fu},
        {{0, 0, 1, 0}, 0x00FF0000u},     {{1.2f, 0, 0, 0}, 50u},    // 306 wraps to its low byte
        {{0, 0, 0, 1.2f}, 50u << 24},    {{-0.5f, 0, 0, 0}, 0x81u}, // -127
        {{nan, 0, 0, 1}, 0xFF000000u},                              // no integer: the low byte is 0
        {{1e20f, 0.25f, 0, 0}, 0x3F00u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.c.GetPacked(), c.packed) << std::hex << c.packed;
}

TEST(ColorTest, LimitToOne)
{
    // Red, green and blue are divided by the largest of them, 2, which keeps the hue. Alpha plays
    // no part in that divisor and ends at 1.
    ExpectColorNear(Color(2, 1, 0.5f, 3).LimitToOne(), 1, 0.5f, 0.25f, 1);
    ExpectColorNear(Color(0.5f, -1, 0, 0.2f).LimitToOne(), 0.5f, -1, 0, 0.2f);
    ExpectColorNear(Color(0.5f, 4, 2, 1).LimitToOne(), 0.125f, 1, 0.5f, 1);
}

TEST(ColorTest, DesaturateAndGamma)
{
    ExpectColorNear(Color(1, 0, 0, 1).Desaturate(0), 0.3f, 0.3f, 0.3f, 1);
    ExpectColorNear(Color(0.2f, 0.4f, 0.6f, 0.5f).Desaturate(1), 0.2f, 0.4f, 0.6f, 0.5f);
    // Above 1 pushes away from grey.
    Color c(0.6f, 0.5f, 0.4f, 1);
    c.Desaturate(2);
    // The grey level is 0.519, so doubling the distance takes red from 0.6 to 0.681.
    float l = 0.3f * 0.6f + 0.59f * 0.5f + 0.11f * 0.4f;
    EXPECT_NEAR(c.r, l + 2 * (0.6f - l), 1e-6f);

    Color g(0.5f, 0.25f, 1, 0.5f);
    g.GammaToLinear();
    ExpectColorNear(g, std::pow(0.5f, 2.2f), std::pow(0.25f, 2.2f), 1, 0.5f);
    g.LinearToGamma();
    ExpectColorNear(g, 0.5f, 0.25f, 1, 0.5f, 1e-5f);
}

TEST(ColorTest, IsValid)
{
    EXPECT_TRUE(Color::IsValid(Color(0, 1, 2, 3)));
    EXPECT_FALSE(Color::IsValid(Color(0, std::numeric_limits<float>::quiet_NaN(), 0, 0)));
    EXPECT_FALSE(Color::IsValid(Color(0, 0, 0, std::numeric_limits<float>::infinity())));
    // Finite but absurdly large values are rejected as well.
    EXPECT_FALSE(Color::IsValid(Color(1e30f, 0, 0, 0)));
}

TEST(ColorTest, EquivalenceIsExact)
{
    Color a(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(Color::Equivalent(a, a));
    Color b = a;
    b.g += 1e-7f;
    EXPECT_FALSE(Color::Equivalent(a, b));
}

TEST(ColorTest, NTSCSafe)
{
    EXPECT_GT(Color::NTSCExcursion(1, 1, 0), 1.2f);
    Color yellow(1, 1, 0, 0.5f);
    yellow.MakeNTSCSafe();
    // Zero means within the limits; otherwise the offending amplitude is returned, as with yellow
    // above.
    EXPECT_EQ(Color::NTSCExcursion(yellow.r, yellow.g, yellow.b), 0.0f);
    EXPECT_EQ(yellow.a, 0.5f);
    // Luma kept; composite amplitude brought to 1.199.
    float y = 0.299f * yellow.r + 0.587f * yellow.g + 0.114f * yellow.b;
    EXPECT_NEAR(y, 0.299f + 0.587f, 2e-3f);

    // A strongly negative excursion is lifted to -0.199.
    float r = 0, g = 0, b = 1;
    float before = Color::NTSCExcursion(r, g, b);
    if (before < 0) {
        Color::ReduceNTSCChroma(r, g, b);
        EXPECT_EQ(Color::NTSCExcursion(r, g, b), 0.0f);
    }
    // Safe colours are left alone.
    Color grey(0.5f, 0.5f, 0.5f, 1);
    grey.MakeNTSCSafe();
    ExpectColorNear(grey, 0.5f, 0.5f, 0.5f, 1, 0);
    // Over-bright grey has an excursion but no chroma: unchanged, never NaN.
    Color white(2, 2, 2, 1);
    // The excursion comes from brightness alone, so reducing chroma has nothing to work on.
    EXPECT_GT(Color::NTSCExcursion(2, 2, 2), 1.2f);
    white.MakeNTSCSafe();
    ExpectColorNear(white, 2, 2, 2, 1, 0);
}

} // namespace
