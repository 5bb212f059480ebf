/*
 * Checks the registered descriptions of containers, pointers and scene data: that they are found
 * by name, that their members and operations are the expected ones, and that an array of vectors
 * survives a write and a read. The fixture registers the library's types before each test, so the
 * tests can look them up by text. Member lists and operation sets are compared whole, so an
 * addition fails as well as a loss.
 */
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
#include "meta/tests/MemberNames.h"
#include "resource/HandleObjectInfo.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightInstance.h"
#include "scene/modules/SceneInstData.h"
#include "typedesc/instances/InstanceDescriptions.h"
#include "typedesc/tests/skeleton/SkeletonTestSupport.h"

namespace skeleton_test {
namespace {

// A set drops order and repeats, so the comparison tests which operations are present and not how
// the list runs.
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
        // The base fixture is set up first and the types are registered on top of it; the lookups
        // by name depend on this registration.
        SkeletonTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eTypeDesc>();
    }
};

} // namespace

// What the registration builds is found by name and Symbol without a further
// build.
TEST_F(InstanceDescriptionsTest, LookupsFindEveryInstance)
{
    // These are the registered spellings, not the C++ ones: the set of cameras is written with its
    // less<...> comparator, which the code below leaves to its default.
    for (const char* name :
         {"DCArray<Vector3>", "Set<Ptr<Camera>,less<Ptr<Camera>>>", "LightInstance*", "IntrusiveSet<Agent>"}) {
        MetaClassDescription* byName = MetaClassDescription::FindByTypeName(String(name));
        ASSERT_NE(byName, nullptr) << name;
        // The same pointer, not just an equal description: the two lookups must lead to one
        // object.
        EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(name)), byName) << name;
    }
}

TEST_F(InstanceDescriptionsTest, ShapesOfTheDescriptions)
{
    const std::set<int> arrayOperations = {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence, eMetaOpFromString,
                                           eMetaOpToString};
    for (MetaClassDescription* array : {GetMetaClassDescription<DCArray<Vector3>>()}) {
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
    // A four-byte count and then two vectors of three floats, 4 + 2 * 12 = 28 bytes, with no
    // header per element.
    EXPECT_EQ(out.GetBytes().size(), 4u + 2u * 12u);
    MetaStreamMemory in(out.GetBytes().data(), out.GetBytes().size());
    DCArray<Vector3> read;
    ASSERT_EQ(PerformMetaOperation(&read, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in),
              eMetaOp_Succeed);
    EXPECT_EQ(in.GetRemaining(), 0u);
    // mbEqual starts out false, so the operation must have set it for the check to pass.
    EquivalenceRequest same{false, &points};
    PerformMetaOperation(&read, type, nullptr, eMetaOpEquivalence, nullptr, &same);
    EXPECT_TRUE(same.mbEqual);
    // Index 2 is the end of the two-element array, and the null value asks for the default.
    read.InsertElement(2, nullptr, nullptr, nullptr);
    EXPECT_EQ(read[2], Vector3(0, 0, 0));
}

} // namespace skeleton_test
