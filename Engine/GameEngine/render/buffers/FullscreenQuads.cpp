#include "render/buffers/FullscreenQuads.h"

#include <memory>

#include "render/buffers/Z6VertexArray.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/device/RenderDevice.h"

namespace FullscreenQuads {

namespace {

// Tags of what the buffers hold.
constexpr int32_t kTagPositions = 1;
constexpr int32_t kTagTexCoords = 3;
constexpr int32_t kStatic = 0;

struct Quad {
    Z6VertexBuffer mPositions;
    Z6VertexBuffer mTexCoords;
    Z6VertexArray mArray;
};

std::unique_ptr<Quad> sUnit;
std::unique_ptr<Quad> sScreen;
// The screen quad's shift in clip space, left and up.
float sShiftX = 0.0f;
float sShiftY = 0.0f;

void Fill(std::unique_ptr<Quad>& quad, const float (&positions)[4][3])
{
    static constexpr float kTexCoords[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    if (!quad) {
        quad = std::make_unique<Quad>();
        quad->mPositions.Create(4, 12, kTagPositions, kStatic);
        quad->mPositions.SetVertexComponent(eSlotPosition, 0, 3, eVTypeFloat);
        quad->mTexCoords.Create(4, 8, kTagTexCoords, kStatic);
        quad->mTexCoords.SetVertexComponent(eSlotTexCoord0, 0, 2, eVTypeFloat);
        quad->mArray.SetVertexBuffer(&quad->mPositions);
        quad->mArray.SetVertexBuffer(&quad->mTexCoords);
    }
    // Made again when the quads were first filled before a device existed.
    quad->mPositions.EnsureCreated();
    quad->mTexCoords.EnsureCreated();
    if (quad->mPositions.Lock()) {
        for (int i = 0; i < 4; ++i)
            quad->mPositions.SetVertex(i, positions[i]);
        quad->mPositions.Unlock();
    }
    if (quad->mTexCoords.Lock()) {
        for (int i = 0; i < 4; ++i)
            quad->mTexCoords.SetVertex(i, kTexCoords[i]);
        quad->mTexCoords.Unlock();
    }
}

} // namespace

void Init()
{
    static constexpr float kUnit[4][3] = {
        {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    Fill(sUnit, kUnit);
    int width = 0;
    int height = 0;
    RenderDevice::GetResolution(width, height);
    const float x = width > 0 ? 1.0f / float(width) : 0.0f;
    const float y = height > 0 ? 1.0f / float(height) : 0.0f;
    sShiftX = x;
    sShiftY = y;
    const float screen[4][3] = {{-1.0f - x, -1.0f + y, 0.5f},
                                {-1.0f - x, 1.0f + y, 0.5f},
                                {1.0f - x, 1.0f + y, 0.5f},
                                {1.0f - x, -1.0f + y, 0.5f}};
    Fill(sScreen, screen);
}

void Release()
{
    sUnit.reset();
    sScreen.reset();
}

Z6VertexArray* GetUnitQuad()
{
    return sUnit ? &sUnit->mArray : nullptr;
}

Z6VertexArray* GetScreenQuad()
{
    return sScreen ? &sScreen->mArray : nullptr;
}

bool ScreenQuadCovers(int width, int height)
{
    // Shifted by s in clip space, the quad's right (top) edge sits s/2 of
    // the viewport's width (height) in from its side, in pixels: it must
    // stay clear of the last centre, half a pixel in, by more than the
    // rasteriser's snapping.
    constexpr double kMaxInset = 0.5 - 1.0 / 16.0;
    if (!sScreen || width <= 0 || height <= 0)
        return false;
    return double(width) * sShiftX * 0.5 < kMaxInset && double(height) * sShiftY * 0.5 < kMaxInset;
}

} // namespace FullscreenQuads
