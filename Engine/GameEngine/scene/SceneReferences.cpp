/*
 * Handles scenes that draw on other scenes: locking what they reference, creating agents for
 * borrowed records and linking property sets along the chain of source records. Two graphs are
 * walked here, scene to scene through mReferencedScenes and record to record through
 * mhReferenceScene, and both walks guard against cycles. A starting scene locks its references
 * before it creates the borrowed agents. mReferenceLocks remembers the locks taken, so that
 * shutdown or the removal of one reference gives back exactly those.
 */
#include <algorithm>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "scene/Scene.h"

namespace {

// The scenes the walk is inside of, outermost first: a scene met again on
// its own path closes a cycle, which loaded data may hold.
using ScenePath = std::vector<const Scene*>;

bool OnPath(const ScenePath& path, const Scene* scene)
{
    return std::find(path.begin(), path.end(), scene) != path.end();
}

void ReportCycle(const char* walk, const Scene& from, const Scene& to)
{
    ConsolePrintf(0, nullptr, "%s: the references of \"%s\" lead back to \"%s\"; that reference is not followed.\n",
                  walk, from.mName.c_str(), to.mName.c_str());
}

// Calls `lock` with every scene record reachable from `scene` through its
// references, once per path.
template <class Lock>
void WalkReferences(const Scene& scene, ScenePath& path, const Lock& lock)
{
    // The path holds only the scenes from the root down to this one, hence the pop at the end. Two
    // branches may therefore meet the same scene without it being taken for a cycle.
    path.push_back(&scene);
    for (const HandleLock<Scene>& entry : scene.mReferencedScenes) {
        Scene* referenced = entry.GetObject();
        if (!referenced)
            continue;
        if (OnPath(path, referenced)) {
            ReportCycle("Scene::LockReferencedScenes", scene, *referenced);
            continue;
        }
        // If this scene references B and C, and both reference D, D is locked twice, once for each
        // path.
        lock(entry.GetHandleObjectInfo());
        WalkReferences(*referenced, path, lock);
    }
    path.pop_back();
}

int FindReference(const Scene& scene, const HandleObjectInfo* record)
{
    // Entries are matched by their handle record, not by scene name. The result is -1 when the
    // scene is not referenced.
    for (int i = 0; i < scene.mReferencedScenes.GetSize(); ++i)
        if (scene.mReferencedScenes[i].GetHandleObjectInfo() == record)
            return i;
    return -1;
}

// The record a borrowed record draws from: its name in the scene it names.
Scene::AgentInfo* SourceRecord(const Scene::AgentInfo& record)
{
    // Null ends a chain: either the record names no scene that resolves to an object, or that
    // scene has no record of this name.
    Scene* source = record.mhReferenceScene.GetObject();
    return source ? source->FindAgentInfo(record.mAgentNameSymbol) : nullptr;
}

void ReportChainCycle(const char* walk, const Scene::AgentInfo& record)
{
    ConsolePrintf(0, nullptr, "%s: the references of agent \"%s\" lead back to it; the chain is cut there.\n", walk,
                  record.mAgentName.c_str());
}

// The record, then the records it draws from down the references. A chain
// that runs into itself is reported and cut there.
std::vector<Scene::AgentInfo*> ReferenceChain(Scene::AgentInfo* record, const char* walk)
{
    // The record itself is element 0 and must not be null, as the loop reads through it at once.
    std::vector<Scene::AgentInfo*> chain{record};
    while (Scene::AgentInfo* source = SourceRecord(*chain.back())) {
        // If a record in X draws from Y and its namesake in Y draws from X, the chain becomes X, Y
        // and is cut when X comes up again.
        if (std::find(chain.begin(), chain.end(), source) != chain.end()) {
            ReportChainCycle(walk, *chain.back());
            break;
        }
        chain.push_back(source);
    }
    return chain;
}

void UnlinkRecordSets(Scene::AgentInfo& record)
{
    PropertySet& props = record.mAgentSceneProps;
    // The parents to drop are gathered first, since removing them inside the loop would change the
    // list being walked. Parents that fail the flag test stay linked.
    std::vector<Handle<PropertySet>> recordSets;
    for (const Handle<PropertySet>& parent : props.GetParentList()) {
        PropertySet* set = parent.GetObject();
        if (set && set->mPropertyFlags.Test(Scene::kRecordSceneSet | Scene::kReferenceLevelSet))
            recordSets.push_back(parent);
    }
    for (const Handle<PropertySet>& parent : recordSets)
        props.RemoveParent(parent, PropertySet::eRemoveParentOnly);
}

// Points every record of `name` along the references below `scene` at the
// deepest-listed scene that also holds the name (the last one met wins), depth
// first. A scene met again on its own path closes a cycle: reported, not
// followed; one reached again by another path is not walked twice.
void AssignReferenceScenes(Scene& scene, Symbol name, ScenePath& path, std::vector<const Scene*>& done)
{
    path.push_back(&scene);
    Scene::AgentInfo* own = scene.FindAgentInfo(name);
    for (const HandleLock<Scene>& entry : scene.mReferencedScenes) {
        Scene* referenced = entry.GetObject();
        if (!referenced)
            continue;
        if (OnPath(path, referenced)) {
            ReportCycle("Scene::CreateReferencedAgents", scene, *referenced);
            continue;
        }
        // Later entries overwrite earlier ones: if B and then C are referenced and both hold the
        // name, the record ends up pointing at C. This runs even for a scene already in done,
        // where only the descent is skipped.
        if (own && referenced->FindAgentInfo(name))
            own->mhReferenceScene = Handle<Scene>(entry.GetHandleObjectInfo());
        if (std::find(done.begin(), done.end(), referenced) == done.end())
            AssignReferenceScenes(*referenced, name, path, done);
    }
    done.push_back(&scene);
    path.pop_back();
}

} // namespace

void Scene::CreateReferencedAgents()
{
    for (int i = 0; i < mReferencedScenes.GetSize(); ++i) {
        const Handle<Scene> entry(mReferencedScenes[i].GetHandleObjectInfo());
        Scene* source = entry.GetObject();
        if (!source || source == this)
            continue;
        for (AgentInfo* from = source->mAgentList.GetHead(); from; from = AgentInfoList::Next(from)) {
            // Both lists start empty for each name, because a scene finished for one name must
            // still be walked for the next.
            ScenePath path;
            std::vector<const Scene*> done;
            AssignReferenceScenes(*this, from->mAgentNameSymbol, path, done);

            AgentInfo* record = FindAgentInfo(from->mAgentNameSymbol);
            // This scene has no record of the name yet, so it gets one that borrows from the
            // source, entered in both the list and the lookup set.
            if (!record) {
                record = AgentInfo::Create();
                if (!record)
                    return;
                record->mAgentName = from->mAgentName;
                record->mAgentNameSymbol = from->mAgentNameSymbol;
                record->mhReferenceScene = entry;
                mAgentList.PushBack(record);
                mAgentInfoSet.insert_unique(*record);
            }
            // A name found in a second reference, or met again when a reference is added later,
            // gets these messages and no second agent.
            if (record->mpAgent) {
                ConsolePrintf(0, nullptr, "%s: An agent named \"%s\" already exists\n", "Scene::CreateReferencedAgents",
                              record->mAgentName.c_str());
                ConsolePrintf(0, nullptr, "%s: Can't create referenced agent.\n", "Scene::CreateReferencedAgents");
                continue;
            }
            if (!record->mhReferenceScene.GetObject())
                record->mhReferenceScene = entry;
            CreateAgentFromInfo(record);
        }
    }
}

void Scene::UnlinkAllReferenceParents()
{
    for (AgentInfo* record = mAgentList.GetHead(); record; record = AgentInfoList::Next(record))
        if (record->mhReferenceScene.GetObject())
            UnlinkReferenceParents(record);
}

// Locks the referenced scene and what lies below it, tagging each lock with the direct entry it
// came through. If this scene references B and B references D, both locks carry B's record, which
// lets RemoveReferenceScene drop them together.
void Scene::LockThroughReference(const HandleLock<Scene>& entry)
{
    Scene* referenced = entry.GetObject();
    if (!referenced)
        return;
    HandleObjectInfo* via = entry.GetHandleObjectInfo();
    auto lock = [this, via](HandleObjectInfo* record) { mReferenceLocks.push_back({via, HandleLock<Scene>(record)}); };
    // The direct scene is locked here because WalkReferences locks only what lies below its
    // argument.
    lock(via);
    // With this scene already on the path, a reference leading back to it is reported as a cycle
    // and not locked.
    ScenePath path{this};
    WalkReferences(*referenced, path, lock);
}

void Scene::LockReferencedScenes()
{
    for (const HandleLock<Scene>& entry : mReferencedScenes) {
        // A self reference has to be caught here, since LockThroughReference locks the direct
        // entry before any path test.
        if (entry.GetObject() == this) {
            ReportCycle("Scene::LockReferencedScenes", *this, *this);
            continue;
        }
        LockThroughReference(entry);
    }
}

// A walk again at shutdown would give back locks never taken (and take none
// of those taken) whenever a scene below changed its references meanwhile.
void Scene::UnlockReferencedScenes()
{
    // The entries own their HandleLock, so destroying them releases the locks.
    mReferenceLocks.clear();
}

// Breadth-first search in which seen is both the queue and the visited list, so it ends even when
// the data holds a cycle. The target must not be null, or an entry without an object would match
// it.
bool Scene::ReachesThroughReferences(const Scene* target) const
{
    std::vector<const Scene*> seen{this};
    // Indexed because push_back may move the vector's storage, which would invalidate iterators.
    for (size_t i = 0; i < seen.size(); ++i) {
        for (const HandleLock<Scene>& entry : seen[i]->mReferencedScenes) {
            const Scene* referenced = entry.GetObject();
            if (referenced == target)
                return true;
            if (referenced && std::find(seen.begin(), seen.end(), referenced) == seen.end())
                seen.push_back(referenced);
        }
    }
    return false;
}

void Scene::AddReferenceScene(const Handle<Scene>& handle)
{
    Scene* scene = handle.GetObject();
    // An empty handle or a scene already referenced changes nothing.
    if (!scene || FindReference(*this, handle.GetHandleObjectInfo()) >= 0)
        return;
    // A reference back to this scene would make every walk over the
    // references run forever.
    if (scene == this || scene->ReachesThroughReferences(this)) {
        ConsolePrintf(0, nullptr,
                      "Scene::AddReferenceScene: \"%s\" can't reference \"%s\", the references would form a cycle.\n",
                      mName.c_str(), scene->mName.c_str());
        return;
    }
    if (!mReferencedScenes.Add(HandleLock<Scene>(handle)))
        return;
    // A live scene locks the new scene and what it references, as its start
    // did for the others, so its shutdown gives back what it took.
    if (mbActive)
        LockThroughReference(mReferencedScenes[mReferencedScenes.GetSize() - 1]);
    CreateReferencedAgents();
}

void Scene::RemoveReferenceScene(const Handle<Scene>& handle)
{
    if (!handle.GetObject())
        return;
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    const int index = FindReference(*this, record);
    if (index < 0)
        return;
    mReferencedScenes.RemoveElement(index);
    // Drops the locks taken through this entry, direct and below. If another reference also leads
    // to one of those scenes, its own lock on it stays.
    std::erase_if(mReferenceLocks, [record](const ReferenceLock& lock) { return lock.mpEntry == record; });
    // Agents borrowed from the removed scene go too, matched by the same handle record as the
    // entry.
    for (AgentInfo* info = mAgentList.GetHead(); info; info = AgentInfoList::Next(info))
        if (info->mhReferenceScene.GetHandleObjectInfo() == record && info->mpAgent)
            DestroyAgent(info->mpAgent);
}

// Adds records taken from another scene and creates their agents, without making that scene a
// reference. The result names only what was added. Names already present here are reported and
// skipped, and a failed record creation ends the import with what was done so far.
Set<String> Scene::Import(const Handle<Scene>& handle, const String& filter)
{
    Set<String> imported;
    Scene* source = handle.GetObject();
    if (!source)
        return imported;
    for (AgentInfo* from = source->mAgentList.GetHead(); from; from = AgentInfoList::Next(from)) {
        // The filter matches any part of the name, and an empty one lets every record through.
        if (!filter.empty() && !from->mAgentName.Contains(filter))
            continue;
        if (FindAgentInfo(Symbol(from->mAgentName))) {
            ConsolePrintf(0, nullptr,
                          "Scene::Import: Can't import \"%s\", an agent with the same name already exists in \"%s\".\n",
                          from->mAgentName.c_str(), mName.c_str());
            continue;
        }
        AgentInfo* record = AgentInfo::Create();
        if (!record)
            break;
        record->CopyValuesFrom(*from);
        mAgentList.PushBack(record);
        CreateAgentFromInfo(record);
        mAgentInfoSet.insert_unique(*record);
        imported.insert(record->mAgentName);
    }
    return imported;
}

void Scene::UnlinkReferenceParents(AgentInfo* record)
{
    // The chain follows the mhReferenceScene handles, not the property parents, so unlinking does
    // not disturb it. Levels are unlinked deepest first, the record itself last.
    const std::vector<AgentInfo*> chain = ReferenceChain(record, "Scene::UnlinkReferenceParents");
    for (auto level = chain.rbegin(); level != chain.rend(); ++level)
        UnlinkRecordSets(**level);
}

// Links each level's property set to the next as its parent. For a chain of r0, r1 and r2, r1
// becomes a parent of r0 and r2 a parent of r1. A record with no source has a chain of one, and
// nothing is linked.
void Scene::ApplyReferenceChain(AgentInfo* record)
{
    const std::vector<AgentInfo*> chain = ReferenceChain(record, "Scene::ApplyReferenceChain");
    for (size_t i = 1; i < chain.size(); ++i) {
        // The flag marks the set as a reference level, one of the two flags UnlinkRecordSets tests
        // when it picks the parents to remove.
        chain[i]->mAgentSceneProps.mPropertyFlags.Set(kReferenceLevelSet, true);
        chain[i - 1]->mAgentSceneProps.AddParent(chain[i]->mAgentSceneProps.GetHandle(), false);
    }
}

// Strips the chain's parent links and returns what RestoreParentLists needs to put them back. The
// lists of all levels are copied before the first unlink. The result holds plain pointers to the
// property sets, so the records must outlive it.
Scene::SavedParentLists Scene::DetachReferenceParentsForWrite(AgentInfo* record)
{
    const std::vector<AgentInfo*> chain = ReferenceChain(record, "Scene::UnlinkReferenceParents");
    SavedParentLists saved;
    for (AgentInfo* level : chain) {
        const PropertySet::ParentList& parents = level->mAgentSceneProps.GetParentList();
        saved.emplace_back(&level->mAgentSceneProps, std::vector<Handle<PropertySet>>(parents.begin(), parents.end()));
    }
    for (auto level = chain.rbegin(); level != chain.rend(); ++level)
        UnlinkRecordSets(**level);
    return saved;
}

void Scene::RestoreParentLists(const SavedParentLists& saved)
{
    auto listed = [](const std::vector<Handle<PropertySet>>& list, const Handle<PropertySet>& handle) {
        for (const Handle<PropertySet>& entry : list)
            if (entry.GetHandleObjectInfo() == handle.GetHandleObjectInfo())
                return true;
        return false;
    };
    for (const auto& [set, parents] : saved) {
        // A copy, because RemoveParent changes the set's own list during the loop below. With A,
        // B, C saved and B, D present now, D is removed, the list becomes A, B, C, and A and C are
        // linked again.
        const std::vector<Handle<PropertySet>> now(set->GetParentList().begin(), set->GetParentList().end());
        // Parents the set has now but did not have are let go of, the ones it
        // lost are linked again, and the list takes its old order back.
        for (const Handle<PropertySet>& parent : now)
            if (!listed(parents, parent))
                set->RemoveParent(parent, PropertySet::eRemoveParentOnly);
        PropertySet::ParentList restored;
        for (const Handle<PropertySet>& parent : parents)
            restored.PushBack(parent);
        // Assigning the list restores only this side of the link. The loop below makes the
        // parent's side for those that were lost, and B in the example keeps the one it has.
        set->mParentList = restored;
        for (const Handle<PropertySet>& parent : parents)
            if (!listed(now, parent))
                if (PropertySet* object = parent.GetObject())
                    object->AddChild(set, parent);
    }
}
