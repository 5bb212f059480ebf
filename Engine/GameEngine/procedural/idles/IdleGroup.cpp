/*
 * Keeps a dialog context's idle instances in a map ordered by slot number, and makes, finds, fades
 * and deletes them by that number. Each removal leaves a note with the manager, whose sweep then
 * decides whether the group goes. Walks that can run controller callbacks first copy the slot
 * numbers, as the map may change under them.
 */
#include "procedural/idles/IdleGroup.h"

#include <vector>

#include "procedural/idles/IdleInstance.h"
#include "procedural/idles/IdleManager.h"

IdleGroup::~IdleGroup()
{
    // Cleared before the removals, so that they leave no notes about a group that is itself going.
    mpManager = nullptr;
    RemoveAllInstances();
}

void IdleGroup::NoteMaybeIdle()
{
    if (mpManager)
        mpManager->NoteMaybeIdle(mKey);
}

IdleInstance* IdleGroup::FindInstance(int slot) const
{
    const auto it = mInstances.find(slot);
    return it == mInstances.end() ? nullptr : it->second.get();
}

IdleInstance* IdleGroup::CreateInstance(int slot)
{
    if (FindInstance(slot))
        return nullptr;
    auto* instance = new IdleInstance(slot, this);
    mInstances[slot] = Ptr<IdleInstance>(instance);
    return instance;
}

IdleInstance* IdleGroup::GetInstance(int slot, bool create)
{
    IdleInstance* instance = FindInstance(slot);
    return instance || !create ? instance : CreateInstance(slot);
}

bool IdleGroup::RemoveInstance(int slot)
{
    const auto it = mInstances.find(slot);
    if (it == mInstances.end())
        return false;
    // The raw pointer is taken before the erase drops the map's reference. The slot is thus
    // already absent when the destructor stops the controllers.
    IdleInstance* instance = it->second.get();
    mInstances.erase(it);
    delete instance;
    NoteMaybeIdle();
    return true;
}

void IdleGroup::RemoveAllInstances()
{
    std::vector<int> slots;
    for (const auto& entry : mInstances)
        slots.push_back(entry.first);
    for (int slot : slots)
        RemoveInstance(slot);
}

int IdleGroup::CountActiveInstances() const
{
    int count = 0;
    for (const auto& entry : mInstances)
        if (entry.second && entry.second->IsActive())
            ++count;
    return count;
}

void IdleGroup::FadeOutAll(int style, float time)
{
    // A fade that ends at once completes controllers, whose callbacks could
    // reach this group: walk by slot, not by iterator.
    std::vector<int> slots;
    for (const auto& entry : mInstances)
        slots.push_back(entry.first);
    for (int slot : slots)
        if (IdleInstance* instance = FindInstance(slot))
            instance->FadeOut(style, time);
}
