// The save and load functions: saves under a name or the next numbered name,
// restores and fresh starts requested for the next frame, the save image, the
// runtime property sets, and the clearing of the user-data folder. Saves are
// plain file names inside the user-data folder, whatever the script passes.
// Several members exist for consoles and do nothing here.

#include <set>

#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "lua.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "services/saves/SaveGame.h"
#include "shell/GameEngine.h"

namespace {

constexpr int kLoadRenderDelay = 3;

// The name and the with-image flag (read only when exactly two arguments
// are given; true otherwise).
struct SaveArguments {
    explicit SaveArguments(const ScriptFunctionFrame& frame)
        : mName(frame.Text(1)), mbWithImage(frame.ArgCount() == 2 ? frame.Bool(2) : true)
    {
    }
    String mName;
    bool mbWithImage;
};

// A handle's resource, loaded when its record asks for it; false without one.
bool EnsureObject(const HandleBase& handle)
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (!record)
        return false;
    record->mLastUseFrame = int32_t(ObjCacheMgr::GetCurrentFrame());
    if (!record->mpObject && record->mpObjectDescription &&
        record->HasFlag(HandleObjectInfo::eUnloaded | HandleObjectInfo::eWasUnloaded))
        record->Load(String());
    return record->mpObject != nullptr;
}

int SaveGameFunction(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const SaveArguments args(frame);
    frame.Clear();
    const String fileName = SaveGame::SaveFileName(args.mName);
    if (fileName.empty()) {
        lua_pushnil(L);
        return frame.Return();
    }
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->SetCurrentLocation(FileSysBase::eUserLocation);
    if (SaveGame::Save(fileName, args.mbWithImage))
        lua_pushstring(L, fileName.c_str());
    else
        lua_pushnil(L);
    return frame.Return();
}

int SaveGameIncremental(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const SaveArguments args(frame);
    frame.Clear();
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->SetCurrentLocation(FileSysBase::eUserLocation);
    const String name = SaveGame::NextIncrementalName(args.mName);
    if (!name.empty())
        SaveGame::Save(name, args.mbWithImage);
    lua_pushstring(L, name.c_str());
    return frame.Return();
}

int LoadGame(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    if (!name.empty()) {
        ObjCacheMgr::HoldFrameRender(kLoadRenderDelay);
        SaveGame::RequestRestore(name);
    }
    return frame.Return();
}

int NewGame(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    SaveGame::RequestNewGame(name);
    return frame.Return();
}

// The arguments stay on the stack and come back as results.
int CacheSaveGameImage(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    SaveGame::CacheImage();
    return frame.Return();
}

int GetSaveGameImage(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    const Handle<Z6Texture> image = SaveGame::GetImage(name);
    if (!EnsureObject(image) || !PushHandleToLua(L, image))
        lua_pushnil(L);
    return frame.Return();
}

int SaveLoadGetRuntimeProperties(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    const Handle<PropertySet> props = SaveGame::GetRuntimeProperties(name);
    if (EnsureObject(props))
        PushPropertySetHandleToLua(L, props);
    else
        lua_pushnil(L);
    return frame.Return();
}

int SaveLoadClearRuntimeProperties(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    SaveGame::ClearRuntimeProperties(false);
    return frame.Return();
}

// Only the user-data folder's own files: every name is a plain file name,
// deleted through that folder.
int SaveLoadRemoveUserFiles(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    FileSys_Directory* folder =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation) : nullptr;
    if (folder) {
        GameEngine::SetBusy(true);
        std::set<String> names;
        folder->GetFiles(names, String("*.*"));
        for (const String& name : names)
            folder->DeleteFile(name);
        GameEngine::SetBusy(false);
    }
    return frame.Return();
}

int SaveLoadHasAvailableSpace(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int size = frame.Int(1);
    const int other = frame.Int(2);
    frame.Clear();
    FileSys_Directory* folder =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation) : nullptr;
    lua_pushboolean(L, !folder || folder->HasAvailableSpace(size, other, false));
    return frame.Return();
}

int SaveLoadCreateBanner(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushboolean(L, false);
    return frame.Return();
}

// The arguments stay on the stack and come back as results.
int SaveLoadSetSaveDisplayName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    return frame.Return();
}

int SaveLoadGetSystemWriteOpUnderwayMessage(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushstring(L, "");
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupSave);

ScriptBindingEntry sSaveGame(sGroup, &SaveGameFunction, "SaveGame");
ScriptBindingEntry sSaveGameIncremental(sGroup, &SaveGameIncremental, "SaveGameIncremental");
ScriptBindingEntry sLoadGame(sGroup, &LoadGame, "LoadGame");
ScriptBindingEntry sNewGame(sGroup, &NewGame, "NewGame");
ScriptBindingEntry sCacheSaveGameImage(sGroup, &CacheSaveGameImage, "CacheSaveGameImage");
ScriptBindingEntry sGetSaveGameImage(sGroup, &GetSaveGameImage, "GetSaveGameImage");
ScriptBindingEntry sSaveLoadGetRuntimeProperties(sGroup, &SaveLoadGetRuntimeProperties, "SaveLoadGetRuntimeProperties");
ScriptBindingEntry sSaveLoadClearRuntimeProperties(sGroup, &SaveLoadClearRuntimeProperties,
                                                   "SaveLoadClearRuntimeProperties");
ScriptBindingEntry sSaveLoadRemoveUserFiles(sGroup, &SaveLoadRemoveUserFiles, "SaveLoadRemoveUserFiles");
ScriptBindingEntry sSaveLoadHasAvailableSpace(sGroup, &SaveLoadHasAvailableSpace, "SaveLoadHasAvailableSpace");
// Both clear the stack and do nothing on this platform.
ScriptBindingEntry sSaveLoadPreSave(sGroup, &ScriptFunctionDoingNothing, "SaveLoadPreSave");
ScriptBindingEntry sSaveLoadPostSave(sGroup, &ScriptFunctionDoingNothing, "SaveLoadPostSave");
ScriptBindingEntry sSaveLoadCreateBanner(sGroup, &SaveLoadCreateBanner, "SaveLoadCreateBanner");
ScriptBindingEntry sSaveLoadSetSaveDisplayName(sGroup, &SaveLoadSetSaveDisplayName, "SaveLoadSetSaveDisplayName");
ScriptBindingEntry sSaveLoadGetSystemWriteOpUnderwayMessage(sGroup, &SaveLoadGetSystemWriteOpUnderwayMessage,
                                                            "SaveLoadGetSystemWriteOpUnderwayMessage");

} // namespace
