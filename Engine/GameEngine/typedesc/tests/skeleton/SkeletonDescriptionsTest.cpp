/*
 * Checks what the type descriptions say about the skeleton types, then uses those descriptions to
 * create, copy, convert and read objects. Names, flags, member lists and operations come first,
 * because the stored format follows from them. The later tests reach the objects through New,
 * CopyConstruct, Delete and PerformMetaOperation, so they cover the function tables and operations
 * behind a description as well as its data. The fixture supplies the registered types, and no test
 * here writes a file.
 */
#include <string>
#include <vector>

#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "SkeletonTestSupport.h"

namespace skeleton_test {
namespace {

using Members = std::vector<std::pair<std::string, uint32_t>>;

// Follows the member list from its head, so comparing the result also checks the order of the
// members. eMetaMember_TypeResolved is masked out so that the outcome does not depend on whether
// that bit has been set by the time a test runs.
Members MembersOf(MetaClassDescription* type)
{
    Members members;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        members.emplace_back(m->mName, m->mFlags & ~uint32_t(eMetaMember_TypeResolved));
    return members;
}

// Flag comparisons are limited to these five bits; any other bit set in mFlags does not affect the
// tests.
constexpr uint32_t kFlagsOfInterest = eMetaClass_NotSerialized | eMetaClass_NoSizeBlock | eMetaClass_BuiltInValue |
                                      eMetaClass_Container | eMetaClass_Handle;

TEST_F(SkeletonTest, DescriptionsCarryTheStoredNamesFlagsAndMembers)
{
    MetaClassDescription* skeleton = GetMetaClassDescription<Skeleton>();
    EXPECT_STREQ(skeleton->mExtension, "skl");
    EXPECT_EQ(MetaClassDescription::FindByExtension("skl"), skeleton);
    EXPECT_EQ(skeleton->mFlags & kFlagsOfInterest, 0u);
    // mbHomogeneousInfoComputed is a field of Skeleton but not a described member, so it never
    // reaches a stream.
    EXPECT_EQ(MembersOf(skeleton), (Members{{"mEntries", 0}}));
    // With no operation of its own, Skeleton is serialized by the default walk over its members.
    EXPECT_EQ(skeleton->mFirstOperation, nullptr);

    // This order is also the order of the fields in a stored entry. mBoneLength is described but
    // flagged as not serialized, while mHomogeneousLocalPos and mHomogeneousRot are not described
    // at all.
    EXPECT_EQ(MembersOf(GetMetaClassDescription<Skeleton::Entry>()),
              (Members{{"mJointName", 0},
                       {"mParentName", 0},
                       {"mParentIndex", 0},
                       {"mBoneLength", eMetaMember_NotSerialized},
                       {"mLocalPos", 0},
                       {"mLocalQuat", 0},
                       {"mRestXform", 0},
                       {"mGlobalTranslationScale", 0},
                       {"mLocalTranslationScale", 0},
                       {"mAnimTranslationScale", 0},
                       {"mResourceGroupMembership", 0},
                       {"mConstraints", 0},
                       {"mFlags", 0}}));

    MetaClassDescription* constraints = GetMetaClassDescription<BoneContraints>();
    EXPECT_STREQ(constraints->mTypeName, "BoneContraints");
    EXPECT_EQ(MembersOf(constraints),
              (Members{{"mBoneType", eMetaMember_EnumValues}, {"mHingeAxis", 0}, {"mAxisRange", 0}}));
    std::vector<std::pair<std::string, int>> boneTypes;
    // The list is compared in its linked order, which is not the order of the values: Ball with 1
    // comes before Hinge with 0.
    for (MetaEnumDescription* e = constraints->mFirstMember->GetEnumValues(); e; e = e->mNext)
        boneTypes.emplace_back(e->mName, e->mValue);
    EXPECT_EQ(boneTypes, (std::vector<std::pair<std::string, int>>{{"eBoneType_Ball", 1}, {"eBoneType_Hinge", 0}}));

    struct Type {
        MetaClassDescription* mType;
        const char* mName;
        uint32_t mFlags;
    };
    // An expected value of 0 is a real demand: none of the five bits may be set. For SArray this
    // means that it is not flagged as a container and keeps its size block, unlike TRange, which
    // is written without one.
    const Type types[] = {
        {GetMetaClassDescription<DCArray<Skeleton::Entry>>(), "DCArray<Skeleton::Entry>", eMetaClass_Container},
        {GetMetaClassDescription<Map<String, float>>(), "Map<String,float,less<String>>", eMetaClass_Container},
        {GetMetaClassDescription<SArray<TRange<float>, 3>>(), "SArray<TRange<float>,3>", 0},
        {GetMetaClassDescription<TRange<float>>(), "TRange<float>", eMetaClass_NoSizeBlock | eMetaClass_BuiltInValue},
        {GetMetaClassDescription<Handle<Skeleton>>(), "Handle<Skeleton>", eMetaClass_Handle | eMetaClass_BuiltInValue},
        {GetMetaClassDescription<HandleLock<Skeleton>>(), "HandleLock<Skeleton>", eMetaClass_BuiltInValue},
    };
    for (const Type& t : types) {
        EXPECT_STREQ(t.mType->mTypeName, t.mName);
        EXPECT_EQ(t.mType->mFlags & kFlagsOfInterest, t.mFlags) << t.mName;
    }
    // The rest transform is framed in the file; its parts are not.
    EXPECT_EQ(GetMetaClassDescription<Transform>()->mFlags & eMetaClass_NoSizeBlock, 0u);
    // These are written bare inside their owner. A Vector3, for example, is just its three floats
    // with no size in front.
    for (MetaClassDescription* unframed : {GetMetaClassDescription<Symbol>(), GetMetaClassDescription<Vector3>(),
                                           GetMetaClassDescription<Quaternion>(), GetMetaClassDescription<Flags>()})
        EXPECT_NE(unframed->mFlags & eMetaClass_NoSizeBlock, 0u) << unframed->mTypeName;

    MetaClassDescription* entries = GetMetaClassDescription<DCArray<Skeleton::Entry>>();
    for (int id : {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence, eMetaOpFromString, eMetaOpToString})
        EXPECT_NE(entries->GetOperation(id), nullptr) << id;
}

TEST_F(SkeletonTest, NewEntriesAndConstraintsTakeTheirDefaults)
{
    MetaClassDescription* type = GetMetaClassDescription<Skeleton::Entry>();
    // New hands back an untyped pointer to a constructed object. The test owns it and has to
    // return it through Delete of the same description.
    auto* entry = static_cast<Skeleton::Entry*>(type->New());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mJointName, Symbol());
    // -1 stands for no parent; 0 would name the first joint.
    EXPECT_EQ(entry->mParentIndex, -1);
    EXPECT_EQ(entry->mBoneLength, 1.0f);
    EXPECT_EQ(entry->mLocalQuat.w, 1.0f);
    EXPECT_EQ(entry->mRestXform.mRot.w, 1.0f);
    EXPECT_EQ(entry->mLocalTranslationScale.z, 1.0f);
    EXPECT_TRUE(entry->mResourceGroupMembership.empty());
    EXPECT_EQ(entry->mFlags.mFlags, 0u);

    // A copy takes every value, the ones never stored and the group map too.
    entry->mHomogeneousLocalPos = Vector3(1.0f, 2.0f, 3.0f);
    entry->mResourceGroupMembership[String("arms")] = 0.5f;
    // The limits are passed with the larger first and must come out ordered, as min -1 and max 1.
    entry->mConstraints.SetAxisRange(1, 1.0f, -1.0f);
    // mAxisRange has the indices 0 to 2, so 3 names no axis.
    entry->mConstraints.SetAxisRange(3, 5.0f, 6.0f);
    // CopyConstruct builds into raw storage, but New has already constructed an object there.
    // Destroy ends that object and keeps its memory; without it, whatever the first object's
    // members own would be overwritten and never released.
    void* copy = type->New();
    type->Destroy(copy);
    type->CopyConstruct(copy, entry);
    const auto* copied = static_cast<Skeleton::Entry*>(copy);
    EXPECT_EQ(copied->mHomogeneousLocalPos.y, 2.0f);
    EXPECT_EQ(*copied->mResourceGroupMembership.Find(String("arms")), 0.5f);
    EXPECT_EQ(copied->mConstraints.mAxisRange[1].min, -1.0f);
    EXPECT_EQ(copied->mConstraints.mAxisRange[1].max, 1.0f);
    type->Delete(copy);
    type->Delete(entry);

    MetaClassDescription* constraints = GetMetaClassDescription<BoneContraints>();
    // The addresses are compared, so the description must point at this very table and not at one
    // with equal contents.
    EXPECT_EQ(constraints->mLifecycle, &MetaLifecyclePlain<BoneContraints>::kTable);
    auto* made = static_cast<BoneContraints*>(constraints->New());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mBoneType, BoneContraints::eBoneType_Ball);
    EXPECT_EQ(made->mHingeAxis.y, 1.0f);
    EXPECT_EQ(made->mAxisRange[2].min, -3.14159265358979f);
    EXPECT_EQ(made->mAxisRange[2].max, 3.14159265358979f);
    constraints->Delete(made);
}

TEST_F(SkeletonTest, HandlesNameSkeletonsByText)
{
    MetaClassDescription* type = GetMetaClassDescription<Handle<Skeleton>>();
    Handle<Skeleton> handle;
    String name("Arm.skl");
    // The request carries the source's address together with its description, which tells the
    // conversion what type it reads. The string has to stay alive until the operation returns.
    ConvertFromInfo from{&name, GetMetaClassDescription<String>()};
    EXPECT_EQ(PerformMetaOperation(&handle, type, nullptr, eMetaOpConvertFrom, nullptr, &from), eMetaOp_Succeed);
    EXPECT_EQ(handle.GetTypeDescription(), GetMetaClassDescription<Skeleton>());
    // The name is kept in lower case, so "Arm.skl" reads back as "arm.skl".
    EXPECT_EQ(handle.GetObjectName(), "arm.skl");

    // A lock read from a stream binds by the extension and holds the skeleton.
    const Bytes bytes = ByteWriter().Str("Leg.skl").Get();
    MetaStreamMemory in(bytes.data(), bytes.size());
    HandleLock<Skeleton> lock;
    PerformMetaOperation(&lock, GetMetaClassDescription<HandleLock<Skeleton>>(), nullptr, eMetaOpSerialize, nullptr,
                         &in);
    ASSERT_NE(lock.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(lock.GetTypeDescription(), GetMetaClassDescription<Skeleton>());
    // Exactly one lock is counted, the one held by this object. The test writes no Leg.skl, so the
    // count does not depend on a file being there.
    EXPECT_EQ(lock.GetHandleObjectInfo()->mLockCount, 1);
}

} // namespace
} // namespace skeleton_test
