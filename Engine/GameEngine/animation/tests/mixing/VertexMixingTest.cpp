// The vertex mixers: levels summed by their records' shares, layered from the
// lowest priority up, the output always a copy of its own; temporaries in
// the scratch heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animation/mixing/VertexMixers.h"
#include "animation/tests/mixing/MixerTestSupport.h"
#include "core/memory/HeapCount.h"
#include "core/memory/TempHeap.h"
#include "support/VertexSamplePoints.h"

namespace animation_test {
namespace {

using velmora_test::MakeSample;
using velmora_test::Points;
using Points3 = std::vector<Vector3>;

VertexPositions Positions(const Points3& points)
{
    return MakeSample<VertexPositions>(points);
}

using VertexMixingTest = MixingTest;

TEST_F(VertexMixingTest, LevelsSumByShareAndLayerFromTheLowestUp)
{
    const VertexPositions a = Positions({{0, 0, 0}, {2, 4, 6}});
    const VertexPositions b = Positions({{4, 8, 12}, {0, 0, 0}});
    const VertexPositions c = Positions({{10, 10, 10}, {10, 10, 10}});
    const struct {
        std::string mName;
        std::vector<Part<VertexPositions>> mParts;
        Points3 mPoints;
        float mContribution;
    } cases[] = {
        {"two halves: the exact average", {{1, 0.5f, a}, {1, 0.5f, b}}, {{2, 4, 6}, {1, 2, 3}}, 0.5f},
        {"two weak equals: still the average", {{1, 0.2f, a}, {1, 0.2f, b}}, {{2, 4, 6}, {1, 2, 3}}, 0.2f},
        {"a half level over a full one", {{2, 0.5f, c}, {1, 1.0f, a}}, {{5, 5, 5}, {6, 7, 8}}, 1.0f},
        {"a higher level as strong as the strongest replaces it",
         {{2, 0.4f, c}, {1, 0.4f, a}},
         {{10, 10, 10}, {10, 10, 10}},
         0.4f},
        {"a dropped record adds nothing", {{1, 1.0f, a}, {1, 1.0f, c, false, 0.00001f}}, {{0, 0, 0}, {2, 4, 6}}, 1.0f},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mName);
        AnimationMixer<VertexPositions>* mixer = Build(test.mParts);
        const ComputedValue<VertexPositions> out = Compute<VertexPositions>(*mixer);
        EXPECT_EQ(Points(out.mValue), test.mPoints);
        EXPECT_FLOAT_EQ(out.mContribution, test.mContribution);
        EXPECT_FLOAT_EQ(out.mPassThroughFactor, 1.0f);
    }
}

// The output never shares a contribution's block, so the next frame may
// write it in place; with nothing counting it keeps what it had.
TEST_F(VertexMixingTest, OneFullContributionIsCopiedNotShared)
{
    const VertexPositions a = Positions({{1, 2, 3}, {4, 5, 6}});
    AnimationMixer<VertexPositions>* mixer = Build<VertexPositions>({{1, 1.0f, a}});
    const ComputedValue<VertexPositions> out = Compute<VertexPositions>(*mixer);
    ASSERT_TRUE(out.mValue.HasData());
    EXPECT_NE(out.mValue.GetData(), a.GetData());
    EXPECT_EQ(out.mValue.GetData()->GetRefCount(), 1);
    EXPECT_EQ(Points(out.mValue), Points(a));
    EXPECT_FLOAT_EQ(out.mContribution, 1.0f);

    AnimationMixer<VertexPositions>* none = Build<VertexPositions>({{1, 0.000001f, a}});
    ComputedValue<VertexPositions> kept;
    kept.mValue = Positions({{7, 7, 7}});
    kept.mContribution = 0.5f;
    const ComputedValue<VertexPositions> after = Compute(*none, kept);
    EXPECT_EQ(after.mValue.GetData(), kept.mValue.GetData());
    EXPECT_EQ(after.mContribution, 0.0f);
}

TEST_F(VertexMixingTest, NormalsComeOutUnitLengthAndZeroStaysZero)
{
    const VertexNormals up = MakeSample<VertexNormals>({{0, 1, 0}, {1, 0, 0}, {0, 0, 3}});
    const VertexNormals side = MakeSample<VertexNormals>({{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}});
    AnimationMixer<VertexNormals>* mixer = Build<VertexNormals>({{1, 0.5f, up}, {1, 0.5f, side}});
    const ComputedValue<VertexNormals> out = Compute<VertexNormals>(*mixer);
    const float h = std::sqrt(0.5f);
    const Points3 points = Points(out.mValue);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[0].x, h);
    EXPECT_FLOAT_EQ(points[0].y, h);
    EXPECT_EQ(points[1], Vector3(0, 0, 0)) << "the blended normal is zero";
    EXPECT_EQ(points[2], Vector3(0, 0, 1));
    // Positions are not normalised.
    AnimationMixer<VertexPositions>* positions = Build<VertexPositions>({{1, 1.0f, Positions({{0, 0, 3}})}});
    EXPECT_EQ(Points(Compute<VertexPositions>(*positions).mValue), (Points3{{0, 0, 3}}));
}

// An additive contribution above everything: the pass-through share gathers
// its offsets, sharing the sample while nothing covers it.
TEST_F(VertexMixingTest, AdditiveOffsetsGoToTheAdditiveSample)
{
    const VertexPositions offsets = Positions({{1, 1, 1}});
    AnimationMixer<VertexPositions>* mixer =
        Build<VertexPositions>({{5, 1.0f, offsets, true}, {1, 1.0f, Positions({{2, 2, 2}})}});
    const ComputedValue<VertexPositions> out = Compute<VertexPositions>(*mixer);
    EXPECT_EQ(Points(out.mValue), (Points3{{2, 2, 2}}));
    EXPECT_EQ(out.mAdditiveValue.GetData(), offsets.GetData());
    EXPECT_FLOAT_EQ(out.mContribution, 1.0f);
}

// Contributions too large for the scratch heap take heap memory instead and
// still mix; every scratch byte is given back; a second evaluation into the
// same output takes nothing from the heap.
TEST_F(VertexMixingTest, ScratchIsGivenBackAndLaterEvaluationsTakeNoMemory)
{
    const int32_t large = 100000; // 1.2 MB a sample: three do not fit the scratch heap
    Points3 ones(size_t(large), Vector3(1, 1, 1));
    Points3 threes(size_t(large), Vector3(3, 3, 3));
    AnimationMixer<VertexPositions>* mixer =
        Build<VertexPositions>({{2, 0.5f, Positions(ones)}, {2, 0.5f, Positions(threes)}, {1, 1.0f, Positions(ones)}});
    const uint32_t largeMark = TempHeap::GetMark();
    const uint32_t smallMark = TempHeap::GetSmallMark();
    ComputedValue<VertexPositions> out;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const int64_t taken = heap_count::ThisThreadTaken();
        mixer->ComputeValue(&out, 0.0f, nullptr);
        if (frame > 0 && out.mValue.GetVertexCount() == large) {
            // Only what the scratch could not hold comes from the heap.
            EXPECT_LE(heap_count::ThisThreadTaken() - taken, int64_t(4) * large * 12);
        }
        EXPECT_EQ(TempHeap::GetMark(), largeMark);
        EXPECT_EQ(TempHeap::GetSmallMark(), smallMark);
        ASSERT_EQ(out.mValue.GetVertexCount(), large);
        // 1 under 2 by 0.5.
        EXPECT_EQ(Points(out.mValue)[size_t(large) - 1], Vector3(1.5f, 1.5f, 1.5f));
    }

    AnimationMixer<VertexPositions>* small =
        Build<VertexPositions>({{2, 0.5f, Positions({{2, 2, 2}})}, {1, 1.0f, Positions({{0, 0, 0}})}});
    ComputedValue<VertexPositions> mixed;
    for (int frame = 0; frame < 3; ++frame) {
        const int64_t taken = heap_count::ThisThreadTaken();
        small->ComputeValue(&mixed, 0.0f, nullptr);
        if (frame > 0) {
            EXPECT_EQ(heap_count::ThisThreadTaken() - taken, 0) << frame;
        }
        EXPECT_EQ(Points(mixed.mValue), (Points3{{1, 1, 1}}));
    }
}

// Long samples take the mixer's one-pass sums and blends; their result is
// still that of the record-by-record operations, bit for bit, across strip
// boundaries and in the vertices past the last four.
TEST_F(VertexMixingTest, LongSamplesMixAsTheStepByStepOperations)
{
    const size_t n = 2501;
    Points3 p[4];
    for (size_t v = 0; v < n; ++v) {
        for (int k = 0; k < 4; ++k)
            p[k].push_back(Vector3(0.1f * float(v % 7 + k), -1.3f * float(v % 5) + float(k), 0.37f * float(k + 1)));
    }
    const VertexPositions s[4] = {Positions(p[0]), Positions(p[1]), Positions(p[2]), Positions(p[3])};
    AnimationMixer<VertexPositions>* mixer =
        Build<VertexPositions>({{2, 0.3f, s[0]}, {2, 0.2f, s[1]}, {2, 0.1f, s[2]}, {1, 0.9f, s[3]}});
    const ComputedValue<VertexPositions> out = Compute<VertexPositions>(*mixer);

    // The level's records in the mixer's order: the last added first.
    const float contributions[3] = {0.3f, 0.2f, 0.1f};
    const float sum = std::max(contributions[2] + contributions[1] + contributions[0], 0.000001f);
    VertexPositions level;
    for (int k = 2; k >= 0; --k)
        level.AccumulateWeighted(s[k], contributions[k] / sum);
    VertexPositions expected;
    expected.CopyFrom(s[3]);
    expected.Blend(level, 0.3f / 0.9f);
    ASSERT_TRUE(out.mValue.HasData());
    EXPECT_EQ(*out.mValue.GetData(), *expected.GetData());
}

} // namespace
} // namespace animation_test
