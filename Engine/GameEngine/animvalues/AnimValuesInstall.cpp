// The animated values' part of the composition root (Install/EngineInstall.h):
// the value types, so that animation files find their value classes by name
// and Symbol. A later library adds its own value and resource types as rows
// from its type registration (AnimatedValueRegistration.h).
#include "animvalues/packed/CompressedVertexNormalKeys.h"
#include "animvalues/packed/CompressedVertexPositionKeys.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"

namespace {
LibraryInstall sInstalled;
} // namespace

// The four drivers in the order the registration pass runs them: the two
// operation installers, then the handle mixers and the animated values.
void RegisterAnimValuesTypes()
{
    RegisterArithmeticOperations();
    RegisterComputedValueOperations();
    RegisterHandleMixerMetaClasses();
    RegisterAnimatedValueMetaClasses();
    GetMetaClassDescription<SkeletonPose>();
    GetMetaClassDescription<SkeletonPoseValue>();
    GetMetaClassDescription<CompressedVertexPositionKeys>();
    GetMetaClassDescription<CompressedVertexNormalKeys>();
}

void InstallAnimValues()
{
    // No seam or row yet: the install only marks itself, so that the
    // uninstall pairs with it as the other libraries' do.
    sInstalled.Install();
}

void UninstallAnimValues()
{
    sInstalled.Uninstall();
}
