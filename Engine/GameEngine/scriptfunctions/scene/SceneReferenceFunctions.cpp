// Script functions over the scenes a scene borrows agents from.

#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Both the borrowing scene and the referenced scene's object must be there, otherwise nothing is
// added and the script is not told.
int SceneAddReference(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const Handle<Scene> referenced = GetHandleFromLuaArg<Scene>(L, 2);
    frame.Clear();
    if (scene && referenced.GetObject())
        scene->AddReferenceScene(referenced);
    return frame.Return();
}

// The scene itself as a script object, not the handle of its record.
int SceneGetReferencedScene(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const int index = frame.Int(2, 0);
    frame.Clear();
    // The index counts from 0, unlike a Lua table's: with two references 0 and 1 are valid, and 2
    // or -1 gives nil. The scene test has to come first, since the size is read through it.
    if (!scene || index < 0 || index >= scene->GetReferencedScenes().GetSize()) {
        lua_pushnil(L);
        return frame.Return();
    }
    // An index in range can still give no result at all, when the referenced scene has no object
    // or no script object.
    if (Scene* referenced = scene->GetReferencedScenes()[index].GetObject())
        if (const Ptr<ScriptObject> object = GetSceneScriptObject(Ptr<Scene>(referenced)))
            object->PushToLua(L, false);
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneAddReference(sGroup, &SceneAddReference, "SceneAddReference");
ScriptBindingEntry sSceneGetReferencedScene(sGroup, &SceneGetReferencedScene, "SceneGetReferencedScene");

} // namespace
