/*
 * Holds the table of script function groups and turns it into Lua globals. Entries hook themselves
 * onto the table as they are constructed, and the functions here then walk those lists. The
 * duplicate search and the publishing accept any group array, not just this table. Publishing does
 * not check for duplicates, so the search has to run before it.
 */
#include "script/bindings/ScriptBindingGroups.h"

#include <string_view>
#include <unordered_map>

#include "core/console/ConsoleBase.h"
#include "lua.h"

namespace {

// Rows must follow ScriptBindingGroupId, which indexes them: eScriptGroupMail is 11 and finds the
// twelfth row, "mail". An id added without its row shifts every later label.
constinit ScriptBindingGroup sGroups[eScriptGroupCount] = {
    {"acting"},    {"agents"},      {"animations"},    {"audio"},     {"sounds"},        {"cameras"},
    {"chores"},    {"cursors"},     {"dialogs"},       {"files"},     {"input mappers"}, {"mail"},
    {"engine"},    {"controllers"}, {"property sets"}, {"resources"}, {"rollovers"},     {"scenes"},
    {"lights"},    {"empty 1"},     {"languages"},     {"text"},      {"threads"},       {"walk boxes"},
    {"rendering"}, {"subtitles"},   {"containers"},    {"meshes"},    {"game logic"},    {"rules"},
    {"paths"},     {"textures"},    {"dictionary"},    {"debugging"}, {"database"},      {"math"},
    {"installer"}, {"callbacks"},   {"physics"},       {"platform"},  {"localizations"}, {"saves"},
    {"dlg"},       {"idles"},       {"strings"},       {"sync"},      {"http"},          {"empty 2"},
    {"accounts"},
};

} // namespace

ScriptBindingGroup& GetScriptBindingGroup(ScriptBindingGroupId id)
{
    return sGroups[id];
}

ScriptBindingGroup* GetScriptBindingGroups()
{
    return sGroups;
}

std::vector<const char*> GetScriptBindingNames()
{
    std::vector<const char*> names;
    for (const ScriptBindingGroup& group : sGroups)
        for (const ScriptBindingEntry* entry = group.mpHead; entry; entry = entry->mpNext)
            names.push_back(entry->mpName);
    return names;
}

bool FindDuplicateScriptBinding(const ScriptBindingGroup* groups, int count, ScriptBindingDuplicate& out)
{
    std::unordered_map<std::string_view, const ScriptBindingGroup*> seen;
    for (int i = 0; i < count; ++i) {
        for (const ScriptBindingEntry* entry = groups[i].mpHead; entry; entry = entry->mpNext) {
            // The key compares text, not pointers. A failed insert keeps the first owner, so a
            // name in groups 2 and 5 reports 2, then 5; both can be the same group.
            const auto [at, inserted] = seen.emplace(entry->mpName, &groups[i]);
            if (!inserted) {
                out = {entry->mpName, at->second, &groups[i]};
                return true;
            }
        }
    }
    return false;
}

void ReportDuplicateScriptBinding(const ScriptBindingDuplicate& duplicate)
{
    ConsolePrintf(0, "ScriptError",
                  "Script function \"%s\" is registered twice (groups \"%s\" and \"%s\"); scripts cannot start.\n",
                  duplicate.mpName, duplicate.mpFirstGroup->mpName, duplicate.mpSecondGroup->mpName);
}

void PublishScriptBindings(lua_State* L, const ScriptBindingGroup* groups, int count)
{
    for (int i = 0; i < count; ++i) {
        for (const ScriptBindingEntry* entry = groups[i].mpHead; entry; entry = entry->mpNext) {
            lua_pushcclosure(L, entry->mpFunction, 0);
            // Pops the closure, so the stack stays level however many entries there are. A
            // repeated name would replace the earlier function.
            lua_setfield(L, LUA_GLOBALSINDEX, entry->mpName);
        }
    }
}
