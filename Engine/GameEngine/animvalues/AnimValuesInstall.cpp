#include "animvalues/AnimValuesInstall.h"

#include "animvalues/packed/CompressedVertexNormalKeys.h"
#include "animvalues/packed/CompressedVertexPositionKeys.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "animvalues/registration/AnimatedValueRegistration.h"

void InstallAnimValues()
{
    RegisterAnimatedValueTypes();
    GetMetaClassDescription<SkeletonPose>();
    GetMetaClassDescription<SkeletonPoseValue>();
    GetMetaClassDescription<CompressedVertexPositionKeys>();
    GetMetaClassDescription<CompressedVertexNormalKeys>();
}

void UninstallAnimValues() {}
