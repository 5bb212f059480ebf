#include "render/shadows/ShadowedScreenRect.h"

#include <algorithm>
#include <cmath>

#include "core/math/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

namespace {

// The map square is widened by this share, and the rectangle by whole
// pixels, so that rounding in the program's interpolation never puts a
// pixel it darkens outside.
constexpr float kSquareSlack = 1e-3f;
constexpr double kPixelMargin = 2.0;
// A box corner nearer the eye's plane than this (in clip w) is not projected.
constexpr float kNearestW = 1e-6f;

// The box's faces as corner indices (BoundingBox::GetCorner), each in turn round the face.
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

// a·(x, y, z, 1) >= 0 inside.
struct HalfSpace {
    float a[4];
    float At(const Vector3& p) const { return a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3]; }
};

// Column `c` of a row-vector matrix: what p·M gives in that coordinate.
void Column(const Matrix4& m, int c, float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m.m[row][c];
}

// The four sides of the map's square, |x| <= w and |y| <= w, a little wider.
void SquareSides(const Matrix4& toMap, HalfSpace out[4])
{
    float x[4], y[4], w[4];
    Column(toMap, 0, x);
    Column(toMap, 1, y);
    Column(toMap, 3, w);
    for (int i = 0; i < 4; ++i) {
        const float wide = w[i] * (1.0f + kSquareSlack);
        out[0].a[i] = wide - x[i];
        out[1].a[i] = wide + x[i];
        out[2].a[i] = wide - y[i];
        out[3].a[i] = wide + y[i];
    }
}

// Without a perspective the program's division by |w| is a division by 1,
// and the square is the four half-spaces above.
bool IsAffine(const Matrix4& m)
{
    return std::fabs(m.m[0][3]) <= 1e-6f && std::fabs(m.m[1][3]) <= 1e-6f && std::fabs(m.m[2][3]) <= 1e-6f &&
           std::fabs(m.m[3][3] - 1.0f) <= 1e-5f;
}

bool IsBox(const BoundingBox& box)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(box.mMin[axis]) || !std::isfinite(box.mMax[axis]) || box.mMin[axis] > box.mMax[axis])
            return false;
    return true;
}

// Cuts a convex polygon to the inside of `side`; returns the new count.
int Cut(const Vector3* in, int count, const HalfSpace& side, Vector3* out)
{
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const Vector3& a = in[i];
        const Vector3& b = in[(i + 1) % count];
        const float da = side.At(a);
        const float db = side.At(b);
        if (da >= 0.0f)
            out[made++] = a;
        if ((da >= 0.0f) != (db >= 0.0f))
            out[made++] = a + (b - a) * (da / (da - db));
    }
    return made;
}

struct NdcBounds {
    float mMinX = 1.0f, mMaxX = -1.0f, mMinY = 1.0f, mMaxY = -1.0f;
    bool mbAny = false;
    bool mbBehind = false;

    void Add(const Matrix4& toClip, const Vector3& p)
    {
        Vector3 clip;
        const float w = toClip.TransformPoint4(p, clip);
        if (!(w > kNearestW)) {
            mbBehind = true;
            return;
        }
        const float x = clip.x / w;
        const float y = clip.y / w;
        if (!mbAny) {
            mMinX = mMaxX = x;
            mMinY = mMaxY = y;
            mbAny = true;
            return;
        }
        mMinX = std::min(mMinX, x);
        mMaxX = std::max(mMaxX, x);
        mMinY = std::min(mMinY, y);
        mMaxY = std::max(mMaxY, y);
    }
};

} // namespace

ShadowedScreenRect ShadowedScreenRect::Find(const BoundingBox& box, const Matrix4& objectToClip,
                                            const Matrix4* objectToMaps, int mapCount, const GfxViewport& viewport)
{
    ShadowedScreenRect result;
    if (!IsBox(box))
        return result;
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i)
        box.GetCorner(i, corners[i]);
    NdcBounds bounds;
    for (int map = 0; map < mapCount; ++map) {
        if (!IsAffine(objectToMaps[map]))
            return result;
        HalfSpace sides[4];
        SquareSides(objectToMaps[map], sides);
        // Each face of the box cut to the square's prism: the cut box's
        // corners all lie on these (the prism's sides share one direction,
        // so no corner is made by three of them).
        for (const auto& face : kFaces) {
            Vector3 polygon[2][16];
            int count = 4;
            for (int i = 0; i < 4; ++i)
                polygon[0][i] = corners[face[i]];
            int from = 0;
            for (const HalfSpace& side : sides) {
                count = Cut(polygon[from], count, side, polygon[1 - from]);
                from = 1 - from;
                if (count == 0)
                    break;
            }
            for (int i = 0; i < count; ++i)
                bounds.Add(objectToClip, polygon[from][i]);
            if (bounds.mbBehind)
                return result;
        }
    }
    if (!bounds.mbAny) {
        result.mKind = eNothing;
        return result;
    }
    const double x0 = viewport.mX;
    const double y0 = viewport.mY;
    const double x1 = x0 + viewport.mWidth;
    const double y1 = y0 + viewport.mHeight;
    const double halfW = 0.5 * viewport.mWidth;
    const double halfH = 0.5 * viewport.mHeight;
    // Clip-space y points up, viewport rows down.
    const double left = std::clamp(std::floor(x0 + (double(bounds.mMinX) + 1.0) * halfW) - kPixelMargin, x0, x1);
    const double right = std::clamp(std::ceil(x0 + (double(bounds.mMaxX) + 1.0) * halfW) + kPixelMargin, x0, x1);
    const double top = std::clamp(std::floor(y0 + (1.0 - double(bounds.mMaxY)) * halfH) - kPixelMargin, y0, y1);
    const double bottom = std::clamp(std::ceil(y0 + (1.0 - double(bounds.mMinY)) * halfH) + kPixelMargin, y0, y1);
    if (left >= right || top >= bottom) {
        result.mKind = eNothing;
        return result;
    }
    if (left == x0 && top == y0 && right == x1 && bottom == y1)
        return result;
    result.mKind = eRect;
    result.mRect = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    return result;
}
