/*
 * Carves a skeleton pose's per-bone arrays out of one scratch allocation and fills them with
 * starting values. The constructor fixes the bone count, which sizes the block, so it must be
 * right before either allocating method runs.
 */
#include "animvalues/pose/SkeletonPose.h"

#include <new>

#include "core/memory/TempHeap.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "typedesc/skeleton/Skeleton.h"

SkeletonPose::SkeletonPose(const Skeleton* skeleton)
    : mBoneCount(skeleton ? skeleton->mEntries.GetSize() : 0), mpSkeleton(skeleton)
{
}

bool SkeletonPose::Allocate()
{
    return AllocateBlock(false);
}

bool SkeletonPose::AllocateWithAdditive()
{
    return AllocateBlock(true);
}

bool SkeletonPose::AllocateBlock(bool withAdditive)
{
    // A zero or negative count becomes 0; a null block is then still a success, since the loops
    // below run zero times.
    const size_t n = mBoneCount > 0 ? size_t(mBoneCount) : 0;
    const size_t perBone = (withAdditive ? 2 : 1) * (sizeof(Transform) + sizeof(float));
    void* block = TempHeap::Alloc(n * perBone);
    if (!block && n > 0)
        return false;
    mpTransforms = static_cast<Transform*>(block);
    mpContributions = reinterpret_cast<float*>(mpTransforms + n);
    for (size_t i = 0; i < n; ++i) {
        new (&mpTransforms[i]) Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        mpContributions[i] = 0.0f;
    }
    if (!withAdditive)
        return true;
    // The additive half continues the same block: 3 bones give 3 transforms, 3 floats, 3
    // transforms, 3 floats, which is why perBone is doubled.
    mpAdditiveTransforms = reinterpret_cast<Transform*>(mpContributions + n);
    mpPassThrough = reinterpret_cast<float*>(mpAdditiveTransforms + n);
    for (size_t i = 0; i < n; ++i) {
        new (&mpAdditiveTransforms[i]) Transform(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f));
        mpPassThrough[i] = 1.0f;
    }
    mPassThroughState = 1;
    return true;
}

MetaClassDescription* SkeletonPose::DescribeMetaClass(MetaClassDescription* d)
{
    d->mSize = sizeof(void*);
    d->mLifecycle = &MetaLifecycle<void*>::kTable;
    return d;
}
