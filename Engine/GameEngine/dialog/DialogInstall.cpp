// The classic dialogs' part of the composition root (Install/EngineInstall.h):
// the descriptions of the element base, the six element kinds with their
// records, the language-resource reference they keep, the id maps and short
// lists that point at elements, and the "dlg" resource with its handle (keyed,
// mixed and computed like the other resource handles). A text object takes a
// free text of a resource through the classic side of `TextDialogSeam`. The
// run time: the dialog manager and the dialog UI, made here and gone with the
// install, reached by the shell, the scenes and the script runtime through
// `DialogSeam`, the runs' links to the lines' controllers reached directly
// (dialog/run/DialogRunLinks.h); the "dialog" agent module's schema writer.
#include <iterator>
#include <memory>

#include "animation/controllers/PlaybackController.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "containers/DArray.h"
#include "core/seams/LibraryInstall.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "dialog/localization/ModResDescription.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/resource/DialogTextSource.h"
#include "dialog/run/DialogManager.h"
#include "dialog/run/DialogRunLinks.h"
#include "dialog/system/DialogDefaults.h"
#include "dialog/system/DialogGlobalProps.h"
#include "dialog/ui/DialogModule.h"
#include "dialog/ui/DialogUI.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/ContainerElement.h"
#include "meta/CoreTypeDescriptions.h"
#include "scene/modules/AgentModuleEntry.h"
#include "shell/seams/DialogSeam.h"

namespace {

// The dialog system: its start-up and shutdown, the manager's frame and
// reset, the UI's timed texts and test function, the runs script threads
// wait on, and the run under way (the moods' owner).
class DialogSystem : public DialogSeam {
public:
    void InitDialogLogicProps() override { dialog_logic_props::InitDialogLogicProps(); }
    void InitializeDialogSystem() override { dialog_defaults::InitializeDialogSystem(); }
    void DialogManagerUpdate() override
    {
        if (DialogManager* manager = DialogManager::Get())
            manager->Update();
    }
    void DialogManagerReset() override
    {
        if (DialogManager* manager = DialogManager::Get())
            manager->Reset();
    }
    void DialogUIClearPending() override { DialogUI::ClearPending(); }
    void ReleaseDialogLogicProps() override { dialog_logic_props::ResetDialogRuntime(); }
    void DeleteGlobalDialogProps() override { dialog_global_props::DeleteGlobalDialogProps(); }
    void DialogUIClearDlgTestCallback() override
    {
        if (DialogUI* ui = DialogUI::Get())
            ui->ClearDlgTestCallback();
    }
    bool DialogInstanceAddEndCallback(int id, FunctionBase* callback) override
    {
        DialogInstance* run = FindRun(id);
        if (!run) {
            Callbacks::DeleteIfOwned(callback);
            return false;
        }
        run->GetStopCallbacks().Add(callback);
        return true;
    }
    void DialogInstanceRemoveEndCallback(int id, const FunctionBase& callback) override
    {
        DialogInstance* run = FindRun(id);
        if (!run)
            return;
        Callbacks& callbacks = run->GetStopCallbacks();
        for (FunctionBase* entry = callbacks.GetHead(); entry; entry = Callbacks::Next(entry)) {
            if (entry->IsEqual(&callback)) {
                callbacks.Delete(entry);
                return;
            }
        }
    }
    int GetCurrentDialogInstanceId() override { return DialogRunLinks::Get().GetCurrentDialogInstanceId(); }

private:
    static DialogInstance* FindRun(int id)
    {
        DialogManager* manager = DialogManager::Get();
        return manager ? manager->GetDialogInstance(id) : nullptr;
    }
};

// Attaching the module does nothing: it only has its schema file.
const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachNone, AgentModules::eSchemaDialog, nullptr, &CreateDialogModuleProps},
};

std::unique_ptr<DialogManager> spManager;
std::unique_ptr<DialogUI> spUI;

LibraryInstall sInstalled;

} // namespace

void RegisterDialogTypes()
{
    GetMetaClassDescription<LanguageResourceProxy>();
    GetMetaClassDescription<LanguageResourceProxy::ModRes>();
    GetMetaClassDescription<DialogBase>();
    GetMetaClassDescription<DialogDialog>();
    GetMetaClassDescription<DialogBranch>();
    GetMetaClassDescription<DialogItem::EnumPlaybackMode>();
    GetMetaClassDescription<DialogItem>();
    GetMetaClassDescription<DialogExchange::ExchangeElem>();
    GetMetaClassDescription<DArray<DialogExchange::ExchangeElem>>();
    GetMetaClassDescription<DialogExchange>();
    GetMetaClassDescription<DialogLine>();
    GetMetaClassDescription<DialogText>();
    GetMetaClassDescription<DCArray<StyleGuideRef>>();
    // The resource's id maps and the short lists point at elements and own
    // none of them.
    GetMetaClassDescription<Map<int, Ptr<DialogDialog>>>();
    GetMetaClassDescription<Map<int, Ptr<DialogBranch>>>();
    GetMetaClassDescription<Map<int, Ptr<DialogItem>>>();
    GetMetaClassDescription<Map<int, Ptr<DialogExchange>>>();
    GetMetaClassDescription<Map<int, Ptr<DialogLine>>>();
    GetMetaClassDescription<Map<int, Ptr<DialogText>>>();
    GetMetaClassDescription<DCArray<Ptr<DialogDialog>>>();
    GetMetaClassDescription<DCArray<Ptr<DialogItem>>>();
    GetMetaClassDescription<DCArray<Ptr<DialogText>>>();
    // An item's state: the exchanges already played.
    GetMetaClassDescription<DCArray<unsigned int>>();
    GetMetaClassDescription<DialogResource>();
    GetMetaClassDescription<Handle<DialogResource>>();
    static constexpr AnimatedValueTypeRow kValueRows[] = {HandleMixerRow<DialogResource>(),
                                                          AnimatedValueRow<Handle<DialogResource>>()};
    RegisterAnimatedValueRows(kValueRows);
    GetMetaClassDescription<DCArray<KeyframedValue<Handle<DialogResource>>::Sample>>();
    // A run's id on controllers, and its background chores.
    GetMetaClassDescription<DialogInstance::InstanceID>();
    GetMetaClassDescription<DialogInstance::BGChoreState>();
    // The dialog UI's timed texts: a container without a description of its
    // own, its elements described as every counted pointer is.
    MetaTypeOf<Ptr<DialogTimedText>>::Install();
}

void InstallDialog()
{
    static DialogSystem sSystem;
    static DialogTextSource sTextSource;
    sInstalled.Install(sSystem, sTextSource);
    AgentModules::Register(sInstalled, kModules, std::size(kModules));
    spManager = std::make_unique<DialogManager>();
    spUI = std::make_unique<DialogUI>();
}

void UninstallDialog()
{
    spManager.reset();
    spUI.reset();
    dialog_defaults::ReleaseDefaultProps();
    sInstalled.Uninstall();
}
