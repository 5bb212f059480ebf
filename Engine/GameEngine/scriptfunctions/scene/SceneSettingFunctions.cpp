// Script functions over a scene's settings: those its own agent carries as
// keys, its camera-change callbacks and the agent itself.

#include "meta/MetaClassDescription.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleBase.h"
#include "scene/agents/Agent.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/state/ScriptConsole.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Lets scripts change and query one scene through functions that follow the same steps: open a
// frame, read the arguments, clear the stack, act, and return through the frame. The render
// priority and the walk boxes are written into the property set that GetSceneAgentProps finds, so
// without a scene or its agent they change nothing. Camera-change callbacks go onto a list in the
// scene itself. The entries at the end publish the functions when the file's statics are built.
const Symbol kSceneRenderPriority("Scene Render Priority");
const Symbol kWalkBoxes("Walk Boxes");

// The scene agent's property set, loaded; null without a scene agent.
PropertySet* GetSceneAgentProps(const Ptr<Scene>& scene)
{
    const Ptr<Agent> agent = scene ? scene->GetSceneAgent() : Ptr<Agent>();
    return agent ? agent->GetAgentProps().GetObject() : nullptr;
}

// The scene's key callbacks apply the value when pending callbacks next run.
int SceneSetRenderPriority(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const int priority = frame.StoredInt(2);
    frame.Clear();
    // A refused argument is treated like a missing property set, so the stored priority stays as
    // it was.
    if (PropertySet* props = frame.Refused() ? nullptr : GetSceneAgentProps(scene))
        props->SetKeyValue(kSceneRenderPriority, priority, true);
    return frame.Return();
}

int SceneSetWalkBoxes(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    MetaClassDescription* walkBoxesType = GetMetaClassDescription<WalkBoxes>();
    // Two types are in play: walkBoxesType resolves argument 2, while handleType describes the
    // value stored, since the key holds a handle and not the walk boxes themselves.
    MetaClassDescription* handleType = GetMetaClassDescription<Handle<WalkBoxes>>();
    const HandleBase walkBoxes = GetTypedHandleFromLuaArg(L, 2, walkBoxesType, walkBoxesType->mExtension);
    frame.Clear();
    PropertySet* props = GetSceneAgentProps(scene);
    // Tested before the lookup that may create the key, so walk boxes that do not load leave the
    // property set untouched.
    if (!props || !walkBoxes.GetObject())
        return frame.Return();
    PropertySet::KeyInfo* key = nullptr;
    PropertySet* owner = nullptr;
    props->GetKeyInfo(kWalkBoxes, &key, &owner, PropertySet::eLookupCreate);
    if (key)
        props->SetKeyValueInternal(key, owner, &walkBoxes, handleType);
    return frame.Return();
}

int SceneAddOnCameraChangeCallback(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    // Only a real string is taken: lua_isstring would let numbers through as well.
    const String function = lua_type(L, 2) == LUA_TSTRING ? frame.Text(2) : String();
    frame.Clear();
    if (scene)
        scene->mCameraChangeCallbacks.Add(function);
    return frame.Return();
}

int SceneGetSceneAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    const Ptr<Agent> agent = scene ? scene->GetSceneAgent() : Ptr<Agent>();
    // The message needs the scene's name, so a missing scene passes in silence; the push below
    // happens either way.
    if (scene && !agent)
        ScriptConsoleWrite(0, "ScriptError", "Unable to get scene agent for scene named '" + scene->GetName() + "'.\n");
    PushAgentToLua(L, agent);
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneSetRenderPriority(sGroup, &SceneSetRenderPriority, "SceneSetRenderPriority");
ScriptBindingEntry sSceneSetWalkBoxes(sGroup, &SceneSetWalkBoxes, "SceneSetWalkBoxes");
ScriptBindingEntry sSceneAddOnCameraChangeCallback(sGroup, &SceneAddOnCameraChangeCallback,
                                                   "SceneAddOnCameraChangeCallback");
ScriptBindingEntry sSceneGetSceneAgent(sGroup, &SceneGetSceneAgent, "SceneGetSceneAgent");

} // namespace
