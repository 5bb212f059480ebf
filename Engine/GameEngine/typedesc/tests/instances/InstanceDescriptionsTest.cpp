#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStreamMemory.h"
#include "resource/HandleObjectInfo.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightInstance.h"
#include "scene/modules/SceneInstData.h"
#include "typedesc/instances/InstanceDescriptions.h"
#include "typedesc/skeleton/SkeletonInstance.h"
#include "typedesc/tests/skeleton/SkeletonTestSupport.h"

namespace skeleton_test {
namespace {

std::vector<std::string> MemberNames(MetaClassDescription* type)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.emplace_back(m->mName);
    return names;
}

std::set<int> OperationIds(MetaClassDescription* type)
{
    std::set<int> ids;
    for (MetaOperationDescription* op = type->mFirstOperation; op; op = op->mNext)
        ids.insert(op->mId);
    return ids;
}

class InstanceDescriptionsTest : public SkeletonTest {
protected:
    void SetUp() override
    {
        SkeletonTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eTypeDesc>();
    }
};

} // namespace

// What the registration builds is found by name and Symbol without a further
// build.
TEST_F(InstanceDescriptionsTest, LookupsFindEveryInstance)
{
    for (const char* name : {"DCArray<Vector3>", "Set<Ptr<Camera>,less<Ptr<Camera>>>", "SklNodeData",
                             "DCArray<SklNodeData>", "SkeletonInstance", "LightInstance*", "IntrusiveSet<Agent>"}) {
        MetaClassDescription* byName = MetaClassDescription::FindByTypeName(String(name));
        ASSERT_NE(byName, nullptr) << name;
        EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(name)), byName) << name;
    }
}

TEST_F(InstanceDescriptionsTest, ShapesOfTheDescriptions)
{
    // The skeleton instance: three members, no operation, the shape of a
    // class with a virtual destructor.
    MetaClassDescription* instance = GetMetaClassDescription<SkeletonInstance>();
    EXPECT_EQ(MemberNames(instance), (std::vector<std::string>{"mpAgent", "mhSkeleton", "mNodes"}));
    EXPECT_EQ(instance->mFirstOperation, nullptr);
    EXPECT_EQ(instance->mFirstMember->GetMemberTypeDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    EXPECT_EQ(instance->mFirstMember->mNext->GetMemberTypeDescription(),
              GetMetaClassDescription<HandleLock<Skeleton>>());
    EXPECT_EQ(instance->mFirstMember->mNext->mNext->GetMemberTypeDescription(),
              GetMetaClassDescription<DCArray<SklNodeData>>());

    MetaClassDescription* bone = GetMetaClassDescription<SklNodeData>();
    EXPECT_EQ(MemberNames(bone), (std::vector<std::string>{"mNode"}));
    EXPECT_EQ(bone->mFirstMember->GetMemberTypeDescription(), GetMetaClassDescription<Ptr<PtrBase>>());

    const std::set<int> arrayOperations = {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence, eMetaOpFromString,
                                           eMetaOpToString};
    for (MetaClassDescription* array :
         {GetMetaClassDescription<DCArray<SklNodeData>>(), GetMetaClassDescription<DCArray<Vector3>>()}) {
        EXPECT_NE(array->mFlags & eMetaClass_Container, 0u) << array->mTypeName;
        EXPECT_EQ(MemberNames(array), (std::vector<std::string>{"Baseclass_ContainerInterface", "mSize", "mCapacity"}));
        EXPECT_EQ(OperationIds(array), arrayOperations) << array->mTypeName;
    }
    MetaClassDescription* cameras = GetMetaClassDescription<Set<Ptr<Camera>>>();
    EXPECT_NE(cameras->mFlags & eMetaClass_Container, 0u);
    EXPECT_EQ(MemberNames(cameras), (std::vector<std::string>{"Baseclass_ContainerInterface"}));

    // A light pointer has a size and nothing else.
    MetaClassDescription* light = GetMetaClassDescription<LightInstance*>();
    EXPECT_EQ(light->mSize, sizeof(LightInstance*));
    EXPECT_EQ(light->mFirstMember, nullptr);
    EXPECT_EQ(light->mFirstOperation, nullptr);
    EXPECT_EQ(light->mLifecycle, nullptr);

    // Nothing makes another agent set or scene instance data through its
    // description.
    EXPECT_EQ(GetMetaClassDescription<Agent::AgentSet>()->New(), nullptr);
    MetaClassDescription* sceneData = GetMetaClassDescription<SceneInstData>();
    EXPECT_EQ(sceneData->New(), nullptr);
    EXPECT_EQ(sceneData->mFirstMember, nullptr);
    EXPECT_EQ(sceneData->mFirstOperation, nullptr);
    // What the scene module makes, the description deletes.
    sceneData->Delete(SceneInstData::Create());
}

// A copy shares the agent and the bones' nodes and takes one more lock on
// the skeleton; each bone starts its copy from the identity pose.
TEST_F(InstanceDescriptionsTest, ACopyLocksTheSkeletonOnceMore)
{
    MetaClassDescription* type = GetMetaClassDescription<SkeletonInstance>();
    auto* source = static_cast<SkeletonInstance*>(type->New());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mLastUpdateFrame, -1);
    EXPECT_EQ(source->mNodes.GetSize(), 0);
    source->mhSkeleton = HandleLock<Skeleton>(String("arm.skl"));
    HandleObjectInfo* record = source->mhSkeleton.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mLockCount, 1);
    Ptr<Node> node = Node::Create();
    SklNodeData bone;
    bone.mpNode = node;
    bone.mLocal.mTrans = Vector3(1, 2, 3);
    bone.mNodeFlags = SklNodeData::eNodeBlendFromCurrent;
    source->mNodes.Add(bone);
    const int nodeCount = node->GetRefCount();

    alignas(SkeletonInstance) unsigned char storage[sizeof(SkeletonInstance)];
    type->CopyConstruct(storage, source);
    auto* copy = reinterpret_cast<SkeletonInstance*>(storage);
    EXPECT_EQ(record->mLockCount, 2);
    ASSERT_EQ(copy->mNodes.GetSize(), 1);
    EXPECT_EQ(copy->mNodes[0].mpNode.get(), node.get());
    EXPECT_EQ(node->GetRefCount(), nodeCount + 1);
    EXPECT_EQ(copy->mNodes[0].mLocal.mTrans, Vector3(0, 0, 0));
    EXPECT_EQ(copy->mNodes[0].mNodeFlags, SklNodeData::eNodeBlendFromCurrent);
    type->Destroy(copy);
    EXPECT_EQ(record->mLockCount, 1);
    type->Delete(source);
    EXPECT_EQ(record->mLockCount, 0);
    EXPECT_EQ(node->GetRefCount(), nodeCount - 1);
}

// An array of vectors stores each as three bare floats; a missing element is
// the zero vector.
TEST_F(InstanceDescriptionsTest, VectorArraysRoundTrip)
{
    DCArray<Vector3> points;
    points.Add(Vector3(1, 2, 3));
    points.Add(Vector3(-4, 5.5f, 0));
    MetaClassDescription* type = GetMetaClassDescription<DCArray<Vector3>>();
    MetaStreamMemory out;
    ASSERT_EQ(PerformMetaOperation(&points, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &out),
              eMetaOp_Succeed);
    EXPECT_EQ(out.GetBytes().size(), 4u + 2u * 12u);
    MetaStreamMemory in(out.GetBytes().data(), out.GetBytes().size());
    DCArray<Vector3> read;
    ASSERT_EQ(PerformMetaOperation(&read, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in),
              eMetaOp_Succeed);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EquivalenceRequest same{false, &points};
    PerformMetaOperation(&read, type, nullptr, eMetaOpEquivalence, nullptr, &same);
    EXPECT_TRUE(same.mbEqual);
    read.InsertElement(2, nullptr, nullptr, nullptr);
    EXPECT_EQ(read[2], Vector3(0, 0, 0));
}

} // namespace skeleton_test
