#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/math/Vector3.h"
#include "core/math/VertexSampleInterpolator.h"
#include "core/math/Z6VertexBufferSample.h"
#include "core/memory/IZ6Allocator.h"
#include "core/memory/TempHeap.h"
#include "support/VertexSamplePoints.h"

using velmora_test::MakeSample;
using velmora_test::Points;

namespace {

using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
using NormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

} // namespace

TEST(VertexSampleTest, CopiesShareTheDataUntilOneWrites)
{
    PositionSample a = MakeSample<PositionSample>({{1, 2, 3}});
    Z6VertexSampleDataBase* shared = a.GetData();
    PositionSample b = a;
    EXPECT_EQ(b.GetData(), shared);
    EXPECT_EQ(shared->GetRefCount(), 2);

    Z6VertexSampleDataBase* own = b.MakeWritable();
    EXPECT_NE(own, shared);
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(own->GetRefCount(), 1);
    EXPECT_EQ(*own, *shared);
    own->GetVertex(0)[0] = 9.0f;
    EXPECT_EQ(Points(a), (std::vector<Vector3>{{1, 2, 3}}));
    EXPECT_EQ(b.MakeWritable(), own); // already private: no second copy
}

TEST(VertexSampleTest, EmptySamplesGetAnEmptyBlockWhenAsked)
{
    PositionSample empty;
    EXPECT_FALSE(empty.HasData());
    EXPECT_EQ(empty.GetVertexCount(), 0);
    Z6VertexSampleDataBase* data = empty.GetSampleData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mNumVerts, 0);
    EXPECT_EQ(data->mVertSize, 12);
    EXPECT_EQ(data->GetRefCount(), 1);
}

TEST(VertexSampleTest, ResizeKeepsThePrefixAndZeroesTheRest)
{
    PositionSample sample = MakeSample<PositionSample>({{1, 2, 3}, {4, 5, 6}});
    ASSERT_TRUE(sample.GetData()->Resize(3));
    EXPECT_EQ(Points(sample), (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}));
    ASSERT_TRUE(sample.GetData()->Resize(1));
    EXPECT_EQ(Points(sample), (std::vector<Vector3>{{1, 2, 3}}));
    EXPECT_FALSE(sample.GetData()->Resize(-1));
    EXPECT_EQ(sample.GetVertexCount(), 1);
}

// d += w (s - d) per coordinate; the destination grows to the source's count
// and keeps its own vertices beyond it. The source is not touched.
TEST(VertexSampleTest, BlendMovesTowardTheSourceAndGrows)
{
    PositionSample destination = MakeSample<PositionSample>({{0, 0, 0}, {2, 2, 2}, {7, 7, 7}});
    const PositionSample source = MakeSample<PositionSample>({{4, 8, -4}, {2, 4, 6}});
    ASSERT_TRUE(destination.Blend(source, 0.25f));
    EXPECT_EQ(Points(destination), (std::vector<Vector3>{{1, 2, -1}, {2, 2.5f, 3}, {7, 7, 7}}));
    EXPECT_EQ(Points(source), (std::vector<Vector3>{{4, 8, -4}, {2, 4, 6}}));

    PositionSample shorter = MakeSample<PositionSample>({{2, 2, 2}});
    ASSERT_TRUE(shorter.Blend(source, 0.5f));
    EXPECT_EQ(Points(shorter), (std::vector<Vector3>{{3, 5, -1}, {1, 2, 3}}));

    // A start past vertex 0 never writes past the destination's end.
    PositionSample offset;
    ASSERT_TRUE(offset.Blend(source, 1.0f, 2));
    EXPECT_EQ(Points(offset), (std::vector<Vector3>{{0, 0, 0}, {0, 0, 0}, {4, 8, -4}, {2, 4, 6}}));
}

// d += s from the start vertex; shared data is copied first.
TEST(VertexSampleTest, AccumulateAddsFromTheStartVertex)
{
    PositionSample destination = MakeSample<PositionSample>({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    const PositionSample shared = destination;
    const PositionSample offsets = MakeSample<PositionSample>({{1, 0, -1}, {0.5f, 0.5f, 0.5f}});
    ASSERT_TRUE(destination.Accumulate(offsets, 1));
    EXPECT_EQ(Points(destination), (std::vector<Vector3>{{1, 1, 1}, {3, 2, 1}, {3.5f, 3.5f, 3.5f}}));
    EXPECT_EQ(Points(shared), (std::vector<Vector3>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));

    PositionSample grows = MakeSample<PositionSample>({{1, 1, 1}});
    ASSERT_TRUE(grows.Accumulate(offsets, 0));
    EXPECT_EQ(Points(grows), (std::vector<Vector3>{{2, 1, 0}, {0.5f, 0.5f, 0.5f}}));
    ASSERT_TRUE(grows.Accumulate(PositionSample(), 0));
    EXPECT_EQ(grows.GetVertexCount(), 2);
}

TEST(VertexSampleTest, NormalizeMakesUnitLengthAndSkipsZeroVectors)
{
    NormalSample normals = MakeSample<NormalSample>({{3, 0, 4}, {0, 0, 0}, {0, -2, 0}});
    Z6NormalSampleData::Normalize(*normals.MakeWritable());
    EXPECT_EQ(Points(normals), (std::vector<Vector3>{{0.6f, 0, 0.8f}, {0, 0, 0}, {0, -1, 0}}));
}

TEST(VertexSampleTest, CopyFromTakesTheSourceVertices)
{
    const PositionSample source = MakeSample<PositionSample>({{1, 1, 1}, {2, 2, 2}});
    PositionSample target = MakeSample<PositionSample>({{5, 5, 5}});
    const PositionSample sharedWithTarget = target;
    ASSERT_TRUE(target.CopyFrom(source));
    EXPECT_EQ(Points(target), Points(source));
    EXPECT_NE(target.GetData(), source.GetData());
    EXPECT_EQ(Points(sharedWithTarget), (std::vector<Vector3>{{5, 5, 5}}));
}

// d += w s from the start vertex and d -= s from vertex 0; both grow the
// destination to hold the source. Five vertices run the four-at-a-time loop
// once and the remainder once.
TEST(VertexSampleTest, WeightedSumsAndDifferencesCoverEveryVertex)
{
    const PositionSample source = MakeSample<PositionSample>({{1, 2, 3}, {2, 2, 2}, {0, 0, 4}, {8, 8, 8}, {1, 0, 1}});
    PositionSample weighted = MakeSample<PositionSample>({{1, 1, 1}});
    ASSERT_TRUE(weighted.AccumulateWeighted(source, 0.5f, 1));
    EXPECT_EQ(Points(weighted),
              (std::vector<Vector3>{{1, 1, 1}, {0.5f, 1, 1.5f}, {1, 1, 1}, {0, 0, 2}, {4, 4, 4}, {0.5f, 0, 0.5f}}));

    PositionSample difference = MakeSample<PositionSample>({{1, 2, 3}, {3, 3, 3}});
    ASSERT_TRUE(difference.Subtract(source));
    EXPECT_EQ(Points(difference), (std::vector<Vector3>{{0, 0, 0}, {1, 1, 1}, {0, 0, -4}, {-8, -8, -8}, {-1, 0, -1}}));
    EXPECT_EQ(Points(source)[0], Vector3(1, 2, 3));
}

// The scratch form of MakeWritable takes its bytes from the allocator given;
// a copy over data of the same shape writes in place.
TEST(VertexSampleTest, WritableDataComesFromTheAllocatorAskedFor)
{
    TempHeap::Context context;
    TempHeap::Context* previous = TempHeap::SetCurrentContext(&context);
    const PositionSample source = MakeSample<PositionSample>({{1, 2, 3}, {4, 5, 6}});
    PositionSample shared = source;
    Z6VertexSampleDataBase* own = shared.MakeWritable(&Z6FastTempAllocator::Instance());
    ASSERT_NE(own, source.GetData());
    EXPECT_EQ(own->GetAllocator(), &Z6FastTempAllocator::Instance());
    EXPECT_EQ(TempHeap::GetSmallMark(), 24u);
    EXPECT_EQ(Points(shared), Points(source));

    PositionSample fresh = source;
    ASSERT_NE(fresh.AllocateData(&Z6FastTempAllocator::Instance()), nullptr);
    EXPECT_EQ(fresh.GetVertexCount(), 0);
    EXPECT_EQ(fresh.GetData()->mVertSize, 12);

    const uint8_t* bytes = own->GetData();
    const PositionSample other = MakeSample<PositionSample>({{7, 7, 7}, {8, 8, 8}});
    ASSERT_TRUE(shared.CopyFrom(other));
    EXPECT_EQ(shared.GetData()->GetData(), bytes) << "same shape: no new bytes";
    EXPECT_EQ(Points(shared), Points(other));
    shared.Release();
    fresh.Release();
    TempHeap::SetCurrentContext(previous);
}

// The four-point segment runs from P1 at 0 to P2 at 1 with Catmull-Rom
// tangents; a control point without a vertex counts as zero.
TEST(VertexSampleTest, TheInterpolatorRunsTheSegmentBetweenTheMiddlePoints)
{
    const PositionSample p0 = MakeSample<PositionSample>({{0, 0, 0}, {0, 0, 0}});
    const PositionSample p1 = MakeSample<PositionSample>({{1, 0, 0}, {2, 2, 2}});
    const PositionSample p2 = MakeSample<PositionSample>({{2, 0, 0}, {2, 2, 2}});
    const PositionSample p3 = MakeSample<PositionSample>({{3, 0, 0}});
    const VertexSampleInterpolator<PositionSample> segment(p0, p1, p2, p3);
    const struct {
        float mFraction;
        std::vector<Vector3> mPoints;
    } cases[] = {
        {0.0f, {{1, 0, 0}, {2, 2, 2}}},
        {1.0f, {{2, 0, 0}, {2, 2, 2}}},
        // Evenly spaced points: a straight line. The second vertex, with
        // the missing P3 as zero: a = 0, b = -1, c = 1, d = 2 gives 2.25.
        {0.5f, {{1.5f, 0, 0}, {2.25f, 2.25f, 2.25f}}},
        {2.0f, {{2, 0, 0}, {2, 2, 2}}},
    };
    for (const auto& c : cases) {
        PositionSample out;
        ASSERT_TRUE(segment.Evaluate(out, c.mFraction));
        EXPECT_EQ(Points(out), c.mPoints) << c.mFraction;
    }
    // A private output is written in place.
    PositionSample out = MakeSample<PositionSample>({{9, 9, 9}, {9, 9, 9}});
    const Z6VertexSampleDataBase* data = out.GetData();
    ASSERT_TRUE(segment.Evaluate(out, 0.0f));
    EXPECT_EQ(out.GetData(), data);
}

// A record whose vertices are not three floats is refused by every writer,
// in either role, and nothing is read from it or written to it.
TEST(VertexSampleTest, ARecordOfAnotherVertexSizeIsNeitherBlendedNorNormalised)
{
    for (int32_t size : {8, 16}) {
        NormalSample odd;
        ASSERT_TRUE(odd.MakeWritable()->ReplaceData(2, size));
        std::vector<uint8_t> bytes(size_t(2 * size), 0x40);
        std::memcpy(odd.GetData()->GetData(), bytes.data(), bytes.size());
        const NormalSample good = MakeSample<NormalSample>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});

        NormalSample into = good;
        EXPECT_FALSE(into.Blend(odd, 0.5f)) << size;
        EXPECT_EQ(Points(into), Points(good)) << size;
        EXPECT_FALSE(odd.Blend(good, 0.5f)) << size;
        EXPECT_FALSE(odd.Accumulate(good)) << size;
        EXPECT_FALSE(Z6NormalSampleData::Normalize(*odd.GetData())) << size;
        EXPECT_EQ(odd.GetVertexCount(), 2) << size;
        EXPECT_EQ(std::memcmp(odd.GetData()->GetData(), bytes.data(), bytes.size()), 0) << size;

        // The four-point segment reads none of its vertices (they count as
        // a sample's missing ones, zero) and writes none.
        NormalSample out, expected;
        EXPECT_TRUE(VertexSampleInterpolator<NormalSample>(odd, good, good, odd).Evaluate(out, 0.5f)) << size;
        ASSERT_TRUE(VertexSampleInterpolator<NormalSample>(NormalSample(), good, good, NormalSample())
                        .Evaluate(expected, 0.5f));
        EXPECT_EQ(Points(out), Points(expected)) << size;
        EXPECT_FALSE(VertexSampleInterpolator<NormalSample>(good, good, good, good).Evaluate(odd, 0.5f)) << size;
    }
}
