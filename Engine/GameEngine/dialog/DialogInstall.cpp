// The classic dialogs' part of the composition root (Install/EngineInstall.h):
// the descriptions of the element base, the six element kinds with their
// records, the language-resource reference they keep, the id maps and short
// lists that point at elements, and the "dlg" resource with its handle (keyed,
// mixed and computed like the other resource handles). A text object takes a
// free text of a resource through the classic side of `TextDialogSeam`.
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "containers/DArray.h"
#include "core/seams/LibraryInstall.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/resource/DialogTextSource.h"
#include "dialog/system/DialogDefaults.h"
#include "dialog/system/DialogGlobalProps.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "shell/seams/DialogSeam.h"

namespace {

// Of the dialog system so far: the start-up (the default sets of the kinds)
// and the shutdown of its own property set.
class DialogSystem : public DialogSeam {
public:
    void InitializeDialogSystem() override { dialog_defaults::InitializeDialogSystem(); }
    void DeleteGlobalDialogProps() override { dialog_global_props::DeleteGlobalDialogProps(); }
};

LibraryInstall sInstalled;

} // namespace

void RegisterDialogTypes()
{
    GetMetaClassDescription<LanguageResourceProxy>();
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
}

void InstallDialog()
{
    static DialogSystem sSystem;
    static DialogTextSource sTextSource;
    sInstalled.Install(sSystem, sTextSource);
}

void UninstallDialog()
{
    dialog_defaults::ReleaseDefaultProps();
    sInstalled.Uninstall();
}
