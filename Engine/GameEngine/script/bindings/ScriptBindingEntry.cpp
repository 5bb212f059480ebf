/*
 * Pushes each constructed entry onto its group's singly linked list without allocating.
 */
#include "script/bindings/ScriptBindingEntry.h"

ScriptBindingEntry::ScriptBindingEntry(ScriptBindingGroup& group, lua_CFunction function, const char* name)
    : mpName(name), mpFunction(function), mpNext(group.mpHead)
{
    group.mpHead = this;
}
