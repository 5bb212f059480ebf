#pragma once

#include "lua.h"

struct ScriptBindingGroup;

// The static record of one script-callable engine function. Constructed
// during static initialisation, it links itself at the front of its group,
// so a group lists its entries in the reverse order of their construction.
class ScriptBindingEntry {
public:
    ScriptBindingEntry(ScriptBindingGroup& group, lua_CFunction function, const char* name);
    ScriptBindingEntry(const ScriptBindingEntry&) = delete;
    ScriptBindingEntry& operator=(const ScriptBindingEntry&) = delete;

    const char* mpName; // the Lua global name
    lua_CFunction mpFunction;
    ScriptBindingEntry* mpNext; // next entry of the same group
};

// One domain's script functions: the head of a list of entries. Groups are
// constant-initialised, so entries of any translation unit find them ready.
struct ScriptBindingGroup {
    const char* mpName = "";
    ScriptBindingEntry* mpHead = nullptr;
};
