// Where a shadow-buffer draw can change the picture: the receiver's box cut
// to each map's square, projected into the viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/math/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "render/shadows/ShadowedScreenRect.h"

namespace {

// A map whose square covers [lo, hi] on one axis (0: x, 1: y) and all of
// the other: map coordinate = (value - mid) / half.
Matrix4 MapOver(int axis, float lo, float hi)
{
    Matrix4 m;
    m.m[axis][axis] = 2.0f / (hi - lo);
    m.m[3][axis] = -(hi + lo) / (hi - lo);
    return m;
}

Matrix4 MapOverX(float lo, float hi)
{
    return MapOver(0, lo, hi);
}

Matrix4 MapOverY(float lo, float hi)
{
    return MapOver(1, lo, hi);
}

// Clip w = the point's z: a camera at the origin looking along +z.
Matrix4 SeenAlongZ()
{
    Matrix4 m;
    m.m[2][3] = 1.0f;
    m.m[3][3] = 0.0f;
    return m;
}

struct RectCase {
    const char* mName;
    BoundingBox mBox;
    Matrix4 mToClip;
    std::vector<Matrix4> mMaps;
    ShadowedScreenRect::Kind mKind;
    GfxRect mRect; // for eRect
};

class ShadowedScreenRectTest : public testing::TestWithParam<RectCase> {};

// Clip space is the object's own (identity), the viewport 100 x 100 at (10, 20):
// x from -1 to 1 runs over columns 10 to 110, y from 1 to -1 over rows 20 to 120;
// the rectangle keeps two pixels' margin on each side, inside the viewport.
TEST_P(ShadowedScreenRectTest, IsTheBoxInsideTheMapsAsTheViewportSeesIt)
{
    const RectCase& c = GetParam();
    GfxViewport viewport;
    viewport.mX = 10;
    viewport.mY = 20;
    viewport.mWidth = viewport.mHeight = 100;
    const ShadowedScreenRect found =
        ShadowedScreenRect::Find(c.mBox, c.mToClip, c.mMaps.data(), int(c.mMaps.size()), viewport);
    ASSERT_EQ(found.mKind, c.mKind);
    if (c.mKind == ShadowedScreenRect::eRect) {
        EXPECT_EQ(found.mRect, c.mRect);
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const BoundingBox kMiddle(Vector3(-0.5f, -0.5f, 0.0f), Vector3(0.5f, 0.5f, 0.5f));
const BoundingBox kAll(Vector3(-1.0f, -1.0f, 0.0f), Vector3(1.0f, 1.0f, 0.5f));

Matrix4 Perspective()
{
    Matrix4 m;
    m.m[2][3] = 0.5f;
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowedScreenRectTest,
    testing::Values(
        RectCase{"BoxInsideOneMap", kMiddle, Matrix4(), {Matrix4()}, ShadowedScreenRect::eRect, {33, 43, 87, 97}},
        RectCase{"RightQuarterOfTheBox",
                 kAll,
                 Matrix4(),
                 {MapOverX(0.5f, 1.0f)},
                 ShadowedScreenRect::eRect,
                 {82, 20, 110, 120}},
        // Clip y up, rows down: the top quarter is the first rows.
        RectCase{"TopQuarterOfTheBox",
                 kAll,
                 Matrix4(),
                 {MapOverY(0.5f, 1.0f)},
                 ShadowedScreenRect::eRect,
                 {10, 20, 110, 48}},
        RectCase{"TwoMapsJoin",
                 kAll,
                 Matrix4(),
                 {MapOverX(0.5f, 1.0f), MapOverX(-1.0f, -0.5f)},
                 ShadowedScreenRect::eWhole,
                 {}},
        RectCase{"TwoMapsSpan",
                 kAll,
                 Matrix4(),
                 {MapOverX(0.5f, 0.75f), MapOverX(-0.25f, 0.0f)},
                 ShadowedScreenRect::eRect,
                 {45, 20, 100, 120}},
        RectCase{"BoxOutsideEveryMap", kMiddle, Matrix4(), {MapOverX(2.0f, 3.0f)}, ShadowedScreenRect::eNothing, {}},
        RectCase{"NoMap", kMiddle, Matrix4(), {}, ShadowedScreenRect::eNothing, {}},
        RectCase{"InsideAMapButOffScreen",
                 BoundingBox(Vector3(3.0f, 0.0f, 0.0f), Vector3(4.0f, 1.0f, 0.0f)),
                 Matrix4(),
                 {MapOverX(2.0f, 5.0f)},
                 ShadowedScreenRect::eNothing,
                 {}},
        RectCase{"MapWithAPerspective", kMiddle, Matrix4(), {Perspective()}, ShadowedScreenRect::eWhole, {}},
        RectCase{"BoxReachingBehindTheEye",
                 BoundingBox(Vector3(-0.5f, -0.5f, -1.0f), Vector3(0.5f, 0.5f, 1.0f)),
                 SeenAlongZ(),
                 {Matrix4()},
                 ShadowedScreenRect::eWhole,
                 {}},
        RectCase{"BoxInFrontOfTheEye",
                 BoundingBox(Vector3(-0.5f, -0.5f, 1.0f), Vector3(0.5f, 0.5f, 2.0f)),
                 SeenAlongZ(),
                 {Matrix4()},
                 ShadowedScreenRect::eRect,
                 {33, 43, 87, 97}},
        RectCase{"InsideOut",
                 BoundingBox(Vector3(0.5f, 0.0f, 0.0f), Vector3(-0.5f, 0.0f, 0.0f)),
                 Matrix4(),
                 {Matrix4()},
                 ShadowedScreenRect::eWhole,
                 {}},
        RectCase{"NotANumber",
                 BoundingBox(Vector3(kNaN, 0.0f, 0.0f), Vector3(0.5f, 0.0f, 0.0f)),
                 Matrix4(),
                 {Matrix4()},
                 ShadowedScreenRect::eWhole,
                 {}}),
    [](const auto& info) { return std::string(info.param.mName); });

} // namespace
