// SceneCreate: writes a new scene file holding only the scene's own agent.

#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "scene/agents/AgentKeys.h"
#include "scene/files/SceneText.h"
#include "scene/Scene.h"
#include "script/ScriptBindingGroups.h"
#include "script/ScriptConsole.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptWritePaths.h"

namespace {

bool CreateSceneFile(const String& fileName, const Handle<PropertySet>& agentProps, bool hidden)
{
    const String sceneName = fileName.FileName();
    if (!agentProps.GetObject()) {
        ScriptConsoleWrite(0, "ScriptError",
                           "Unable to find scene agent properties; failed to create " + sceneName + ".\n");
        return false;
    }
    if (!IsScriptWritablePath(fileName)) {
        ScriptConsoleWrite(0, "ScriptError",
                           "SceneCreate: \"" + fileName + "\" climbs out of the game's folders; not written.\n");
        return false;
    }
    // Made here and dropped here: it never enters the scene list.
    Scene scene;
    scene.SetName(sceneName);
    Scene::AgentInfo* record = scene.AddAgent(sceneName, agentProps);
    if (hidden) {
        scene.SetHidden(true);
        if (record)
            record->mAgentSceneProps.SetKeyValue(AgentKeys::kSceneStartVisibility, false, true);
    }
    if (!WriteSceneFile(scene, fileName))
        return false;
    ScriptConsoleWrite(0, "FileSystem", "Created \"" + fileName + "\".\n");
    return true;
}

int SceneCreate(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String fileName = frame.Text(1);
    const Handle<PropertySet> agentProps =
        frame.Has(2) ? GetHandleFromLuaArg<PropertySet>(L, 2) : Handle<PropertySet>(String("module_scene.prop"));
    const bool hidden = frame.Bool(3);
    frame.Clear();
    lua_pushboolean(L, CreateSceneFile(fileName, agentProps, hidden));
    return frame.Return();
}

ScriptBindingEntry sSceneCreate(GetScriptBindingGroup(eScriptGroupScene), &SceneCreate, "SceneCreate");

} // namespace
