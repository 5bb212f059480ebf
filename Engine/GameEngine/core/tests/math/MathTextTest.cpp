/*
 * Pins down how math values turn into text and bytes and back. Format and Parse wrap the
 * float-list functions of MathText, and the tables built on them fix six decimals, comma
 * separation and the filling of missing numbers; later tests expect the same from ToString and
 * FromString of the value types. ExpectTextRoundTrips is run once under the locale in force and
 * once while a CommaLocale object holds a comma-decimal locale, so conversions that follow the
 * process locale fail the second run. The last two tests cover serialized byte layouts and the
 * limit on a repeated console message.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/math/Color.h"
#include "core/math/MathText.h"
#include "core/math/Polar.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

namespace {

std::string Format(std::initializer_list<float> values)
{
    return MathText::FormatFloats(values.begin(), static_cast<int>(values.size()));
}

template <int N>
std::array<float, N> Parse(const std::string& text)
{
    std::array<float, N> out;
    // The fill value is a sentinel: a slot that ParseFloats leaves unwritten shows up as -99
    // instead of passing by chance as 0.
    out.fill(-99);
    MathText::ParseFloats(text, out.data(), N);
    return out;
}

TEST(MathTextTest, FormatTable)
{
    EXPECT_EQ(Format({1, 0.5f, 0, 1}), "1.000000,0.500000,0.000000,1.000000");
    // 123456.789f is stored as 123456.7890625, a tie at the sixth decimal that goes to the even
    // digit and prints as 123456.789062, while 1e-7f rounds down to zero.
    EXPECT_EQ(Format({-2.25f, 1e-7f, 123456.789f}), "-2.250000,0.000000,123456.789062");
    EXPECT_EQ(Format({}), "");
    EXPECT_EQ(Format({-0.0f}), "-0.000000");
    EXPECT_EQ(Format({std::numeric_limits<float>::infinity()}), "inf");
}

TEST(MathTextTest, FormatMatchesPrintfInTheCLocale)
{
    // Halfway cases, large and tiny magnitudes.
    const float values[] = {0.0078125f, 0.0000005f, 2.5e-6f, 1.5f, 3.4e38f, -1e20f, 0.1f, 1234.5678f, 1e-45f};
    for (float v : values) {
        char expect[128];
        std::snprintf(expect, sizeof(expect), "%f", static_cast<double>(v));
        EXPECT_EQ(Format({v}), expect);
    }
}

TEST(MathTextTest, ParseRepeatsTheLastNumber)
{
    using A3 = std::array<float, 3>;
    using A4 = std::array<float, 4>;
    // Slots past the end of the text take the last number read, so "1,2" gives 1,2,2. A field that
    // is present but empty or not a number gives 0 instead: "1,,3" is 1,0,3 and "abc,2,x" is
    // 0,2,0.
    EXPECT_EQ(Parse<3>("1,2"), (A3{1, 2, 2}));
    EXPECT_EQ(Parse<4>("5"), (A4{5, 5, 5, 5}));
    EXPECT_EQ(Parse<4>("0.5"), (A4{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Parse<4>("1,0,0"), (A4{1, 0, 0, 0}));
    EXPECT_EQ(Parse<3>(""), (A3{0, 0, 0}));
    EXPECT_EQ(Parse<3>("abc,2,x"), (A3{0, 2, 0}));
    EXPECT_EQ(Parse<3>(" 1.5e1 , -2,+3 "), (A3{15, -2, 3}));
    EXPECT_EQ(Parse<3>("1,2,3,4,5"), (A3{1, 2, 3}));
    EXPECT_EQ(Parse<3>("1,,3"), (A3{1, 0, 3}));
    A3 nan = Parse<3>("nan,inf,-1e99");
    EXPECT_TRUE(std::isnan(nan[0]));
    EXPECT_EQ(nan[1], std::numeric_limits<float>::infinity());
    EXPECT_EQ(nan[2], -std::numeric_limits<float>::infinity());
    // Text after an embedded terminator is still searched for the next comma.
    const char withNul[] = {'7', '\0', '8', ',', '9'};
    float v[2];
    // The length is passed explicitly, so the five characters form two fields. The first stops at
    // the terminator and gives 7, the 8 is dropped, and the second gives 9.
    MathText::ParseFloats(withNul, sizeof(withNul), v, 2);
    EXPECT_EQ(v[0], 7.0f);
    EXPECT_EQ(v[1], 9.0f);
    MathText::ParseFloats(nullptr, 0, v, 2);
    EXPECT_EQ(v[0], 0.0f);
}

TEST(MathTextTest, RoundTripOfValueTypes)
{
    const Vector3 v(1.5f, -2.25f, 1000.125f);
    const float vf[3] = {v.x, v.y, v.z};
    float back[3];
    MathText::ParseFloats(MathText::FormatFloats(vf, 3), back, 3);
    EXPECT_TRUE(Vector3::Equivalent(Vector3(back[0], back[1], back[2]), v));
    // Six decimals keep what the equivalence tests compare.
    const float q[4] = {0.1234567f, -0.7654321f, 0.3333333f, 0.5f};
    float qb[4];
    MathText::ParseFloats(MathText::FormatFloats(q, 4), qb, 4);
    // 5e-7 is half a unit of the sixth decimal, the error that rounding to six decimals can
    // introduce.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(qb[i], q[i], 5e-7f);
}

// Builds a comma-decimal locale when the machine has none installed.
class CommaLocale {
public:
    // Tries installed locales first, then compiles de_DE into the temporary directory and points
    // LOCPATH there so that setlocale can find it. A failed step returns with mActive false, which
    // the test reads through Active() to decide on a skip.
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
            if (Try(name))
                return;
        }
        if (std::system("command -v localedef >/dev/null 2>&1") != 0)
            return;
        const std::string out = mDir.path() + "/de_DE.UTF-8";
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + out + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return;
        const char* old = std::getenv("LOCPATH");
        // Copied because the setenv below may invalidate the pointer that getenv returned.
        if (old)
            mOldLocPath = old;
        // Tells an unset variable from one set to an empty string, so the destructor knows whether
        // to restore or to unset it.
        mHadLocPath = old != nullptr;
        setenv("LOCPATH", mDir.path().c_str(), 1);
        mSetLocPath = true;
        Try("de_DE.UTF-8");
    }
    // The body runs before mDir is destroyed, so neither the locale nor LOCPATH refers to the
    // directory by then. The locale is process-wide, and leaving it set would change number
    // formatting in later tests.
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        if (mSetLocPath) {
            if (mHadLocPath)
                setenv("LOCPATH", mOldLocPath.c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
    }
    bool Active() const { return mActive; }

private:
    bool Try(const char* name)
    {
        if (!std::setlocale(LC_ALL, name))
            return false;
        // A locale that loads need not use a decimal comma, so printing 1.5 decides. On any other
        // result the C locale is put back before the next name is tried.
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%f", 1.5);
        mActive = std::strcmp(buf, "1,500000") == 0;
        if (!mActive)
            std::setlocale(LC_ALL, "C");
        return mActive;
    }

    velmora_test::TempDir mDir{"velmora-locale"};
    std::string mOldLocPath;
    bool mHadLocPath = false;
    bool mSetLocPath = false;
    bool mActive = false;
};

TEST(MathTextTest, ValueTypeTextTable)
{
    // One String is reused for the four types, so ToString has to replace the old content, not
    // append to it.
    String text;
    Color(1, 0.5f, 0, 1).ToString(text);
    EXPECT_EQ(text, "1.000000,0.500000,0.000000,1.000000");
    Vector3(1, -2, 0.25f).ToString(text);
    EXPECT_EQ(text, "1.000000,-2.000000,0.250000");
    Quaternion(0, 0, 0, 1).ToString(text);
    EXPECT_EQ(text, "0.000000,0.000000,0.000000,1.000000");
    Polar(2, 0.5f, -0.125f).ToString(text);
    EXPECT_EQ(text, "2.000000,0.500000,-0.125000");

    Vector3 v;
    v.FromString(String("1,2"));
    EXPECT_EQ(v, Vector3(1, 2, 2));
    v.FromString(String(""));
    EXPECT_EQ(v, Vector3(0, 0, 0));
    Quaternion q;
    q.FromString(String("5"));
    EXPECT_EQ(q, Quaternion(5, 5, 5, 5));
    Color c;
    c.FromString(String("0.5"));
    EXPECT_EQ(c, Color(0.5f, 0.5f, 0.5f, 0.5f));
    c.FromString(String("1,0,0"));
    EXPECT_EQ(c, Color(1, 0, 0, 0));
    Polar p;
    // The bad middle field gives 0 without shifting the 1 that follows it.
    p.FromString(String("3,x,1"));
    EXPECT_EQ(p.mR, 3.0f);
    EXPECT_EQ(p.mTheta, 0.0f);
    EXPECT_EQ(p.mPhi, 1.0f);
}

// Writes each value type's text and reads it back.
void ExpectTextRoundTrips()
{
    String text;
    // These components are binary fractions with at most three decimals, so six-decimal text holds
    // them exactly and Vector3 can be compared with ==.
    const Vector3 v(1.5f, -2.25f, 1000.125f);
    v.ToString(text);
    Vector3 vb;
    vb.FromString(text);
    EXPECT_EQ(vb, v);
    const Quaternion q(0.5f, -0.5f, 0.25f, 0.625f);
    q.ToString(text);
    Quaternion qb;
    qb.FromString(text);
    EXPECT_TRUE(Quaternion::Equivalent(qb, q));
    const Color c(0.125f, 0.5f, 2.75f, 1);
    c.ToString(text);
    Color cb;
    cb.FromString(text);
    EXPECT_TRUE(Color::Equivalent(cb, c));
    const Polar p(3.5f, -1.25f, 0.5f);
    p.ToString(text);
    Polar pb;
    pb.FromString(text);
    EXPECT_TRUE(Polar::Equivalent(pb, p));
    // Values that six decimals cannot hold still compare equivalent where the
    // equivalence has a tolerance.
    const Vector3 fine(0.1234567f, -0.7654321f, 12.3456789f);
    fine.ToString(text);
    vb.FromString(text);
    EXPECT_TRUE(Vector3::Equivalent(vb, fine));
}

TEST(MathTextTest, ValueTypeTextRoundTrips)
{
    ExpectTextRoundTrips();
}

TEST(MathTextTest, IndependentOfTheProcessLocale)
{
    CommaLocale locale;
    // The skip leaves the test early, but the destructor of locale still restores the environment.
    if (!locale.Active())
        GTEST_SKIP() << "no comma-decimal locale on this machine";
    EXPECT_EQ(Format({1.5f, -0.25f}), "1.500000,-0.250000");
    EXPECT_EQ(Parse<3>("1.5,2"), (std::array<float, 3>{1.5f, 2, 2}));
    // atof under this locale would read "1,5" as one number.
    EXPECT_EQ(Parse<2>("1,5"), (std::array<float, 2>{1, 5}));
    String text;
    Color(1, 0.5f, 0, 1).ToString(text);
    EXPECT_EQ(text, "1.000000,0.500000,0.000000,1.000000");
    ExpectTextRoundTrips();
}

TEST(MathBytesTest, SerializedFormsAreLittleEndianFloats)
{
    // Sized for Transform, which holds 16 bytes of rotation followed by 12 of position, so the
    // smaller types fit the same buffer.
    unsigned char bytes[Transform::kSerializedSize];
    Vector3(1, -2, 0.5f).WriteBytes(bytes);
    // 1.0f is 0x3F800000, stored low byte first as 00 00 80 3F; -2 is 0xC0000000 and 0.5 is
    // 0x3F000000.
    const unsigned char v3[12] = {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F};
    EXPECT_EQ(0, std::memcmp(bytes, v3, 12));
    Vector3 v;
    v.ReadBytes(bytes);
    EXPECT_EQ(v, Vector3(1, -2, 0.5f));

    const Quaternion q(0.25f, -0.5f, 0.75f, -1.0f);
    q.WriteBytes(bytes);
    const unsigned char q4[16] = {0, 0, 0x80, 0x3E, 0, 0, 0, 0xBF, 0, 0, 0x40, 0x3F, 0, 0, 0x80, 0xBF};
    EXPECT_EQ(0, std::memcmp(bytes, q4, 16));
    Quaternion qb;
    qb.ReadBytes(bytes);
    EXPECT_EQ(qb, q);

    const Transform t(q, Vector3(1, -2, 0.5f));
    t.WriteBytes(bytes);
    EXPECT_EQ(0, std::memcmp(bytes, q4, 16));
    EXPECT_EQ(0, std::memcmp(bytes + 16, v3, 12));
    Transform tb;
    tb.ReadBytes(bytes);
    EXPECT_EQ(tb, t);

    // NaN payloads survive bit for bit.
    const float odd = std::bit_cast<float>(0x7FC12345u);
    Vector2(odd, 1).WriteBytes(bytes);
    Vector2 v2;
    v2.ReadBytes(bytes);
    // Compared as bits because a NaN is unequal even to itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(v2.x), 0x7FC12345u);

    Color(1, 0, 0.5f, 1).WriteBytes(bytes);
    Color c;
    c.ReadBytes(bytes);
    EXPECT_EQ(c, Color(1, 0, 0.5f, 1));
    Polar(2, 0.5f, -1).WriteBytes(bytes);
    Polar p;
    p.ReadBytes(bytes);
    EXPECT_EQ(p.mR, 2.0f);
    EXPECT_EQ(p.mPhi, -1.0f);
}

TEST(MathConsoleTest, InvalidNormalIsReportedAtMostFiftyTimes)
{
    velmora_test::ConsoleCapture capture;
    Vector2 out;
    const Vector3 bad(0, std::numeric_limits<float>::quiet_NaN(), 1);
    // Sixty calls exceed the limit of fifty however much of it was left, so the allowance is spent
    // when the loop ends.
    for (int i = 0; i < 60; ++i)
        NormalToSpherical(out, bad);
    const auto lines = capture.Lines();
    // Other tests in this run may have used part of the allowance.
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 50u);
    for (const auto& line : lines)
        EXPECT_EQ(line.text, "NormalToSpherical - given invalid normal");
    capture.Clear();
    // With the allowance spent the call prints nothing, yet it must still write (0, 0) for an
    // invalid normal.
    NormalToSpherical(out, bad);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(out, Vector2(0, 0));
}

} // namespace
