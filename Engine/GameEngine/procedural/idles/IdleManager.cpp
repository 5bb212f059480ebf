#include "procedural/idles/IdleManager.h"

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
    auto* group = new IdleGroup;
    mGroups[name] = Ptr<IdleGroup>(group);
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
    std::vector<Symbol> idle;
    for (const auto& entry : mGroups)
        if (!entry.second || entry.second->CountActiveInstances() == 0)
            idle.push_back(entry.first);
    for (Symbol name : idle)
        RemoveGroup(name);
}
