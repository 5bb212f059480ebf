/*
 * Keeps a chore agent's resource indices and finds or renames the resources tied to it by name:
 * its namesake and its blocking resource. Both lookups go through mpChore and come back empty
 * while that is null. GetBlockingResource enters the index of what it makes with AddResourceIndex,
 * and SetAgentName relies on both lookups to carry a new name over to the resources.
 */
#include "animation/chores/ChoreAgent.h"

#include "animation/chores/Chore.h"

void ChoreAgent::AddResourceIndex(int index)
{
    for (int present : mResources)
        if (present == index)
            return;
    mResources.Add(index);
}

void ChoreAgent::RemoveResourceIndex(int index)
{
    // Runs downwards, so removing element i moves only entries already handled. With [0, 3, 5] and
    // index 3, the 5 becomes 4, the 3 goes and the 0 stays: [0, 4].
    for (int i = mResources.GetSize() - 1; i >= 0; --i) {
        if (mResources[i] == index)
            mResources.RemoveElement(i);
        else if (mResources[i] > index)
            --mResources[i];
    }
}

Ptr<ChoreResource> ChoreAgent::GetFirstResourceNamed() const
{
    if (!mpChore)
        return Ptr<ChoreResource>();
    for (int i = 0; i < mpChore->GetResourceCount(); ++i) {
        Ptr<ChoreResource> resource = mpChore->GetResource(i);
        if (resource->mResName.IsEqualNoCase(mAgentName))
            return resource;
    }
    return Ptr<ChoreResource>();
}

Ptr<ChoreResource> ChoreAgent::GetBlockingResource(bool create)
{
    if (!mpChore)
        return Ptr<ChoreResource>();
    const String name = mAgentName + kBlockingSuffix;
    DCArray<int> found;
    if (mpChore->FindResources(name, found))
        return mpChore->GetResource(found[0]);
    if (!create)
        return Ptr<ChoreResource>();
    const int index = mpChore->CreateResource(name, 0);
    Ptr<ChoreResource> resource = mpChore->GetResource(index);
    // The blocking resource's control animation holds only the agent's placement.
    resource->mControlAnimation.ClearValues();
    resource->mbIsAgentResource = true;
    resource->mPriority = 100000;
    resource->mFlags.Set(ChoreResource::eResourceBlocking);
    AddResourceIndex(index);
    return resource;
}

void ChoreAgent::SetAgentName(const String& name)
{
    // A new agent has no name yet, and no resource is its namesake.
    if (mAgentName.empty()) {
        mAgentName = name;
        return;
    }
    if (Ptr<ChoreResource> named = GetFirstResourceNamed())
        named->SetResourceName(name);
    // Looked up while mAgentName still holds the old name, because the lookup builds the
    // resource's name from it.
    Ptr<ChoreResource> blocking = GetBlockingResource(false);
    mAgentName = name;
    if (blocking)
        blocking->SetResourceName(name + kBlockingSuffix);
}
