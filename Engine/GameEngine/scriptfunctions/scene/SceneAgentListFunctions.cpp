// Script functions that list a scene's agents.

#include "containers/Set.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Every record's name once, in byte order.
int SceneGetAgentNames(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    // Without a scene the script gets no result at all, whereas SceneGetAgents gives an empty
    // table.
    if (!scene)
        return frame.Return();
    Set<String> names;
    scene->GetAgentNames(names);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    int index = 0;
    for (const String& name : names) {
        lua_pushlstring(L, name.data(), name.size());
        // The name is on top and the table just below it, at -2. The call pops the name, so the
        // stack does not grow with the list; keys start at 1.
        lua_rawseti(L, -2, ++index);
    }
    return frame.Return();
}

// The live agents in record order.
int SceneGetAgents(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    // Made before the scene test, so a script can loop over the result without testing for nil.
    lua_createtable(L, 0, 0);
    if (!scene)
        return frame.Return();
    int index = 0;
    for (Scene::AgentInfo* record = scene->GetAgentList().GetHead(); record;
         record = Scene::AgentInfoList::Next(record)) {
        // Skipped before the index goes up, so the table has no holes: of three records whose
        // second has no agent, the others get keys 1 and 2.
        if (!record->mpAgent)
            continue;
        PushAgentToLua(L, record->mpAgent);
        lua_rawseti(L, -2, ++index);
    }
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneGetAgentNames(sGroup, &SceneGetAgentNames, "SceneGetAgentNames");
ScriptBindingEntry sSceneGetAgents(sGroup, &SceneGetAgents, "SceneGetAgents");

} // namespace
