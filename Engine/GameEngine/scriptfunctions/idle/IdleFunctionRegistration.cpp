// The idle group in its published order: each entry goes to the head of its
// group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/idle/IdleFunctions.h"

namespace {

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupIdle);

ScriptBindingEntry sIdleGetSlotDefaults(sGroup, &IdleGetSlotDefaults, "IdleGetSlotDefaults");
ScriptBindingEntry sIdleSetSlotDefaultsBasePriority(sGroup, &IdleSetSlotDefaultsBasePriority,
                                                    "IdleSetSlotDefaultsBasePriority");
ScriptBindingEntry sIdleSetSlotDefaultsFriendlyName(sGroup, &IdleSetSlotDefaultsFriendlyName,
                                                    "IdleSetSlotDefaultsFriendlyName");
ScriptBindingEntry sIdleSetSlotDefaultsTransitionStyle(sGroup, &IdleSetSlotDefaultsTransitionStyle,
                                                       "IdleSetSlotDefaultsTransitionStyle");
ScriptBindingEntry sIdleSetSlotDefaultsTransitionTime(sGroup, &IdleSetSlotDefaultsTransitionTime,
                                                      "IdleSetSlotDefaultsTransitionTime");

} // namespace
