#include "navigation/walkboxes/WalkBoxesTriIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "navigation/walkboxes/WalkBoxes.h"

namespace {

constexpr int32_t kLeafSize = 4;
// Twice the lookup's side tolerance: the region boxed holds every
// projection the side test can take, with room for its rounding.
constexpr double kSideTolerance = 2e-5;
// A region reaching this far is taken as unbounded.
constexpr double kFar = 1e9;
// Beyond this a point's rounding is no longer covered by the padding.
constexpr double kMaxCoordinate = 1e12;

struct Point2 {
    double x, y;
};

// The convex polygon `in` cut down to g . (x, y) + h >= 0.
void Clip(const std::vector<Point2>& in, double gx, double gy, double h, std::vector<Point2>& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const Point2& a = in[i];
        const Point2& b = in[(i + 1) % in.size()];
        const double da = gx * a.x + gy * a.y + h;
        const double db = gx * b.x + gy * b.y + h;
        if (da >= 0.0)
            out.push_back(a);
        if ((da >= 0.0) != (db >= 0.0)) {
            const double s = da / (da - db);
            out.push_back({a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s});
        }
    }
}

struct Vec {
    double x, y, z;
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec Cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};

Vec ToVec(const Vector3& v)
{
    return {double(v.x), double(v.y), double(v.z)};
}

bool IsFinite(const Vec& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double MaxAbs(const Vector3& p)
{
    return std::max({std::fabs(double(p.x)), std::fabs(double(p.y)), std::fabs(double(p.z))});
}

} // namespace

bool WalkBoxesTriIndex::IsCurrent(const WalkBoxes& boxes) const
{
    return mbBuilt && mTriCount == boxes.mTris.GetSize() && mVertCount == boxes.mVerts.GetSize() &&
           mNormalCount == boxes.mNormals.GetSize();
}

void WalkBoxesTriIndex::Build(const WalkBoxes& boxes)
{
    mbBuilt = true;
    mTriCount = boxes.mTris.GetSize();
    mVertCount = boxes.mVerts.GetSize();
    mNormalCount = boxes.mNormals.GetSize();
    mNodes.clear();
    mOrder.clear();
    mUnbounded.clear();
    std::vector<Box> triBoxes(static_cast<size_t>(mTriCount));
    std::vector<float> slopes(static_cast<size_t>(mTriCount), 0.0f);
    std::vector<Point2> polygon, clipped;
    for (int t = 0; t < mTriCount; ++t) {
        const WalkBoxes::Tri& tri = boxes.mTris[t];
        // The lookup never takes these (the bits and normals are the build's).
        if (tri.mFlags.Test(WalkBoxes::eTriDegenerate) || tri.mNormal < 0 || tri.mNormal >= mNormalCount)
            continue;
        bool corners = true;
        for (int k = 0; k < 3; ++k)
            corners = corners && tri.mVerts[k] >= 0 && tri.mVerts[k] < mVertCount;
        if (!corners) {
            mUnbounded.push_back(t);
            continue;
        }
        const Vec n = ToVec(boxes.mNormals[tri.mNormal]);
        const Vec c0 = ToVec(boxes.mVerts[tri.mVerts[0]].mPos);
        const double length = std::sqrt(n.Dot(n));
        // A plane basis e1, e2: projections are c0 + x e1 + y e2.
        const Vec u = n * (1.0 / length);
        const Vec other = std::fabs(u.x) < 0.6 ? Vec{1, 0, 0} : Vec{0, 1, 0};
        Vec e1 = other.Cross(u);
        e1 = e1 * (1.0 / std::sqrt(e1.Dot(e1)));
        const Vec e2 = u.Cross(e1);
        polygon = {{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}};
        bool finite = IsFinite(u) && IsFinite(c0) && length > 0.0;
        for (int k = 0; k < 3 && finite; ++k) {
            const Vec a = ToVec(boxes.GetCornerPos(t, k, 0.0f));
            const Vec b = ToVec(boxes.GetCornerPos(t, (k + 1) % 3, 0.0f));
            finite = IsFinite(a) && IsFinite(b);
            // The side test n . ((b - a) x (q - a)) >= -tolerance is
            // (q - a) . w >= -tolerance with w = n x (b - a).
            const Vec w = n.Cross(b - a);
            Clip(polygon, e1.Dot(w), e2.Dot(w), (c0 - a).Dot(w) + kSideTolerance, clipped);
            polygon.swap(clipped);
        }
        bool bounded = finite && !polygon.empty();
        for (const Point2& q : polygon)
            bounded = bounded && std::fabs(q.x) < kFar / 2 && std::fabs(q.y) < kFar / 2;
        if (!bounded) {
            mUnbounded.push_back(t);
            continue;
        }
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const Point2& q : polygon) {
            const double at[3] = {c0.x + e1.x * q.x + e2.x * q.y, c0.y + e1.y * q.x + e2.y * q.y,
                                  c0.z + e1.z * q.x + e2.z * q.y};
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = std::min(lo[axis], at[axis]);
                hi[axis] = std::max(hi[axis], at[axis]);
            }
        }
        double extent = 0.0;
        for (int axis = 0; axis < 3; ++axis)
            extent = std::max({extent, std::fabs(lo[axis]), std::fabs(hi[axis])});
        if (!(extent < kMaxCoordinate)) {
            mUnbounded.push_back(t);
            continue;
        }
        // Float rounding of the projection and of its side test, many times over.
        const double pad = 1e-4 + 1e-5 * extent;
        Box& box = triBoxes[size_t(t)];
        for (int axis = 0; axis < 3; ++axis) {
            box.mMin[axis] = std::nextafter(float(lo[axis] - pad), -HUGE_VALF);
            box.mMax[axis] = std::nextafter(float(hi[axis] + pad), HUGE_VALF);
        }
        const double across = std::sqrt(u.x * u.x + u.z * u.z), up = std::fabs(u.y);
        // Rounded up, so that the bound only grows.
        slopes[size_t(t)] = up > 1e-6 ? std::nextafter(float(across / up * 1.001 + 1e-6), HUGE_VALF) : HUGE_VALF;
        mOrder.push_back(t);
    }
    if (mOrder.empty())
        return;
    mNodes.reserve(mOrder.size() / 2 + 2);
    mNodes.emplace_back();
    Split(0, 0, int32_t(mOrder.size()), triBoxes, slopes);
}

void WalkBoxesTriIndex::Split(int32_t node, int32_t first, int32_t count, const std::vector<Box>& triBoxes,
                              const std::vector<float>& slopes)
{
    Box bounds = triBoxes[size_t(mOrder[size_t(first)])];
    float slope = 0.0f;
    for (int32_t i = first; i < first + count; ++i)
        slope = std::max(slope, slopes[size_t(mOrder[size_t(i)])]);
    mNodes[size_t(node)].mSlope = slope;
    float centreLo[3], centreHi[3];
    for (int axis = 0; axis < 3; ++axis)
        centreLo[axis] = centreHi[axis] = bounds.mMin[axis] + bounds.mMax[axis];
    for (int32_t i = first + 1; i < first + count; ++i) {
        const Box& box = triBoxes[size_t(mOrder[size_t(i)])];
        for (int axis = 0; axis < 3; ++axis) {
            bounds.mMin[axis] = std::min(bounds.mMin[axis], box.mMin[axis]);
            bounds.mMax[axis] = std::max(bounds.mMax[axis], box.mMax[axis]);
            const float centre = box.mMin[axis] + box.mMax[axis];
            centreLo[axis] = std::min(centreLo[axis], centre);
            centreHi[axis] = std::max(centreHi[axis], centre);
        }
    }
    mNodes[size_t(node)].mBox = bounds;
    if (count <= kLeafSize) {
        mNodes[size_t(node)].mFirst = first;
        mNodes[size_t(node)].mCount = count;
        return;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (centreHi[a] - centreLo[a] > centreHi[axis] - centreLo[axis])
            axis = a;
    const int32_t half = count / 2;
    std::nth_element(mOrder.begin() + first, mOrder.begin() + first + half, mOrder.begin() + first + count,
                     [&triBoxes, axis](int32_t a, int32_t b) {
                         const Box& ba = triBoxes[size_t(a)];
                         const Box& bb = triBoxes[size_t(b)];
                         return ba.mMin[axis] + ba.mMax[axis] < bb.mMin[axis] + bb.mMax[axis];
                     });
    const int32_t child = int32_t(mNodes.size());
    mNodes.emplace_back();
    mNodes.emplace_back();
    mNodes[size_t(node)].mFirst = child;
    mNodes[size_t(node)].mCount = 0;
    Split(child, first, half, triBoxes, slopes);
    Split(child + 1, first + half, count - half, triBoxes, slopes);
}

double WalkBoxesTriIndex::LowerBound(const Node& node, const Vector3& p)
{
    const Box& box = node.mBox;
    const double at[3] = {p.x, p.y, p.z};
    double outside[3], extent = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        outside[axis] = std::max({0.0, double(box.mMin[axis]) - at[axis], at[axis] - double(box.mMax[axis])});
        extent = std::max({extent, std::fabs(double(box.mMin[axis])), std::fabs(double(box.mMax[axis]))});
    }
    // The projection's float distance may fall short of the true one by its
    // rounding, which grows with the coordinates.
    const double slack = 1e-5 * (1.0 + extent + MaxAbs(p));
    if (std::isfinite(node.mSlope)) {
        // The projection lands in the box: it climbs at most to the far side
        // of the box's heights, and moves sideways at most the slope times that.
        const double climb = std::max(std::fabs(double(box.mMin[1]) - at[1]), std::fabs(double(box.mMax[1]) - at[1]));
        const double sideways = std::sqrt(outside[0] * outside[0] + outside[2] * outside[2]);
        if (sideways - slack > (climb + slack) * double(node.mSlope) + slack)
            return HUGE_VAL;
    }
    return std::sqrt(outside[0] * outside[0] + outside[1] * outside[1] + outside[2] * outside[2]) - slack;
}

bool WalkBoxesTriIndex::FindNearest(const WalkBoxes& boxes, const Vector3& p, int& found)
{
    if (!(MaxAbs(p) < kMaxCoordinate))
        return false;
    if (!IsCurrent(boxes))
        Build(boxes);
    found = -1;
    float best = std::numeric_limits<float>::infinity();
    bool exact = true;
    // As the scan measures: the projection's distance.
    const auto consider = [&](int t) {
        Vector3 q;
        if (!boxes.ClosestPointOnTri(t, p, 0.0f, &q, true))
            return;
        const float distance = (q - p).Length();
        if (std::isnan(distance))
            exact = false;
        else if (found < 0 || distance < best || (distance == best && t < found)) {
            best = distance;
            found = t;
        }
    };
    for (const int32_t t : mUnbounded)
        consider(t);
    if (mNodes.empty())
        return exact;
    // A subtree is passed over when every key in it would lose to the best
    // so far, or when p reaches none of its triangles.
    const auto Keeps = [&best](double bound) { return bound < HUGE_VAL && bound <= double(best); };
    struct Entry {
        int32_t mNode;
        double mBound;
    };
    // The tree is balanced: a depth of 32 already holds every int32 count.
    Entry stack[80];
    int depth = 0;
    stack[depth++] = {0, LowerBound(mNodes[0], p)};
    while (depth > 0) {
        const Entry entry = stack[--depth];
        if (!Keeps(entry.mBound))
            continue;
        const Node& node = mNodes[size_t(entry.mNode)];
        if (node.mCount > 0) {
            for (int32_t i = node.mFirst; i < node.mFirst + node.mCount; ++i)
                consider(mOrder[size_t(i)]);
            continue;
        }
        Entry near{node.mFirst, LowerBound(mNodes[size_t(node.mFirst)], p)};
        Entry far{node.mFirst + 1, LowerBound(mNodes[size_t(node.mFirst + 1)], p)};
        if (far.mBound < near.mBound)
            std::swap(near, far);
        // The nearer is taken first, when `best` may already pass the other over.
        if (Keeps(far.mBound))
            stack[depth++] = far;
        if (Keeps(near.mBound))
            stack[depth++] = near;
    }
    return exact;
}
