/*
 * Copies posed bones and skeleton instances and describes both to the reflection system. The copy
 * functions list their members by hand, so a new member must be added to them or it is silently
 * left at its default in a copy. The descriptions cover fewer members than the copies do.
 */
#include "typedesc/skeleton/SkeletonInstance.h"

#include <iterator>

#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

SklNodeData::SklNodeData(const SklNodeData& other)
    : mpNode(other.mpNode), mRest(other.mRest), mTranslationScale(other.mTranslationScale),
      mTranslationRot(other.mTranslationRot), mNodeFlags(other.mNodeFlags)
{
}

SklNodeData& SklNodeData::operator=(const SklNodeData& other)
{
    mpNode = other.mpNode;
    // Assignment has to reset the pose itself: the copy constructor can just leave mLocal out, but
    // here the target still holds its old one.
    mLocal = Transform();
    mRest = other.mRest;
    mTranslationScale = other.mTranslationScale;
    mTranslationRot = other.mTranslationRot;
    mNodeFlags = other.mNodeFlags;
    return *this;
}

MetaClassDescription* SklNodeData::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sNode;
    d->mLifecycle = &MetaLifecycle<SklNodeData>::kTable;
    // The member is a Ptr<Node> but is described as Ptr<PtrBase>, as mpAgent is below, so one
    // pointer description serves both.
    d->AddMember(&sNode, "mNode", MetaMemberOffset(&SklNodeData::mpNode), 0, &GetMetaClassDescription<Ptr<PtrBase>>);
    return d;
}

SkeletonInstance::SkeletonInstance(const SkeletonInstance& other)
    : WeakPointerID(other), mpAgent(other.mpAgent), mpRootNode(other.mpRootNode), mhSkeleton(other.mhSkeleton),
      mNodes(other.mNodes), mLastUpdateFrame(other.mLastUpdateFrame)
{
}

MetaClassDescription* SkeletonInstance::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mpAgent", MetaMemberOffset(&SkeletonInstance::mpAgent), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mhSkeleton", MetaMemberOffset(&SkeletonInstance::mhSkeleton), 0,
         &GetMetaClassDescription<HandleLock<Skeleton>>},
        {"mNodes", MetaMemberOffset(&SkeletonInstance::mNodes), 0, &GetMetaClassDescription<DCArray<SklNodeData>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<SkeletonInstance>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}
