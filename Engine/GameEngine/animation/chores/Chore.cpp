/*
 * Edits and measures a chore's lists of resources and agents. Records enter through the two Append
 * methods and leave through TakeOut, which keep the stored counts in step with the arrays. Agents
 * refer to resources by index, so removing a resource also updates the agents. Control curves
 * asked to go while a playback holds the chore wait in a list of addresses until they can be
 * removed. The agent remap table is shared by all chores.
 */
#include "animation/chores/Chore.h"

#include <algorithm>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "core/console/ConsoleBase.h"
#include "resource/Handle.h"

namespace {

// Playbacks given no remap use this one.
Map<String, String>& RemapTable()
{
    static Map<String, String> sTable;
    return sTable;
}

// Takes the owned record at `index` out of `records` and keeps `count` equal
// to their number; null for an index out of range. The caller deletes it.
template <class T>
T* TakeOut(DCArray<Ptr<T>>& records, int index, int32_t& count)
{
    if (index < 0 || index >= records.GetSize())
        return nullptr;
    // Read before the slot is removed, because afterwards the index names the next record or none.
    T* record = records[index].get();
    records.RemoveElement(index);
    count = records.GetSize();
    return record;
}

} // namespace

Chore::Chore()
{
    mFlags.Set(eChoreNew);
}

Chore::~Chore()
{
    Clear();
    mpHandleObjectInfo.reset();
}

Ptr<ChoreAgent> Chore::GetAgent(int index) const
{
    if (index < 0 || index >= mAgents.GetSize())
        return Ptr<ChoreAgent>();
    return mAgents[index];
}

int Chore::FindAgent(const String& name) const
{
    for (int i = 0; i < mAgents.GetSize(); ++i)
        if (mAgents[i]->mAgentName.IsEqualNoCase(name))
            return i;
    return -1;
}

bool Chore::FindResources(const String& name, DCArray<int>& out) const
{
    out.Clear();
    for (int i = 0; i < mResources.GetSize(); ++i)
        if (mResources[i]->mResName.IsEqualNoCase(name))
            out.Add(i);
    return !out.IsEmpty();
}

void Chore::AppendResource(ChoreResource* resource)
{
    mResources.Add(Ptr<ChoreResource>(resource));
    mNumResources = mResources.GetSize();
    resource->SetChore(this);
}

void Chore::AppendAgent(ChoreAgent* agent)
{
    mAgents.Add(Ptr<ChoreAgent>(agent));
    mNumAgents = mAgents.GetSize();
    agent->SetChore(this);
}

int Chore::AddAgent(const String& name)
{
    const int found = FindAgent(name);
    if (found >= 0)
        return found;
    auto* agent = new ChoreAgent;
    AppendAgent(agent);
    agent->SetAgentName(name);
    return mAgents.GetSize() - 1;
}

int Chore::CreateResource(const String& name, uint32_t options)
{
    DCArray<int> found;
    // Without eReuseSameName a match is ignored: if the name is already at 2 and 5, the flag gives
    // 2, while leaving it out appends another resource of the same name.
    int index = FindResources(name, found) ? found[0] : -1;
    if (index < 0 || !(options & eReuseSameName)) {
        auto* resource = new ChoreResource;
        AppendResource(resource);
        index = mResources.GetSize() - 1;
        resource->SetResourceName(name);
        ConsolePrintf(2, nullptr, "New Resource %s, id = %d\n", name.c_str(), index);
    }

    if ((options & (eAddNestedAgents | eBindNestedAgents)) && name.Extension().IsEqualNoCase("chore")) {
        const Handle<Chore> nestedHandle(name);
        const Chore* nested = nestedHandle.GetObject();
        // A chore that names itself would add nothing new and bind to itself.
        if (nested && nested != this) {
            // Adding runs as a full pass before binding, so that binding finds the new agents. If
            // the nested chore has A and B and this one only A, both options together add B and
            // bind both; eBindNestedAgents alone binds just A.
            for (const Ptr<ChoreAgent>& agent : nested->mAgents) {
                const int own = FindAgent(agent->mAgentName);
                if (own < 0 && (options & eAddNestedAgents))
                    AddAgent(agent->mAgentName);
            }
            if (options & eBindNestedAgents) {
                for (const Ptr<ChoreAgent>& agent : nested->mAgents) {
                    const int own = FindAgent(agent->mAgentName);
                    if (own >= 0)
                        mAgents[own]->AddResourceIndex(index);
                }
            }
        }
    }
    return index;
}

void Chore::RemoveResource(int index)
{
    ChoreResource* resource = TakeOut(mResources, index, mNumResources);
    if (!resource)
        return;
    // The agents hold indices into mResources, and the resources behind the removed one have just
    // moved down by one.
    for (const Ptr<ChoreAgent>& agent : mAgents)
        agent->RemoveResourceIndex(index);
    // A removal waiting for a curve of this resource would later match
    // another curve made at the same address.
    Animation& curves = resource->GetControlAnimation();
    std::erase_if(mDeferredRemovals, [&curves](const AnimationValueInterfaceBase* value) {
        return std::any_of(curves.mValues.begin(), curves.mValues.end(),
                           [value](const Ptr<AnimationValueInterfaceBase>& v) { return v.get() == value; });
    });
    // Comes last because curves refers into the resource and is still read by the search above.
    delete resource;
}

void Chore::RemoveAgent(int index)
{
    // An index out of range gives null here, and deleting null does nothing.
    delete TakeOut(mAgents, index, mNumAgents);
}

void Chore::Clear()
{
    // Removing at 0 shrinks the array each time, so the loop ends. Resources go before agents, so
    // each RemoveResource still has the agents to update.
    while (!mResources.IsEmpty())
        RemoveResource(0);
    while (!mAgents.IsEmpty())
        RemoveAgent(0);
    // Counts read from a file whose records never came are dropped too.
    mNumResources = 0;
    mNumAgents = 0;
}

void Chore::RemoveControlValue(const Ptr<AnimationValueInterfaceBase>& value)
{
    if (!value)
        return;
    // Queued even when nothing holds the chore, so immediate and delayed removal share one path.
    mDeferredRemovals.push_back(value.get());
    if (!IsHeldByPlayback())
        RemoveDeferredControlValues();
}

void Chore::RemoveDeferredControlValues()
{
    std::vector<AnimationValueInterfaceBase*> removals;
    // Empties the member before any curve is removed, so a removal requested meanwhile joins a
    // fresh list and can't disturb this loop.
    removals.swap(mDeferredRemovals);
    // By address, wherever it still is: a curve removed twice goes once.
    for (AnimationValueInterfaceBase* value : removals) {
        for (const Ptr<ChoreResource>& resource : mResources) {
            Animation& curves = resource->GetControlAnimation();
            const auto found =
                std::find_if(curves.mValues.begin(), curves.mValues.end(),
                             [value](const Ptr<AnimationValueInterfaceBase>& v) { return v.get() == value; });
            if (found != curves.mValues.end()) {
                // A copy, not a reference to the array's slot: RemoveValue changes that array, and
                // the copy keeps its argument valid throughout.
                const Ptr<AnimationValueInterfaceBase> held = *found;
                curves.RemoveValue(held);
                break;
            }
        }
    }
}

void Chore::GetAgentNames(DCArray<String>& out) const
{
    // Appends without emptying the array first, unlike FindResources.
    for (const Ptr<ChoreAgent>& agent : mAgents)
        out.Add(agent->mAgentName);
}

float Chore::ComputeLength() const
{
    // Starting from 0, an empty chore has length 0. If a resource's last block ends at 4.0 and one
    // of its curves runs to 5.5, the result is 5.5.
    float length = 0.0f;
    for (const Ptr<ChoreResource>& resource : mResources) {
        // The last block is the one that ends the resource.
        if (!resource->mBlocks.IsEmpty())
            length = std::max(length, resource->mBlocks[resource->mBlocks.GetSize() - 1].mEndTime);
        for (const Ptr<AnimationValueInterfaceBase>& value : resource->mControlAnimation.mValues)
            if (value)
                length = std::max(length, value->GetMaxTime());
    }
    return length;
}

void Chore::SetLength(float length)
{
    if (length > 0.0f) {
        mLength = length;
        return;
    }
    // Saved first, as the next line overwrites it. With a length of 10 and content ending at 6,
    // kRecomputeKeepLonger leaves 10, while 0 or any other negative value gives 6.
    const float previous = mLength;
    mLength = ComputeLength();
    if (length == kRecomputeKeepLonger && previous > mLength)
        mLength = previous;
}

void Chore::SetAgentRemapTable(const Map<String, String>& table)
{
    Map<String, String>& own = RemapTable();
    // Given its own table, the function would otherwise clear the entries it is about to copy.
    if (&table == &own)
        return;
    own.clear();
    own.insert(table.begin(), table.end());
}

const Map<String, String>& Chore::GetAgentRemapTable()
{
    return RemapTable();
}

void Chore::ClearAgentRemapTable()
{
    RemapTable().clear();
}

float GetDefaultChoreBlendTime()
{
    return 0.25f;
}
