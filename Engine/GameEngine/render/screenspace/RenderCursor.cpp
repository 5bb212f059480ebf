// RenderDevice: the cursors the engine draws itself.
#include <algorithm>

#include "core/math/Rect.h"
#include "core/math/Vector3.h"
#include "meta/GetMetaClassDescription.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"
#include "resource/HandleBase.h"
#include "shell/seams/InputSeam.h"
#include "shell/window/GameWindow.h"

namespace {

// The texture a handle names, loading it; null when it is none or not a texture.
Z6Texture* LoadedTexture(const HandleBase& handle)
{
    if (handle.GetTypeDescription() != GetMetaClassDescription<Z6Texture>())
        return nullptr;
    return static_cast<Z6Texture*>(handle.GetObject());
}

Z6Texture* CursorTexture(InputSeam& input, int index, HandleBase& holder)
{
    if (input.CursorGetTexture(index, holder))
        if (Z6Texture* texture = LoadedTexture(holder))
            return texture;
    holder = HandleBase();
    if (input.CursorGetTexture(input.CursorGetPrimaryCursor(), holder))
        return LoadedTexture(holder);
    return nullptr;
}

} // namespace

void RenderDevice::RenderCursor()
{
    GameWindow* window = GameWindow::GetInstance();
    if (!window || window->IsSystemCursorWanted())
        return;
    Rect screen;
    if (sState.mForceAspect)
        GetViewportRect(screen);
    else
        GetGameWindowRect(screen);
    const int width = std::max(screen.right - screen.left, 0);
    const int height = std::max(screen.bottom - screen.top, 0);
    InputSeam& input = InputSeam::Get();
    const int count = input.CursorGetCursorCount();
    for (int i = 0; i < count; ++i) {
        if (input.CursorIsHidden(i))
            continue;
        int x = 0, y = 0;
        input.CursorGetDevicePosition(i, x, y);
        Agent* picked = GameWindow::PickSelectable(x, y, true, nullptr);
        if (!picked) {
            input.CursorRollOffAgent(i);
        } else if (picked != input.CursorGetRolloverAgent(i)) {
            input.CursorRollOffAgent(i);
            input.CursorRollOnAgent(i, picked);
        }
        HandleBase holder;
        Z6Texture* texture = CursorTexture(input, i, holder);
        if (!texture)
            continue;
        const float px = float(std::clamp(x - screen.left, 0, width));
        const float py = float(std::clamp(y - screen.top, 0, height));
        const float size = input.CursorGetSize(i);
        float ox = 0.0f, oy = 0.0f;
        input.CursorGetOffset(i, ox, oy);
        DrawTexturedQuad(texture, float(width), float(height), Vector3(px + ox, float(height) - py - size + oy, 0.0f),
                         Vector3(size, size, 1.0f), input.CursorGetColor(i), kBlendAlpha);
    }
}
