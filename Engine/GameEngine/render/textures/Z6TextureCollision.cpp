// Pixel reads and collision tests on the collision image (the bit-11 block).
#include <algorithm>
#include <cmath>

#include "render/textures/Z6Texture.h"

namespace {

// A texel of the collision image is solid when its alpha (byte 3) is not 0;
// outside the image nothing is.
bool IsSolid(const Z6Texture& texture, int64_t x, int64_t y)
{
    if (x < 0 || y < 0 || x >= int64_t(texture.GetCollisionWidth()) || y >= int64_t(texture.GetCollisionHeight()))
        return false;
    return (texture.GetCollisionTexels()[size_t(y) * texture.GetCollisionWidth() + size_t(x)] >> 24) != 0;
}

bool AllFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// trunc(value) for a value known to be finite, saturated to the int64 range.
int64_t TruncSaturated(double value)
{
    if (value >= 9.0e18)
        return INT64_MAX;
    if (value <= -9.0e18)
        return INT64_MIN;
    return int64_t(value);
}

} // namespace

void Z6Texture::SetCollisionImage(uint32_t width, uint32_t height, std::vector<uint32_t> texels)
{
    texels.resize(size_t(width) * height);
    mCollisionWidth = width;
    mCollisionHeight = height;
    mCollisionTexels = std::move(texels);
}

uint32_t Z6Texture::GetPixel(float u, float v) const
{
    // Script coordinates: anything not finite, or off the image, reads 0.
    if (mCollisionTexels.empty() || !AllFinite({u, v}))
        return 0;
    const float fx = float(mCollisionWidth) * u;
    const float fy = float(mCollisionHeight) * v;
    if (!(fx > -1.0f && fx < float(mCollisionWidth) && fy > -1.0f && fy < float(mCollisionHeight)))
        return 0;
    const int64_t x = int64_t(fx), y = int64_t(fy);
    if (x < 0 || y < 0 || x >= int64_t(mCollisionWidth) || y >= int64_t(mCollisionHeight))
        return 0;
    return mCollisionTexels[size_t(y) * mCollisionWidth + size_t(x)];
}

int Z6Texture::TestCollision2(const Z6Texture& a, const Z6Texture& b, const Vector2& pos, float scale)
{
    if (!AllFinite({pos.x, pos.y, scale}))
        return 0;
    // B's texels outside its collision image are never solid, so the walk
    // stops at the image: the count is the same, the time bounded.
    const uint32_t rows = std::min(b.mHeight, b.GetCollisionHeight());
    const uint32_t columns = std::min(b.mWidth, b.GetCollisionWidth());
    const int64_t oy = TruncSaturated(pos.y);
    int count = 0;
    for (uint32_t i = 0; i < rows; ++i) {
        const int64_t y = TruncSaturated(float(i) * scale) + oy;
        if (y < 0 || y > int64_t(a.mHeight) - 1)
            continue;
        for (uint32_t j = 0; j < columns; ++j) {
            const int64_t x = TruncSaturated(pos.x + float(j) * scale);
            if (x < 0 || x > int64_t(a.mWidth) - 1)
                continue;
            if (IsSolid(a, x, y) && IsSolid(b, j, i))
                ++count;
        }
    }
    return count;
}

int Z6Texture::TestCollision(const Z6Texture& a, const Vector2& posA, const Vector2& sizeA, const Z6Texture& b,
                             const Vector2& posB, const Vector2& sizeB)
{
    if (a.mCollisionTexels.empty() || b.mCollisionTexels.empty())
        return 0;
    // Sizes from scripts: non-finite or empty rectangles collide with nothing.
    if (!AllFinite({posA.x, posA.y, sizeA.x, sizeA.y, posB.x, posB.y, sizeB.x, sizeB.y}) || !(sizeA.x > 0.0f) ||
        !(sizeA.y > 0.0f) || !(sizeB.x > 0.0f) || !(sizeB.y > 0.0f))
        return 0;
    if (posA.x + sizeA.x < posB.x || posB.x + sizeB.x < posA.x || posA.y + sizeA.y < posB.y ||
        posB.y + sizeB.y < posA.y)
        return 0;
    const float x0 = std::max(posA.x, posB.x), x1 = std::min(posA.x + sizeA.x, posB.x + sizeB.x);
    const float y0 = std::max(posA.y, posB.y), y1 = std::min(posA.y + sizeA.y, posB.y + sizeB.y);
    const float ax = float(a.mCollisionWidth) / sizeA.x, ay = float(a.mCollisionHeight) / sizeA.y;
    const float bx = float(b.mCollisionWidth) / sizeB.x, by = float(b.mCollisionHeight) / sizeB.y;

    // 10-bit fixed point, 1024 = one texel. On each axis the denser image
    // steps a quarter texel and the other the same distance on screen, so
    // both walks visit the same screen positions.
    auto steps = [](float densityA, float densityB, int64_t& stepA, int64_t& stepB) {
        if (densityA > densityB) {
            stepA = 256;
            stepB = TruncSaturated(256.0 * densityB / densityA);
        } else {
            stepB = 256;
            stepA = TruncSaturated(256.0 * densityA / densityB);
        }
        stepA = std::max<int64_t>(stepA, 1);
    };
    int64_t stepAX, stepBX, stepAY, stepBY;
    steps(ax, bx, stepAX, stepBX);
    steps(ay, by, stepAY, stepBY);

    // The intersection lies inside A, so these stay within A's image (x 1024).
    const int64_t ayEnd = TruncSaturated((y1 - posA.y) * ay * 1024.0f);
    const int64_t axBegin = TruncSaturated((x0 - posA.x) * ax * 1024.0f);
    const int64_t axEnd = TruncSaturated((x1 - posA.x) * ax * 1024.0f);
    const int64_t bxBegin = TruncSaturated((x0 - posB.x) * bx * 1024.0f);
    int64_t by_ = TruncSaturated((y0 - posB.y) * by * 1024.0f);
    int count = 0;
    for (int64_t ay_ = TruncSaturated((y0 - posA.y) * ay * 1024.0f); ay_ < ayEnd; ay_ += stepAY, by_ += stepBY) {
        int64_t bx_ = bxBegin;
        for (int64_t ax_ = axBegin; ax_ < axEnd; ax_ += stepAX, bx_ += stepBX)
            if (IsSolid(a, ax_ >> 10, ay_ >> 10) && IsSolid(b, bx_ >> 10, by_ >> 10))
                ++count;
    }
    return count;
}
