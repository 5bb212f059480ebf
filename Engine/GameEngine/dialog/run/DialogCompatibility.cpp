/*
 * Answers whether a behaviour rule applies to a game by scanning a small table of game and rule
 * pairs.
 */
#include "dialog/run/DialogCompatibility.h"

#include <iterator>

#include "shell/GameEngine.h"

namespace dialog_compatibility {
namespace {

struct Entry {
    const char* mGame;
    Rule mRule;
};

const Entry kTable[] = {
    {"Tosk1", eExitItemWithoutTests},
};

} // namespace

bool GameHasRule(const String& gameName, Rule rule)
{
    for (const Entry& entry : kTable) {
        if (entry.mRule == rule && gameName.IsEqualNoCase(entry.mGame))
            return true;
    }
    return false;
}

bool HasRule(Rule rule)
{
    // A null name is looked up as an empty string, as String is never built from null here.
    const char* name = GameEngine::GetGameName();
    return GameHasRule(String(name ? name : ""), rule);
}

} // namespace dialog_compatibility
