// The classic dialog group's running, control, choice and resource functions
// in their published order: each entry goes to the head of its group, so one
// file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/dialog/DialogFunctions.h"

namespace {

// Must stay the first object in this file: the entries are constructed after it in the order
// written, and each one is given this reference.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupDialog);

// Nothing refers to these objects by name; constructing them is what publishes the functions. An
// entry that looks unused is therefore not spare: deleting it takes the function away from
// scripts. If this code is linked from a static library, the linker may drop the whole object file
// unless something in it is referenced.
ScriptBindingEntry sDialogRun(sGroup, &DialogRun, "DialogRun");
ScriptBindingEntry sDialogRunAndWait(sGroup, &DialogRunAndWait, "DialogRunAndWait");
ScriptBindingEntry sDialogContinue(sGroup, &DialogContinue, "DialogContinue");
ScriptBindingEntry sDialogContinueAndWait(sGroup, &DialogContinueAndWait, "DialogContinueAndWait");
ScriptBindingEntry sDialogWait(sGroup, &DialogWait, "DialogWait");
ScriptBindingEntry sDialogStop(sGroup, &DialogStop, "DialogStop");
ScriptBindingEntry sDialogStopAll(sGroup, &DialogStopAll, "DialogStopAll");
ScriptBindingEntry sDialogExists(sGroup, &DialogExists, "DialogExists");
ScriptBindingEntry sDialogSetBranch(sGroup, &DialogSetBranch, "DialogSetBranch");
ScriptBindingEntry sDialogJumpToBranch(sGroup, &DialogJumpToBranch, "DialogJumpToBranch");
ScriptBindingEntry sDialogIsRunning(sGroup, &DialogIsRunning, "DialogIsRunning");
ScriptBindingEntry sDialogGetCurrentID(sGroup, &DialogGetCurrentID, "DialogGetCurrentID");
ScriptBindingEntry sDialogLineIsRunning(sGroup, &DialogLineIsRunning, "DialogLineIsRunning");
ScriptBindingEntry sDialogIsSoloItemRunning(sGroup, &DialogIsSoloItemRunning, "DialogIsSoloItemRunning");
ScriptBindingEntry sDialogAdvanceCurrentLine(sGroup, &DialogAdvanceCurrentLine, "DialogAdvanceCurrentLine");
ScriptBindingEntry sDialogClearRuntimeState(sGroup, &DialogClearRuntimeState, "DialogClearRuntimeState");
ScriptBindingEntry sDialogSanityCheck(sGroup, &DialogSanityCheck, "DialogSanityCheck");
// The text is the name scripts use and is not tied to the C++ name beside it. Renaming the
// function leaves scripts working, while a changed letter in the text breaks each script that
// calls it, and the compiler notices nothing.
ScriptBindingEntry sDialogGetInstanceActiveDlgName(sGroup, &DialogGetInstanceActiveDlgName,
                                                   "DialogGetInstanceActiveDlgName");
ScriptBindingEntry sDialogGetCurPlaybackController(sGroup, &DialogGetCurPlaybackController,
                                                   "DialogGetCurPlaybackController");
ScriptBindingEntry sDialogGetPlaybackController(sGroup, &DialogGetPlaybackController, "DialogGetPlaybackController");
ScriptBindingEntry sDialogSetChoreAgentRemap(sGroup, &DialogSetChoreAgentRemap, "DialogSetChoreAgentRemap");

// This entry and those down to DialogGetSoloItemChore lead to DialogChoiceFunctions.cpp. The count
// given here is the highest index the choice functions accept.
ScriptBindingEntry sDialogGetNumChoices(sGroup, &DialogGetNumChoices, "DialogGetNumChoices");
// Among the choice functions this is the one that changes the run; the getters that follow reach
// it through a const pointer. Selecting may alter what the run offers, so a script should not rely
// on indices it read before.
ScriptBindingEntry sDialogSelectChoice(sGroup, &DialogSelectChoice, "DialogSelectChoice");
ScriptBindingEntry sDialogGetChoiceDispText(sGroup, &DialogGetChoiceDispText, "DialogGetChoiceDispText");
ScriptBindingEntry sDialogGetChoiceFirstLine(sGroup, &DialogGetChoiceFirstLine, "DialogGetChoiceFirstLine");
ScriptBindingEntry sDialogGetChoiceName(sGroup, &DialogGetChoiceName, "DialogGetChoiceName");
// Gives a symbol, not text, so its result is not interchangeable with that of DialogGetChoiceName.
ScriptBindingEntry sDialogGetChoiceUserdata(sGroup, &DialogGetChoiceUserdata, "DialogGetChoiceUserdata");
ScriptBindingEntry sDialogGetChoiceTexture(sGroup, &DialogGetChoiceTexture, "DialogGetChoiceTexture");
// Can answer for a run that is still queued, unlike the two exit queries below, which look only at
// runs the manager already has.
ScriptBindingEntry sDialogIsSoloItemCutscene(sGroup, &DialogIsSoloItemCutscene, "DialogIsSoloItemCutscene");
ScriptBindingEntry sDialogItemExitsDialog(sGroup, &DialogItemExitsDialog, "DialogItemExitsDialog");
// Reads the same exit trigger as DialogItemExitsDialog, so the two agree whenever both give a
// boolean. The difference is the time between exchanges, when this one gives nil.
ScriptBindingEntry sDialogExchangeExitsDialog(sGroup, &DialogExchangeExitsDialog, "DialogExchangeExitsDialog");
ScriptBindingEntry sDialogGetSoloItemChore(sGroup, &DialogGetSoloItemChore, "DialogGetSoloItemChore");
ScriptBindingEntry sDialogGetAllNames(sGroup, &DialogGetAllNames, "DialogGetAllNames");
ScriptBindingEntry sDialogGetText(sGroup, &DialogGetText, "DialogGetText");
ScriptBindingEntry sDialogGetSoloItemUserdata(sGroup, &DialogGetSoloItemUserdata, "DialogGetSoloItemUserdata");
ScriptBindingEntry sDialogGetSoloItemNumExchanges(sGroup, &DialogGetSoloItemNumExchanges,
                                                  "DialogGetSoloItemNumExchanges");
ScriptBindingEntry sDialogGetSoloItemNotes(sGroup, &DialogGetSoloItemNotes, "DialogGetSoloItemNotes");
ScriptBindingEntry sDialogExchangeGetNumLines(sGroup, &DialogExchangeGetNumLines, "DialogExchangeGetNumLines");
ScriptBindingEntry sDialogExchangeGetChore(sGroup, &DialogExchangeGetChore, "DialogExchangeGetChore");
ScriptBindingEntry sDialogGetMissingChores(sGroup, &DialogGetMissingChores, "DialogGetMissingChores");
ScriptBindingEntry sDialogSetDialogBackgroundChore(sGroup, &DialogSetDialogBackgroundChore,
                                                   "DialogSetDialogBackgroundChore");
// The entry made last stands at the head of the group. One added below it would come before all
// the others here, and one put in the middle shifts the places of its neighbours.
ScriptBindingEntry sDialogSetBranchBackgroundChore(sGroup, &DialogSetBranchBackgroundChore,
                                                   "DialogSetBranchBackgroundChore");

} // namespace
