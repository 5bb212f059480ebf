// Screen mapping: world points to normalised screen positions and back.
#include <cmath>

#include "core/math/SaturatingConversion.h"
#include "navigation/cameras/NavigationCamera.h"
#include "navigation/cameras/UnitClamp.h"
#include "render/device/RenderDevice.h"
#include "shell/window/GameWindow.h"

namespace {

// In the eye plane a point counts as this far behind the camera.
constexpr float kEyePlaneDepth = -1e-6f;

// The upper bound is included: for a width of 800 the value 800 stays, which is the far edge and
// not the last pixel.
int ClampToRange(int value, int high)
{
    if (value < 0)
        return 0;
    return value > high ? high : value;
}

// The viewport: the game window's client rectangle, or the letterboxed
// device viewport while the aspect is forced.
Rect Viewport()
{
    Rect viewport;
    RenderDevice::GetViewportRect(viewport);
    return viewport;
}

} // namespace

// The distance in pixels at which the viewport height fills the vertical angle: 600 pixels at 90
// degrees give 300 / 1 = 300. An angle of zero gives infinity, which the callers test for.
float NavigationCamera::GetFocalLength(float viewportHeight) const
{
    float horizontal = 0.0f;
    float vertical = 0.0f;
    GetAspectAndFOV(horizontal, vertical);
    return (viewportHeight * 0.5f) / std::tan(vertical * 0.5f);
}

// The results x and y are fractions of the viewport counted from its top left, while z is the
// plain depth along the view axis. A point behind the camera still gets an x and y, so callers
// must look at the sign of z.
Vector3& NavigationCamera::WorldToScreen(Vector3& out, const Vector3& world)
{
    out = Vector3(0.0f, 0.0f, 0.0f);
    if (!GameWindow::GetInstance())
        return out;
    const Transform place = GetAgentWorldTransform();
    Vector3 local = place.mRot.Conjugate().Rotate(world - place.mTrans);
    if (local.z == 0.0f)
        local.z = kEyePlaneDepth;
    const Rect viewport = Viewport();
    const float width = float(viewport.Width());
    const float height = float(viewport.Height());
    const float focal = GetFocalLength(height);
    // An empty viewport or a camera without a field of view maps nothing.
    if (width == 0.0f || height == 0.0f || !std::isfinite(focal))
        return out;
    // Subtracted because the camera's +x points to the left of the screen and its +y up. In an 800
    // by 600 viewport with a focal length of 300, the local point (1, 0, 3) gives x = (400 - 100)
    // / 800 = 0.375 and y = 0.5.
    out.x = (width * 0.5f - local.x * focal / local.z) / width;
    out.y = (height * 0.5f - local.y * focal / local.z) / height;
    out.z = local.z;
    return out;
}

// Returns a unit direction in world space, not a position. Pixels count from the viewport's
// corner, and (0, 0, 1) is the answer when no direction can be worked out.
Vector3& NavigationCamera::ScreenToWorld(Vector3& out, int px, int py)
{
    out = Vector3(0.0f, 0.0f, 1.0f);
    if (!GameWindow::GetInstance())
        return out;
    const Rect viewport = Viewport();
    const int width = viewport.Width();
    const int height = viewport.Height();
    // Only a forced aspect leaves bars around the viewport; positions on them are pulled to its
    // edge.
    if (RenderDevice::State().mForceAspect) {
        px = ClampToRange(px, width);
        py = ClampToRange(py, height);
    }
    if (width == 0 || height == 0)
        return out;
    const float focal = GetFocalLength(float(height));
    if (!std::isfinite(focal))
        return out;
    Vector3 direction(float(width) * 0.5f - float(px), float(height) * 0.5f - float(py), focal);
    direction = GetAgentWorldTransform().mRot.Rotate(direction);
    out = direction * (1.0f / direction.Length());
    return out;
}

Vector3 NavigationCamera::ScreenToWorld(float x, float y)
{
    Vector3 out;
    return ScreenToWorld(out, SaturatingToInt(x), SaturatingToInt(y));
}

// The inverse of WorldToScreen at a given depth, in pixels instead of fractions.
Vector3& NavigationCamera::ScreenToWorldPoint(Vector3& out, int x, int y, float depth, bool windowCoordinates)
{
    out = Vector3(0.0f, 0.0f, 0.0f);
    if (!GameWindow::GetInstance())
        return out;
    const Rect viewport = Viewport();
    const int width = viewport.Width();
    const int height = viewport.Height();
    // Window positions are moved to the viewport's corner and held inside it; viewport positions
    // are used unclamped.
    if (windowCoordinates) {
        x = ClampToRange(x - viewport.left, width);
        y = ClampToRange(y - viewport.top, height);
    }
    if (width == 0 || height == 0) {
        out = Vector3(0.0f, 0.0f, 1.0f);
        return out;
    }
    const float focal = GetFocalLength(float(height));
    if (!std::isfinite(focal) || focal == 0.0f)
        return out;
    // Scales pixel offsets to the wanted depth. With a focal length of 300 and depth 3, pixel 300
    // of 800 gives (400 - 300) * 0.01 = 1, the local x that WorldToScreen maps to 0.375.
    const float k = depth / focal;
    const Vector3 local((float(width) * 0.5f - float(x)) * k, (float(height) * 0.5f - float(y)) * k, depth);
    const Transform place = GetAgentWorldTransform();
    out = place.mRot.Rotate(local) + place.mTrans;
    return out;
}

Vector3& NavigationCamera::WindowToWorld(Vector3& out, int x, int y)
{
    int viewportX = 0;
    int viewportY = 0;
    if (GameWindow::GetInstance()) {
        const Rect viewport = Viewport();
        // The subtraction is done in float because extreme integer positions could overflow.
        viewportX = SaturatingToInt(float(x) - float(viewport.left));
        viewportY = SaturatingToInt(float(y) - float(viewport.top));
    }
    return ScreenToWorld(out, viewportX, viewportY);
}

Vector2& NavigationCamera::WindowToViewport(Vector2& out, const Vector2& window) const
{
    out = Vector2(0.0f, 0.0f);
    if (!GameWindow::GetInstance())
        return out;
    const Rect viewport = Viewport();
    out = Vector2(window.x - float(viewport.left), window.y - float(viewport.top));
    return out;
}

Vector2& NavigationCamera::NormalizedToViewport(Vector2& out, const Vector2& normalised) const
{
    const Rect viewport = Viewport();
    out =
        Vector2(float(viewport.Width()) * ClampUnit(normalised.x), float(viewport.Height()) * ClampUnit(normalised.y));
    return out;
}

float NavigationCamera::GetPixelScale(const Vector3& world)
{
    return GetPixelScaleClamped(world, 0.0f, 0.0f);
}

// The maximum comes before the minimum, and a limit of zero is switched off, which is how
// GetPixelScale gets the unclamped value.
float NavigationCamera::GetPixelScaleClamped(const Vector3& world, float maxDepth, float minDepth)
{
    const Transform place = GetAgentWorldTransform();
    float depth = place.mRot.Conjugate().Rotate(world - place.mTrans).z;
    const float sign = depth < 0.0f ? -1.0f : 1.0f;
    const float magnitude = std::fabs(depth);
    // Limits act on the size of the depth and keep its sign: -50 with a maximum of 20 becomes -20,
    // so points behind the camera give a negative scale.
    if (maxDepth != 0.0f && magnitude > maxDepth)
        depth = sign * maxDepth;
    if (minDepth != 0.0f && magnitude < minDepth)
        depth = sign * minDepth;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    GetAspectAndFOV(horizontal, vertical);
    // At a horizontal angle of 90 degrees and depth 10 this is 1 * 10 * 0.2 = 2.
    return std::tan(horizontal * 0.5f) * depth * 0.2f;
}
