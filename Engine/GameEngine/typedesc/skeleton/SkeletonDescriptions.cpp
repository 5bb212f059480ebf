/*
 * Describes the skeleton types to the reflection system, from the joint limits up through the
 * entry to the skeleton itself. Each function fills the description it is given and returns it,
 * and refers to the types of its members through GetMetaClassDescription functions. The nesting of
 * the file follows from that: a skeleton holds an array of entries, and each entry holds one set
 * of joint limits. Renaming, reordering or adding a stored member therefore changes the file
 * format.
 */
#include <cstddef>
#include <iterator>

#include "meta/ContainerDescriptions.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/TRange.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "typedesc/skeleton/Skeleton.h"

// The members in stored order; a skeleton file is exactly what the default
// serialization makes of them.

MetaClassDescription* BoneContraints::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaEnumDescription sBoneTypes[2];
    d->mLifecycle = &MetaLifecyclePlain<BoneContraints>::kTable;
    // The member is described as a plain int, which fits because BoneType is declared over
    // int32_t. The value names hang on this member, since the enum has no description of its own.
    MetaMemberDescription* boneType = d->AddMember(&sMembers[0], "mBoneType", offsetof(BoneContraints, mBoneType),
                                                   eMetaMember_EnumValues, &GetMetaClassDescription<int>);
    boneType->AddEnumValue(&sBoneTypes[0], "eBoneType_Hinge", eBoneType_Hinge);
    boneType->AddEnumValue(&sBoneTypes[1], "eBoneType_Ball", eBoneType_Ball);
    d->AddMember(&sMembers[1], "mHingeAxis", offsetof(BoneContraints, mHingeAxis), 0,
                 &GetMetaClassDescription<Vector3>);
    d->AddMember(&sMembers[2], "mAxisRange", offsetof(BoneContraints, mAxisRange), 0,
                 &GetMetaClassDescription<SArray<TRange<float>, 3>>);
    return d;
}

MetaClassDescription* Skeleton::Entry::DescribeMetaClass(MetaClassDescription* d)
{
    // These rows are needed only during the call, while the records made from them must last as
    // long as the description. mBoneLength is listed so that tools can see it, but its flag keeps
    // it out of the stream. The two homogeneous members have no row at all.
    const MetaMemberRow members[] = {
        {"mJointName", MetaMemberOffset(&Entry::mJointName), 0, &GetMetaClassDescription<Symbol>},
        {"mParentName", MetaMemberOffset(&Entry::mParentName), 0, &GetMetaClassDescription<Symbol>},
        {"mParentIndex", MetaMemberOffset(&Entry::mParentIndex), 0, &GetMetaClassDescription<int>},
        {"mBoneLength", MetaMemberOffset(&Entry::mBoneLength), eMetaMember_NotSerialized,
         &GetMetaClassDescription<float>},
        {"mLocalPos", MetaMemberOffset(&Entry::mLocalPos), 0, &GetMetaClassDescription<Vector3>},
        {"mLocalQuat", MetaMemberOffset(&Entry::mLocalQuat), 0, &GetMetaClassDescription<Quaternion>},
        {"mRestXform", MetaMemberOffset(&Entry::mRestXform), 0, &GetMetaClassDescription<Transform>},
        {"mGlobalTranslationScale", MetaMemberOffset(&Entry::mGlobalTranslationScale), 0,
         &GetMetaClassDescription<Vector3>},
        {"mLocalTranslationScale", MetaMemberOffset(&Entry::mLocalTranslationScale), 0,
         &GetMetaClassDescription<Vector3>},
        {"mAnimTranslationScale", MetaMemberOffset(&Entry::mAnimTranslationScale), 0,
         &GetMetaClassDescription<Vector3>},
        {"mResourceGroupMembership", MetaMemberOffset(&Entry::mResourceGroupMembership), 0,
         &GetMetaClassDescription<Map<String, float>>},
        {"mConstraints", MetaMemberOffset(&Entry::mConstraints), 0, &GetMetaClassDescription<BoneContraints>},
        {"mFlags", MetaMemberOffset(&Entry::mFlags), 0, &GetMetaClassDescription<Flags>},
    };
    // Sized from the rows, so a new row gets its record without a second count to keep in step.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<Entry>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Skeleton::DescribeMetaClass(MetaClassDescription* d)
{
    // The computed flag and the serial get no record, so a newly made skeleton still has the flag
    // false after loading and ComputeHomogeneousInfo does its work.
    static MetaMemberDescription sEntries;
    d->mExtension = "skl";
    d->mLifecycle = &MetaLifecycle<Skeleton>::kTable;
    d->AddMember(&sEntries, "mEntries", MetaMemberOffset(&Skeleton::mEntries), 0,
                 &GetMetaClassDescription<DCArray<Entry>>);
    return d;
}
