#pragma once

#include "containers/Map.h"
#include "core/text/String.h"

// The process-wide renaming of the agents of exchange chores, agent name to
// agent name, which the run time applies when an exchange plays its chore.
// Empty at start; main thread only.
Map<String, String>* GetDlgExchangeChoreAgentRemap();
void ClearExchangeChoreAgentRemap();
// Replaces the remap by a copy of `map`; given the remap itself, nothing
// changes.
void SetDlgExchangeChoreAgentRemap(const Map<String, String>& map);
