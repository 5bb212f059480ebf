// The chore group in its published order: each entry goes to the head of its
// group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/chore/ChoreFunctions.h"

namespace {

// Has to stay above the entries: objects at namespace scope in one source file are initialised
// from top to bottom, and each constructor below is handed this reference.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupChore);

// Constructing the object is what registers the function, under the name in the string; that text
// is what scripts see, so it can't be changed as freely as the variable's name. As entries go to
// the head, this first one ends up behind all the others made here.
ScriptBindingEntry sChorePlay(sGroup, &ChorePlay, "ChorePlay");
ScriptBindingEntry sChoreSetAgentRemap(sGroup, &ChoreSetAgentRemap, "ChoreSetAgentRemap");
ScriptBindingEntry sChorePlayAndWait(sGroup, &ChorePlayAndWait, "ChorePlayAndWait");
ScriptBindingEntry sChoreGetAgents(sGroup, &ChoreGetAgents, "ChoreGetAgents");
ScriptBindingEntry sChoreGetLength(sGroup, &ChoreGetLength, "ChoreGetLength");
ScriptBindingEntry sChoreSetLength(sGroup, &ChoreSetLength, "ChoreSetLength");
ScriptBindingEntry sChoreRemoveAgent(sGroup, &ChoreRemoveAgent, "ChoreRemoveAgent");
ScriptBindingEntry sChoreSetAttachmentAgent(sGroup, &ChoreSetAttachmentAgent, "ChoreSetAttachmentAgent");
ScriptBindingEntry sChoreSetAttachmentPosition(sGroup, &ChoreSetAttachmentPosition, "ChoreSetAttachmentPosition");
ScriptBindingEntry sChoreSetAttachmentRotation(sGroup, &ChoreSetAttachmentRotation, "ChoreSetAttachmentRotation");
ScriptBindingEntry sChoreSetAttachmentQuaternion(sGroup, &ChoreSetAttachmentQuaternion, "ChoreSetAttachmentQuaternion");
ScriptBindingEntry sChoreSetAttachmentPreserveWorldPos(sGroup, &ChoreSetAttachmentPreserveWorldPos,
                                                       "ChoreSetAttachmentPreserveWorldPos");
ScriptBindingEntry sChoreSetAttachmentLeaveAttached(sGroup, &ChoreSetAttachmentLeaveAttached,
                                                    "ChoreSetAttachmentLeaveAttached");
// Moving a line changes the published order: made after the attachment entries, this one stands in
// front of them in the group.
ScriptBindingEntry sChoreResourceRemoveAnimatedValue(sGroup, &ChoreResourceRemoveAnimatedValue,
                                                     "ChoreResourceRemoveAnimatedValue");
ScriptBindingEntry sChoreAgentEnableRandomSFX(sGroup, &ChoreAgentEnableRandomSFX, "ChoreAgentEnableRandomSFX");
// Made last, so it stands first among this file's entries.
ScriptBindingEntry sChoreForceLookAtConstraint(sGroup, &ChoreForceLookAtConstraint, "ChoreForceLookAtConstraint");

} // namespace
