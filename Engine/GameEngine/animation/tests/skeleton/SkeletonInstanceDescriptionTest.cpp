/*
 * Checks what the class descriptions of SkeletonInstance and its bones list, and that creating,
 * copying and destroying an instance through its description keeps the counts right. The second
 * test follows two counts, the locks on the skeleton's record and the references to a node,
 * through the life of a source and its copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/tests/skeleton/SkeletonInstanceTestSupport.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/tests/MemberNames.h"
#include "resource/HandleObjectInfo.h"

namespace animation_test {
namespace {

using SkeletonInstanceDescriptionTest = SkeletonInstanceTest;

TEST_F(SkeletonInstanceDescriptionTest, TheInstanceDescribesItsAgentSkeletonAndBones)
{
    // Three members and no operation.
    MetaClassDescription* instance = GetMetaClassDescription<SkeletonInstance>();
    // The names are compared as a list, so a change in their order fails as well as a missing one.
    EXPECT_EQ(MemberNames(instance), (std::vector<std::string>{"mpAgent", "mhSkeleton", "mNodes"}));
    EXPECT_EQ(instance->mFirstOperation, nullptr);
    EXPECT_EQ(instance->mFirstMember->GetMemberTypeDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    EXPECT_EQ(instance->mFirstMember->mNext->GetMemberTypeDescription(),
              GetMetaClassDescription<HandleLock<Skeleton>>());
    EXPECT_EQ(instance->mFirstMember->mNext->mNext->GetMemberTypeDescription(),
              GetMetaClassDescription<DCArray<SklNodeData>>());

    // A bone describes its node alone; its pose and flags, which the copy test below uses, are not
    // listed.
    MetaClassDescription* bone = GetMetaClassDescription<SklNodeData>();
    EXPECT_EQ(MemberNames(bone), (std::vector<std::string>{"mNode"}));
    EXPECT_EQ(bone->mFirstMember->GetMemberTypeDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
}

// A copy shares the agent and the bones' nodes and takes one more lock on
// the skeleton; each bone starts its copy from the identity pose.
TEST_F(SkeletonInstanceDescriptionTest, ACopyLocksTheSkeletonOnceMore)
{
    MetaClassDescription* type = GetMetaClassDescription<SkeletonInstance>();
    auto* source = static_cast<SkeletonInstance*>(type->New());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mLastUpdateFrame, -1);
    EXPECT_EQ(source->mNodes.GetSize(), 0);
    source->mhSkeleton = HandleLock<Skeleton>(AddSkeleton("joint arm\n"));
    HandleObjectInfo* record = source->mhSkeleton.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mLockCount, 1);
    Ptr<Node> node = Node::Create();
    SklNodeData bone;
    bone.mpNode = node;
    // A translation other than zero, so that the copy's return to the identity pose can be seen.
    bone.mLocal.mTrans = Vector3(1, 2, 3);
    bone.mNodeFlags = SklNodeData::eNodeBlendFromCurrent;
    source->mNodes.Add(bone);
    // Taken once the local node, the local bone and the array's bone each hold a reference, so
    // later changes come from the instances alone.
    const int nodeCount = node->GetRefCount();

    // CopyConstruct builds into memory the caller provides, so the storage needs the type's size
    // and alignment.
    alignas(SkeletonInstance) unsigned char storage[sizeof(SkeletonInstance)];
    type->CopyConstruct(storage, source);
    auto* copy = reinterpret_cast<SkeletonInstance*>(storage);
    EXPECT_EQ(record->mLockCount, 2);
    ASSERT_EQ(copy->mNodes.GetSize(), 1);
    EXPECT_EQ(copy->mNodes[0].mpNode.get(), node.get());
    EXPECT_EQ(node->GetRefCount(), nodeCount + 1);
    EXPECT_EQ(copy->mNodes[0].mLocal.mTrans, Vector3(0, 0, 0));
    EXPECT_EQ(copy->mNodes[0].mNodeFlags, SklNodeData::eNodeBlendFromCurrent);
    // Destroy ends the copy without freeing its memory, which is on the stack. The source came
    // from New and goes through Delete instead.
    type->Destroy(copy);
    EXPECT_EQ(record->mLockCount, 1);
    type->Delete(source);
    EXPECT_EQ(record->mLockCount, 0);
    // One below the noted count: the copy's reference came and went, and the source's bone gave up
    // its own. The local node and bone still hold theirs.
    EXPECT_EQ(node->GetRefCount(), nodeCount - 1);
}

} // namespace
} // namespace animation_test
