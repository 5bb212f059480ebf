// The classic dialogs' callbacks and switches in their published order: each
// entry goes to the head of its group, so one file keeps them in the order
// they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/dialogui/DialogUIFunctions.h"

namespace {

// Binds the dialog callback setters and behaviour switches to their script names by constructing
// one static entry for each. Objects at namespace scope in one file are initialised in the order
// they are defined, so this reference must stay above the entries that take it. For the same
// reason, moving an entry changes its place in the group.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupDialog);

// The compiler checks the function pointer but not the text beside it; a misspelt name still
// builds, and scripts would have to call it by that spelling.
ScriptBindingEntry sNewChoice(sGroup, &DialogUISetNewChoiceCallback, "DialogUISetNewChoiceCallback");
ScriptBindingEntry sDlgBegin(sGroup, &DialogUISetDlgBeginCallback, "DialogUISetDlgBeginCallback");
ScriptBindingEntry sDlgEnd(sGroup, &DialogUISetDlgEndCallback, "DialogUISetDlgEndCallback");
ScriptBindingEntry sBranchBegin(sGroup, &DialogUISetBranchBeginCallback, "DialogUISetBranchBeginCallback");
ScriptBindingEntry sBranchEnd(sGroup, &DialogUISetBranchEndCallback, "DialogUISetBranchEndCallback");
ScriptBindingEntry sItemBegin(sGroup, &DialogUISetItemBeginCallback, "DialogUISetItemBeginCallback");
ScriptBindingEntry sItemEnd(sGroup, &DialogUISetItemEndCallback, "DialogUISetItemEndCallback");
ScriptBindingEntry sExchangeBegin(sGroup, &DialogUISetExchangeBeginCallback, "DialogUISetExchangeBeginCallback");
ScriptBindingEntry sExchangeEnd(sGroup, &DialogUISetExchangeEndCallback, "DialogUISetExchangeEndCallback");
ScriptBindingEntry sDlgTest(sGroup, &DialogUISetDlgTestCallback, "DialogUISetDlgTestCallback");
ScriptBindingEntry sExchangeRepeated(sGroup, &DialogSetExchangeRepeatedCallback, "DialogSetExchangeRepeatedCallback");
ScriptBindingEntry sBCEnterItem(sGroup, &DialogSetBCEnterItemBehavior, "DialogSetBCEnterItemBehavior");
ScriptBindingEntry sBCItemExecute(sGroup, &DialogSetBCItemExecuteBehavior, "DialogSetBCItemExecuteBehavior");
ScriptBindingEntry sBGChoreVersion2(sGroup, &DialogSetBGChoreBehaviorVersion2, "DialogSetBGChoreBehaviorVersion2");
ScriptBindingEntry sDispTextForEmptyExchanges(sGroup, &DialogSetAllowDispTextForEmptyExchangesBehavior,
                                              "DialogSetAllowDispTextForEmptyExchangesBehavior");
// Made last, so it goes in ahead of the fifteen entries above.
ScriptBindingEntry sTimedTextCreateChores(sGroup, &TimedTextUseCreateChores, "TimedTextUseCreateChores");

} // namespace
