// The acting library's part of the composition root (Install/EngineInstall.h):
// the types of the acting data, so that property sets hold the override keys
// and style guides find the palette types by name. No seam and no row yet.
#include "acting/overrides/ActingOverridablePropOwner.h"
#include "acting/overrides/ResourceGroups.h"
#include "acting/palettes/ActingPaletteClass.h"
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"

namespace {
LibraryInstall sInstalled;
} // namespace

void RegisterActingTypes()
{
    GetMetaClassDescription<ResourceGroups>();
    GetMetaClassDescription<EnumeTangentModes>();
    GetMetaClassDescription<ActingOverridablePropOwner>();
    GetMetaClassDescription<ActingResource>();
    GetMetaClassDescription<DCArray<Ptr<ActingResource>>>();
    GetMetaClassDescription<ActingPalette::EnumActiveDuring>();
    GetMetaClassDescription<ActingPalette::EnumEndRelativeTo>();
    GetMetaClassDescription<ActingPaletteGroup::EnumIdleTransition>();
    GetMetaClassDescription<ActingPaletteGroup>();
    GetMetaClassDescription<ActingPalette>();
    GetMetaClassDescription<DCArray<Ptr<ActingPalette>>>();
    GetMetaClassDescription<ActingPaletteClass>();
}

void InstallActing()
{
    sInstalled.Install();
}

void UninstallActing()
{
    sInstalled.Uninstall();
}
