// Where the cursor points on the walk boxes, a position moved onto them and
// whether a position stands on an enabled triangle.

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "lua.h"
#include "media/input/Cursor.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "scriptfunctions/walkboxes/WalkBoxFunctions.h"

namespace {

// The scene's camera agent's position and the unit direction through the
// pixel under cursor 0; false without a camera on an agent.
bool CursorRay(Scene& scene, Vector3& origin, Vector3& direction)
{
    Camera* camera = scene.GetActiveCamera();
    if (!camera)
        return false;
    const Ptr<Agent> agent = camera->GetAgent();
    if (!agent)
        return false;
    // The cursor comes in window pixels. WindowToViewport turns them into viewport coordinates,
    // and only those suit ScreenToWorld, so the two conversions have to stay in this order.
    int x = 0;
    int y = 0;
    Cursor::GetCursorDevicePosition(0, x, y);
    const Vector2 viewport = camera->WindowToViewport(float(x), float(y));
    direction = camera->ScreenToWorld(viewport.x, viewport.y);
    origin = agent->GetWorldTransform().mTrans;
    return true;
}

} // namespace

int WalkBoxesGetClickPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<WalkBoxes> handle;
    Ptr<Scene> scene;
    // One argument is the walk boxes themselves, and the bottom scene then only lends its camera.
    // With two, the second names a scene that gives both camera and walk boxes. Any other count
    // uses the bottom scene for both.
    if (frame.ArgCount() == 1) {
        handle = GetHandleFromLuaArg<WalkBoxes>(L, 1);
        scene = Scene::GetBottomScene();
    } else {
        scene = frame.ArgCount() == 2 ? GetSceneFromLuaArg(L, 2) : Scene::GetBottomScene();
        if (scene)
            handle = scene->mhWalkBoxes;
    }
    frame.Clear();
    WalkBoxes* boxes = handle.GetObject();
    Vector3 origin, direction;
    // A scene without a camera has no ray to cast: failed like missing walk boxes.
    if (!boxes || !scene || !CursorRay(*scene, origin, direction)) {
        ScriptConsoleWrite(0, "ScriptError", ScriptManager::GetErrorLocation(L) + " failed execution.\n");
        // Script gets nil here instead of a vector, so it can tell a ray that was never cast from
        // the (0, 0, 0) that point starts with below.
        lua_pushnil(L);
        return frame.Return();
    }
    Vector3 point(0.0f, 0.0f, 0.0f);
    boxes->IntersectRay(origin, direction, 0.0f, &point, false, -1.0f);
    ScriptManager::PushVector3(L, point);
    return frame.Return();
}

int WalkBoxesPosOnWalkBoxes(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Vector3 position;
    ScriptManager::GetVector3Param(L, 1, position);
    const float radius = frame.Number(2);
    Handle<WalkBoxes> handle;
    // The walk boxes are the third argument, or the bottom scene's when there are exactly two.
    // With fewer the handle stays as constructed.
    if (frame.ArgCount() >= 3) {
        handle = GetHandleFromLuaArg<WalkBoxes>(L, 3);
    } else if (frame.ArgCount() == 2) {
        if (const Ptr<Scene> bottom = Scene::GetBottomScene())
            handle = bottom->mhWalkBoxes;
    }
    // Read before Clear like the other arguments; without a fourth one the window is -1.
    const float window = frame.Number(4, -1.0f);
    frame.Clear();
    Vector3 snapped(0.0f, 0.0f, 0.0f);
    if (WalkBoxes* boxes = handle.GetObject())
        boxes->SnapToWalkBoxes(position, radius, &snapped, false, window);
    ScriptManager::PushVector3(L, snapped);
    return frame.Return();
}

int WalkBoxesValidatePosition(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<WalkBoxes> handle = GetHandleFromLuaArg<WalkBoxes>(L, 1);
    Vector3 position;
    ScriptManager::GetVector3Param(L, 2, position);
    frame.Clear();
    bool valid = false;
    if (WalkBoxes* boxes = handle.GetObject()) {
        // Only the triangle FindNearestTri picks is judged: if it is disabled the answer is false,
        // and no enabled neighbour is tried. A negative index means no triangle and must be ruled
        // out before mTris is indexed.
        const int t = boxes->FindNearestTri(position);
        valid = t >= 0 && !boxes->mTris[t].mFlags.Test(WalkBoxes::eTriDisabled);
    }
    lua_pushboolean(L, valid);
    return frame.Return();
}
