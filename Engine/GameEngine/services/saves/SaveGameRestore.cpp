// Restoring: a pending request carried out at the start of a frame's script
// step. A save is read and checked whole first; only a good one tears the
// running game down and refills the runtime sets, and its agent records are
// applied as the restarted scripts make the agents again.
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
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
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
        if (!stored.mbAdditional && !MayRefill(stored.mName, error))
            return false;
    return true;
}

void Refill(SaveFileContents& contents)
{
    for (SaveFileContents::StoredSet& stored : contents.mSets) {
        PropertySet& from = *stored.mpSet;
        // The stored copy's own run-time mark would keep its keys from being taken.
        from.mPropertyFlags.Set(PropertySet::eRunTimeSet, false);
        Handle<PropertySet> handle =
            stored.mbAdditional ? Handle<PropertySet>(stored.mName) : SaveGame::GetRuntimeProperties(stored.mName);
        PropertySet* set = handle.GetObject();
        if (!stored.mbAdditional && set) {
            set->ClearKeys(true);
            set->mPropVersion = from.mPropVersion;
        }
        ConsolePrintf(0, nullptr, "Restored from save game:  %s\n", stored.mName.c_str());
        if (set)
            set->ImportKeysFrom(from, false, false, Handle<PropertySet>());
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
