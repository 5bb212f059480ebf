// The walk-box group in its published order: each entry goes to the head of
// its group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/walkboxes/WalkBoxFunctions.h"

namespace {

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupWalkBox);

ScriptBindingEntry sWalkBoxesGetClickPos(sGroup, &WalkBoxesGetClickPos, "WalkBoxesGetClickPos");
ScriptBindingEntry sWalkBoxesPosOnWalkBoxes(sGroup, &WalkBoxesPosOnWalkBoxes, "WalkBoxesPosOnWalkBoxes");
ScriptBindingEntry sWalkBoxesEnableAll(sGroup, &WalkBoxesEnableAll, "WalkBoxesEnableAll");
ScriptBindingEntry sWalkBoxesDisableTri(sGroup, &WalkBoxesDisableTri, "WalkBoxesDisableTri");
ScriptBindingEntry sWalkBoxesDisableAreaAroundAgent(sGroup, &WalkBoxesDisableAreaAroundAgent,
                                                    "WalkBoxesDisableAreaAroundAgent");
ScriptBindingEntry sWalkBoxesEnableAreaAroundAgent(sGroup, &WalkBoxesEnableAreaAroundAgent,
                                                   "WalkBoxesEnableAreaAroundAgent");
ScriptBindingEntry sWalkBoxesValidatePosition(sGroup, &WalkBoxesValidatePosition, "WalkBoxesValidatePosition");
ScriptBindingEntry sWalkBoxesSetVertexPos(sGroup, &WalkBoxesSetVertexPos, "WalkBoxesSetVertexPos");

} // namespace
