#pragma once

#include <vector>

#include "script/bindings/ScriptBindingEntry.h"

struct lua_State;

// The engine's binding groups, in the order every new state publishes them.
// A script-function source file registers into its group with
//     static ScriptBindingEntry sEntry(GetScriptBindingGroup(eScriptGroupAgent), &AgentCreate, "AgentCreate");
enum ScriptBindingGroupId {
    eScriptGroupActing,
    eScriptGroupAgent,
    eScriptGroupAnimation,
    eScriptGroupAudio,
    eScriptGroupSound,
    eScriptGroupCamera,
    eScriptGroupChore,
    eScriptGroupCursor,
    eScriptGroupDialog,
    eScriptGroupFile,
    eScriptGroupInputMapper,
    eScriptGroupMail,
    eScriptGroupEngine,
    eScriptGroupController,
    eScriptGroupPropertySet,
    eScriptGroupResource,
    eScriptGroupRollover,
    eScriptGroupScene,
    eScriptGroupLight,
    eScriptGroupEmpty1,
    eScriptGroupLanguage,
    eScriptGroupText,
    eScriptGroupThread,
    eScriptGroupWalkBox,
    eScriptGroupRender,
    eScriptGroupSubtitle,
    eScriptGroupContainer,
    eScriptGroupMesh,
    eScriptGroupGameLogic,
    eScriptGroupRules,
    eScriptGroupPath,
    eScriptGroupTexture,
    eScriptGroupDictionary,
    eScriptGroupDebug,
    eScriptGroupDatabase,
    eScriptGroupMath,
    eScriptGroupInstaller,
    eScriptGroupCallback,
    eScriptGroupPhysics,
    eScriptGroupPlatform,
    eScriptGroupLocalization,
    eScriptGroupSave,
    eScriptGroupDlg,
    eScriptGroupIdle,
    eScriptGroupString,
    eScriptGroupSync,
    eScriptGroupHttp,
    eScriptGroupEmpty2,
    eScriptGroupAccount,
    eScriptGroupCount
};

ScriptBindingGroup& GetScriptBindingGroup(ScriptBindingGroupId id);
// All groups in publication order (eScriptGroupCount of them).
ScriptBindingGroup* GetScriptBindingGroups();
// Every entry's name, group by group in publication order.
std::vector<const char*> GetScriptBindingNames();

// The first name that two entries share, across the given groups, with the
// groups of both; false when every name is unique.
struct ScriptBindingDuplicate {
    const char* mpName = nullptr;
    const ScriptBindingGroup* mpFirstGroup = nullptr;
    const ScriptBindingGroup* mpSecondGroup = nullptr;
};
bool FindDuplicateScriptBinding(const ScriptBindingGroup* groups, int count, ScriptBindingDuplicate& out);
// Prints the console line that stops start-up for a duplicate.
void ReportDuplicateScriptBinding(const ScriptBindingDuplicate& duplicate);

// Publishes the groups in order, each entry as a global C function of L.
void PublishScriptBindings(lua_State* L, const ScriptBindingGroup* groups, int count);
