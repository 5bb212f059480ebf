// SceneCreate: writes a new scene file holding only the scene's own agent.

#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "scene/agents/AgentKeys.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/state/ScriptConsole.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptWritePaths.h"

namespace {

constexpr const char* kSceneExtension = "scene";

void Refuse(const String& fileName, const char* why)
{
    ScriptConsoleWrite(0, "ScriptError", "SceneCreate: \"" + fileName + "\" " + why + "; not written.\n");
}

// A scene may replace only a scene: whatever lies at the path the stream
// resolved is a scene file (its header names the Scene type), or nothing is.
bool MayReplace(const String& path)
{
    const size_t cut = path.find_last_of('\\');
    const String folderPath = cut == String::npos ? String() : String(path.substr(0, cut + 1));
    FileSys_Directory* folder =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->FindDirectoryByPath(folderPath) : nullptr;
    const String name = path.FileName();
    if (!folder || !folder->ExistFile(name))
        return true;
    FileInterface* file = folder->OpenFile(name, FileInterface::eModeRead);
    if (!file)
        return false;
    bool scene = false;
    {
        MetaStream existing;
        scene = existing.Open(file, MetaStream::eMetaStream_Read) &&
                existing.GetVersionInfo(GetMetaClassDescription<Scene>()) != nullptr;
    }
    folder->CloseFile(file);
    return scene;
}

// A scene the game brings (a folder or archive of its own holds the name)
// is never replaced, nor shadowed by a file in the user's folder, which the
// search list asks first. Only the player's own data may hold one that a
// script replaces.
bool IsGameScene(const String& sceneName)
{
    FileSysBase* fileSys = FileSysBase::GetRoot();
    if (!fileSys)
        return false;
    FileSys_Directory* user = fileSys->GetLocation(FileSysBase::eUserLocation);
    for (FileSys_Directory* d = fileSys->GetFirstDirectory(); d; d = FileSysBase::GetNextDirectory(d))
        if (d != user && d->FindDirectoryContaining(sceneName))
            return true;
    return false;
}

// Written through a meta stream, which may send the file to the game-data
// folder when the name's folder is not one it can write: `written` is where
// it went.
bool WriteScene(Scene& scene, const String& fileName, String& written)
{
    MetaStream stream;
    if (!stream.Open(fileName, MetaStream::eMetaStream_Write, 0))
        return false;
    written = stream.GetPath();
    if (!MayReplace(written)) {
        stream.Abandon();
        Refuse(written, "exists and is not a scene");
        return false;
    }
    stream.SetReadBackType(GetMetaClassDescription<Scene>());
    const MetaOpResult result = PerformMetaOperation(&scene, GetMetaClassDescription<Scene>(), nullptr,
                                                     eMetaOpSerialize, &MetaOperation_Serialize, &stream);
    if (result == eMetaOp_Fail) {
        stream.Abandon();
        return false;
    }
    return stream.Close();
}

bool CreateSceneFile(const String& fileName, const Handle<PropertySet>& agentProps, bool hidden)
{
    const String sceneName = fileName.FileName();
    if (!agentProps.GetObject()) {
        ScriptConsoleWrite(0, "ScriptError",
                           "Unable to find scene agent properties; failed to create " + sceneName + ".\n");
        return false;
    }
    if (!IsScriptWritablePath(fileName)) {
        Refuse(fileName, "climbs out of the game's folders");
        return false;
    }
    // Scenes only: a module, a script or any other file of the game's data
    // is never replaced by one.
    if (!sceneName.Extension().IsEqualNoCase(kSceneExtension)) {
        Refuse(fileName, "is no scene file name");
        return false;
    }
    if (IsGameScene(sceneName)) {
        Refuse(fileName, "is one of the game's files");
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
    String written;
    if (!WriteScene(scene, fileName, written))
        return false;
    // The name as the script gave it; where a folder that cannot be written
    // sent the file, the stream has said.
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
