/*
 * Fixes the exact bit layouts of packed quaternions, quantized floats and range-packed vectors,
 * then bounds the error of decoding them. The known-code tables catch any change to field order,
 * width or rounding, which a round trip alone would miss because encoder and decoder could change
 * together. Other cases feed NaN, infinity, empty ranges, out-of-range values and arbitrary codes,
 * and expect a defined result for each. Encode normalises its argument in place, so tests that
 * still need the input pass a copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/CompressedQuaternion.h"
#include "core/math/Quantize.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

namespace {

constexpr float kPi = 3.14159265f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Angle in radians between the rotations of two unit quaternions.
float RotationError(const Quaternion& a, const Quaternion& b)
{
    // q and -q are the same rotation, hence the absolute value. Rounding can push the dot product
    // just above 1, where acos would return NaN, hence the cap.
    float d = std::fabs(a.Dot(b));
    return 2.0f * std::acos(std::fmin(d, 1.0f));
}

TEST(CompressedQuaternionTest, KnownCodes)
{
    const float h = 0.7071068f;
    struct Case {
        const char* name;
        Quaternion q;
        uint32_t code;
    };
    // The 32 bits hold three sign bits, an 11-bit w index from bit 3 and an 18-bit direction index
    // from bit 14. For a quarter turn sqrt(1 - 0.7071) * 2047 is 1107.8, which fits the truncated
    // index 1107. The direction 260100 is 510 * 510, and adding 2 * 510 gives the last one,
    // 261120.
    const Case cases[] = {
        {"identity", {0, 0, 0, 1}, 0},
        {"+90 about +Y: pitch row 0", {0, h, 0, h}, 1107u << 3},
        {"+90 about -Y: y sign", {0, -h, 0, h}, 1107u << 3 | 2},
        {"+90 about +X: last index 261120", {h, 0, 0, h}, 1107u << 3 | 261120u << 14},
        {"+90 about +Z: horizon row, yaw 0", {0, 0, h, h}, 1107u << 3 | 260100u << 14},
        {"-90 about +Z: z sign", {0, 0, -h, h}, 1107u << 3 | 260100u << 14 | 4},
        {"180 about +Y", {0, 1, 0, 0}, 2047u << 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = c.q;
        EXPECT_EQ(CompressedQuaternion::Encode(q), c.code);
        Quaternion neg = -c.q;
        // Negation normally yields the same code, because the sign of w picks one of the two
        // forms. With w zero that sign cannot choose, so the half turn is left out.
        if (c.q.w != 0.0f) {
            EXPECT_EQ(CompressedQuaternion::Encode(neg), c.code);
        }
        Quaternion back;
        CompressedQuaternion::Decode(back, c.code);
        EXPECT_LT(RotationError(back, c.q), 0.002f);
    }
    // The last direction index must fit the 18 bits left above bit 14, or the shift would lose its
    // top bits.
    EXPECT_LT(261120u, 1u << 18);
}

TEST(CompressedQuaternionTest, EncodeLeavesInputNormalised)
{
    // The length is 2 * sqrt(2), so the components drop from 2 to 0.7071 and the code equals that
    // of the unit quaternion.
    Quaternion q(0, 2, 0, 2);
    uint32_t code = CompressedQuaternion::Encode(q);
    EXPECT_NEAR(q.y, 0.7071068f, 1e-6f);
    EXPECT_NEAR(q.w, 0.7071068f, 1e-6f);
    EXPECT_EQ(code, 1107u << 3);
}

TEST(CompressedQuaternionTest, ZeroWIndexDecodesToIdentity)
{
    // Each code has bits 3 to 13 clear, while some set sign or direction bits; those must be
    // ignored. Presetting q to 1,2,3,4 shows that Decode really writes the result.
    for (uint32_t code : {0u, 7u, 0xFFFFC007u, 0x12340000u, 0xFFFFC000u | 5u}) {
        Quaternion q(1, 2, 3, 4);
        CompressedQuaternion::Decode(q, code);
        EXPECT_EQ(q, Quaternion::Identity) << std::hex << code;
    }
}

TEST(CompressedQuaternionTest, GridRoundTripWithinOneStep)
{
    float worst = 0.0f, worstWide = 0.0f;
    for (int ia = 0; ia <= 12; ++ia) {
        // Angles run from -2 pi to 2 pi in steps of pi/3, so w = cos(angle/2) takes both signs and
        // reaches -1 and 1.
        const float angle = -2 * kPi + static_cast<float>(ia) * (4 * kPi / 12);
        for (int ip = 0; ip <= 8; ++ip) {
            const float pitch = -kPi / 2 + static_cast<float>(ip) * (kPi / 8);
            for (int iy = 0; iy < 16; ++iy) {
                const float yaw = static_cast<float>(iy) * (2 * kPi / 16);
                const Vector3 axis(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
                const Quaternion q(axis, angle);

                // Encode may modify its argument, so it gets a copy and q stays the reference for
                // both error measurements.
                Quaternion work = q, back;
                CompressedQuaternion::Decode(back, CompressedQuaternion::Encode(work));
                EXPECT_NEAR(back.Dot(back), 1.0f, 1e-5f);
                worst = std::fmax(worst, RotationError(back, q));

                Quaternion wide;
                CompressedQuaternion::DecodeWide(wide, CompressedQuaternion::EncodeWide(q));
                worstWide = std::fmax(worstWide, RotationError(wide, q));
                // The wide code keeps the signs, so the quaternion itself comes back.
                EXPECT_GT(wide.Dot(q), 0.999f);
            }
        }
    }
    // One w step (1/2047) and one pitch row (90/510 degrees) bound the error.
    EXPECT_LT(worst, 0.01f);
    EXPECT_LT(worstWide, 0.0015f);
}

TEST(CompressedQuaternionTest, WideCodes)
{
    const float h = 0.7071068f;
    Quaternion q(0, h, 0, h);
    // The wide code uses four sign bits, with w at 8, and puts the w index at bit 4. Negating q
    // flips y and w, which adds 2 and 8 instead of giving the same code.
    EXPECT_EQ(CompressedQuaternion::EncodeWide(q), 2216u << 4);
    EXPECT_EQ(CompressedQuaternion::EncodeWide(-q), 2216u << 4 | 2 | 8);
    EXPECT_EQ(q, Quaternion(0, h, 0, h)); // not changed

    EXPECT_EQ(CompressedQuaternion::EncodeWide(Quaternion(0, 0, 0, 1)), 0u);
    EXPECT_EQ(CompressedQuaternion::EncodeWide(Quaternion(0, 0, 0, -1)), 8u);
    Quaternion back;
    CompressedQuaternion::DecodeWide(back, 8u, 0u);
    EXPECT_EQ(back, Quaternion(0, 0, 0, -1));
    // The low word comes first. Its w index is zero, so the direction bits in the high word have
    // no effect.
    CompressedQuaternion::DecodeWide(back, 0u, 0xFFFFu);
    EXPECT_EQ(back, Quaternion(0, 0, 0, 1));

    // The top 16 bits stay zero even for the last direction index.
    uint64_t code = CompressedQuaternion::EncodeWide(Quaternion(h, 0, 0, h));
    EXPECT_EQ(code >> 48, 0u);
    // 65534 * 65534 + 131068 equals 65534 * 65536, or 4294836224, which still fits the 32-bit
    // direction field starting at bit 16.
    EXPECT_EQ((code >> 16) & 0xFFFFFFFFu, 65534ull * 65534ull + 131068ull);

    Quaternion neg(-0.2f, 0.3f, -0.4f, -0.8f);
    neg.Normalize();
    CompressedQuaternion::DecodeWide(back, CompressedQuaternion::EncodeWide(neg));
    EXPECT_NEAR(back.x, neg.x, 1e-3f);
    EXPECT_NEAR(back.y, neg.y, 1e-3f);
    EXPECT_NEAR(back.z, neg.z, 1e-3f);
    EXPECT_NEAR(back.w, neg.w, 1e-3f);
}

TEST(CompressedQuaternionTest, BadInputEncodesAsIdentity)
{
    for (Quaternion q : {Quaternion(kNaN, 0, 0, 1), Quaternion(0, kInf, 0, 1), Quaternion(0, 0, 0, 0)}) {
        Quaternion work = q;
        EXPECT_EQ(CompressedQuaternion::Encode(work), 0u);
        // The mask drops the four sign bits, which bad input is allowed to set; the w index and
        // direction must be zero.
        EXPECT_EQ(CompressedQuaternion::EncodeWide(q) & ~uint64_t(15), 0u);
    }
    // Every 32-bit garbage code decodes to a finite unit quaternion.
    for (uint32_t code : {0xFFFFFFFFu, 0xFFFFFFF8u, 0x00003FF8u, 0x80000008u}) {
        // 0xFFFFFFFF carries direction 262143, beyond the last valid index 261120, so Decode has
        // to cope with indices that Encode does not produce.
        Quaternion q;
        CompressedQuaternion::Decode(q, code);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
    }
    Quaternion q;
    CompressedQuaternion::DecodeWide(q, 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
}

TEST(QuantizeTest, QuantizeTable)
{
    struct Case {
        float value;
        uint32_t bits;
        float min, max;
        int32_t code;
    };
    // The value is clamped to the range, scaled by 2^bits - 1 and truncated: 0.25 at 10 bits is
    // 255.75, giving 255. Non-finite or huge values, an empty range and zero bits give 0. At 32
    // bits the full code has all bits set, which reads as -1 in int32_t.
    const Case cases[] = {
        {1.5f, 8, 0, 1, 255},   {kNaN, 8, 0, 1, 0},   {0.5f, 8, 1, 0, 127}, {0.5f, 8, 0, 1, 127},
        {-3.0f, 8, 0, 1, 0},    {1.0f, 8, 0, 1, 255}, {kInf, 16, 0, 1, 0},  {2e30f, 16, -1, 3e30f, 0},
        {0.25f, 10, 0, 1, 255}, {5.0f, 8, 5, 5, 0},   {0.5f, 0, 0, 1, 0},   {1.0f, 32, 0, 1, -1},
        {0.5f, 8, kNaN, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuantizeFloat(c.value, c.bits, c.min, c.max), c.code)
            << c.value << " bits " << c.bits << " [" << c.min << ", " << c.max << "]";
}

TEST(QuantizeTest, DequantizeTable)
{
    // Only the low 8 bits count: 300 - 256 = 44.
    EXPECT_EQ(DequantizeFloat(300, 8, 0, 1), DequantizeFloat(44, 8, 0, 1));
    EXPECT_FLOAT_EQ(DequantizeFloat(44, 8, 0, 1), 44.0f / 255.0f);
    // Reversed bounds are put in order first, so the full code gives the larger bound, 1, and not
    // the second argument.
    EXPECT_EQ(DequantizeFloat(255, 8, 1, 0), 1.0f);
    EXPECT_EQ(DequantizeFloat(0, 8, -2, 2), -2.0f);
    EXPECT_EQ(DequantizeFloat(7, 0, -2, 2), -2.0f);
    for (int code = 0; code < 1024; code += 37) {
        // Truncation may land one code below after the float round trip.
        float v = DequantizeFloat(code, 10, -4, 6);
        int32_t again = QuantizeFloat(v, 10, -4, 6);
        EXPECT_TRUE(again == code || again == code - 1) << code;
    }
}

TEST(QuantizeTest, FixedToFloatTable)
{
    struct Case {
        uint32_t value, bits;
        float expect;
    };
    // The low 16 bits are read as signed and divided by 2^bits: 0xFF80 is -128, and -128/256 is
    // -0.5. 0x1FF80 gives the same because higher bits are dropped. A count of 40 must work
    // although it exceeds the width of a 32-bit shift.
    const Case cases[] = {
        {0xFF80, 8, -0.5f},    {0x0180, 8, 1.5f},  {0x0000, 8, 0.0f},   {0x7FFF, 0, 32767.0f},  {0x8000, 0, -32768.0f},
        {0xFFFF, 4, -0.0625f}, {0x0003, 2, 0.75f}, {0x1FF80, 8, -0.5f}, {0x0001, 40, 0x1p-40f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedToFloat(c.value, c.bits), c.expect) << std::hex << c.value << " F=" << std::dec << c.bits;
}

TEST(QuantizeTest, IsValidFloat)
{
    EXPECT_TRUE(IsValidFloat(0.0f));
    EXPECT_TRUE(IsValidFloat(-9.9e29f));
    // The limit is exclusive: magnitudes must be below 1e30.
    EXPECT_FALSE(IsValidFloat(1e30f));
    EXPECT_FALSE(IsValidFloat(-1e30f));
    EXPECT_FALSE(IsValidFloat(kNaN));
    EXPECT_FALSE(IsValidFloat(kInf));
    EXPECT_EQ(FloatIdentity(-3.25f), -3.25f);
}

TEST(PackRangeTest, FieldsAndRoundTrip)
{
    const Vector3 min(-1, 0, 10), max(1, 4, 20);
    // The corners give the full fields.
    EXPECT_EQ(max.PackRange32(min, max), 0xFFFFFFFFu);
    EXPECT_EQ(min.PackRange32(min, max), 0u);
    EXPECT_EQ(max.PackRange24(min, max), 0x00FFFFFFu);
    EXPECT_EQ(max.PackRange16(min, max), 0xFFFFu);
    EXPECT_EQ(Vector2(1, 1).PackRange32(Vector2(0, 0), Vector2(1, 1)), 0xFFFFFFFFu);

    // Fields by hand: x 0.5 of its range, y 0.25, z 0.75; rounded toward zero.
    const Vector3 p(0, 1, 17.5f);
    // Fields are 10, 11 and 11 bits from x upward: 511.5, 511.75 and 1535.25 truncate to 511, 511
    // and 1535. The 24-bit form uses 8 bits each, the 16-bit form 5, 6 and 5.
    EXPECT_EQ(p.PackRange32(min, max), 511u | 511u << 10 | 1535u << 21);
    EXPECT_EQ(p.PackRange24(min, max), 127u | 63u << 8 | 191u << 16);
    EXPECT_EQ(p.PackRange16(min, max), 15u | 15u << 5 | 23u << 11);
    EXPECT_EQ(Vector2(0.5f, 0.25f).PackRange32(Vector2(0, 0), Vector2(1, 1)), 32767u | 16383u << 16);

    Vector3 back;
    back.UnpackRange32(p.PackRange32(min, max), min, max);
    // Truncation loses less than one step, so each tolerance is the axis range divided by the
    // largest field value.
    EXPECT_NEAR(back.x, p.x, 2.0f / 1023);
    EXPECT_NEAR(back.y, p.y, 4.0f / 2047);
    EXPECT_NEAR(back.z, p.z, 10.0f / 2047);
    back.UnpackRange24(p.PackRange24(min, max), min, max);
    EXPECT_NEAR(back.z, p.z, 10.0f / 255);
    back.UnpackRange16(p.PackRange16(min, max), min, max);
    EXPECT_NEAR(back.y, p.y, 4.0f / 63);
    Vector2 back2;
    back2.UnpackRange32(Vector2(0.5f, 0.25f).PackRange32(Vector2(0, 0), Vector2(1, 1)), Vector2(0, 0), Vector2(1, 1));
    EXPECT_NEAR(back2.x, 0.5f, 1.0f / 65535);
    EXPECT_NEAR(back2.y, 0.25f, 1.0f / 65535);
}

TEST(PackRangeTest, OutOfRangePointsAreClampedNotSpilled)
{
    const Vector3 min(0, 0, 0), max(1, 1, 1);
    // x beyond the range fills its own field only.
    EXPECT_EQ(Vector3(3, 0, 0).PackRange32(min, max), 1023u);
    // The negative x clamps to 0 and leaves y intact: 0.5 * 2047 = 1023.5, truncated to 1023.
    EXPECT_EQ(Vector3(-3, 0.5f, 0).PackRange32(min, max), 1023u << 10);
    EXPECT_EQ(Vector3(2, 0, 0).PackRange24(min, max), 255u);
    EXPECT_EQ(Vector3(0, 2, 0).PackRange16(min, max), 63u << 5);
    EXPECT_EQ(Vector2(5, 0).PackRange32(Vector2(0, 0), Vector2(1, 1)), 65535u);
    EXPECT_EQ(Vector3(kNaN, 0, 0).PackRange32(min, max), 0u);
    // An empty range packs 0.
    EXPECT_EQ(Vector3(1, 1, 1).PackRange32(Vector3(1, 1, 1), Vector3(1, 1, 1)), 0u);
}

} // namespace
