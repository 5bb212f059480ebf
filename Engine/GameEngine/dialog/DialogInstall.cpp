// The classic dialogs' part of the composition root (Install/EngineInstall.h):
// so far the descriptions of the element base, the six element kinds with
// their records, the language-resource reference they keep, and the id maps
// and short lists that point at elements.
#include "containers/DArray.h"
#include "core/seams/LibraryInstall.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "dialog/resource/DialogResource.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

namespace {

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
}

void InstallDialog()
{
    sInstalled.Install();
}

void UninstallDialog()
{
    sInstalled.Uninstall();
}
