// Agent functions of the screen: the agent under a screen position, agents
// projected by their scene's camera, and selection boxes (the agent's
// Selectable box in its own space) against the camera and each other.

#include "core/math/BoundingBox.h"
#include "core/math/Rect.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "resource/seams/RenderSeam.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/Selectable.h"
#include "scene/nodes/Node.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "shell/window/GameWindow.h"

namespace {

// Client pixels of a normalised screen position: of the letterboxed viewport
// while the aspect is forced, else of the whole client area.
WindowPoint ScreenToClientPixels(const Vector2& position)
{
    RenderSeam& render = RenderSeam::Get();
    if (!render.GetForceAspect())
        return GameWindow::NormalizedToClient(position);
    Rect viewport;
    render.GetViewportRect(viewport);
    WindowPoint point;
    point.x = GameWindow::TruncateToPixel(float(viewport.left) + position.x * float(viewport.Width()));
    point.y = GameWindow::TruncateToPixel(float(viewport.top) + position.y * float(viewport.Height()));
    return point;
}

// Game-selectable agents only unless a second argument says otherwise; every
// scene unless a third names one.
int AgentAtScreenPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Vector2 position;
    if (frame.Has(1))
        ScriptManager::GetVector2Param(L, 1, position);
    const bool onlyGameSelectable = frame.Has(2) ? frame.Bool(2) : true;
    const Ptr<Scene> scene = frame.Has(3) ? GetSceneFromLuaArg(L, 3) : Ptr<Scene>();
    frame.Clear();
    const WindowPoint pixel = ScreenToClientPixels(position);
    PushAgentToLua(L, Ptr<Agent>(GameWindow::PickSelectable(pixel.x, pixel.y, onlyGameSelectable, scene.get())));
    return frame.Return();
}

ScriptBindingEntry sAgentAtScreenPos(GetScriptBindingGroup(eScriptGroupAgent), &AgentAtScreenPos, "AgentAtScreenPos");

} // namespace
