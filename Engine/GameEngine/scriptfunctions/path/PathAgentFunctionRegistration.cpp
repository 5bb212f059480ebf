// The path-agent group in its published order: each entry goes to the head
// of its group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/path/PathAgentFunctions.h"

namespace {

// Binds the path-agent functions to their script names while static objects are constructed,
// before any script can call them. The group comes from a function call and is held by reference,
// so the same group is reached from here whichever source file is initialised first. Within one
// source file, objects are constructed from top to bottom, which means this reference must stay
// above the entries that use it.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupPath);

// The order of these lines is behaviour, not layout: with each entry placed at the head, this
// first one ends up behind the later ones, and moving a line moves its function in the group.
ScriptBindingEntry sPathAgentTo(sGroup, &PathAgentTo, "PathAgentTo");
ScriptBindingEntry sPathAgentToAndWait(sGroup, &PathAgentToAndWait, "PathAgentToAndWait");
ScriptBindingEntry sPathAgentWait(sGroup, &PathAgentWait, "PathAgentWait");
ScriptBindingEntry sPathAgentFacePos(sGroup, &PathAgentFacePos, "PathAgentFacePos");
ScriptBindingEntry sPathAgentFaceAgent(sGroup, &PathAgentFaceAgent, "PathAgentFaceAgent");
ScriptBindingEntry sPathAgentMatchAgent(sGroup, &PathAgentMatchAgent, "PathAgentMatchAgent");
ScriptBindingEntry sPathAgentFaceCamera(sGroup, &PathAgentFaceCamera, "PathAgentFaceCamera");
ScriptBindingEntry sPathAgentIsPathing(sGroup, &PathAgentIsPathing, "PathAgentIsPathing");
ScriptBindingEntry sPathAgentStop(sGroup, &PathAgentStop, "PathAgentStop");
ScriptBindingEntry sPathAgentGetSpeedScale(sGroup, &PathAgentGetSpeedScale, "PathAgentGetSpeedScale");
ScriptBindingEntry sPathAgentSetSpeedScale(sGroup, &PathAgentSetSpeedScale, "PathAgentSetSpeedScale");
ScriptBindingEntry sPathAgentGetUsePosition(sGroup, &PathAgentGetUsePosition, "PathAgentGetUsePosition");
ScriptBindingEntry sPathAgentSetMaxPathLength(sGroup, &PathAgentSetMaxPathLength, "PathAgentSetMaxPathLength");
ScriptBindingEntry sPathAgentGetWalkBoxes(sGroup, &PathAgentGetWalkBoxes, "PathAgentGetWalkBoxes");
ScriptBindingEntry sPathAgentDoesPathReachDestination(sGroup, &PathAgentDoesPathReachDestination,
                                                      "PathAgentDoesPathReachDestination");
ScriptBindingEntry sPathAgentIsBlocked(sGroup, &PathAgentIsBlocked, "PathAgentIsBlocked");
ScriptBindingEntry sPathAgentGetPathDistanceRemaining(sGroup, &PathAgentGetPathDistanceRemaining,
                                                      "PathAgentGetPathDistanceRemaining");
// Constructed last, so it stands at the head of these entries; one added below would come before
// it.
ScriptBindingEntry sPathAgentSamplePath(sGroup, &PathAgentSamplePath, "PathAgentSamplePath");

} // namespace
