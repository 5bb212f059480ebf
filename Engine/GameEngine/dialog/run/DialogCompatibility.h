#pragma once

#include "core/text/String.h"

// Behaviour that older content relies on for one game only, by the game's
// name (GameEngine::GetGameName, compared ignoring case): every such rule
// stands in the one table of DialogCompatibility.cpp.
namespace dialog_compatibility {

enum Rule {
    // A branch's first exit item plays whatever its visibility and fallback
    // mode say.
    eExitItemWithoutTests,
};

// Whether the rule holds for the named game.
bool GameHasRule(const String& gameName, Rule rule);
// Whether it holds for the game running now.
bool HasRule(Rule rule);

} // namespace dialog_compatibility
