// The animated values' part of the composition root (Install/EngineInstall.h):
// the value types, so that animation files find their value classes by name
// and Symbol. The types stay registered after the uninstall; registering
// again changes nothing that is built.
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

void InstallAnimValues()
{
    RegisterAnimatedValueTypes();
    GetMetaClassDescription<SkeletonPose>();
    GetMetaClassDescription<SkeletonPoseValue>();
    GetMetaClassDescription<CompressedVertexPositionKeys>();
    GetMetaClassDescription<CompressedVertexNormalKeys>();
    // No seam or row yet: the install only marks itself, so that the
    // uninstall pairs with it as the other libraries' do.
    sInstalled.Install();
}

void UninstallAnimValues()
{
    sInstalled.Uninstall();
}
