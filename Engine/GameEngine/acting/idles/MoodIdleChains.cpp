#include "acting/idles/MoodIdleChains.h"

#include <vector>

#include "acting/idles/MoodIdlePreferences.h"
#include "acting/idles/PaletteClassStatus.h"
#include "acting/idles/StyleIdleManualControl.h"
#include "acting/maps/ActorAgentMapper.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"

using Status = ActingPaletteClass::PaletteClassStatus;

namespace MoodIdleChains {

SlotMap& Slot(int index)
{
    // Never destroyed: a palette class that outlives the statics (one held
    // by another static) still looks here when it goes.
    static SlotMap* const sSlots = new SlotMap[kSlotCount];
    return sSlots[index];
}

std::optional<int> RequestSlotIndex(int slot)
{
    if (slot >= 1 && slot <= kSlotCount)
        return slot - 1;
    if (slot == kSlotCount + 1)
        return kSlotCount - 1;
    return std::nullopt;
}

namespace {

Status* CurrentOf(int index, const String& agentName)
{
    const Chain* chain = Slot(index).Find(agentName);
    return chain && !chain->IsEmpty() ? (*chain)[chain->GetSize() - 1].get() : nullptr;
}

// Deletes the statuses of every chain that `doomed` picks, closing the gaps.
template <class Pick>
void DeleteWhere(Pick&& doomed)
{
    for (int index = 0; index < kSlotCount; ++index)
        for (auto& [agentName, chain] : Slot(index))
            for (int i = 0; i < chain.GetSize();) {
                Status* status = chain[i].get();
                if (!doomed(*status)) {
                    ++i;
                    continue;
                }
                chain.RemoveElement(i);
                delete status;
            }
}

void StopForEmptyRequest(Status* current)
{
    if (current)
        current->Stop(
            MoodIdlePreferences::Read(MoodIdlePreferences::kTransitionOutOverride, MoodIdlePreferences::kUnset));
}

// Appends a new status over the current one, lets `fill` say what it plays
// and starts it at once; false when the chain cannot grow.
template <class Fill>
bool AppendAndStart(int index, const String& agentName, int32_t type, Status* current, int32_t ownerId, Fill&& fill)
{
    Status* previous = current && current->mState != Status::eFinished ? current : nullptr;
    auto* status = new Status(agentName, type, previous, ownerId);
    if (!Slot(index)[agentName].Add(Ptr<Status>(status))) {
        delete status;
        return false;
    }
    fill(*status);
    status->Update();
    return true;
}

constexpr const char* kStyleKeys[] = {"Style Idle",   "Style Guide", "Style Idle2",  "Style Guide2", "Style Idle3",
                                      "Style Guide3", "Style Idle4", "Style Guide4", "Style Idle5",  "Style Guide5"};

// The agent of a chain's key: the actor map's agent for it, else (the keys
// are agent names) the agent of that name.
Ptr<Agent> AgentOfChainKey(const String& key)
{
    const String mapped = ActorAgentMapper::ActorToAgent(key);
    Ptr<Agent> agent = mapped.empty() ? Ptr<Agent>() : Agent::FindAgent(Symbol(mapped));
    return agent ? agent : Agent::FindAgent(Symbol(key));
}

// Style idles off (unless under manual control) and the slot keys emptied.
void ClearStyleKeys(const String& key)
{
    const Ptr<Agent> agent = AgentOfChainKey(key);
    PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr;
    if (!props)
        return;
    if (!IsStyleIdleManualControl())
        props->SetKeyValue(Symbol("Style Idles On"), false, true);
    for (const char* name : kStyleKeys)
        props->SetKeyValue(Symbol(name), String(), true);
}

} // namespace

void DeleteStatusesOf(const ActingPaletteClass& paletteClass)
{
    DeleteWhere([&](const Status& status) { return status.mpPaletteClass == &paletteClass; });
}

} // namespace MoodIdleChains

using namespace MoodIdleChains;

bool ActingPaletteClass::SetActivePaletteClass(int slot, const String& agentName, const Handle<StyleGuide>& guide,
                                               ActingPaletteClass* paletteClass, int groupId, int ownerId)
{
    const std::optional<int> index = RequestSlotIndex(slot);
    if (!index)
        return false;
    Status* current = CurrentOf(*index, agentName);
    if (paletteClass && groupId == -1)
        if (const ActingPaletteGroup* group = paletteClass->GetDefaultPaletteGroup())
            groupId = group->miUniqueID;
    if (paletteClass && current && current->IsMood() && current->mpPaletteClass == paletteClass &&
        current->mGroupID == groupId) {
        if (current->mState != Status::eFadingOut)
            return false;
        // Back from its fade-out, and a new status over it all the same.
        current->mState = Status::eRequested;
        current->Start();
    }
    if (!paletteClass) {
        StopForEmptyRequest(current);
        return true;
    }
    return AppendAndStart(*index, agentName, Status::eMood, current, ownerId, [&](Status& status) {
        status.mpPaletteClass = paletteClass;
        status.mGroupID = groupId;
        status.mhStyleGuide = guide;
    });
}

bool ActingPaletteClass::SetActiveIdle(int slot, const String& agentName, const AnimOrChore& idle, int ownerId)
{
    const std::optional<int> index = RequestSlotIndex(slot);
    if (!index)
        return false;
    Status* current = CurrentOf(*index, agentName);
    // An idle that loads does not give way to one that does not, nor the
    // other way round.
    if (current && !current->IsMood() && !current->mOwnIdle.GetName().empty() &&
        current->mOwnIdle.Load() != idle.Load())
        return false;
    if (idle.GetName().empty()) {
        StopForEmptyRequest(current);
        return true;
    }
    return AppendAndStart(*index, agentName, Status::eExplicitIdle, current, ownerId,
                          [&](Status& status) { status.mOwnIdle = idle; });
}

ActingPaletteClass::PaletteClassStatus* ActingPaletteClass::FindCurrentStatus(int slot, const String& agentName)
{
    return slot >= 1 && slot <= kSlotCount ? CurrentOf(slot - 1, agentName) : nullptr;
}

void ActingPaletteClass::ReleaseOwnedStatuses(int ownerId)
{
    std::vector<String> ended;
    for (int index = 0; index < kSlotCount; ++index)
        for (auto& [agentName, chain] : Slot(index)) {
            bool any = false;
            for (int i = 0; i < chain.GetSize(); ++i) {
                Status* status = chain[i].get();
                if (status->mOwnerID != ownerId)
                    continue;
                status->Stop(MoodIdlePreferences::kUnset);
                status->Finish();
                any = true;
            }
            if (any)
                ended.push_back(agentName);
        }
    // After the walk: writing the keys may call back into the chains.
    for (const String& agentName : ended)
        ClearStyleKeys(agentName);
    PurgeFinishedStatuses();
}

void ActingPaletteClass::PurgeFinishedStatuses()
{
    DeleteWhere([](const Status& status) { return status.mState == Status::eFinished; });
}

int MoodIdleChains::CountStatuses()
{
    int count = 0;
    for (int index = 0; index < kSlotCount; ++index)
        for (const auto& [agentName, chain] : Slot(index))
            count += chain.GetSize();
    return count;
}

void ClearActingRuntimeState()
{
    DeleteWhere([](const Status&) { return true; });
}
