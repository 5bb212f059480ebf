// Restoring: a pending request carried out at the start of a frame's script
// step. A save is read and checked whole first; only a good one tears the
// running game down and refills the runtime sets, and its agent records are
// applied as the restarted scripts make the agents again.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "core/console/ConsoleBase.h"
#include "dialog/run/DialogManager.h"
#include "dialog/ui/DialogUI.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/ObjCacheMgr.h"
#include "resource/ResourceName.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "script/loading/ScriptCipher.h"
#include "script/ScriptManager.h"
#include "services/saves/SaveFile.h"
#include "services/saves/SaveGame.h"
#include "shell/GameEngine.h"

namespace {

// A restore that cannot use a save says so in one line; what the stream's
// reader would print about the damage meanwhile is kept off the console.
class QuietConsole {
public:
    QuietConsole() : mpConsole(SetEngineConsole(nullptr)) {}
    ~QuietConsole() { SetEngineConsole(mpConsole); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    ConsoleBase* mpConsole;
};

String sPendingRestore;

class BusyScope {
public:
    BusyScope() { GameEngine::SetBusy(true); }
    ~BusyScope() { GameEngine::SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void TearDownGame()
{
    if (!DlgIsSystem20Enabled()) {
        DialogUI::ClearPending();
        if (DialogManager* dialogs = DialogManager::Get())
            dialogs->Reset();
    } else if (DlgManager* dlgs = DlgManager::Get()) {
        dlgs->StopAllAndClearRemap();
    }
    Scene::RemoveAll();
    ScriptManager::Shutdown();
    SaveGame::ClearRuntimeProperties(false);
    PlaybackController::EndAll();
    PlaybackController::DeleteUnreferenced();
}

// A stored runtime set may only refill a runtime set or make a new one:
// never the preferences or any other set or resource the game has loaded.
bool MayRefill(const String& name, std::string& error)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    HandleObjectInfo* record = cache ? cache->FindObject(name) : nullptr;
    if (!record || !record->mpObject)
        return true;
    if (record->mpObjectDescription == GetMetaClassDescription<PropertySet>() &&
        static_cast<PropertySet*>(record->mpObject)->mPropertyFlags.Test(SaveGame::kRuntimeFlag))
        return true;
    error = "it would overwrite \"" + name.ToStdString() + "\", which is not a runtime property set";
    return false;
}

// A stored set under the additional names merges into the set of that name,
// which may only be a runtime set the game made in memory, or no set at all
// (one is made): never the preferences, another loaded set or a set that a
// file holds, which the game could write back to disk.
bool MayMerge(const String& name, std::string& error)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    HandleObjectInfo* record = cache ? cache->FindObject(name) : nullptr;
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    const char* refusal = nullptr;
    if (!IsResourceName(name))
        refusal = "which is no resource name";
    else if (record && record->mpObjectDescription && record->mpObjectDescription != type)
        refusal = "which is not a property set";
    else if (record && record->mpObject &&
             !static_cast<PropertySet*>(record->mpObject)->mPropertyFlags.Test(SaveGame::kRuntimeFlag))
        refusal = "which is not a runtime property set";
    else if ((record && record->HasFlag(HandleObjectInfo::eExists)) ||
             (FileSysBase::GetRoot() && FileSysBase::GetRoot()->ExistFile(name)))
        refusal = "which a file holds";
    if (!refusal)
        return true;
    error = "it would merge into \"" + name.ToStdString() + "\", " + refusal;
    return false;
}

// The loader finds a script by its stored form or as a plain file.
bool ScriptInThisGame(const String& name)
{
    return FileSysBase::GetRoot() && !name.empty() &&
           (FileSysBase::GetRoot()->ExistFile(ScriptCipher::EncipheredName(name)) ||
            FileSysBase::GetRoot()->ExistFile(name));
}

// What a restore starts must be here before the running game is ended.
bool CheckScript(const String& script, std::string& error)
{
    if (ScriptInThisGame(script))
        return true;
    error = "its script \"" + script.ToStdString() + "\" is not in this game";
    return false;
}

// The scene of an agent's runtime set name ("\"<agent>:<scene>\" runtime
// properties", as the cache keeps it); "" for any other set.
String SceneOfRuntimeSet(const String& name)
{
    static constexpr char kSuffix[] = "\" runtime properties";
    const size_t suffixSize = sizeof(kSuffix) - 1;
    if (name.size() <= suffixSize + 1 || name[0] != '"' ||
        name.compare(name.size() - suffixSize, suffixSize, kSuffix) != 0)
        return String();
    const String inner = name.substr(1, name.size() - suffixSize - 1);
    const size_t colon = inner.rfind(':');
    return colon == String::npos ? String() : inner.substr(colon + 1);
}

// A save of another game names scenes this one does not have. One scene of
// this game (a file here, or open now) is enough: a scene the game makes
// at run time has no file and may not be open when the save is loaded.
bool CheckScenes(const SaveFileContents& contents, std::string& error)
{
    std::vector<String> named;
    for (const SaveFileContents::StoredSet& stored : contents.mSets) {
        const String scene = SceneOfRuntimeSet(stored.mName);
        if (scene.empty())
            continue;
        if ((FileSysBase::GetRoot() && FileSysBase::GetRoot()->ExistFile(scene)) || Scene::FindByName(scene))
            return true;
        named.push_back(scene);
    }
    if (named.empty())
        return true;
    error = "none of the scenes it names is in this game (\"" + named.front().ToStdString() + "\"";
    if (named.size() > 1)
        error += " and " + std::to_string(named.size() - 1) + " more";
    error += ")";
    return false;
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// An agent placed at a position or rotation that is not a number would be
// lost for the rest of the game (unseen, unpickable, no path): such a record
// is dropped, and the agent keeps the place its scene gives it.
void DropUnplaceableAgentRecords(SaveGame& record, const String& saveName)
{
    // The usual save has none to drop: its records are kept as they are.
    if (std::all_of(record.mAgentInfo.begin(), record.mAgentInfo.end(), [](const SaveGame::AgentInfo& info) {
            return IsFinite(info.mPosition) && IsFinite(info.mQuaternion);
        }))
        return;
    DCArray<SaveGame::AgentInfo> kept;
    for (const SaveGame::AgentInfo& info : record.mAgentInfo) {
        const bool position = IsFinite(info.mPosition);
        if (position && IsFinite(info.mQuaternion)) {
            kept.Add(info);
            continue;
        }
        ConsolePrintf(0, "FileSystem",
                      "SaveGame::RestoreFromSave: \"%s\": the record of agent \"%s\" is dropped, its %s is not a "
                      "finite number; the agent keeps its scene position.\n",
                      saveName.c_str(), info.mAgentName.c_str(), position ? "rotation" : "position");
    }
    record.mAgentInfo = kept;
}

bool ReadSave(const String& name, SaveFileContents& contents, std::string& error)
{
    const String fileName = SaveGame::SaveFileName(name);
    FileSys_Directory* folder =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation) : nullptr;
    if (fileName.empty() || !folder) {
        error = fileName.empty() ? "the name is empty" : "there is no user-data folder";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!save_file::ReadWholeFile(*folder, fileName, bytes, error))
        return false;
    bool parsed = false;
    {
        QuietConsole quiet;
        parsed = save_file::Parse(bytes, fileName, contents, error);
    }
    if (!parsed)
        return false;
    if (contents.mRecord.mLuaDoFile.empty()) {
        error = "it names no script to run";
        return false;
    }
    for (const SaveFileContents::StoredSet& stored : contents.mSets)
        if (!(stored.mbAdditional ? MayMerge(stored.mName, error) : MayRefill(stored.mName, error)))
            return false;
    return CheckScript(contents.mRecord.mLuaDoFile, error) && CheckScenes(contents, error);
}

void Refill(SaveFileContents& contents)
{
    for (SaveFileContents::StoredSet& stored : contents.mSets) {
        PropertySet& from = *stored.mpSet;
        // The stored copy's own run-time mark would keep its keys from being taken.
        from.mPropertyFlags.Set(PropertySet::eRunTimeSet, false);
        // An additional set merges into a runtime set as well (made again
        // when the teardown dropped it), never into one read from a file.
        Handle<PropertySet> handle = SaveGame::GetRuntimeProperties(stored.mName);
        PropertySet* set = handle.GetObject();
        if (!stored.mbAdditional && set) {
            set->ClearKeys(true);
            set->mPropVersion = from.mPropVersion;
        }
        ConsolePrintf(0, nullptr, "Restored from save game:  %s\n", stored.mName.c_str());
        // The stored copy is dropped next: its keys move rather than copy.
        if (set)
            set->TakeKeysFrom(from);
    }
}

} // namespace

void SaveGame::RequestRestore(const String& name)
{
    sPendingRestore = name;
}

void SaveGame::RequestNewGame(const String& scriptName)
{
    sPendingRestore = scriptName;
}

const String& SaveGame::GetPendingRestore()
{
    return sPendingRestore;
}

SaveGame& SaveGame::GetRestoredRecord()
{
    static SaveGame sRestored;
    return sRestored;
}

bool SaveGame::RestoreFromSave()
{
    if (sPendingRestore.empty())
        return false;
    const String name = sPendingRestore;
    sPendingRestore.clear();
    const size_t dot = name.rfind('.');
    if (dot != String::npos && name.substr(dot + 1) == "lua") {
        std::string error;
        if (!CheckScript(name, error)) {
            ConsolePrintf(0, "FileSystem",
                          "SaveGame::RestoreFromSave: no new game from \"%s\": %s; the game runs on.\n", name.c_str(),
                          error.c_str());
            return false;
        }
        TearDownGame();
        ScriptManager::RequestLoad(name, false);
        return true;
    }

    BusyScope busy;
    SaveFileContents contents;
    std::string error;
    if (!ReadSave(name, contents, error)) {
        ConsolePrintf(0, "FileSystem", "SaveGame::RestoreFromSave: \"%s\" cannot be restored: %s; the game runs on.\n",
                      name.c_str(), error.c_str());
        return false;
    }
    TearDownGame();
    SaveGame& restored = GetRestoredRecord();
    restored = contents.mRecord;
    DropUnplaceableAgentRecords(restored, name);
    for (AgentInfo& info : restored.mAgentInfo)
        info.mbApplied = false;
    Refill(contents);
    ScriptManager::RequestLoad(restored.mLuaDoFile, true);
    return true;
}

void SaveGame::ApplyPendingAgentInfo()
{
    for (AgentInfo& info : GetRestoredRecord().mAgentInfo) {
        if (info.mbApplied)
            continue;
        Ptr<Agent> agent = Agent::FindAgent(Symbol(info.mAgentName));
        Node* node = agent ? agent->GetNode() : nullptr;
        if (!node)
            continue;
        node->SetLocalPosition(info.mPosition);
        node->SetLocalRotation(info.mQuaternion);
        if (info.mbAttached) {
            Ptr<Agent> target = Agent::FindAgent(Symbol(info.mAttachedToAgent));
            Node* parent = target ? target->GetNode() : nullptr;
            if (parent && info.mAttachedToNode.mCrc64 != 0)
                parent = target->FindNode(info.mAttachedToNode);
            // The attach refuses a parent inside the node's own subtree.
            if (parent && parent != node->GetParent())
                node->AttachToParent(parent, false);
        }
        info.mbApplied = true;
    }
}
