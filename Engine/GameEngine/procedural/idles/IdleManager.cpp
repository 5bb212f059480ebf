#include "procedural/idles/IdleManager.h"

#include <algorithm>
#include <vector>

#include "procedural/idles/IdleGroup.h"

IdleManager::IdleManager()
{
    spManager = this;
}

IdleManager::~IdleManager()
{
    RemoveAllGroups();
    if (spManager == this)
        spManager = nullptr;
}

IdleGroup* IdleManager::FindGroup(Symbol name) const
{
    const auto it = mGroups.find(name);
    return it == mGroups.end() ? nullptr : it->second.get();
}

IdleGroup* IdleManager::CreateGroup(Symbol name)
{
    if (FindGroup(name))
        return nullptr;
    auto* group = new IdleGroup(this, name);
    mGroups[name] = Ptr<IdleGroup>(group);
    // A group that is given nothing to play goes with the next sweep.
    NoteMaybeIdle(name);
    return group;
}

IdleGroup* IdleManager::GetGroup(Symbol name, bool create)
{
    IdleGroup* group = FindGroup(name);
    return group || !create ? group : CreateGroup(name);
}

bool IdleManager::RemoveGroup(Symbol name)
{
    const auto it = mGroups.find(name);
    if (it == mGroups.end())
        return false;
    IdleGroup* group = it->second.get();
    mGroups.erase(it);
    delete group;
    return true;
}

void IdleManager::RemoveAllGroups()
{
    std::vector<Symbol> names;
    for (const auto& entry : mGroups)
        names.push_back(entry.first);
    for (Symbol name : names)
        RemoveGroup(name);
}

void IdleManager::Update()
{
    // A group can only have become idle through a note: being made, losing
    // an instance or an instance that stopped playing.
    mSweeping.clear();
    mSweeping.swap(mMaybeIdle);
    std::sort(mSweeping.begin(), mSweeping.end());
    mSweeping.erase(std::unique(mSweeping.begin(), mSweeping.end()), mSweeping.end());
    // The idle ones are all known before any goes, as the removals run
    // callbacks.
    size_t idle = 0;
    for (Symbol name : mSweeping) {
        const auto it = mGroups.find(name);
        if (it != mGroups.end() && (!it->second || it->second->CountActiveInstances() == 0))
            mSweeping[idle++] = name;
    }
    mSweeping.resize(idle);
    for (Symbol name : mSweeping)
        RemoveGroup(name);
}
