// Script functions over a scene's settings: those its own agent carries as
// keys, its camera-change callbacks and the agent itself.

#include "lua.h"
#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleBase.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "scene/SceneFromLuaArg.h"
#include "script/ScriptBindingGroups.h"
#include "script/ScriptConsole.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/SceneArguments.h"

namespace {

using namespace scenefn;

const Symbol kSceneRenderPriority("Scene Render Priority");
const Symbol kWalkBoxes("Walk Boxes");

// The agent named like its scene, or null.
Ptr<Agent> GetSceneAgentOf(const Scene& scene)
{
    Scene::AgentInfo* record = scene.FindAgentInfo(Symbol(scene.GetName()));
    return record ? record->mpAgent : Ptr<Agent>();
}

// The scene agent's property set, loaded; null without a scene agent.
PropertySet* GetSceneAgentProps(const Ptr<Scene>& scene)
{
    const Ptr<Agent> agent = scene ? GetSceneAgentOf(*scene) : Ptr<Agent>();
    return agent ? agent->GetAgentProps().GetObject() : nullptr;
}

// The scene's key callbacks apply the value when pending callbacks next run.
int SceneSetRenderPriority(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const int priority = GetIntFromLuaArg(L, 2);
    lua_settop(L, 0);
    if (PropertySet* props = GetSceneAgentProps(scene))
        props->SetKeyValue(kSceneRenderPriority, priority, true);
    return lua_gettop(L);
}

// The walk-box resource type is looked up by name, so the key is written
// only once that type and its handle type are registered.
int SceneSetWalkBoxes(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    MetaClassDescription* walkBoxesType = MetaClassDescription::FindByTypeName(String("WalkBoxes"));
    MetaClassDescription* handleType = MetaClassDescription::FindByTypeName(String("Handle<WalkBoxes>"));
    const HandleBase walkBoxes = walkBoxesType && handleType
                                     ? GetTypedHandleFromLuaArg(L, 2, walkBoxesType, walkBoxesType->mExtension)
                                     : HandleBase();
    lua_settop(L, 0);
    PropertySet* props = GetSceneAgentProps(scene);
    if (!props || !walkBoxes.GetObject())
        return lua_gettop(L);
    PropertySet::KeyInfo* key = nullptr;
    PropertySet* owner = nullptr;
    props->GetKeyInfo(kWalkBoxes, &key, &owner, PropertySet::eLookupCreate);
    if (key)
        props->SetKeyValueInternal(key, owner, &walkBoxes, handleType);
    return lua_gettop(L);
}

int SceneAddOnCameraChangeCallback(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const String function = lua_type(L, 2) == LUA_TSTRING ? GetTextFromLuaArg(L, 2) : String();
    lua_settop(L, 0);
    if (scene)
        scene->mCameraChangeCallbacks.Add(function);
    return lua_gettop(L);
}

int SceneGetSceneAgent(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    lua_settop(L, 0);
    const Ptr<Agent> agent = scene ? GetSceneAgentOf(*scene) : Ptr<Agent>();
    if (scene && !agent)
        ScriptConsoleWrite(0, "ScriptError", "Unable to get scene agent for scene named '" + scene->GetName() + "'.\n");
    PushAgentToLua(L, agent);
    return lua_gettop(L);
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneSetRenderPriority(sGroup, &SceneSetRenderPriority, "SceneSetRenderPriority");
ScriptBindingEntry sSceneSetWalkBoxes(sGroup, &SceneSetWalkBoxes, "SceneSetWalkBoxes");
ScriptBindingEntry sSceneAddOnCameraChangeCallback(sGroup, &SceneAddOnCameraChangeCallback,
                                                   "SceneAddOnCameraChangeCallback");
ScriptBindingEntry sSceneGetSceneAgent(sGroup, &SceneGetSceneAgent, "SceneGetSceneAgent");

} // namespace
