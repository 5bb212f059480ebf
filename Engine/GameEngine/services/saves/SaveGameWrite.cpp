// Writing a save: the record of the agents and the runtime sets worth
// keeping, the optional image and its trailer, built in memory and written
// to the one temporary file beside the target, which takes the old save's
// place only once it reads back whole and equal.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "filesys/FileMemory.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/agents/AgentKeys.h"
#include "scene/agents/SceneAgentInfo.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"
#include "services/saves/SaveBracket.h"
#include "services/saves/SaveGame.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"

namespace {

// Whether the agent gets a record; an excluded agent's runtime set is
// flagged so that it is not stored either.
bool IsSaved(Agent& agent)
{
    Scene* scene = agent.GetScene();
    if (!scene)
        return true;
    if (!scene->FindAgentInfo(Symbol(agent.GetName())))
        return false;
    bool transient = false;
    if (PropertySet* props = agent.GetAgentProps().GetObject())
        props->GetKeyValue<bool>(AgentKeys::kSceneTransient, transient, 1);
    if (!transient && !scene->IsExcludedFromSaveGames())
        return true;
    if (PropertySet* runtime = agent.GetRuntimeProps().GetObject())
        runtime->mPropertyFlags.Set(SaveGame::kNotInSaveGamesFlag, true);
    return false;
}

void AddAgentRecords(SaveGame& record)
{
    Agent::AgentList& agents = Agent::GetAgentList();
    record.mAgentInfo.SetCapacity(record.mAgentInfo.GetCapacity() + agents.GetCount());
    for (Agent* agent = agents.GetHead(); agent; agent = Agent::AgentList::Next(agent)) {
        Node* node = agent->GetNode();
        if (!node || !IsSaved(*agent))
            continue;
        SaveGame::AgentInfo info;
        info.mAgentName = agent->GetName();
        info.mPosition = node->GetLocalTransform().mTrans;
        info.mQuaternion = node->GetLocalTransform().mRot;
        if (Node* parent = node->GetParent()) {
            info.mbAttached = true;
            if (Agent* owner = parent->GetAgent()) {
                info.mAttachedToAgent = owner->GetName();
                if (parent != owner->GetNode())
                    info.mAttachedToNode = parent->mName;
            }
        }
        record.mAgentInfo.Add(info, 4);
    }
}

// A set holding nothing but its visibility as it started is not worth a save.
bool IsWorthSaving(PropertySet& set)
{
    // The key map keeps no count: only whether it holds none, one or more.
    auto key = set.mKeyMap.begin();
    if (key == set.mKeyMap.end())
        return false;
    if (++key != set.mKeyMap.end())
        return true;
    bool visible = false, startVisible = false;
    return !(set.GetKeyValue<bool>(AgentKeys::kRuntimeVisible, visible, 1) &&
             set.GetKeyValue<bool>(AgentKeys::kSceneStartVisibility, startVisible, 1) && visible == startVisible);
}

// A runtime set the save stores, met in the cache walk.
struct StoredSet {
    const String* mpName;
    PropertySet* mpSet;
};

// The runtime sets worth keeping, in the order of their names: the order of
// the record's name set, which is the order they are written in.
std::vector<StoredSet> CollectRuntimeSets(SaveGame& record)
{
    std::vector<StoredSet> stored;
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return stored;
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    for (HandleObjectInfo* entry = cache->FirstObject(); entry; entry = cache->NextObject()) {
        if (entry->mpObjectDescription != type || entry->HasFlag(HandleObjectInfo::eLoadFailed) ||
            (entry->HasFlag(HandleObjectInfo::eLoadable) && !entry->HasFlag(HandleObjectInfo::eLoaded)) ||
            !entry->mpObject)
            continue;
        auto* set = static_cast<PropertySet*>(entry->mpObject);
        if (!set->mPropertyFlags.Test(SaveGame::kRuntimeFlag) ||
            set->mPropertyFlags.Test(SaveGame::kNotInSaveGamesFlag))
            continue;
        set->PruneKeysMatchingParents();
        if (IsWorthSaving(*set))
            stored.push_back(StoredSet{&entry->mObjectName, set});
    }
    std::sort(stored.begin(), stored.end(),
              [](const StoredSet& a, const StoredSet& b) { return std::less<String>()(*a.mpName, *b.mpName); });
    // Sorted and unique (the cache holds each name once): each insert lands at the end.
    for (const StoredSet& set : stored)
        record.mRuntimePropNames.insert(record.mRuntimePropNames.end(), *set.mpName);
    return stored;
}

// Serializes a set as stored in saves: without its parents.
bool SerializeWithoutParents(PropertySet& set, MetaStream& stream)
{
    auto serialize = [&] {
        return PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                    &MetaOperation_Serialize, &stream) == eMetaOp_Succeed;
    };
    if (set.mParentList.empty())
        return serialize();
    const PropertySet::ParentList parents = set.mParentList;
    set.mParentList.Clear();
    const bool ok = serialize();
    set.mParentList = parents;
    return ok;
}

// The record and its sets as one meta stream at the memory file's position.
bool WriteState(SaveGame& record, const std::vector<StoredSet>& runtimeSets, FileMemory& memory)
{
    MetaStream stream;
    if (!stream.Open(&memory, MetaStream::eMetaStream_Write))
        return false;
    bool ok = PerformMetaOperation(&record, GetMetaClassDescription<SaveGame>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &stream) == eMetaOp_Succeed;
    auto store = [&](const String& name, PropertySet* set) {
        if (set && SerializeWithoutParents(*set, stream))
            return true;
        ConsolePrintf(0, "FileSystem", "SaveGame::Save: the property set \"%s\" cannot be stored.\n", name.c_str());
        return false;
    };
    // The runtime sets were found in the cache walk that named them.
    for (auto it = runtimeSets.begin(); ok && it != runtimeSets.end(); ++it)
        ok = store(*it->mpName, it->mpSet);
    for (auto it = record.mAdditionalPropNames.begin(); ok && it != record.mAdditionalPropNames.end(); ++it) {
        Handle<PropertySet> handle(*it);
        ok = store(*it, handle.GetObject());
    }
    static const uint8_t kZeros[SaveGame::kReservedBytes] = {};
    ok = ok && stream.WriteData(kZeros, SaveGame::kReservedBytes) == SaveGame::kReservedBytes && !stream.HasFailed();
    if (!ok) {
        stream.Abandon();
        return false;
    }
    return stream.Close();
}

// The cached save image, when it holds a picture, as a second meta stream
// and the trailer; nothing without one. False when it cannot be written.
bool WriteImage(FileMemory& memory)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    HandleObjectInfo* entry = cache ? cache->FindObject(SaveGame::kImageName) : nullptr;
    if (!entry || entry->mpObjectDescription != GetMetaClassDescription<Z6Texture>() || !entry->mpObject)
        return true;
    Handle<Z6Texture> handle(entry);
    if (!handle.IsLoaded())
        return true;
    auto* texture = static_cast<Z6Texture*>(entry->mpObject);
    if (!texture->mbHasTextureData)
        return true;
    const uint32_t offset = uint32_t(memory.GetSize());
    MetaStream stream;
    if (!stream.Open(&memory, MetaStream::eMetaStream_Write))
        return false;
    if (PerformMetaOperation(texture, GetMetaClassDescription<Z6Texture>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream) != eMetaOp_Succeed ||
        stream.HasFailed()) {
        stream.Abandon();
        return false;
    }
    if (!stream.Close())
        return false;
    const uint32_t marker = SaveGame::kImageMarker;
    return memory.Write(&offset, 4) == 4 && memory.Write(&marker, 4) == 4;
}

constexpr int kBlockBytes = 16384;

// Hands the memory file's bytes to `use` block by block, from its start;
// false when a block cannot be read or `use` refuses it.
template <class Use>
bool ForEachBlock(FileMemory& memory, Use&& use)
{
    uint8_t block[kBlockBytes];
    const int size = memory.GetSize();
    if (memory.Seek(0, 0) != 0)
        return false;
    for (int done = 0; done < size;) {
        const int want = std::min(size - done, kBlockBytes);
        if (memory.Read(block, want) != want || !use(block, want))
            return false;
        done += want;
    }
    return true;
}

// The written file holds exactly the bytes built, as read back from it: a
// write the disk shortened, dropped or changed never replaces a save.
bool ReadsBackEqual(FileInterface& written, FileMemory& memory)
{
    if (written.GetSize() != memory.GetSize() || written.Seek(0, 0) != 0)
        return false;
    uint8_t block[kBlockBytes];
    return ForEachBlock(memory, [&](const uint8_t* bytes, int size) {
        return written.Read(block, size) == size && std::memcmp(block, bytes, size_t(size)) == 0;
    });
}

// The replacing write of the finished bytes; the new file must read back
// equal before it takes the old one's place.
bool Commit(FileSys_Directory& folder, const String& fileName, FileMemory& memory)
{
    FileInterface* target = folder.OpenFile(fileName, FileInterface::eModeWrite);
    if (!target)
        return false;
    const bool ok =
        ForEachBlock(memory, [&](const uint8_t* bytes, int size) { return target->Write(bytes, size) == size; });
    target->SetCommitCheck([&](FileInterface& written) { return ReadsBackEqual(written, memory); });
    if (!ok) {
        delete target;
        return false;
    }
    return folder.CloseFile(target);
}

} // namespace

bool SaveGame::Save(const String& name, bool withImage)
{
    if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
        cache->ManageMemory();
    SaveBracket bracket;

    const String fileName = SaveFileName(name);
    FileSys_Directory* folder =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation) : nullptr;
    if (fileName.empty() || !folder) {
        ConsolePrintf(0, "FileSystem", "SaveGame::Save: \"%s\" cannot be saved: %s.\n", name.c_str(),
                      fileName.empty() ? "the name is empty" : "there is no user-data folder");
        return false;
    }

    SaveGame record;
    record.mLuaDoFile = ScriptManager::GetCurrentScriptName();
    AddAgentRecords(record);
    const std::vector<StoredSet> runtimeSets = CollectRuntimeSets(record);

    FileMemory memory;
    if (!WriteState(record, runtimeSets, memory) || (withImage && !WriteImage(memory))) {
        ConsolePrintf(0, "FileSystem", "SaveGame::Save: \"%s\" could not be written; the old save is kept.\n",
                      fileName.c_str());
        return false;
    }
    if (memory.GetSize() <= 0 || !Commit(*folder, fileName, memory)) {
        ConsolePrintf(0, "FileSystem", "SaveGame::Save: \"%s\" could not be written; the old save is kept.\n",
                      fileName.c_str());
        return false;
    }

    GameEngine::SavePreferences();
    ConsolePrintf(0, "FileSystem", "Created \"%s\".\n", SystemPath(folder->GetPath() + fileName).c_str());
    if (Platform* platform = Platform::GetInstance())
        platform->OnSaveEnd();
    return true;
}
