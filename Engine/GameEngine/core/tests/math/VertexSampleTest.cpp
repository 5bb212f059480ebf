#include <gtest/gtest.h>

#include <vector>

#include "core/math/Vector3.h"
#include "core/math/Z6VertexBufferSample.h"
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
