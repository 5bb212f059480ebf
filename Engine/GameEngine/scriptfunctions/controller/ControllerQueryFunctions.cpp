// Controllers by name, their scenes, chores and parents.

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreInst.h"
#include "lua.h"
#include "resource/HandleBase.h"
#include "resource/ObjCacheMgr.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "scriptfunctions/controller/ControllerFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

// A number is accepted as a name too, since lua_isstring is true for numbers. Any other type skips
// the search and takes the same path as a name nobody carries: a null controller is pushed.
int ControllerFind(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool named = frame.Has(1) && lua_isstring(L, 1);
    const Symbol name = frame.SymbolOf(1);
    frame.Clear();
    PlaybackController* found = nullptr;
    // The newest of several namesakes wins: the list runs oldest first.
    if (named) {
        // No early exit on a match: each later namesake overwrites `found`, so with matches at the
        // second and fifth place the fifth is returned.
        for (PlaybackController* c = PlaybackController::GetFirst(); c; c = PlaybackController::GetNext(c)) {
            if (c->mName == name)
                found = c;
        }
    }
    PushControllerToLua(L, found);
    return frame.Return();
}

// Both arguments must resolve. A scene that cannot be found leaves the controller in the scene it
// has, so this call cannot be used to detach it.
int ControllerSetScene(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 2);
    frame.Clear();
    if (controller && scene)
        controller->SetScene(scene.get());
    return frame.Return();
}

int ControllerGetChore(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    frame.Clear();
    // The nil is the answer for the early return below. Once a chore and the cache are both there
    // it is popped again, so that a handle pushed later is the sole result.
    lua_pushnil(L);
    ChoreInst* inst = controller ? controller->GetObjData<ChoreInst>(Symbol(), false) : nullptr;
    Chore* chore = inst ? inst->GetChore() : nullptr;
    if (!chore || !ObjCacheMgr::GetGlobal())
        return frame.Return();
    // A chore the cache does not hold gives no result at all.
    lua_pop(L, 1);
    if (HandleObjectInfo* record = ObjCacheMgr::GetGlobal()->FindObjectByPointer(chore))
        PushHandleToLua(L, HandleBase(record));
    return frame.Return();
}

int ControllerGetParent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    // Absent counts as true, so a script gets the root controller unless it passes false to ask
    // for the direct parent.
    const bool root = frame.Bool(2, true);
    frame.Clear();
    Ptr<PlaybackController> parent;
    if (controller)
        parent = root ? controller->GetRootController() : controller->GetParent();
    PushControllerToLua(L, parent.get());
    return frame.Return();
}
