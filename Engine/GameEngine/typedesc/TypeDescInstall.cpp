// The type descriptions' part of the composition root (Install/EngineInstall.h):
// the skeleton types, so that ".skl" names find them, the instances no
// resource owns, and the skeleton lookups the meshes bind their bone palettes
// through (TypeDescSeam).
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "typedesc/instances/InstanceDescriptions.h"
#include "typedesc/skeleton/Skeleton.h"
#include "typedesc/skeleton/SkeletonLookup.h"

namespace {
LibraryInstall sInstalled;
} // namespace

void InstallTypeDesc()
{
    static SkeletonLookup sLookup;
    RegisterSkeletonTypes();
    RegisterInstanceTypes();
    sInstalled.Install(sLookup);
}

void UninstallTypeDesc()
{
    sInstalled.Uninstall();
}
