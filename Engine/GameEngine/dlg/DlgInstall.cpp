// The node-graph dialogs' part of the composition root
// (Install/EngineInstall.h): so far the descriptions of the object ids and
// their owners, the conditions, visibility conditions and the rule records
// they hold, the graph's bases (links, chain heads, children, child sets,
// nodes), the object properties with the settings resource
// ("dialog_system_settings.dss"), the node and child kinds with the
// exchanges' lines and notes (the registry of the kinds is filled at the
// dialog manager's start), the presentation of choices (its preference
// callback and its schema file), and the line proxy `LanguageResProxy`, whose
// description the localization seam answers. `Handle<Dlg>` has its
// handle-mixer and animated-value rows and its keyframe sample array, and
// is the type of the text module's "Text Dialog 2.0 File" key.
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/seams/LibraryInstall.h"
#include "dlg/choices/DlgChoiceInstance.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/conditions/DlgConditionSet.h"
#include "dlg/conditions/DlgVisibilityConditions.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/graph/DlgNodeLink.h"
#include "dlg/ids/DlgObjIDAndDlg.h"
#include "dlg/ids/DlgObjIDOwner.h"
#include "dlg/ids/TaskOwner.h"
#include "dlg/kinds/DlgNodeCancelChoices.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/kinds/DlgNodeConditional.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeExit.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/kinds/DlgNodeJump.h"
#include "dlg/kinds/DlgNodeLogic.h"
#include "dlg/kinds/DlgNodeMarker.h"
#include "dlg/kinds/DlgNodeNotes.h"
#include "dlg/kinds/DlgNodeParallel.h"
#include "dlg/kinds/DlgNodeScript.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/kinds/DlgNodeStart.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/kinds/DlgNodeWait.h"
#include "dlg/lines/DlgLineCollection.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageResProxy.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/nodes/DlgNodeInstanceParallel.h"
#include "dlg/nodes/DlgNodeInstanceSequence.h"
#include "dlg/notes/NoteCategory.h"
#include "dlg/props/DlgChoicePresentation.h"
#include "dlg/props/DlgObjectProps.h"
#include "dlg/props/DlgObjectPropsMap.h"
#include "dlg/props/DlgObjectPropsOwner.h"
#include "dlg/props/DlgSystemSettings.h"
#include "dlg/resource/Dlg.h"
#include "dlg/resource/DlgFolder.h"
#include "dlg/rules/LogicGroup.h"
#include "dlg/rules/Rule.h"
#include "dlg/runtime/DlgContext.h"
#include "dlg/seams/DlgLocalizationSeam.h"
#include "dlg/text/DlgBracketedText.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "renderobjects/seams/TextDlgSeam.h"
#include "resource/HandleLock.h"
#include "scene/modules/AgentModuleEntry.h"
#include "shell/seams/DlgSeam.h"

namespace {

// The dialog system: its switch, its manager, the presentation of choices and
// the shared language databases.
class DlgSystem : public DlgSeam {
public:
    bool DlgIsSystem20Enabled() override { return ::DlgIsSystem20Enabled(); }
    void DlgForgetSystem20Enabled() override { ::DlgForgetSystem20Enabled(); }
    void DlgManagerInitialize() override { DlgManager::Initialize(); }
    void DlgManagerShutdown() override { DlgManager::Shutdown(); }
    void DlgEnable20System(bool enable) override { ::DlgEnable20System(enable); }
    void DlgManagerStopAllAndClearRemap() override
    {
        if (DlgManager* manager = DlgManager::Get())
            manager->StopAllAndClearRemap();
    }
    bool DlgInstanceAddEndCallback(int id, FunctionBase* callback) override
    {
        DlgManager* manager = DlgManager::Get();
        const Ptr<DlgInstance> instance = manager ? manager->FindInstance(id) : Ptr<DlgInstance>();
        if (!instance) {
            Callbacks::DeleteIfOwned(callback);
            return false;
        }
        instance->AddEndCallback(callback);
        return true;
    }
    void DlgInstanceRemoveEndCallback(int id, const FunctionBase& callback) override
    {
        DlgManager* manager = DlgManager::Get();
        if (const Ptr<DlgInstance> instance = manager ? manager->FindInstance(id) : Ptr<DlgInstance>())
            instance->RemoveEndCallback(callback);
    }
    void DlgRefreshAllSharedLanguageDBs(const String& language) override { Dlg::RefreshAllSharedLanguageDBs(language); }
    void ClearNoteCategories() override { NoteCategory::ClearCategories(); }
    void DlgSetDebuggingMode(bool on) override { DlgPrefs::SetDebuggingMode(on); }
    void OnChoicePresentationPropsChanged(const HandleBase& props) override
    {
        if (props.GetTypeDescription() == GetMetaClassDescription<PropertySet>())
            DlgChoicePresentation::OnPropsChanged(Handle<PropertySet>(props.GetHandleObjectInfo()));
    }
};

// A text object's words from a text node: the node's line, bracketed
// sections removed.
class DlgTextSource : public TextDlgSeam {
public:
    bool GetDlgNodeText(const String& dlgFile, const String& nodeName, String& out) override
    {
        if (dlgFile.empty() || nodeName.empty())
            return false;
        const Handle<Dlg> handle(dlgFile);
        Dlg* dlg = handle.GetObject();
        auto* node = dlg ? dynamic_cast<DlgNodeText*>(dlg->FindNodeByName(Symbol(nodeName))) : nullptr;
        if (!node)
            return false;
        String words = DlgLocalizationSeam::Get().LanguageResProxyGetText(uint32_t(node->mLangResProxy.mID), handle);
        DlgStripBracketedText(words);
        out = words;
        return true;
    }
    MetaClassDescription* GetDlgHandleDescription() override { return GetMetaClassDescription<Handle<Dlg>>(); }
};

// The choice presentation attaches nothing: it only has its schema file.
const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachNone, AgentModules::eSchemaDlgChoicePresentation, nullptr,
     &DlgChoicePresentation::WriteModuleProps},
};

LibraryInstall sInstalled;

} // namespace

void RegisterDlgTypes()
{
    GetMetaClassDescription<DlgObjID>();
    GetMetaClassDescription<Map<DlgObjID, int, DlgObjIDLess>>();
    // The id arrays and sets have no description of their own; their
    // elements' is told to the containers.
    MetaTypeOf<DlgObjID>::Install();
    GetMetaClassDescription<DlgObjIDOwner>();
    GetMetaClassDescription<TaskOwner>();
    GetMetaClassDescription<LocalizeInfo>();
    GetMetaClassDescription<Map<String, int>>();
    GetMetaClassDescription<Map<int, String>>();
    GetMetaClassDescription<LocalizationRegistry>();
    GetMetaClassDescription<LanguageResLocal>();
    GetMetaClassDescription<DCArray<LanguageResLocal>>();
    GetMetaClassDescription<LanguageRes>();
    GetMetaClassDescription<Handle<LanguageRes>>();
    GetMetaClassDescription<HandleLock<LanguageRes>>();
    GetMetaClassDescription<ProjectDatabaseIDPair>();
    GetMetaClassDescription<DCArray<ProjectDatabaseIDPair>>();
    GetMetaClassDescription<LanguageDB>();
    GetMetaClassDescription<Handle<LanguageDB>>();
    GetMetaClassDescription<Dlg>();
    GetMetaClassDescription<Handle<Dlg>>();
    // A dialog handle can be animated: keyed, mixed and computed like the
    // other resource handles.
    static constexpr AnimatedValueTypeRow kValueRows[] = {HandleMixerRow<Dlg>(), AnimatedValueRow<Handle<Dlg>>()};
    RegisterAnimatedValueRows(kValueRows);
    GetMetaClassDescription<DCArray<KeyframedValue<Handle<Dlg>>::Sample>>();
    GetMetaClassDescription<DlgObjIDAndDlg>();
    GetMetaClassDescription<DlgManager::StopCommand>();
    GetMetaClassDescription<DCArray<DlgManager::StopCommand>>();
    // A sequence's saved order, and the parallel's record beside it.
    GetMetaClassDescription<DlgNodeInstanceSequence::ElemInstanceData>();
    GetMetaClassDescription<DCArray<DlgNodeInstanceSequence::ElemInstanceData>>();
    GetMetaClassDescription<DlgNodeInstanceParallel::ElemInstanceData>();
    GetMetaClassDescription<DCArray<DlgNodeInstanceParallel::ElemInstanceData>>();
    // The choice registers' arrays, kept in a run's transient set.
    GetMetaClassDescription<DlgChoiceInstance>();
    GetMetaClassDescription<DCArray<Ptr<DlgChoiceInstance>>>();
    // Execution counts, kept in the saved dialog state.
    GetMetaClassDescription<DlgContext::ExecutionCountMap>();
    GetMetaClassDescription<LogicGroup::LogicItem>();
    GetMetaClassDescription<LogicGroup>();
    GetMetaClassDescription<Rule>();
    GetMetaClassDescription<DlgCondition>();
    GetMetaClassDescription<DlgConditionRule>();
    GetMetaClassDescription<DlgConditionTime>();
    GetMetaClassDescription<DlgConditionInput>();
    GetMetaClassDescription<DlgConditionSet>();
    GetMetaClassDescription<DlgDownstreamVisibilityConditions>();
    GetMetaClassDescription<DlgVisibilityConditions>();
    GetMetaClassDescription<DlgVisibilityConditionsOwner>();
    // Group definitions store their ids through the UID descriptions, which
    // the UID objects themselves now answer.
    MetaTypeOf<UID::Owner>::Install();
    MetaTypeOf<UID::Generator>::Install();
    GetMetaClassDescription<LanguageResProxy>();
    GetMetaClassDescription<DlgObjectProps>();
    GetMetaClassDescription<DlgObjectPropsOwner>();
    GetMetaClassDescription<DlgObjectPropsMap::GroupDefinition>();
    GetMetaClassDescription<DlgObjectPropsMap>();
    GetMetaClassDescription<DlgSystemSettings>();
    GetMetaClassDescription<Handle<DlgSystemSettings>>();
    GetMetaClassDescription<DlgNodeLink>();
    GetMetaClassDescription<DlgChainHead>();
    GetMetaClassDescription<DlgChild>();
    GetMetaClassDescription<DlgChildSet>();
    GetMetaClassDescription<DlgNode>();
    GetMetaClassDescription<DlgChoice>();
    GetMetaClassDescription<DlgChoicesChildPre>();
    GetMetaClassDescription<DlgChoicesChildPost>();
    GetMetaClassDescription<DlgConditionalCase>();
    GetMetaClassDescription<DlgChildSetChoice>();
    GetMetaClassDescription<DlgChildSetChoicesChildPre>();
    GetMetaClassDescription<DlgChildSetChoicesChildPost>();
    GetMetaClassDescription<DlgChildSetConditionalCase>();
    GetMetaClassDescription<DlgNodeChoices>();
    GetMetaClassDescription<DlgNodeConditional>();
    GetMetaClassDescription<DlgNodeChore>();
    GetMetaClassDescription<DlgNodeIdle>();
    GetMetaClassDescription<DlgNodeExit>();
    GetMetaClassDescription<DlgNodeJump>();
    GetMetaClassDescription<DlgNodeLogic>();
    GetMetaClassDescription<DlgNodeScript>();
    GetMetaClassDescription<DlgNodeStart>();
    GetMetaClassDescription<DlgNodeText>();
    GetMetaClassDescription<DlgNodeWait>();
    GetMetaClassDescription<DlgNodeNotes>();
    GetMetaClassDescription<DlgNodeCancelChoices>();
    GetMetaClassDescription<DlgNodeMarker>();
    GetMetaClassDescription<DlgLine>();
    GetMetaClassDescription<Map<int, DlgLine>>();
    GetMetaClassDescription<DlgLineCollection>();
    GetMetaClassDescription<Note::Entry>();
    GetMetaClassDescription<DCArray<Ptr<Note::Entry>>>();
    GetMetaClassDescription<Note>();
    GetMetaClassDescription<Map<int, Ptr<Note>>>();
    GetMetaClassDescription<NoteCollection>();
    GetMetaClassDescription<NoteCategory>();
    GetMetaClassDescription<DlgNodeExchange::Entry>();
    GetMetaClassDescription<DCArray<DlgNodeExchange::Entry>>();
    GetMetaClassDescription<DlgNodeExchange>();
    // The pointer containers own nothing; their owners delete the objects.
    GetMetaClassDescription<DCArray<Ptr<DlgNode>>>();
    GetMetaClassDescription<DCArray<Ptr<DlgChildSet>>>();
    GetMetaClassDescription<Set<Ptr<DlgChildSet>>>();
    GetMetaClassDescription<Set<Ptr<DlgChild>>>();
    GetMetaClassDescription<DlgNodeSequence::Element>();
    GetMetaClassDescription<DlgNodeSequence::DlgChildSetElement>();
    GetMetaClassDescription<DlgNodeSequence>();
    GetMetaClassDescription<DlgNodeParallel::PElement>();
    GetMetaClassDescription<DlgNodeParallel::DlgChildSetElement>();
    GetMetaClassDescription<DlgNodeParallel>();
    GetMetaClassDescription<DlgFolderChild>();
    GetMetaClassDescription<DlgFolder>();
    GetMetaClassDescription<DCArray<Ptr<DlgFolder>>>();
}

void InstallDlg()
{
    static DlgSystem sSystem;
    static DlgTextSource sTextSource;
    // One install, so that the uninstall takes every seam back.
    sInstalled.Install(sSystem, sTextSource);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallDlg()
{
    // The engine's shutdown empties the registry; a process that installed
    // the library without running the engine empties it here.
    NoteCategory::ClearCategories();
    sInstalled.Uninstall();
}
