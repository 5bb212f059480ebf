/*
 * Checks the link between a LightGroup and the LightGroupInstance objects bound to it. SetGroup
 * puts an instance on its group's list, and from then on the group raises the instance's
 * lightsChanged flag when a light joins or leaves. The link ends when the instance leaves, binds
 * elsewhere or is destroyed, or when the group is deleted. Groups and instances refer to lights by
 * plain pointer, so the fixture keeps its lights in a fixed array.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "containers/DCArray.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"

namespace {

// Groups and instances alone: lights without agents, set by hand.
class LightGroupInstanceTest : public testing::Test {
protected:
    // Hands out the next of the eight array elements, so a test can make at most eight lights.
    // Their addresses stay the same while groups and instances point to them.
    LightInstance& MakeLight(int32_t type, bool on = true)
    {
        LightInstance& light = mLights[mLightCount++];
        light.mLightType = LightType(type);
        light.mbTurnedOn = on;
        return light;
    }

    // Walks the group's own list, so the result is in list order and the tests can compare the
    // order as well as the members.
    static std::vector<LightGroupInstance*> Bound(const LightGroup& group)
    {
        std::vector<LightGroupInstance*> bound;
        for (LightGroupInstance* i = group.GetInstances().GetHead(); i; i = LinkedList<LightGroupInstance, 0>::Next(i))
            bound.push_back(i);
        return bound;
    }

    LightGroup mGroup{Symbol("default")};
    LightInstance mLights[8];
    int mLightCount = 0;
};

TEST_F(LightGroupInstanceTest, ANewInstanceIsUnboundEmptyAndDirty)
{
    LightGroupInstance instance;
    // A new instance counts as changed from the start, so tests that look for a mark have to clear
    // the flag first.
    EXPECT_EQ(instance.lightsChanged, 1);
    EXPECT_EQ(instance.group, nullptr);
    EXPECT_EQ(instance.groupName, Symbol());
    EXPECT_EQ(instance.ambientLight, nullptr);
    for (const LightGroupInstance::Slot& slot : instance.slots) {
        EXPECT_EQ(slot.mpLight, nullptr);
        EXPECT_EQ(slot.mWeight, 0.0f);
    }
    // The box starts inside out, with its minimum above its maximum. The first finite point merged
    // in by minimum and maximum then sets both corners.
    const float big = std::numeric_limits<float>::max();
    EXPECT_EQ(instance.box.mMin, Vector3(big, big, big));
    EXPECT_EQ(instance.box.mMax, Vector3(-big, -big, -big));

    // Only the bounds and the group name answer through the material interface.
    instance.bounds = Sphere(Vector3(1, 2, 3), 4);
    instance.groupName = Symbol("torch");
    // Called through the base class, so the answers have to come from the overrides. Reflectivity
    // is not filled in and gives 0.
    ShaderParams& params = instance;
    EXPECT_EQ(params.GetBoundingSphereCenter(), Vector3(1, 2, 3));
    EXPECT_EQ(params.GetBoundingSphereRadius(), 4.0f);
    EXPECT_EQ(params.GetLightingGroup(), Symbol("torch"));
    EXPECT_EQ(params.GetReflectivity(), 0.0f);
}

TEST_F(LightGroupInstanceTest, LightChangesMarkEveryBoundInstance)
{
    LightGroupInstance a, b;
    a.SetGroup(&mGroup);
    b.SetGroup(&mGroup);
    LightInstance& light = MakeLight(LightType::ePointLight);
    a.lightsChanged = b.lightsChanged = 0;
    mGroup.AddLight(&light);
    mGroup.AddLight(&light);
    // Each flag is 1 after two additions, so the sum is 2 and not 4: the flag says that something
    // changed, not how often.
    EXPECT_EQ(a.lightsChanged + b.lightsChanged, 2);
    EXPECT_EQ(mGroup.mLights.GetSize(), 2) << "a light joining twice is listed twice";

    a.lightsChanged = b.lightsChanged = 0;
    LightInstance& stranger = MakeLight(LightType::ePointLight);
    mGroup.RemoveLight(&stranger);
    EXPECT_EQ(a.lightsChanged + b.lightsChanged, 0) << "a light that is not here changes nothing";
    // One call has to take out both entries of the light that was added twice.
    mGroup.RemoveLight(&light);
    EXPECT_TRUE(mGroup.mLights.IsEmpty()) << "every entry goes";
    EXPECT_EQ(a.lightsChanged + b.lightsChanged, 2);

    a.lightsChanged = 0;
    a.LeaveGroup();
    // Marks by way of the group's list, so an instance that is no longer on it keeps its 0.
    mGroup.MarkInstancesDirty(1);
    EXPECT_EQ(a.lightsChanged, 0) << "an instance that left hears nothing";
}

TEST_F(LightGroupInstanceTest, BindingResetsTheLightsButKeepsTheBoundsAndTheFlag)
{
    LightGroup other{Symbol("torch")};
    LightInstance& light = MakeLight(LightType::ePointLight);
    LightGroupInstance instance;
    instance.SetGroup(&mGroup);
    // All places that can hold a light are filled by hand, since one that is missed on rebinding
    // would keep a light of the old group.
    instance.slots[0] = {&light, 1.0f};
    instance.otherLights.insert(&light);
    instance.directionalLights.insert(&light);
    instance.ambientLight = &light;
    instance.bounds = Sphere(Vector3(1, 0, 0), 2);
    instance.lightsChanged = 0;

    instance.SetGroup(&other);
    EXPECT_EQ(instance.group, &other);
    EXPECT_EQ(instance.slots[0].mpLight, nullptr);
    EXPECT_TRUE(instance.otherLights.empty());
    EXPECT_TRUE(instance.directionalLights.empty());
    EXPECT_EQ(instance.ambientLight, nullptr);
    EXPECT_EQ(instance.bounds.mRadius, 2.0f);
    // Binding does not raise the flag. Code that rebinds an instance cannot rely on it to report
    // the change.
    EXPECT_EQ(instance.lightsChanged, 0);
    EXPECT_TRUE(Bound(mGroup).empty());
    EXPECT_EQ(Bound(other), std::vector<LightGroupInstance*>{&instance});
    // A null group simply unbinds the instance.
    instance.SetGroup(nullptr);
    EXPECT_TRUE(Bound(other).empty());
}

TEST_F(LightGroupInstanceTest, InstancesKeepTheirPlaceWhenTheirArrayMovesThem)
{
    LightGroup other{Symbol("torch")};
    DCArray<LightGroupInstance> instances;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(instances.Add(LightGroupInstance(), 1));
        instances[i].groupName = Symbol(i % 3 == 0 ? "torch" : "default");
        // Elements 0, 3 and 6 go to "torch" and the other six to "default". They are bound in
        // index order, so each group's list must stay in index order even after the array has
        // moved the elements.
        instances[i].SetGroup(i % 3 == 0 ? &other : &mGroup);
    }
    // The growth above moved every element at least once.
    std::vector<LightGroupInstance*> expected;
    for (int i = 0; i < 9; ++i)
        if (i % 3 != 0)
            expected.push_back(&instances[i]);
    EXPECT_EQ(Bound(mGroup), expected);
    EXPECT_EQ(Bound(other), (std::vector<LightGroupInstance*>{&instances[0], &instances[3], &instances[6]}));

    // Removing shifts the later elements down by assignment.
    instances.RemoveElement(0);
    EXPECT_EQ(Bound(other).size(), 2u);
    EXPECT_EQ(Bound(mGroup).size(), 6u);
    for (LightGroupInstance* bound : Bound(other))
        EXPECT_EQ(bound->groupName, Symbol("torch"));
    for (LightGroupInstance* bound : Bound(mGroup))
        EXPECT_EQ(bound->groupName, Symbol("default"));

    // Destroying the elements has to take them off the lists, or the groups would point into freed
    // memory.
    instances.Clear();
    EXPECT_TRUE(Bound(mGroup).empty());
    EXPECT_TRUE(Bound(other).empty());
}

TEST_F(LightGroupInstanceTest, ADeletedGroupUnbindsItsInstances)
{
    // Made on the heap because the group has to end before the instance does.
    LightGroup* group = LightGroup::Create(Symbol("torch"));
    ASSERT_NE(group, nullptr);
    LightInstance& light = MakeLight(LightType::ePointLight);
    LightGroupInstance instance;
    instance.SetGroup(group);
    group->AddLight(&light);
    instance.slots[2] = {&light, 0.5f};
    // The light itself lives on in the fixture; what must go are the instance's pointers to the
    // group and to the light.
    LightGroup::Delete(group);
    EXPECT_EQ(instance.group, nullptr);
    EXPECT_EQ(instance.slots[2].mpLight, nullptr);
    EXPECT_EQ(instance.slots[2].mWeight, 0.0f);
}

TEST_F(LightGroupInstanceTest, ShadowAndSpotQueriesFollowTypeAndSwitch)
{
    EXPECT_EQ(mGroup.FindShadowCastingLight(), nullptr);
    EXPECT_FALSE(mGroup.HasShadowCastingLight());
    EXPECT_FALSE(mGroup.HasSpotLight());
    LightInstance& point = MakeLight(LightType::ePointLight);
    LightInstance& darkCaster = MakeLight(LightType::eDirectionalShadows, false);
    LightInstance& darkSpot = MakeLight(LightType::eSpotLight, false);
    LightInstance& multiply = MakeLight(LightType::eSpotLightMultiply);
    for (LightInstance* light : {&point, &darkCaster, &darkSpot, &multiply})
        mGroup.AddLight(light);
    EXPECT_TRUE(mGroup.HasShadowCastingLight()) << "whether it is on does not matter";
    EXPECT_EQ(mGroup.FindShadowCastingLight(), nullptr) << "but only a light that is on is found";
    LightInstance& caster = MakeLight(LightType::ePointShadows);
    mGroup.AddLight(&caster);
    EXPECT_EQ(mGroup.FindShadowCastingLight(), &caster);
    EXPECT_TRUE(mGroup.HasSpotLight());

    // Starts with a light that is no spot. Afterwards the size is 2 and not 3, so collecting
    // replaces the contents instead of adding to them.
    DCArray<LightInstance*> spots;
    spots.Add(&point);
    mGroup.CollectSpotLights(spots);
    ASSERT_EQ(spots.GetSize(), 2);
    EXPECT_EQ(spots[0], &darkSpot) << "collected whether on or not";
    EXPECT_EQ(spots[1], &multiply);
}

TEST_F(LightGroupInstanceTest, LightSetsFollowCreationOrder)
{
    // Made from the last slot back, so addresses and creation disagree.
    std::optional<LightInstance> lights[3];
    // Creation runs 2, 1, 0 while addresses run 0, 1, 2, so a set sorted by address would fail the
    // comparison. Light 0 is inserted twice below and must be listed once.
    for (int i = 2; i >= 0; --i)
        lights[i].emplace();
    LightGroupInstance instance;
    for (int i : {0, 2, 1, 0})
        instance.otherLights.insert(&*lights[i]);
    std::vector<LightInstance*> order(instance.otherLights.begin(), instance.otherLights.end());
    EXPECT_EQ(order, (std::vector<LightInstance*>{&*lights[2], &*lights[1], &*lights[0]}));
}

} // namespace
