// The node-graph dialog group in its published order: each entry goes to the
// head of its group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/dlg/DlgFunctions.h"

namespace {

// Publishes the node-graph dialog functions to scripts by building one static entry per function.
// Each entry ties a C++ function to the name scripts call it by, and joins the dialog group as it
// is constructed. The group reference is shared by all the entries and has to be defined above
// them, because statics in one file are initialised from top to bottom.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupDlg);

// Moving a line moves its function in the group. As entries go to the head, the one defined last,
// DlgSetCallbackNodeEnd, ends up ahead of the others here and DlgRun behind them. The string is
// what scripts see, so renaming a C++ function must leave it as it is.
ScriptBindingEntry sDlgRun(sGroup, &DlgRun, "DlgRun");
ScriptBindingEntry sDlgRunAndWait(sGroup, &DlgRunAndWait, "DlgRunAndWait");
ScriptBindingEntry sDlgWait(sGroup, &DlgWait, "DlgWait");
ScriptBindingEntry sDlgIsRunning(sGroup, &DlgIsRunning, "DlgIsRunning");
ScriptBindingEntry sDlgStop(sGroup, &DlgStop, "DlgStop");
ScriptBindingEntry sDlgPause(sGroup, &DlgPause, "DlgPause");
ScriptBindingEntry sDlgResume(sGroup, &DlgResume, "DlgResume");
ScriptBindingEntry sDlgStopAfterNodeCompletes(sGroup, &DlgStopAfterNodeCompletes, "DlgStopAfterNodeCompletes");
ScriptBindingEntry sDlgGetCurrentNode(sGroup, &DlgGetCurrentNode, "DlgGetCurrentNode");
ScriptBindingEntry sDlgGetCurrentDialog(sGroup, &DlgGetCurrentDialog, "DlgGetCurrentDialog");
ScriptBindingEntry sDlgGetCurPlaybackController(sGroup, &DlgGetCurPlaybackController, "DlgGetCurPlaybackController");
ScriptBindingEntry sDlgGetChoices(sGroup, &DlgGetChoices, "DlgGetChoices");
ScriptBindingEntry sDlgSelectChoice(sGroup, &DlgSelectChoice, "DlgSelectChoice");
ScriptBindingEntry sDlgChoiceLeadsToUnplayedNode(sGroup, &DlgChoiceLeadsToUnplayedNode, "DlgChoiceLeadsToUnplayedNode");
ScriptBindingEntry sDlgAddCallbackChoicesAvailable(sGroup, &DlgAddCallbackChoicesAvailable,
                                                   "DlgAddCallbackChoicesAvailable");
ScriptBindingEntry sDlgAddCallbackChoicesChanged(sGroup, &DlgAddCallbackChoicesChanged, "DlgAddCallbackChoicesChanged");
ScriptBindingEntry sDlgAddCallbackDialogBegin(sGroup, &DlgAddCallbackDialogBegin, "DlgAddCallbackDialogBegin");
ScriptBindingEntry sDlgAddCallbackDialogEnd(sGroup, &DlgAddCallbackDialogEnd, "DlgAddCallbackDialogEnd");
ScriptBindingEntry sDlgSetCallbackNodeBegin(sGroup, &DlgSetCallbackNodeBegin, "DlgSetCallbackNodeBegin");
ScriptBindingEntry sDlgSetCallbackNodeEnd(sGroup, &DlgSetCallbackNodeEnd, "DlgSetCallbackNodeEnd");

} // namespace
