/*
 * Samples keyframed curves of handles, colours, polar coordinates, text and enumerations, and
 * checks how each blends or switches between keys. Small helpers build a curve from a key list,
 * sample it at one time and compare the outcome, which lets the main test be a table of named
 * predicates. The later tests compare colour and polar fields with plain float curves, look at
 * curves without keys and additive output, and follow how UpdateRecipTimes replaces unknown
 * tangent modes before sampling.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "../support/HandleCacheTest.h"
#include "../support/KeyframeTestCurves.h"
#include "meta/ScriptEnum.h"
#include "propertyset/PropertySet.h"

using namespace animvalues_test;

namespace {

// Stricter than == for floats: 0.0 and -0.0 differ here, while a NaN matches an identical NaN.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

ScriptEnum Enum(const char* text)
{
    ScriptEnum value;
    value.mCurValue = text;
    return value;
}

// One row of the table: what it shows and whether it holds.
struct Row {
    const char* what;
    std::function<bool()> holds;
};

// Serves the types compared with ==; for Polar, overload resolution prefers the non-template
// version below.
template <class T>
bool Same(const T& a, const T& b)
{
    return a == b;
}

// Compares the three fields exactly, without tolerance and without treating angles a full turn
// apart as equal.
bool Same(const Polar& a, const Polar& b)
{
    return a.mR == b.mR && a.mTheta == b.mTheta && a.mPhi == b.mPhi;
}

template <class T>
bool SamplesTo(const std::vector<Key<T>>& keys, float time, const T& expected)
{
    KeyframedValue<T> curve = MakeCurve<T>(keys);
    return Same(ValueAt(curve, time), expected);
}

// Compares only the text of the enumeration, the one field that Enum fills in.
bool EnumAt(const std::vector<Key<ScriptEnum>>& keys, float time, const char* expected)
{
    KeyframedValue<ScriptEnum> curve = MakeCurve<ScriptEnum>(keys);
    return ValueAt(curve, time).mCurValue == expected;
}

} // namespace

class ValueTypeSamplingTest : public HandleCacheTest {};

using SetHandle = Handle<PropertySet>;

// Handle keys A, B, C at 0, 1 and 2 s with the modes given.
bool HandleAt(int modeA, int modeB, float time, const char* expected)
{
    // The third key is a fixed knot, which gives a smooth second key a following key to reach:
    // that is how c.prop can appear between 0 and 1 s.
    auto curve = MakeCurve<SetHandle>(
        {{0, SetHandle("a.prop"), modeA}, {1, SetHandle("b.prop"), modeB}, {2, SetHandle("c.prop"), K}});
    return ValueAt(curve, time).GetObjectName() == expected;
}

// The switching and blending rules of the value types that are not numbers
// or rotations, one row each.
TEST_F(ValueTypeSamplingTest, RulesByTypeAndTangentMode)
{
    // The text rows capture these strings by reference. That holds because the rows are run inside
    // this same function, before the strings go out of scope.
    const String a("A"), b("B"), c("C");
    const Row rows[] = {
        {"handles between knots: the right key at once", [] { return HandleAt(K, K, 0.1f, "b.prop"); }},
        {"handles before a smooth key: the key after it", [] { return HandleAt(K, M, 0.1f, "c.prop"); }},
        {"handles before a flat key: the left key", [] { return HandleAt(K, F, 0.9f, "a.prop"); }},
        {"handles after a stepped key: the left key", [] { return HandleAt(S, K, 0.9f, "a.prop"); }},
        {"handles after an unknown key: the right key", [] { return HandleAt(U, U, 0.1f, "b.prop"); }},
        {"handles before the first key", [] { return HandleAt(K, K, -1.0f, "a.prop"); }},
        {"handles at the first key: already the second", [] { return HandleAt(K, K, 0.0f, "b.prop"); }},
        {"handles at the second key: already the third", [] { return HandleAt(K, K, 1.0f, "c.prop"); }},
        {"handles at and after the last key", [] { return HandleAt(K, K, 2.0f, "c.prop"); }},
        {"colour knots meet halfway, alpha too",
         [] {
             // Keys written without a mode behave as knots in this table.
             return SamplesTo<Color>({{0, Color(0, 0, 0, 0)}, {1, Color(1, 1, 1, 1)}}, 0.5f, Color(.5f, .5f, .5f, .5f));
         }},
        {"colour before the first key",
         [] {
             return SamplesTo<Color>({{1, Color(1, 0, 0, 1)}, {2, Color(0, 1, 0, 1)}}, 0.0f, Color(1, 0, 0, 1));
         }},
        {"polar angles do not wrap: 350 to 10 passes 180",
         [] {
             // Halfway is (350 + 10) / 2 = 180; the short way round would pass through 0. The
             // radius gives (1 + 3) / 2 = 2 and the last angle (0 + 20) / 2 = 10.
             return SamplesTo<Polar>({{0, Polar(1, 350, 0)}, {1, Polar(3, 10, 20)}}, 0.5f, Polar(2, 180, 10));
         }},
        {"polar stepped holds",
         [] {
             return SamplesTo<Polar>({{0, Polar(1, 2, 3), S}, {1, Polar(4, 5, 6)}}, 0.9f, Polar(1, 2, 3));
         }},
        {"text knots: just before the middle",
         [&] {
             return SamplesTo<String>({{0, a}, {1, b}}, 0.49f, a);
         }},
        {"text knots: the middle gives the right key",
         [&] {
             return SamplesTo<String>({{0, a}, {1, b}}, 0.5f, b);
         }},
        {"text smooth switches at the same point",
         [&] {
             return SamplesTo<String>({{0, a, M}, {1, b, M}}, 0.5f, b);
         }},
        {"text flat, just before the middle",
         [&] {
             return SamplesTo<String>({{0, a, F}, {1, b, F}}, 0.49f, a);
         }},
        {"text unknown modes switch at the middle",
         [&] {
             return SamplesTo<String>({{0, a, U}, {1, b, U}}, 0.6f, b);
         }},
        {"text stepped holds",
         [&] {
             return SamplesTo<String>({{0, a, S}, {1, b, K}}, 0.99f, a);
         }},
        {"text after the last key",
         [&] {
             return SamplesTo<String>({{0, a}, {1, b}, {2, c}}, 7.0f, c);
         }},
        {"enumerations switch as their text",
         [] {
             // The keys are 2 s apart, so 1.0 s is fraction 0.5 and already gives the right key.
             // The switch depends on the fraction of the interval, not on seconds.
             return EnumAt({{0, Enum("calm")}, {2, Enum("angry")}}, 1.0f, "angry");
         }},
        {"enumerations before the middle",
         [] {
             // 0.9 s is fraction 0.45, still below the middle.
             return EnumAt({{0, Enum("calm")}, {2, Enum("angry")}}, 0.9f, "calm");
         }},
    };
    // EXPECT lets the loop go on after a failing row, and the row's text identifies it in the
    // output.
    for (const Row& row : rows)
        EXPECT_TRUE(row.holds()) << row.what;
}

// Colour and polar fields follow the float rules to the bit, mode by mode.
TEST_F(ValueTypeSamplingTest, FieldsSampleExactlyAsFloatCurves)
{
    // Stepped is left out; the other four modes are tried in all 16 left and right pairs.
    const int modes[] = {U, K, M, F};
    // The intervals are uneven, 0.7, 1.2 and 0.3 s, so a curve using the wrong reciprocal time
    // would not go unnoticed as it could with 1 s spacing.
    const float times[] = {0.0f, 0.7f, 1.9f, 2.2f};
    const float reds[] = {0.3f, -2.1f, 5.7f, 0.4f};
    const float alphas[] = {1.0f, 0.25f, 0.5f, 0.125f};
    for (int leftMode : modes) {
        for (int rightMode : modes) {
            std::vector<Key<Color>> colours;
            std::vector<Key<Polar>> polars;
            std::vector<Key<float>> red, alpha;
            for (int i = 0; i < 4; ++i) {
                // Only the two middle keys take the modes under test. The outer keys stay smooth
                // and supply the neighbours that a spline between the middle keys needs.
                const int mode = i == 1 ? leftMode : (i == 2 ? rightMode : M);
                colours.push_back({times[i], Color(reds[i], 0, 0, alphas[i]), mode});
                // The channels are crossed on purpose: the radius gets the alpha values and the
                // first angle the red ones, so both can be compared with the colour below.
                polars.push_back({times[i], Polar(alphas[i], reds[i], -reds[i]), mode});
                red.push_back({times[i], reds[i], mode});
                alpha.push_back({times[i], alphas[i], mode});
            }
            auto colourCurve = MakeCurve<Color>(colours);
            auto polarCurve = MakeCurve<Polar>(polars);
            auto redCurve = MakeCurve<float>(red);
            auto alphaCurve = MakeCurve<float>(alpha);
            // 0.3 lies in the first interval, where leftMode belongs to the right-hand key. The
            // other three times lie between the middle keys, at 0.7 and 1.9 s, where both chosen
            // modes matter.
            for (float t : {0.3f, 1.0f, 1.3f, 1.8f}) {
                const Color colour = ValueAt(colourCurve, t);
                const Polar polar = ValueAt(polarCurve, t);
                EXPECT_TRUE(SameBits(colour.r, ValueAt(redCurve, t))) << leftMode << rightMode << " t " << t;
                EXPECT_TRUE(SameBits(colour.a, ValueAt(alphaCurve, t))) << leftMode << rightMode << " t " << t;
                // The colour fields have just been compared with the float curves, so matching
                // them ties the polar fields to the same float results.
                EXPECT_TRUE(SameBits(polar.mR, colour.a));
                EXPECT_TRUE(SameBits(polar.mTheta, colour.r));
            }
        }
    }
}

// All zeros, alpha and radius included, unlike the types' defaults; an
// additive colour or polar is stored as sampled.
TEST_F(ValueTypeSamplingTest, EmptyCurvesAndAdditiveValues)
{
    KeyframedValue<Color> noColour;
    // The default minimum has alpha 1, which shows that the alpha 0 sampled below does not come
    // from a default colour.
    EXPECT_EQ(noColour.mMinVal, Color(0, 0, 0, 1));
    // The record starts with nines and a contribution of 0.5, so stale content would show. The
    // requested weight 0.7 must not come through either: without keys the contribution is 0.
    const ComputedValue<Color> empty = SampleAt(noColour, 1.0f, 0.7f, {Color(9, 9, 9, 9), Color(9, 9, 9, 9), 0.5f});
    EXPECT_EQ(empty.mValue, Color(0, 0, 0, 0));
    EXPECT_EQ(empty.mContribution, 0.0f);
    KeyframedValue<Polar> noPolar;
    EXPECT_EQ(ValueAt(noPolar, 0.0f).mR, 0.0f);
    KeyframedValue<String> noText;
    noText.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    ComputedValue<String> start;
    // Even without keys an additive curve writes its additive slot, so the old text must be gone
    // afterwards.
    start.mAdditiveValue = "old";
    EXPECT_EQ(SampleAt(noText, 0.0f, 1.0f, start).mAdditiveValue, "");

    auto polars = MakeCurve<Polar>({{0, Polar(2, 4, 6)}});
    polars.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    // Weight 0.3 must not scale the result: a scaled radius would be 0.6 and a scaled last angle
    // 1.8, but 2 and 6 are expected. The contribution is 0 because the output went to the additive
    // slot.
    const ComputedValue<Polar> polar = SampleAt(polars, 0.0f, 0.3f);
    EXPECT_EQ(polar.mAdditiveValue.mR, 2.0f);
    EXPECT_EQ(polar.mAdditiveValue.mPhi, 6.0f);
    EXPECT_EQ(polar.mContribution, 0.0f);
    EXPECT_EQ(polar.mValue.mR, 0.0f); // untouched
    auto colours = MakeCurve<Color>({{0, Color(1, 0.5f, 0.25f, 1)}});
    colours.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    EXPECT_EQ(SampleAt(colours, 0.0f, 0.3f).mAdditiveValue, Color(1, 0.5f, 0.25f, 1));
}

// UpdateRecipTimes settles unknown modes: a text holds to the next key, an
// enumeration that interpolates becomes a knot and switches halfway.
TEST_F(ValueTypeSamplingTest, UnknownModesSettleByType)
{
    // The last field of each key is its interpolation flag. Text settles to stepped even with the
    // flag set.
    auto text = MakeCurve<String>({{0, String("first"), U, true}, {1, String("second"), U, true}});
    // This has to come before sampling. Left unknown, the text would switch at the middle, as the
    // table above shows, and 0.99 s would already give the second key.
    text.UpdateRecipTimes();
    EXPECT_EQ(text.mSamples[0].mTangentMode, eTangentStepped);
    EXPECT_EQ(ValueAt(text, 0.99f), "first");
    EXPECT_EQ(ValueAt(text, 1.0f), "second");

    auto mood = MakeCurve<ScriptEnum>({{0, Enum("first"), U, true}, {1, Enum("second"), U, true}});
    mood.UpdateRecipTimes();
    EXPECT_EQ(mood.mSamples[0].mTangentMode, eTangentKnot);
    // 0.5 s is exactly the middle, where a knot switches to the right key; a stepped key would
    // still hold the first text.
    EXPECT_EQ(ValueAt(mood, 0.5f).mCurValue, "second");

    // The flags differ between the two keys, and so do the settled modes: the key that does not
    // interpolate becomes stepped, the one that does becomes a knot. The choice is made key by
    // key, not once for the curve.
    auto still = MakeCurve<Color>({{0, Color(), U, false}, {1, Color(1, 1, 1, 1), U, true}});
    still.UpdateRecipTimes();
    EXPECT_EQ(still.mSamples[0].mTangentMode, eTangentStepped);
    EXPECT_EQ(still.mSamples[1].mTangentMode, eTangentKnot);
}
