/*
 * Checks a path's length, its point at a distance, its clearing and its test for having reached
 * the destination. The cases fill a Path's fields by hand, so no search runs and the expected
 * values can be worked out on paper. BentPath gives the two-segment path that the walking and the
 * clearing case share.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "navigation/paths/Path.h"

namespace {

// (0, 0, 0) to (3, 0, 0) to (3, 0, 4): 7 long.
void BentPath(Path& path)
{
    // The second segment starts where the first ends, so distance runs on without a jump: 5 is 3
    // along x and then 2 along z, the point (3, 0, 2).
    path.mSegments.PushBack(new PathSegment(Vector3(0, 0, 0), Vector3(3, 0, 0)));
    path.mSegments.PushBack(new PathSegment(Vector3(3, 0, 0), Vector3(3, 0, 4)));
}

TEST(PathTest, PointAtDistanceWalksTheSegmentsAndHoldsToTheEnds)
{
    Path path;
    BentPath(path);
    EXPECT_EQ(path.GetLength(), 7.0f);
    const struct {
        float distance;
        Vector3 point;
    } cases[] = {
        {-1.0f, {0, 0, 0}}, {0.0f, {0, 0, 0}}, {1.5f, {1.5f, 0, 0}}, {3.0f, {3, 0, 0}},
        {5.0f, {3, 0, 2}},  {7.0f, {3, 0, 4}}, {10.0f, {3, 0, 4}},   {NAN, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const Vector3 point = path.PointAtDistance(c.distance);
        EXPECT_NEAR(point.x, c.point.x, 1e-6f);
        EXPECT_NEAR(point.y, c.point.y, 1e-6f);
        EXPECT_NEAR(point.z, c.point.z, 1e-6f);
    }
}

TEST(PathTest, AnEmptyPathHasNoLengthAndAnswersTheOrigin)
{
    Path path;
    // A start away from the origin shows that the empty path's answer does not come from
    // mPathStart.
    path.mPathStart = Vector3(1, 2, 3);
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_EQ(path.PointAtDistance(2.0f), Vector3(0, 0, 0));
    EXPECT_EQ(path.PointAtDistance(-2.0f), Vector3(0, 0, 0));
}

TEST(PathTest, ASegmentOfNoLengthGivesItsStart)
{
    // Equal ends give no direction to normalize; the start must still come back, even for a
    // distance beyond the length.
    const PathSegment segment(Vector3(1, 1, 1), Vector3(1, 1, 1));
    EXPECT_EQ(segment.GetLength(), 0.0f);
    EXPECT_EQ(segment.GetPointAtDistance(5.0f), Vector3(1, 1, 1));
    EXPECT_EQ(segment.GetPointAtDistance(0.0f), Vector3(1, 1, 1));
}

TEST(PathTest, ClearEmptiesSegmentsAndTrianglesAndKeepsThePoints)
{
    Path path;
    BentPath(path);
    path.mPathTris.insert(4);
    path.mPathEnd = Vector3(3, 0, 4);
    path.Clear();
    EXPECT_TRUE(path.mSegments.IsEmpty());
    EXPECT_TRUE(path.mPathTris.empty());
    EXPECT_EQ(path.mPathEnd, Vector3(3, 0, 4));
}

TEST(PathTest, TheDestinationIsReachedWhenThePathEndsWithinAHundredth)
{
    Path path;
    path.mRequestedDest = Vector3(1, 0, 1);
    // 0.0099 and 0.0101 lie just inside and just outside the limit; 0.01 itself could round to
    // either side.
    for (const float off : {0.0f, 0.005f, 0.0099f}) {
        path.mPathEnd = Vector3(1 + off, 0, 1);
        EXPECT_TRUE(path.DoesPathReachDestination()) << off;
    }
    for (const float off : {0.0101f, 0.5f}) {
        path.mPathEnd = Vector3(1, 0, 1 - off);
        EXPECT_FALSE(path.DoesPathReachDestination()) << off;
    }
}

} // namespace
