// Scripts reach these functions only by name, so a misspelt or misplaced
// registration breaks every game script that calls it.

#include <algorithm>

#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace scriptfunctions_test {
namespace {

// Keeps the expected names of the larger groups in static lists, so that the test of names and
// globals and the tests of order compare against the same data. The lists stand in registration
// order, which only the order tests look at. A function added to a group that is compared whole
// must be entered at the place where it is registered; appending it to the list is right only if
// it is registered last.
class ScriptFunctionNamesTest : public ScriptFunctionTest {
protected:
    // The order follows the registrations and not the subject: CameraGetSettled closes the list
    // although CameraSettle is the fifth name. Sorting or regrouping the names here makes the
    // camera order test fail.
    static std::vector<std::string> CameraNames()
    {
        return {"CameraActivate",
                "CameraGetScreenPosFromWorldPos",
                "CameraPush",
                "CameraPop",
                "CameraSettle",
                "CameraGetFOV",
                "CameraSetFOV",
                "CameraSetNavTarget",
                "CameraSetNavTargetOffset",
                "CameraSetNavHome",
                "CameraSetNavMode",
                "CameraSetNavResetOnActivate",
                "CameraSetNavChore",
                "CameraGetSettled"};
    }
    // The rows read across, not down the columns: PhysicsMoveAgentToByTime is the second name and
    // PhysicsMoveAgentThroughByTime the fourth. A new name has to be inserted with that reading in
    // mind, because the vector is compared element by element.
    static std::vector<std::string> PhysicsNames()
    {
        return {"PhysicsSetDoneMovingCallback",  "PhysicsMoveAgentToByTime",       "PhysicsMoveAgentToBySpeed",
                "PhysicsMoveAgentThroughByTime", "PhysicsMoveAgentThroughBySpeed", "PhysicsMoveAgent",
                "PhysicsStopMovingAgent",        "PhysicsStopAllMovingAgents",     "PhysicsGetMovingAgentPos"};
    }
    // These are all the names the path group may hold, since the order test compares the group as
    // a whole. A function registered there but not entered here fails that test, while the test of
    // names and globals would not notice it.
    static std::vector<std::string> PathNames()
    {
        return {"PathAgentTo",
                "PathAgentToAndWait",
                "PathAgentWait",
                "PathAgentFacePos",
                "PathAgentFaceAgent",
                "PathAgentMatchAgent",
                "PathAgentFaceCamera",
                "PathAgentIsPathing",
                "PathAgentStop",
                "PathAgentGetSpeedScale",
                "PathAgentSetSpeedScale",
                "PathAgentGetUsePosition",
                "PathAgentSetMaxPathLength",
                "PathAgentGetWalkBoxes",
                "PathAgentDoesPathReachDestination",
                "PathAgentIsBlocked",
                "PathAgentGetPathDistanceRemaining",
                "PathAgentSamplePath"};
    }
    // AdvanceActiveSubtitles is the one name without the common prefix. It belongs to the same
    // group and is registered between SubtitleAdvanceToEnd and SubtitleBindDisplayAgent, so it has
    // to stay at that place.
    static std::vector<std::string> SubtitleNames()
    {
        return {"SubtitleGetText",
                "SubtitleGetTextComments",
                "SubtitleGetPrefix",
                "SubtitleGetAgentName",
                "SubtitleGetLangResID",
                "SubtitleGetDlgInstanceID",
                "SubtitleGetController",
                "SubtitleGetContribution",
                "SubtitleGetLength",
                "SubtitleAdvanceToEnd",
                "AdvanceActiveSubtitles",
                "SubtitleBindDisplayAgent",
                "SubtitleUnbindDisplayAgent",
                "SubtitleSetCreateCallback",
                "SubtitleSetDestroyCallback",
                "SubtitleSetBeginSequenceCallback",
                "SubtitleSetEndSequenceCallback"};
    }
    // The first name has a second use: the order test looks it up in the published group to find
    // where this run begins. A function registered ahead of DialogUISetNewChoiceCallback must
    // therefore become the new first entry here, or the test starts one name late and does not
    // cover it. The prefixes vary within the run, down to TimedTextUseCreateChores at its end.
    static std::vector<std::string> DialogUINames()
    {
        return {"DialogUISetNewChoiceCallback",
                "DialogUISetDlgBeginCallback",
                "DialogUISetDlgEndCallback",
                "DialogUISetBranchBeginCallback",
                "DialogUISetBranchEndCallback",
                "DialogUISetItemBeginCallback",
                "DialogUISetItemEndCallback",
                "DialogUISetExchangeBeginCallback",
                "DialogUISetExchangeEndCallback",
                "DialogUISetDlgTestCallback",
                "DialogSetExchangeRepeatedCallback",
                "DialogSetBCEnterItemBehavior",
                "DialogSetBCItemExecuteBehavior",
                "DialogSetBGChoreBehaviorVersion2",
                "DialogSetAllowDispTextForEmptyExchangesBehavior",
                "TimedTextUseCreateChores"};
    }
    // The callback names differ in their verb: the choice and dialog callbacks are added
    // (DlgAddCallback...), the two node callbacks are set (DlgSetCallback...). The names are
    // compared exactly, so the verbs cannot be evened out here alone. DlgRun and its neighbours
    // are also distinct from DialogRun and the others of the classic dialog group.
    static std::vector<std::string> DlgNames()
    {
        return {"DlgRun",
                "DlgRunAndWait",
                "DlgWait",
                "DlgIsRunning",
                "DlgStop",
                "DlgPause",
                "DlgResume",
                "DlgStopAfterNodeCompletes",
                "DlgGetCurrentNode",
                "DlgGetCurrentDialog",
                "DlgGetCurPlaybackController",
                "DlgGetChoices",
                "DlgSelectChoice",
                "DlgChoiceLeadsToUnplayedNode",
                "DlgAddCallbackChoicesAvailable",
                "DlgAddCallbackChoicesChanged",
                "DlgAddCallbackDialogBegin",
                "DlgAddCallbackDialogEnd",
                "DlgSetCallbackNodeBegin",
                "DlgSetCallbackNodeEnd"};
    }
    // The classic dialog group's running, control, choice and resource
    // functions; its user-interface functions register after them.
    static std::vector<std::string> ClassicDialogNames()
    {
        // The list serves both as the expected order and as the filter that picks these functions
        // out of the shared group. A function registered in the group but absent here is skipped
        // by the order test without a failure, so a new one is only covered once its name is
        // entered.
        return {"DialogRun",
                "DialogRunAndWait",
                "DialogContinue",
                "DialogContinueAndWait",
                "DialogWait",
                "DialogStop",
                "DialogStopAll",
                "DialogExists",
                "DialogSetBranch",
                "DialogJumpToBranch",
                "DialogIsRunning",
                "DialogGetCurrentID",
                "DialogLineIsRunning",
                "DialogIsSoloItemRunning",
                "DialogAdvanceCurrentLine",
                "DialogClearRuntimeState",
                "DialogSanityCheck",
                "DialogGetInstanceActiveDlgName",
                "DialogGetCurPlaybackController",
                "DialogGetPlaybackController",
                "DialogSetChoreAgentRemap",
                "DialogGetNumChoices",
                "DialogSelectChoice",
                "DialogGetChoiceDispText",
                "DialogGetChoiceFirstLine",
                "DialogGetChoiceName",
                "DialogGetChoiceUserdata",
                "DialogGetChoiceTexture",
                "DialogIsSoloItemCutscene",
                "DialogItemExitsDialog",
                "DialogExchangeExitsDialog",
                "DialogGetSoloItemChore",
                "DialogGetAllNames",
                "DialogGetText",
                "DialogGetSoloItemUserdata",
                "DialogGetSoloItemNumExchanges",
                "DialogGetSoloItemNotes",
                "DialogExchangeGetNumLines",
                "DialogExchangeGetChore",
                "DialogGetMissingChores",
                "DialogSetDialogBackgroundChore",
                "DialogSetBranchBackgroundChore"};
    }
    // The short names, such as SaveGame, LoadGame and NewGame, share one group with the SaveLoad
    // functions. The order test compares the group whole, so moving one of them to another group
    // fails there as well as in the lookup by group.
    static std::vector<std::string> SaveNames()
    {
        return {"SaveGame",
                "SaveGameIncremental",
                "LoadGame",
                "NewGame",
                "CacheSaveGameImage",
                "GetSaveGameImage",
                "SaveLoadGetRuntimeProperties",
                "SaveLoadClearRuntimeProperties",
                "SaveLoadRemoveUserFiles",
                "SaveLoadHasAvailableSpace",
                "SaveLoadPreSave",
                "SaveLoadPostSave",
                "SaveLoadCreateBanner",
                "SaveLoadSetSaveDisplayName",
                "SaveLoadGetSystemWriteOpUnderwayMessage"};
    }
    // Read across, the first row holds the waiting calls and the second the asynchronous ones,
    // both in the sequence get, signed get, post, signed post. The two functions for JSON close
    // the group.
    static std::vector<std::string> HttpNames()
    {
        return {"HttpGetAndWait", "HttpSignedGetAndWait", "HttpPostAndWait", "HttpSignedPostAndWait",
                "HttpGetAsync",   "HttpSignedGetAsync",   "HttpPostAsync",   "HttpSignedPostAsync",
                "HttpToJson",     "HttpParseJson"};
    }
    // The agent group's transform functions; the group's other files
    // register theirs around them.
    static std::vector<std::string> AgentTransformNames()
    {
        // Two names to a row, read across: AgentSetPos comes second and AgentGetRot third. The
        // list also acts as the filter in its order test, so a transform function missing here is
        // passed over there instead of being reported.
        return {"AgentGetPos",        "AgentSetPos",
                "AgentGetRot",        "AgentGetQuat",
                "AgentSetRot",        "AgentSetRotFromQuat",
                "AgentIncYRot",       "AgentIncRot",
                "AgentGetForwardVec", "AgentGetRightVec",
                "AgentGetWorldRot",   "AgentGetWorldRotQuat",
                "AgentSetWorldRot",   "AgentSetWorldRotFromQuat",
                "AgentGetWorldPos",   "AgentSetWorldPos",
                "AgentFacePos",       "AgentTurnTowards",
                "AgentLocalToWorld",  "AgentWorldToLocal",
                "AgentRotateToWorld", "AgentRotateToLocal",
                "AgentGetAnglesTo",   "AgentDistanceToAgent"};
    }
    // Getters and setters do not follow one pattern: TextSetBackgroundColor comes before its
    // getter, TextGetCurPage before its setter. The sequence can only be taken from the
    // registrations, not worked out from the names.
    static std::vector<std::string> TextNames()
    {
        return {"TextSet",
                "TextGet",
                "TextSetFont",
                "TextSetColor",
                "TextEnableBackground",
                "TextSetBackgroundColor",
                "TextGetBackgroundColor",
                "TextSetKerning",
                "TextSetScale",
                "TextSetWidth",
                "TextSetMinWidth",
                "TextGetMinWidth",
                "TextGetWidth",
                "TextGetHeight",
                "TextGetLineHeight",
                "TextGetNumLines",
                "TextGetLines",
                "TextGetNumPages",
                "TextGetCurPage",
                "TextSetCurPage",
                "TextAdvancePage",
                "TextSetPlaybackController",
                "TextCreatePlaybackController",
                "TextRenderEmptyChars",
                "TextRefreshRenderedText"};
    }
    // This is the whole idle group; its order test allows no further entry. The four setters share
    // the prefix IdleSetSlotDefaults and differ only in the ending, so a slip in the ending is
    // what the exact comparison has to catch.
    static std::vector<std::string> IdleNames()
    {
        return {"IdleGetSlotDefaults", "IdleSetSlotDefaultsBasePriority", "IdleSetSlotDefaultsFriendlyName",
                "IdleSetSlotDefaultsTransitionStyle", "IdleSetSlotDefaultsTransitionTime"};
    }
    // Every entry of the group with that name (to catch one listed twice).
    static std::vector<const ScriptBindingEntry*> EntriesNamed(ScriptBindingGroupId group, const std::string& name)
    {
        // Collects pointers to the group's own entries, not copies, so the caller can compare
        // mpFunction with what Lua holds. An unknown name or an empty group gives an empty vector.
        std::vector<const ScriptBindingEntry*> found;
        // The walk follows mpNext to the null end of the list and does not stop at the first
        // match; otherwise a name listed twice would look the same as one listed once. The
        // comparison is exact and takes case into account.
        for (const ScriptBindingEntry* e = GetScriptBindingGroup(group).mpHead; e; e = e->mpNext)
            if (name == e->mpName)
                found.push_back(e);
        return found;
    }
};

// Checks two things for each listed name: that its group holds exactly one entry for it, and that
// the Lua global of that name is the function of that entry. Order plays no part here, and entries
// of a group that are not listed are not reported; the order tests look after those.
TEST_F(ScriptFunctionNamesTest, EachFunctionIsPublishedUnderItsNameFromItsGroup)
{
    // A group may have several rows, each covering a part of it: the agent group is split into
    // transform and screen functions, the dialog group into running and user-interface functions.
    // This works because each name is looked up by itself and no row is taken for the complete
    // group.
    const struct {
        ScriptBindingGroupId mGroup;
        std::vector<std::string> mNames;
    } groups[] = {
        {eScriptGroupEngine,
         {"LoadScript",
          "DoString",
          "Print",
          "GarbageCollect",
          "RegisterShutdownCallback",
          "ScriptManagerGetCurrentScriptName",
          "ScriptManagerSetCurrentScriptName",
          "SetDoPostUpdateScriptCall",
          "ScriptEnumSetValues",
          "TypeName",
          "IsScriptObject",
          "ValidateZ6Object",
          "SymbolToString",
          "StringToSymbol",
          "LuaSetTrace",
          "LuaNotTrace",
          "ConsoleSetVerbosity",
          "EngineQuit",
          "SetTimeScale",
          "GetFrameNumber",
          "GetFrameTime",
          "GetAverageFrameTime",
          "GetTotalTime",
          "RandomSeed",
          "RandomInt",
          "RandomFloat",
          "PerfReset",
          "PerfElapsed",
          "PerfElapsedAndReset",
          "GetHeapSizeMB"}},
        {eScriptGroupThread,
         {"ThreadStart", "GetCurrentThread", "GetNumExecutingThreads", "Sleep", "ThreadSleep", "ThreadWake",
          "ThreadSleepAll", "ThreadWakeAll", "ThreadKill", "ThreadIsRunning", "ThreadIsSleeping", "ThreadAllowSleep",
          "Yield"}},
        {eScriptGroupScene,
         {"SceneCreate",
          "SceneOpen",
          "SceneAdd",
          "SceneRemove",
          "SceneRemoveAll",
          "ScenePrepareToRender",
          "SceneAddReference",
          "SceneGetReferencedScene",
          "SceneHide",
          "SceneIsHidden",
          "SceneIsActive",
          "SceneFind",
          "SceneGetBottomScene",
          "SceneGetActiveSceneNames",
          "SceneSetRenderPriority",
          "SceneSetWalkBoxes",
          "SceneAddOnCameraChangeCallback",
          "SceneGetCamera",
          "SceneGetSceneAgent",
          "SceneAddAgent",
          "SceneDeleteAgent",
          "SceneSetAgentStartPosition",
          "SceneSetAgentStartQuaternion",
          "SceneCaptureAgentInfo",
          "SceneRestoreAllAgents",
          "SceneGetAgentSceneProps",
          "SceneGetAgentScenePropNames",
          "SceneGetAgentNames",
          "SceneGetAgents",
          "SceneGetSelectableAgents",
          "SceneGetSelectableAgentsInCamera"}},
        {eScriptGroupCamera, CameraNames()},
        {eScriptGroupRender,
         {"Render",
          "RenderReset",
          "RenderSetRebootTexture",
          "RenderFullscreenTexture",
          "RenderEnable",
          "RenderDelay",
          "RenderIsRendering",
          "RenderLightmaps",
          "RenderGetQualityLevel",
          "RenderSetQualityLevel",
          "ScreenShot",
          "RenderSetScreenSize",
          "TestResolution",
          "RenderGetDisplayResolutions",
          "RenderGetQualityLevels",
          "RenderGetCurQualityLevel",
          "RenderUseLightsRadiusForDistances",
          "RenderSetCurQualityLevel",
          "RenderSetIphoneEmulation",
          "ResetShaderEmulation",
          "RenderSetAgentSelectableAE",
          "RenderSetSelectDimAmountAE",
          "RenderForce_16_by_9_AspectRatio",
          "RenderGetScreenResolution",
          "RenderGetAspectRatio",
          "RenderSetAspectRatio",
          "RenderSetFXToonRenderingQuality",
          "RenderSetFXShadowsRenderingQuality",
          "RenderAfterEffectsOnOff",
          "RenderSetGamma",
          "RenderGetGamma",
          "RenderPreloadShader"}},
        {eScriptGroupAgent, AgentTransformNames()},
        {eScriptGroupAgent,
         {"AgentAtScreenPos", "AgentGetScreenPos", "AgentGetSelectionScreenPos", "AgentIsOnScreen",
          "AgentGetPixelScale", "AgentGetSelectionCenter", "AgentGetCorner", "AgentCollide", "AgentContaining"}},
        {eScriptGroupWalkBox,
         {"WalkBoxesGetClickPos", "WalkBoxesPosOnWalkBoxes", "WalkBoxesEnableAll", "WalkBoxesDisableTri",
          "WalkBoxesDisableAreaAroundAgent", "WalkBoxesEnableAreaAroundAgent", "WalkBoxesValidatePosition",
          "WalkBoxesSetVertexPos"}},
        {eScriptGroupPhysics, PhysicsNames()},
        {eScriptGroupPath, PathNames()},
        {eScriptGroupSave, SaveNames()},
        {eScriptGroupHttp, HttpNames()},
        {eScriptGroupDlg, DlgNames()},
        {eScriptGroupDialog, ClassicDialogNames()},
        {eScriptGroupSubtitle, SubtitleNames()},
        {eScriptGroupDialog, DialogUINames()},
        {eScriptGroupText, TextNames()},
        {eScriptGroupIdle, IdleNames()},
        {eScriptGroupActing,
         {"ActorToAgent", "AgentToActor", "StyleIdleUsePersistentBehavior", "StyleIdleSetManualControl",
          "StyleGuideSetMoodGroupIdle"}},
    };
    for (const auto& group : groups) {
        for (const std::string& name : group.mNames) {
            // The search is limited to the row's group, so a function registered under the right
            // name but in another group gives an empty result here, even though scripts could
            // still call it.
            const std::vector<const ScriptBindingEntry*> entries = EntriesNamed(group.mGroup, name);
            // An assertion and not an expectation, because entries[0] is read below and does not
            // exist when nothing was found. The first missing or doubled name therefore ends the
            // whole test, and later names are not checked in that run.
            ASSERT_EQ(entries.size(), 1u) << name << " in " << GetScriptBindingGroup(group.mGroup).mpName;
            // Pushes nil if no such global exists, and lua_tocfunction then returns null, which
            // shows up as a mismatch with the entry's function.
            lua_getfield(L(), LUA_GLOBALSINDEX, name.c_str());
            // Comparing the pointers is stricter than asking for some C function. It also fails
            // when another registration or a script has put a different function under the same
            // global name.
            EXPECT_EQ(lua_tocfunction(L(), -1), entries[0]->mpFunction) << name;
            // Takes the looked-up value off again. Lua only guarantees 20 free stack slots without
            // lua_checkstack, and the rows hold far more names than that.
            lua_pop(L(), 1);
        }
    }
}

// The camera group is one file, so its entries keep the order they are
// registered in (each new entry goes to the head of the list).
TEST_F(ScriptFunctionNamesTest, CameraFunctionsAreRegisteredInTheirOrder)
{
    // Registering three functions one after the other leaves the last one at the head, so a plain
    // walk from mpHead meets them backwards. PublishedOrder has to give them first to last, as the
    // lists of this fixture are written.
    const std::vector<std::string> names = PublishedOrder(eScriptGroupCamera);
    // Compares the vectors whole: a swapped pair, a missing name, an extra one and a doubled one
    // all make them unequal.
    EXPECT_EQ(names, CameraNames());
}

// The physics group is compared whole, so it may contain nothing besides these functions. Two
// neighbours that differ only in ByTime and BySpeed would pass the test of names and globals in
// either order; here their order counts.
TEST_F(ScriptFunctionNamesTest, PhysicsFunctionsAreRegisteredInTheirOrder)
{
    EXPECT_EQ(PublishedOrder(eScriptGroupPhysics), PhysicsNames());
}

// Fails also when a function is merely registered at another place in the group, although scripts
// would not notice. Such a move needs the same move in PathNames.
TEST_F(ScriptFunctionNamesTest, PathAgentFunctionsAreRegisteredInTheirOrder)
{
    EXPECT_EQ(PublishedOrder(eScriptGroupPath), PathNames());
}

// Covers the complete save group, including the functions without the SaveLoad prefix. A function
// added for saves has to be entered in SaveNames in the same change.
TEST_F(ScriptFunctionNamesTest, SaveFunctionsAreRegisteredInTheirOrder)
{
    EXPECT_EQ(PublishedOrder(eScriptGroupSave), SaveNames());
}

// The classic dialog group holds the running and query functions too, in a
// file of their own: the callbacks and switches form one run in their order.
TEST_F(ScriptFunctionNamesTest, DialogUIFunctionsAreRegisteredInTheirOrder)
{
    // Kept in a variable because the iterators below point into it; they could not be compared if
    // PublishedOrder were called again for each of them.
    const std::vector<std::string> published = PublishedOrder(eScriptGroupDialog);
    const std::vector<std::string> expected = DialogUINames();
    // Finds the start of the run by its first name. What was registered earlier in the group is
    // skipped and has no influence on the result.
    const auto first = std::find(published.begin(), published.end(), expected.front());
    // Without this stop, a missing first name would leave the iterator at the end and the range
    // built below would begin there.
    ASSERT_NE(first, published.end());
    // Makes sure that enough entries follow before the range is formed, as first + 16 must not
    // pass the end. With 42 names ahead and the 16 of the run as the last ones, the group has 58
    // entries, first is at 42, and 58 - 42 = 16 just suffices. The cast makes both sides signed,
    // like the difference of the iterators.
    ASSERT_GE(published.end() - first, static_cast<std::ptrdiff_t>(expected.size()));
    // Takes exactly as many entries as expected, starting at the first name. A foreign function
    // registered in the middle of the run fails the comparison; one registered after it does not.
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

// The waiting and asynchronous calls are easily mixed up when one is copied from the other. The
// comparison of the whole group fixes their sequence and allows no additional function.
TEST_F(ScriptFunctionNamesTest, HttpFunctionsAreRegisteredInTheirOrder)
{
    EXPECT_EQ(PublishedOrder(eScriptGroupHttp), HttpNames());
}

// Compares the group that belongs to the Dlg functions alone. Unlike the classic dialog group it
// needs no filter, so an entry with any other name fails the test.
TEST_F(ScriptFunctionNamesTest, DlgFunctionsAreRegisteredInTheirOrder)
{
    EXPECT_EQ(PublishedOrder(eScriptGroupDlg), DlgNames());
}

// The group's user-interface functions come from a file of their own, so
// only the order of these is fixed here.
TEST_F(ScriptFunctionNamesTest, ClassicDialogFunctionsAreRegisteredInTheirOrder)
{
    // Held in a variable, since each published name is searched in it and the result is compared
    // with it at the end.
    const std::vector<std::string> expected = ClassicDialogNames();
    std::vector<std::string> published;
    // Keeps the published names that are expected, in the order in which they occur, and drops the
    // rest. A missing function makes the result shorter and one registered twice makes it longer,
    // so both fail. Functions of the other kind may lie anywhere between them without effect,
    // which the test of the user-interface run does not allow for its own names.
    for (const std::string& name : PublishedOrder(eScriptGroupDialog))
        if (std::find(expected.begin(), expected.end(), name) != expected.end())
            published.push_back(name);
    EXPECT_EQ(published, expected);
}

// The whole group is compared, so AdvanceActiveSubtitles is held to its place here too, although
// its name does not begin like the others.
TEST_F(ScriptFunctionNamesTest, SubtitleFunctionsAreRegisteredInTheirOrder)
{
    EXPECT_EQ(PublishedOrder(eScriptGroupSubtitle), SubtitleNames());
}

TEST_F(ScriptFunctionNamesTest, AgentTransformFunctionsAreRegisteredInTheirOrder)
{
    // The agent group is shared with functions that are not about transforms, so its published
    // names are filtered before the comparison.
    const std::vector<std::string> expected = AgentTransformNames();
    std::vector<std::string> published;
    // Only the relative order survives the filter. If the group gave AgentAtScreenPos,
    // AgentGetPos, AgentGetCorner, AgentSetPos, the result would start with AgentGetPos,
    // AgentSetPos, which agrees with the list.
    for (const std::string& name : PublishedOrder(eScriptGroupAgent))
        if (std::find(expected.begin(), expected.end(), name) != expected.end())
            published.push_back(name);
    EXPECT_EQ(published, expected);
}

// No filter is applied: the text group is expected to contain the names of TextNames and nothing
// else, in that sequence.
TEST_F(ScriptFunctionNamesTest, TextFunctionsAreRegisteredInTheirOrder)
{
    EXPECT_EQ(PublishedOrder(eScriptGroupText), TextNames());
}

// Compares the complete group, so a further slot default with its own setter has to be added to
// IdleNames before this passes again.
TEST_F(ScriptFunctionNamesTest, IdleFunctionsAreRegisteredInTheirOrder)
{
    EXPECT_EQ(PublishedOrder(eScriptGroupIdle), IdleNames());
}

TEST_F(ScriptFunctionNamesTest, ActingFunctionsAreRegisteredInTheirOrder)
{
    // The same five names stand in the last row of the groups table in the first test. The two
    // places are separate, so a renamed or added function must be changed in both.
    const std::vector<std::string> expected = {"ActorToAgent", "AgentToActor", "StyleIdleUsePersistentBehavior",
                                               "StyleIdleSetManualControl", "StyleGuideSetMoodGroupIdle"};
    EXPECT_EQ(PublishedOrder(eScriptGroupActing), expected);
}

TEST_F(ScriptFunctionNamesTest, InputFunctionsAreRegisteredInTheirOrder)
{
    // Several prefixes share this group, among them IsJoystickXbox without any Input at its front.
    // The order is the only link between them: InputMapperSetInput, for instance, comes before
    // InputMapperSetEvent, and the functions for keys, mouse buttons and vibration follow the
    // mapper functions.
    const std::vector<std::string> expected = {"InputGetInputCodeName",
                                               "IsJoystickXbox",
                                               "InputMapperIsActive",
                                               "InputMapperGetActiveMapperNames",
                                               "InputMapperActivate",
                                               "InputMapperDeactivate",
                                               "InputMapperDeactivateAll",
                                               "InputMapperAddHandler",
                                               "InputMapperRemoveHandler",
                                               "InputMapperClear",
                                               "InputMapperAddEvent",
                                               "InputMapperDeleteEvent",
                                               "InputMapperSetInput",
                                               "InputMapperSetEvent",
                                               "InputMapperSetCallback",
                                               "InputMapperSetControllerOverride",
                                               "InputMapperQueueEvent",
                                               "InputPCIsVKeyPressed",
                                               "InputPCMouseButtonsAreSwapped",
                                               "InputEnableNunchuk",
                                               "InputSetVibration"};
    EXPECT_EQ(PublishedOrder(eScriptGroupInputMapper), expected);
}

// Three groups are checked in one test. The comparisons are expectations, so a difference in the
// controllers does not keep the sounds and the audio functions from being compared.
TEST_F(ScriptFunctionNamesTest, ControllerAndSoundFunctionsAreRegisteredInTheirOrders)
{
    // Getters and setters are not paired in a fixed way: the length is read before it is set,
    // while the priority is set before it is read. The order has to be copied from the
    // registrations.
    const std::vector<std::string> controllers = {"ControllerPlay",
                                                  "ControllerPause",
                                                  "ControllerStop",
                                                  "ControllerWait",
                                                  "ControllerFadeIn",
                                                  "ControllerFadeOut",
                                                  "ControllerFadeTo",
                                                  "ControllerSetTimeScale",
                                                  "ControllerKill",
                                                  "ControllerGetLength",
                                                  "ControllerSetLength",
                                                  "ControllerIsPlaying",
                                                  "ControllerIsPaused",
                                                  "ControllerSetVolume",
                                                  "ControllerSetLooping",
                                                  "ControllerSetEndPause",
                                                  "ControllerGetTime",
                                                  "ControllerSetTime",
                                                  "ControllerSetTimePercent",
                                                  "ControllerGetContribution",
                                                  "ControllerSetContribution",
                                                  "ControllerDisableTimeSync",
                                                  "ControllerSetVoice",
                                                  "ControllerSetMusic",
                                                  "ControllerSetAmbient",
                                                  "ControllerSetLanguage",
                                                  "ControllerSetName",
                                                  "ControllerFind",
                                                  "ControllerDrift",
                                                  "ControllerSetPriority",
                                                  "ControllerGetPriority",
                                                  "ControllerSetScene",
                                                  "ControllerGetChore",
                                                  "ControllerGetParent"};
    // The sound group is separate from the audio group below, although both have functions to play
    // and to play and wait. A function registered in the wrong one of the two makes both
    // comparisons fail.
    const std::vector<std::string> sounds = {"SoundPlay", "SoundPlayNoReturn", "SoundPlayAndWait", "SoundSetPitch"};
    const std::vector<std::string> audio = {"AudioPlay", "AudioPlayAndWait", "VoicePlay", "VoicePlayAndWait",
                                            "GetVoiceLength"};
    EXPECT_EQ(PublishedOrder(eScriptGroupController), controllers);
    EXPECT_EQ(PublishedOrder(eScriptGroupSound), sounds);
    EXPECT_EQ(PublishedOrder(eScriptGroupAudio), audio);
    // The controller functions are not in the groups table of the first test, so their globals are
    // looked up here.
    for (const std::string& name : controllers) {
        lua_getfield(L(), LUA_GLOBALSINDEX, name.c_str());
        // Asks only for a C function under the name, not for a particular one. A missing global is
        // nil and fails, as does a function written in Lua.
        EXPECT_TRUE(lua_iscfunction(L(), -1)) << name;
        // Keeps the stack level over the loop; the 34 names would otherwise exceed the 20 slots
        // that Lua guarantees.
        lua_pop(L(), 1);
    }
}

TEST_F(ScriptFunctionNamesTest, TheSwitchesKeptForOtherBuildsDoNothing)
{
    // These functions are registered in the engine group, so a script that calls them finds a
    // function and not nil. The test shows that such a call has no result and writes no line.
    const char* const calls[] = {"LuaSetTrace", "LuaNotTrace", "ConsoleSetVerbosity"};
    for (const char* name : calls) {
        mCapture.Clear();
        // The chunk text becomes select('#', LuaSetTrace(3, 'x', {})) and so on. With '#', select
        // returns the number of values after it, so "0" means that the call returned nothing at
        // all, while a returned nil would give "1". A number, a string and a table are passed to
        // show that the arguments are accepted whatever their type.
        EXPECT_EQ(Results(std::string("select('#', ") + name + "(3, 'x', {}))"), std::vector<std::string>{"0"}) << name;
        // The capture was cleared for this name alone, so a line found here comes from this call.
        EXPECT_EQ(mCapture.Lines(), Lines{}) << name;
    }
}

TEST_F(ScriptFunctionNamesTest, MathFunctionsAreRegisteredInTheirOrder)
{
    // MathGetEulars is the spelling under which the function is registered and called, so it must
    // not be adapted to QuaternionGetEuler. The InPlace functions come directly after their plain
    // forms, as with VectorAdd and VectorAddInPlace; a new pair has to be registered and entered
    // in the same way to stay with that pattern.
    const std::vector<std::string> math = {"MathRayAgentIntersect",
                                           "MathPointLineDistance",
                                           "MathRayPlaneIntersect",
                                           "MathDoRayAndPlaneIntersect",
                                           "MathRotateAroundAxis",
                                           "MathGetEulars",
                                           "Quaternion",
                                           "QuaternionGetEuler",
                                           "QuaternionGetForward",
                                           "QuaternionSlerp",
                                           "QuaternionComposite",
                                           "Vector",
                                           "VectorSet",
                                           "VectorIsFinite",
                                           "VectorGetPitchDelta",
                                           "VectorGetYawDelta",
                                           "VectorGetRollDelta",
                                           "VectorCompare",
                                           "VectorProject",
                                           "VectorSubtract",
                                           "VectorSubtractInPlace",
                                           "VectorCross",
                                           "VectorCrossInPlace",
                                           "VectorDot",
                                           "VectorDistance",
                                           "VectorDistanceSq",
                                           "VectorLength",
                                           "VectorLengthSq",
                                           "VectorAdd",
                                           "VectorAddInPlace",
                                           "VectorClamp",
                                           "VectorClampInPlace",
                                           "VectorScale",
                                           "VectorScaleInPlace",
                                           "VectorNegate",
                                           "VectorNegateInPlace",
                                           "VectorNormalize",
                                           "VectorNormalizeInPlace",
                                           "VectorSetLength",
                                           "VectorSetLengthInPlace"};
    EXPECT_EQ(PublishedOrder(eScriptGroupMath), math);
}

TEST_F(ScriptFunctionNamesTest, MailFunctionsAreRegisteredInTheirOrder)
{
    // The functions for writing an email stand before those for the mailbox, with
    // MailCheckMailboxEmail as the first of the latter. MailCanBeSent and MailSendAllEmails lie
    // between the two.
    const std::vector<std::string> mail = {"MailInit",
                                           "MailBeginSession",
                                           "MailEndSession",
                                           "MailGetAllContactIDs",
                                           "MailGetContactName",
                                           "MailGetContactProps",
                                           "MailGetContactAddressType",
                                           "MailCreateEmail",
                                           "MailSetEmailSubject",
                                           "MailSetEmailText",
                                           "MailAddEmailRecipient",
                                           "MailAddEmailFileAttachment",
                                           "MailCanBeSent",
                                           "MailSendAllEmails",
                                           "MailCheckMailboxEmail",
                                           "MailGetNumMailboxEmails",
                                           "MailGetMailboxEmailIDs",
                                           "MailGetMailboxEmailSubject",
                                           "MailGetMailboxEmailText",
                                           "MailGetMailboxEmailNumAttachments",
                                           "MailSaveMailboxEmailAttachmentAs",
                                           "MailDeleteMailboxEmail"};
    EXPECT_EQ(PublishedOrder(eScriptGroupMail), mail);
}

TEST_F(ScriptFunctionNamesTest, StringFunctionsAreRegisteredInTheirOrder)
{
    // Only these four make up the string group. The conversions StringToSymbol and SymbolToString
    // belong to the engine group despite their names, and entering them here would make the
    // comparison fail.
    const std::vector<std::string> strings = {"StringPath", "StringFilename", "SymbolCompare", "SymbolStringCompare"};
    EXPECT_EQ(PublishedOrder(eScriptGroupString), strings);
}

} // namespace
} // namespace scriptfunctions_test
