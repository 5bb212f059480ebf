// The render group's frame switches: rendering on and off, frames held
// back, a frame drawn on the spot and a texture shown over the whole screen.

#include "core/math/Color.h"
#include "lua.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"
#include "resource/ObjCacheMgr.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/render/RenderArguments.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow.h"

namespace {

// A frame drawn now, outside the frame loop; the frame's own rules (rendering
// off, frames held back, a nested call) still hold.
int Render(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    GameEngine::RenderFrame();
    return frame.Return();
}

int RenderReset(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    RenderDevice::EvictManagedResources();
    return frame.Return();
}

bool gbFullscreenTextureRunning = false;

int RenderFullscreenTexture(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Z6Texture> texture = GetHandleFromLuaArg<Z6Texture>(L, 1);
    // The second argument (a boolean) changes nothing.
    frame.Clear();
    // Inside a frame render the frame's own scene is open; this presents.
    if (!GameWindow::GetInstance() || RenderDevice::IsInScene() || gbFullscreenTextureRunning)
        return frame.Return();
    gbFullscreenTextureRunning = true;
    Z6Texture* loaded = texture.GetObject();
    if (loaded && RenderDevice::BeginScene()) {
        if (RenderDevice::BeginViewport()) {
            RenderDevice::ClearFrame();
            RenderDevice::RenderFullscreenTexture(loaded, Color(1.0f, 1.0f, 1.0f, 1.0f), true, false);
            RenderDevice::EndViewport();
        }
        RenderDevice::EndScene();
        RenderDevice::Present();
    }
    gbFullscreenTextureRunning = false;
    return frame.Return();
}

int RenderEnable(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool enable = frame.Bool(1);
    frame.Clear();
    GameEngine::SetRenderingEnabled(enable);
    return frame.Return();
}

// Frames already held back stay held: the larger count wins.
int RenderDelay(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderDelay", 1);
    const int frames = frame.Int(1);
    frame.Clear();
    if (given)
        ObjCacheMgr::HoldFrameRender(frames);
    return frame.Return();
}

int RenderIsRendering(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushboolean(L, GameEngine::IsRenderingEnabled() && ObjCacheMgr::GetFrameRenderHold() <= 0);
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupRender);
}

ScriptBindingEntry sRender(Group(), &Render, "Render");
ScriptBindingEntry sRenderReset(Group(), &RenderReset, "RenderReset");
// Nothing to do on this platform.
ScriptBindingEntry sRenderSetRebootTexture(Group(), &ScriptFunctionDoingNothing, "RenderSetRebootTexture");
ScriptBindingEntry sRenderFullscreenTexture(Group(), &RenderFullscreenTexture, "RenderFullscreenTexture");
ScriptBindingEntry sRenderEnable(Group(), &RenderEnable, "RenderEnable");
ScriptBindingEntry sRenderDelay(Group(), &RenderDelay, "RenderDelay");
ScriptBindingEntry sRenderIsRendering(Group(), &RenderIsRendering, "RenderIsRendering");
// Light maps are always drawn on this platform; the flag is ignored.
ScriptBindingEntry sRenderLightmaps(Group(), &ScriptFunctionDoingNothing, "RenderLightmaps");
// Screen shots are not taken by scripts on this platform; the name is ignored.
ScriptBindingEntry sScreenShot(Group(), &ScriptFunctionDoingNothing, "ScreenShot");

} // namespace
