// The type descriptions' part of the composition root (Install/EngineInstall.h):
// the skeleton types, so that ".skl" names find them, the instances no
// resource owns, and the skeleton lookups the meshes bind their bone palettes
// through (TypeDescSeam).
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/TRange.h"
#include "resource/HandleLock.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightInstance.h"
#include "typedesc/instances/InstanceDescriptions.h"
#include "typedesc/movie/MovieCaptureInfo.h"
#include "typedesc/skeleton/Skeleton.h"
#include "typedesc/skeleton/SkeletonLookup.h"

namespace {
LibraryInstall sInstalled;
} // namespace

void RegisterTypeDescTypes()
{
    GetMetaClassDescription<Skeleton>();
    GetMetaClassDescription<Skeleton::Entry>();
    GetMetaClassDescription<BoneContraints>();
    GetMetaClassDescription<DCArray<Skeleton::Entry>>();
    GetMetaClassDescription<Map<String, float>>();
    GetMetaClassDescription<SArray<TRange<float>, 3>>();
    GetMetaClassDescription<Handle<Skeleton>>();
    GetMetaClassDescription<HandleLock<Skeleton>>();
    // The instances whose element types no resource here owns.
    GetMetaClassDescription<DCArray<Vector3>>();
    GetMetaClassDescription<Set<Ptr<Camera>>>();
    // A size only: no members, no lifecycle, no operations.
    GetMetaClassDescription<LightInstance*>();
    GetMetaClassDescription<Agent::AgentSet>();
    GetMetaClassDescription<MovieCaptureInfo>();
}

void InstallTypeDesc()
{
    static SkeletonLookup sLookup;
    sInstalled.Install(sLookup);
}

void UninstallTypeDesc()
{
    sInstalled.Uninstall();
}
