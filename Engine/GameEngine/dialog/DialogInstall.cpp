// The classic dialogs' part of the composition root (Install/EngineInstall.h):
// so far the descriptions of the element base, the six element kinds with
// their records and the language-resource reference they keep.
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
}

void InstallDialog()
{
    sInstalled.Install();
}

void UninstallDialog()
{
    sInstalled.Uninstall();
}
