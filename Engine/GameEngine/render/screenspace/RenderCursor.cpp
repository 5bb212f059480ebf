// RenderDevice: the cursors the engine draws itself.
#include <algorithm>

#include "core/math/Rect.h"
#include "core/math/Vector3.h"
#include "meta/GetMetaClassDescription.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"
#include "resource/HandleBase.h"
#include "shell/window/CursorPicture.h"
#include "shell/window/GameWindow.h"

namespace {

// The texture a handle names, loading it; null when it is none or not a texture.
Z6Texture* LoadedTexture(const HandleBase& handle)
{
    // Types are compared before the cast because static_cast checks nothing at run time; any other
    // type gives null, which sends the caller on to its fallback.
    if (handle.GetTypeDescription() != GetMetaClassDescription<Z6Texture>())
        return nullptr;
    return static_cast<Z6Texture*>(handle.GetObject());
}

} // namespace

void RenderDevice::RenderCursor(std::span<const CursorPicture> cursors)
{
    if (cursors.empty() || !GameWindow::GetInstance())
        return;
    Rect screen;
    // Cursor positions are made relative to this rectangle's top-left corner, so it also decides
    // where a clamped cursor stops.
    if (sState.mForceAspect)
        GetViewportRect(screen);
    else
        GetGameWindowRect(screen);
    const int width = std::max(screen.right - screen.left, 0);
    const int height = std::max(screen.bottom - screen.top, 0);
    for (const CursorPicture& cursor : cursors) {
        Z6Texture* texture = LoadedTexture(cursor.mTexture);
        if (!texture)
            texture = LoadedTexture(cursor.mPrimaryTexture);
        if (!texture)
            continue;
        // With left 100 and right 900, a cursor at 950 becomes 850 and is held at 800. The sizes
        // above are kept from going negative because std::clamp needs its upper bound not below
        // its lower.
        const float px = float(std::clamp(cursor.mX - screen.left, 0, width));
        const float py = float(std::clamp(cursor.mY - screen.top, 0, height));
        const float size = cursor.mSize;
        // The quad's y runs up from the bottom: at height 600, py 100 and size 32 it starts at 468
        // and ends at 500, which is 100 below the top.
        DrawTexturedQuad(texture, float(width), float(height),
                         Vector3(px + cursor.mOffsetX, float(height) - py - size + cursor.mOffsetY, 0.0f),
                         Vector3(size, size, 1.0f), cursor.mColor, kBlendAlpha);
    }
}
