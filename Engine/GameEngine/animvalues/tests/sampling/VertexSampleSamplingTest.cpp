#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/KeyframeTestCurves.h"
#include "meta/VertexSampleDescriptions.h"
#include "support/VertexSamplePoints.h"

using namespace animvalues_test;

using velmora_test::Points;

namespace {

using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
using NormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

template <class Sample = PositionSample>
Sample MakeSample(const std::vector<Vector3>& points)
{
    return velmora_test::MakeSample<Sample>(points);
}

// What a key holds: its data, that data's reference count and its points.
struct KeyState {
    const Z6VertexSampleDataBase* data;
    int32_t references;
    std::vector<Vector3> points;
    bool operator==(const KeyState&) const = default;
};

template <class Sample>
std::vector<KeyState> KeyStates(KeyframedValue<Sample>& curve)
{
    std::vector<KeyState> states;
    for (const auto& key : curve.mSamples)
        states.push_back(
            {key.mValue.GetData(), key.mValue.HasData() ? key.mValue.GetData()->GetRefCount() : 0, Points(key.mValue)});
    return states;
}

} // namespace

// A blend of keys of two and three vertices: three vertices out, the first
// two halfway, the third half of B's. Neither key's data, count or points
// change, before or after the result is let go.
TEST(VertexSampleSamplingTest, BlendsOfDifferentCountsLeaveTheKeysAlone)
{
    auto curve = MakeCurve<PositionSample>(
        {{0, MakeSample({{0, 0, 0}, {2, 2, 2}})}, {1, MakeSample({{2, 4, 6}, {4, 4, 4}, {8, 8, 8}})}});
    const std::vector<KeyState> before = KeyStates(curve);
    {
        const ComputedValue<PositionSample> out = SampleAt(curve, 0.5f);
        EXPECT_EQ(Points(out.mValue), (std::vector<Vector3>{{1, 2, 3}, {3, 3, 3}, {4, 4, 4}}));
        EXPECT_NE(out.mValue.GetData(), curve.mSamples[0].mValue.GetData());
        EXPECT_EQ(KeyStates(curve), before);
    }
    EXPECT_EQ(KeyStates(curve), before);

    // The other way round: B's count where it has fewer, A's third vertex kept.
    auto shrinking =
        MakeCurve<PositionSample>({{0, MakeSample({{0, 0, 0}, {2, 2, 2}, {7, 7, 7}})}, {1, MakeSample({{2, 4, 6}})}});
    EXPECT_EQ(Points(ValueAt(shrinking, 0.5f)), (std::vector<Vector3>{{1, 2, 3}, {2, 2, 2}, {7, 7, 7}}));
}

// Where the curve takes a key over it shares that key's data: the ends and a
// stepped interval. The four-point rule computes a sample of its own: flat
// at both keys (P0 = R, P3 = L) it eases from 1 to 3 through 2.
TEST(VertexSampleSamplingTest, KeysTakenOverAreSharedNotCopied)
{
    auto curve = MakeCurve<PositionSample>({{0, MakeSample({{1, 1, 1}}), S}, {1, MakeSample({{3, 3, 3}}), F}});
    const Z6VertexSampleDataBase* left = curve.mSamples[0].mValue.GetData();
    const Z6VertexSampleDataBase* right = curve.mSamples[1].mValue.GetData();
    EXPECT_EQ(ValueAt(curve, -1.0f).GetData(), left);
    EXPECT_EQ(ValueAt(curve, 0.5f).GetData(), left);
    EXPECT_EQ(ValueAt(curve, 2.0f).GetData(), right);
    curve.mSamples[0].mTangentMode = F;
    const PositionSample eased = ValueAt(curve, 0.5f);
    EXPECT_EQ(Points(eased), (std::vector<Vector3>{{2, 2, 2}}));
    EXPECT_NE(eased.GetData(), left);
    EXPECT_NE(eased.GetData(), right);
    EXPECT_EQ(Points(ValueAt(curve, 0.25f)), (std::vector<Vector3>{{1.3125f, 1.3125f, 1.3125f}}));
}

// Control points beyond knot or unknown keys are blends by 2 (2L - R before,
// 2R - L after, grown to the larger count), and the segment has the left
// key's vertex count; evenly spaced points give the straight line. The keys
// are not touched.
TEST(VertexSampleSamplingTest, ExtrapolatedControlPointIsAPrivateBlend)
{
    auto curve =
        MakeCurve<PositionSample>({{0, MakeSample({{1, 2, 3}}), U}, {1, MakeSample({{2, 2, 2}, {5, 5, 5}}), U}});
    const std::vector<KeyState> before = KeyStates(curve);
    EXPECT_EQ(Points(ValueAt(curve, 0.5f)), (std::vector<Vector3>{{1.5f, 2, 2.5f}}));
    EXPECT_EQ(KeyStates(curve), before);
}

// A left key without data: past s = 0.999999 the result is the right key's
// data itself; before that a new sample of the right key's count, each
// vertex that fraction of the right key's. The empty key stays empty.
TEST(VertexSampleSamplingTest, LeftKeyWithoutData)
{
    auto curve = MakeCurve<PositionSample>({{0, PositionSample()}, {1, MakeSample({{2, 4, 6}, {8, 8, 8}})}});
    EXPECT_EQ(Points(ValueAt(curve, 0.5f)), (std::vector<Vector3>{{1, 2, 3}, {4, 4, 4}}));
    EXPECT_FALSE(curve.mSamples[0].mValue.HasData());
    // A reciprocal of 1 lets s pass 0.999999 inside the interval.
    curve.mSamples[0].mRecipTimeToNextSample = 2.0f;
    EXPECT_EQ(ValueAt(curve, 0.6f).GetData(), curve.mSamples[1].mValue.GetData());

    // A right key without data changes nothing of the left's vertices.
    auto toEmpty = MakeCurve<PositionSample>({{0, MakeSample({{2, 2, 2}})}, {1, PositionSample()}});
    EXPECT_EQ(Points(ValueAt(toEmpty, 0.5f)), (std::vector<Vector3>{{2, 2, 2}}));
    EXPECT_FALSE(toEmpty.mSamples[1].mValue.HasData());

    KeyframedValue<PositionSample> none;
    EXPECT_FALSE(ValueAt(none, 0.0f).HasData());
}

// Normals are made unit length in the four-point case only, on a private
// copy; the key they came from keeps its length.
TEST(VertexSampleSamplingTest, NormalsRenormaliseOutsideKnotBlends)
{
    auto curve = MakeCurve<NormalSample>(
        {{0, MakeSample<NormalSample>({{2, 0, 0}}), K}, {1, MakeSample<NormalSample>({{0, 2, 0}}), K}});
    EXPECT_EQ(Points(ValueAt(curve, 0.5f)), (std::vector<Vector3>{{1, 1, 0}}));
    // Flat left (P0 = R), knot right (P3 = 2R - L): (1.25, 0.75, 0) before
    // it is made unit length.
    curve.mSamples[0].mTangentMode = F;
    const ComputedValue<NormalSample> flat = SampleAt(curve, 0.5f);
    const std::vector<Vector3> points = Points(flat.mValue);
    ASSERT_EQ(points.size(), 1u);
    const float length = std::sqrt(1.25f * 1.25f + 0.75f * 0.75f);
    EXPECT_FLOAT_EQ(points[0].x, 1.25f / length);
    EXPECT_FLOAT_EQ(points[0].y, 0.75f / length);
    EXPECT_EQ(points[0].z, 0.0f);
    EXPECT_NE(flat.mValue.GetData(), curve.mSamples[1].mValue.GetData());
    EXPECT_EQ(Points(curve.mSamples[1].mValue), (std::vector<Vector3>{{0, 2, 0}}));
}

// The keys' data gains one reference per entry a GetKeys fills.
TEST(VertexSampleSamplingTest, GetKeysSharesEachKeysData)
{
    auto curve = MakeCurve<PositionSample>({{0, MakeSample({{1, 1, 1}})}, {2, MakeSample({{2, 2, 2}})}});
    PositionSample values[2] = {MakeSample({{9, 9, 9}}), PositionSample()};
    const PositionSample held = values[0];
    EXPECT_EQ(held.GetData()->GetRefCount(), 2);
    float times[2];
    int modes[2];
    EXPECT_EQ(curve.GetKeys(times, modes, values), 2);
    EXPECT_EQ(values[0].GetData(), curve.mSamples[0].mValue.GetData());
    EXPECT_EQ(curve.mSamples[0].mValue.GetData()->GetRefCount(), 2);
    EXPECT_EQ(held.GetData()->GetRefCount(), 1);
    EXPECT_EQ(times[1], 2.0f);
    EXPECT_EQ(modes[1], eTangentKnot);
    EXPECT_EQ(curve.GetKeys(nullptr, nullptr, nullptr), 2);
}

// An output holding private data of its own (a mixer's scratch record) is
// written in place between keys; output data that is shared is never written.
TEST(VertexSampleSamplingTest, PrivateOutputDataIsWrittenInPlace)
{
    auto curve = MakeCurve<PositionSample>({{0, MakeSample({{0, 0, 0}})}, {1, MakeSample({{2, 4, 6}})}});
    ComputedValue<PositionSample> out;
    out.mValue = MakeSample({{9, 9, 9}});
    const Z6VertexSampleDataBase* own = out.mValue.GetData();
    const float full = 1.0f;
    curve.ComputeValue(&out, 0.5f, &full);
    EXPECT_EQ(out.mValue.GetData(), own);
    EXPECT_EQ(Points(out.mValue), (std::vector<Vector3>{{1, 2, 3}}));

    const PositionSample sharer = out.mValue;
    curve.ComputeValue(&out, 0.25f, &full);
    EXPECT_NE(out.mValue.GetData(), own);
    EXPECT_EQ(Points(out.mValue), (std::vector<Vector3>{{0.5f, 1, 1.5f}}));
    EXPECT_EQ(Points(sharer), (std::vector<Vector3>{{1, 2, 3}}));
}
