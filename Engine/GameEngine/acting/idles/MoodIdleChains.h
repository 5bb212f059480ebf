#pragma once

#include <optional>

#include "acting/palettes/ActingPaletteClass.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "resource/Ptr.h"

// The mood statuses of every agent: one map per idle slot 1 to 4, agent name
// (case-sensitive) -> the agent's statuses of that slot, oldest first, the
// last one current. The maps own the statuses; only the monitor's purge, the
// deletion of their palette class and ClearActingRuntimeState delete them.
// Main thread only.
namespace MoodIdleChains {

inline constexpr int kSlotCount = 4;
using Chain = DCArray<Ptr<ActingPaletteClass::PaletteClassStatus>>;
using SlotMap = Map<String, Chain>;

// The map of slot index 0 to 3.
SlotMap& Slot(int index);

// The map index a request for `slot` acts on: slots 1 to 4 their own, slot 5
// (which the style module also sends) slot 4's; none for any other slot.
std::optional<int> RequestSlotIndex(int slot);

// The statuses of every slot, finished ones included.
int CountStatuses();

// Deletes every status that plays a mood of `paletteClass` (the class is
// being destroyed).
void DeleteStatusesOf(const ActingPaletteClass& paletteClass);

} // namespace MoodIdleChains

// Deletes every status of every slot; the agents' entries stay, empty. Run at
// shutdown and when every scene is removed.
void ClearActingRuntimeState();
