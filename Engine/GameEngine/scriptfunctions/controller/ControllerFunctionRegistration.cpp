// The controller group in its published order: each entry goes to the head
// of its group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/controller/ControllerFunctions.h"

namespace {

// Stands above the entries because objects of one source file are initialised from top to bottom:
// every constructor below takes this reference, so it must be bound first.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupController);

// Moving a line moves the function in the published order. Play is made first and Pause second, so
// Pause then stands in front of Play; once all are made, a walk from the head meets
// ControllerGetParent before the others here and ControllerPlay after them.
ScriptBindingEntry sControllerPlay(sGroup, &ControllerPlay, "ControllerPlay");
ScriptBindingEntry sControllerPause(sGroup, &ControllerPause, "ControllerPause");
ScriptBindingEntry sControllerStop(sGroup, &ControllerStop, "ControllerStop");
// The one function of this group that can yield the calling thread. The fades only start their
// work and return at once, so a script that needs a fade to finish has to wait separately.
ScriptBindingEntry sControllerWait(sGroup, &ControllerWait, "ControllerWait");
ScriptBindingEntry sControllerFadeIn(sGroup, &ControllerFadeIn, "ControllerFadeIn");
ScriptBindingEntry sControllerFadeOut(sGroup, &ControllerFadeOut, "ControllerFadeOut");
ScriptBindingEntry sControllerFadeTo(sGroup, &ControllerFadeTo, "ControllerFadeTo");
ScriptBindingEntry sControllerSetTimeScale(sGroup, &ControllerSetTimeScale, "ControllerSetTimeScale");
// Goes through the controller's End, where ControllerStop goes through Stop, and takes nil
// quietly, so a script may pass a variable that never received a controller.
ScriptBindingEntry sControllerKill(sGroup, &ControllerKill, "ControllerKill");
ScriptBindingEntry sControllerGetLength(sGroup, &ControllerGetLength, "ControllerGetLength");
ScriptBindingEntry sControllerSetLength(sGroup, &ControllerSetLength, "ControllerSetLength");
ScriptBindingEntry sControllerIsPlaying(sGroup, &ControllerIsPlaying, "ControllerIsPlaying");
ScriptBindingEntry sControllerIsPaused(sGroup, &ControllerIsPaused, "ControllerIsPaused");
// Ends in the same SetContribution call as ControllerSetContribution: the two names share one
// value, and the later call replaces what the earlier one set.
ScriptBindingEntry sControllerSetVolume(sGroup, &ControllerSetVolume, "ControllerSetVolume");
ScriptBindingEntry sControllerSetLooping(sGroup, &ControllerSetLooping, "ControllerSetLooping");
ScriptBindingEntry sControllerSetEndPause(sGroup, &ControllerSetEndPause, "ControllerSetEndPause");
ScriptBindingEntry sControllerGetTime(sGroup, &ControllerGetTime, "ControllerGetTime");
ScriptBindingEntry sControllerSetTime(sGroup, &ControllerSetTime, "ControllerSetTime");
ScriptBindingEntry sControllerSetTimePercent(sGroup, &ControllerSetTimePercent, "ControllerSetTimePercent");
ScriptBindingEntry sControllerGetContribution(sGroup, &ControllerGetContribution, "ControllerGetContribution");
ScriptBindingEntry sControllerSetContribution(sGroup, &ControllerSetContribution, "ControllerSetContribution");
ScriptBindingEntry sControllerDisableTimeSync(sGroup, &ControllerDisableTimeSync, "ControllerDisableTimeSync");
ScriptBindingEntry sControllerSetVoice(sGroup, &ControllerSetVoice, "ControllerSetVoice");
ScriptBindingEntry sControllerSetMusic(sGroup, &ControllerSetMusic, "ControllerSetMusic");
ScriptBindingEntry sControllerSetAmbient(sGroup, &ControllerSetAmbient, "ControllerSetAmbient");
ScriptBindingEntry sControllerSetLanguage(sGroup, &ControllerSetLanguage, "ControllerSetLanguage");
ScriptBindingEntry sControllerSetName(sGroup, &ControllerSetName, "ControllerSetName");
ScriptBindingEntry sControllerFind(sGroup, &ControllerFind, "ControllerFind");
// A flag setter although its name lacks "Set": called with the controller alone it clears the
// flag, and only an explicit true sets it.
ScriptBindingEntry sControllerDrift(sGroup, &ControllerDrift, "ControllerDrift");
ScriptBindingEntry sControllerSetPriority(sGroup, &ControllerSetPriority, "ControllerSetPriority");
ScriptBindingEntry sControllerGetPriority(sGroup, &ControllerGetPriority, "ControllerGetPriority");
ScriptBindingEntry sControllerSetScene(sGroup, &ControllerSetScene, "ControllerSetScene");
ScriptBindingEntry sControllerGetChore(sGroup, &ControllerGetChore, "ControllerGetChore");
ScriptBindingEntry sControllerGetParent(sGroup, &ControllerGetParent, "ControllerGetParent");

} // namespace
