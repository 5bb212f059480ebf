// Script functions over a scene's agent records: adding and deleting them,
// their start values and their scene property sets.

#include "containers/Set.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPointer.h"
#include "meta/MathTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/AgentKeys.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/scene/SceneArguments.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// A missing scene and a name without a record both come back as null, so callers need only one
// test for the two cases.
Scene::AgentInfo* FindRecord(const Ptr<Scene>& scene, const String& name)
{
    return scene ? scene->FindAgentInfo(Symbol(name)) : nullptr;
}

// Arguments are the scene, the agent's name and its property set. When the scene is missing or the
// set has no object, nothing is added and the script is not told.
int SceneAddAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const String name = frame.Text(2);
    const Handle<PropertySet> props = GetHandleFromLuaArg<PropertySet>(L, 3);
    // Every argument has to be read into a C++ value before this, because Clear drops them from
    // the Lua stack.
    frame.Clear();
    if (scene && props.GetObject())
        scene->AddAgent(name, props);
    return frame.Return();
}

// The record leaves the scene before the agent's destroy callbacks run, so
// a callback that deletes or looks up the same name finds nothing.
int SceneDeleteAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const String name = frame.Text(2);
    frame.Clear();
    Scene::AgentInfo* record = FindRecord(scene, name);
    if (!record)
        return frame.Return();
    // Unlinking from the list and the set does not free the record, which is still read below.
    // iterator_to makes the set's iterator from the record itself, so no second lookup by name is
    // needed.
    scene->mAgentList.Remove(record);
    scene->mAgentInfoSet.erase(scene->mAgentInfoSet.iterator_to(*record));
    if (record->mpAgent) {
        // The destroy callbacks may do anything to the scene, so it is asked for again through the
        // weak pointer afterwards, and the runtime properties are released only if it still
        // answers.
        const WeakPointer<Scene> alive(scene.get());
        record->mpAgent->DetachFromHierarchy();
        Agent::DestroyAgent(record->mpAgent);
        if (Scene* live = alive.get())
            record->ReleaseRuntimeProps(*live);
    }
    // Comes last because the steps above still use the record, and runs whether or not the record
    // had a live agent.
    Scene::AgentInfo::Destroy(record);
    return frame.Return();
}

// Arguments 3 to 5 are the position. It goes into the record's scene properties only; nothing here
// calls the live agent.
int SceneSetAgentStartPosition(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const String name = frame.Text(2);
    // C++ leaves the order of these three reads open, but each names its own index, so the
    // components cannot change places.
    const Vector3 position(frame.StoredNumber(3, ScriptNumbers::kAny), frame.StoredNumber(4, ScriptNumbers::kAny),
                           frame.StoredNumber(5, ScriptNumbers::kAny));
    frame.Clear();
    // Asked after all the reads, so one refused number drops the whole position: with a good x and
    // z but a refused y, the stored value stays as it was.
    if (Scene::AgentInfo* record = frame.Refused() ? nullptr : FindRecord(scene, name))
        record->mAgentSceneProps.SetKeyValue(AgentKeys::kSceneStartPosition, position, true);
    return frame.Return();
}

int SceneSetAgentStartQuaternion(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const String name = frame.Text(2);
    // Stored as given, not normalized.
    const ScriptNumberRange range = ScriptNumbers::kRotationComponent;
    // The four components go to the constructor in argument order, all held to the same range. As
    // with the position, a single refused one leaves the stored rotation alone.
    const Quaternion rotation(frame.StoredNumber(3, range), frame.StoredNumber(4, range), frame.StoredNumber(5, range),
                              frame.StoredNumber(6, range));
    frame.Clear();
    if (Scene::AgentInfo* record = frame.Refused() ? nullptr : FindRecord(scene, name))
        record->mAgentSceneProps.SetKeyValue(AgentKeys::kSceneStartQuaterion, rotation, true);
    return frame.Return();
}

int SceneGetAgentSceneProps(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    String name;
    const bool named = GetAgentNameFromLuaArg(L, 2, name);
    frame.Clear();
    const Handle<PropertySet> props = scene && named ? scene->GetAgentSceneProps(name) : Handle<PropertySet>();
    // The record test comes first, so a handle without one is never pushed. Nil takes the place of
    // a failed push, which counts on PushHandleToLua leaving nothing behind when it returns false.
    if (!props.GetHandleObjectInfo() || !PushHandleToLua(L, props))
        lua_pushnil(L);
    return frame.Return();
}

// One result per loadable direct parent, not a table.
int SceneGetAgentScenePropNames(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    String name;
    const bool named = GetAgentNameFromLuaArg(L, 2, name);
    frame.Clear();
    Scene::AgentInfo* record = named ? FindRecord(scene, name) : nullptr;
    if (!record) {
        lua_pushnil(L);
        return frame.Return();
    }
    Set<Handle<PropertySet>> parents;
    record->mAgentSceneProps.GetParents(parents, false);
    for (const Handle<PropertySet>& parent : parents) {
        // A skipped parent leaves no gap or nil, so the script may get fewer results than there
        // are parents, even none. A single nil means that the agent has no record.
        if (!parent.GetObject())
            continue;
        // Each name stays on the stack as a result, and Lua promises a C function only 20 free
        // slots, so room is asked for before each push.
        lua_checkstack(L, 1);
        const String& parentName = parent.GetObjectName();
        lua_pushlstring(L, parentName.data(), parentName.size());
    }
    return frame.Return();
}

// Statics in one file are built from top to bottom, so sGroup has to stay above the entries that
// take it.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneAddAgent(sGroup, &SceneAddAgent, "SceneAddAgent");
ScriptBindingEntry sSceneDeleteAgent(sGroup, &SceneDeleteAgent, "SceneDeleteAgent");
ScriptBindingEntry sSceneSetAgentStartPosition(sGroup, &SceneSetAgentStartPosition, "SceneSetAgentStartPosition");
ScriptBindingEntry sSceneSetAgentStartQuaternion(sGroup, &SceneSetAgentStartQuaternion, "SceneSetAgentStartQuaternion");
ScriptBindingEntry sSceneGetAgentSceneProps(sGroup, &SceneGetAgentSceneProps, "SceneGetAgentSceneProps");
ScriptBindingEntry sSceneGetAgentScenePropNames(sGroup, &SceneGetAgentScenePropNames, "SceneGetAgentScenePropNames");

} // namespace
