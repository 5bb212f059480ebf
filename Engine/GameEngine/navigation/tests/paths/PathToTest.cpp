/*
 * Checks how an agent comes by its path-to module, how property keys reach the module's fields,
 * and where one agent stands to use another. The agents get the module by inheriting its schema
 * set, and it is attached when the scene is initialized, so the tests build the agents first, call
 * Initialize and only then ask for the module. Later key changes go through the agent's properties
 * and are read back from the module's fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../cameras/CameraTestSupport.h"
#include "meta/MathTypeDescriptions.h"
#include "navigation/paths/PathTo.h"

namespace {

// Scenes whose agents may inherit the module files the schema tool writes
// (the navigation library's among them).
class PathToTest : public camera_test::CameraTest {
protected:
    // An agent of the scene, with the path-to module or without; it is set
    // up when the scene is.
    Ptr<Agent> Walker(Scene& scene, const std::string& name, bool module)
    {
        std::vector<Handle<PropertySet>> parents;
        if (module)
            parents.push_back(AgentModules::GetHandle(AgentModules::ePathTo));
        // The agent's own set is created with the schema set as its parent; with an empty parent
        // list the agent ends up without a PathTo.
        return MakeAgent(scene, name, &NewSceneSet(name, parents));
    }

    // Replaces both position and rotation: leaving out the rotation resets it to the default
    // instead of keeping the one set before.
    static void Put(Agent& agent, const Vector3& position, const Quaternion& rotation = Quaternion())
    {
        agent.GetNode()->SetLocalPosition(position);
        agent.GetNode()->SetLocalRotation(rotation);
        agent.GetNode()->Invalidate();
    }
};

TEST_F(PathToTest, TheSchemaFileHoldsTheKeysWithTheirDefaults)
{
    PropertySet* schema = AgentModules::GetHandle(AgentModules::ePathTo).GetObject();
    ASSERT_NE(schema, nullptr);
    // One key more than the five values that PathTo holds as fields, because the script-enforced
    // key has no field.
    EXPECT_EQ(schema->GetNumKeys(false), 6);
    bool enforced = false, enabled = false;
    // Each variable starts at a value other than the default expected below, so a lookup that
    // leaves it untouched cannot pass for a good one.
    float traveled = -1.0f, maxLength = 0.0f, radius = 0.0f;
    Vector3 direction;
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Enable Path To (script-enforced)"), enforced, 0));
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Enable Pathing"), enabled, 0));
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Distance Traveled"), traveled, 0));
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Max Path Length"), maxLength, 0));
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Walk Radius"), radius, 0));
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Use Direction"), direction, 0));
    EXPECT_TRUE(enforced);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(traveled, 0.0f);
    EXPECT_EQ(maxLength, 1000.0f);
    EXPECT_EQ(radius, 0.5f);
    EXPECT_EQ(direction, Vector3(0, 0, 1));
}

TEST_F(PathToTest, AnAgentInheritingTheModuleGetsItWithTheSchemasValues)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> walker = Walker(scene, "walker", true);
    Ptr<Agent> plain = Walker(scene, "plain", false);
    scene.Initialize();
    EXPECT_EQ(PathTo::GetPathTo(*plain), nullptr);
    const PathTo* module = PathTo::GetPathTo(*walker);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->mpAgent, walker);
    EXPECT_TRUE(module->mEnablePathing);
    EXPECT_EQ(module->mDistanceTraveled, 0.0f);
    EXPECT_EQ(module->mMaxPathLength, 1000.0f);
    EXPECT_EQ(module->mRadius, 0.5f);
    EXPECT_EQ(module->mUseDir, Vector3(0, 0, 1));
}

TEST_F(PathToTest, TheCameraIsAttachedBeforeThePathTo)
{
    Scene& scene = NewScene("A.scene");
    // The path-to set is listed before the camera's, so the order checked below cannot simply be
    // the order of the parents.
    Ptr<Agent> agent = MakeAgent(scene, "both",
                                 &NewSceneSet("both", {AgentModules::GetHandle(AgentModules::ePathTo),
                                                       AgentModules::GetHandle(AgentModules::eCamera)}));
    scene.Initialize();
    const std::vector<std::string> names = ModuleNames(*agent);
    const auto camera = std::find(names.begin(), names.end(), "Camera");
    const auto pathTo = std::find(names.begin(), names.end(), "PathTo");
    ASSERT_NE(pathTo, names.end());
    // The order of the names is compared by iterator. A missing camera fails here too, since its
    // iterator would be the end, which is not less than that of the path-to.
    EXPECT_LT(camera, pathTo);
}

TEST_F(PathToTest, EachKeyChangeReachesItsField)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> walker = Walker(scene, "walker", true);
    scene.Initialize();
    // The reference is taken once, before the changes, so each new value has to arrive in this
    // same module object.
    const PathTo& module = *PathTo::GetPathTo(*walker);
    SetKey(*walker, "Enable Pathing", false);
    EXPECT_FALSE(module.mEnablePathing);
    SetKey(*walker, "Distance Traveled", 12.5f);
    EXPECT_EQ(module.mDistanceTraveled, 12.5f);
    SetKey(*walker, "Max Path Length", 3.0f);
    EXPECT_EQ(module.mMaxPathLength, 3.0f);
    SetKey(*walker, "Walk Radius", 0.25f);
    EXPECT_EQ(module.mRadius, 0.25f);
    SetKey(*walker, "Use Direction", Vector3(1, 0, 0));
    EXPECT_EQ(module.mUseDir, Vector3(1, 0, 0));
    // A value of another type leaves the field as it was.
    SetKey(*walker, "Walk Radius", String("wide"));
    EXPECT_EQ(module.mRadius, 0.25f);
    // The script-enforced key has no field and changes none.
    SetKey(*walker, "Enable Path To (script-enforced)", false);
    EXPECT_FALSE(module.mEnablePathing);
    EXPECT_EQ(module.mMaxPathLength, 3.0f);
}

TEST_F(PathToTest, AKeyAScriptChangedHoldsWhenTheAgentIsSetUp)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> agent =
        MakeAgent(scene, "walker", &NewSceneSet("walker", {AgentModules::GetHandle(AgentModules::ePathTo)}));
    // At this point the module is not yet attached, so no change notification can reach it. The 7
    // has to be read from the agent's properties at set-up, in place of the schema's 1000.
    agent->GetAgentProps()->SetKeyValue(Symbol("Max Path Length"), 7.0f, true);
    scene.Initialize();
    EXPECT_EQ(PathTo::GetPathTo(*agent)->mMaxPathLength, 7.0f);
}

TEST_F(PathToTest, TheUsePositionLiesTheTwoRadiiAlongTheTargetsTurnedUseDirection)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> user = Walker(scene, "user", true);
    Ptr<Agent> plainUser = Walker(scene, "plainUser", false);
    Ptr<Agent> target = Walker(scene, "target", true);
    Ptr<Agent> plainTarget = Walker(scene, "plainTarget", false);
    scene.Initialize();
    // A quarter turn about +y takes the forward (0, 0, 1) to (1, 0, 0).
    const Quaternion quarter(Vector3(0, 1, 0), 1.5707964f);
    Put(*target, Vector3(2, 0, 3), quarter);
    Put(*plainTarget, Vector3(-1, 0, 0), quarter);
    SetKey(*user, "Walk Radius", 0.5f);
    // The position is the target's, moved along its turned direction by the sum of the radii that
    // exist. First row: the target at x = 2 faces +x, so 2 + 0.5 + 0.5 = 3. With (0, 0, -4) the
    // turned direction is -x and its length is ignored: 2 - 1 = 1. Without the user's module the
    // target's 1.5 counts alone, giving 3.5; without the target's module the user's 0.5 does,
    // giving -1 + 0.5 = -0.5. A null user or a null target gives the origin.
    const struct {
        const char* what;
        Vector3 useDirection;
        float targetRadius;
        Ptr<Agent> user, target;
        Vector3 position;
    } cases[] = {
        {"two radii of 0.5 along the turned forward", {0, 0, 1}, 0.5f, user, target, {3, 0, 3}},
        {"a use direction of any length counts by its direction", {0, 0, -4}, 0.5f, user, target, {1, 0, 3}},
        {"a user without the module adds nothing", {0, 0, 1}, 1.5f, plainUser, target, {3.5f, 0, 3}},
        {"a use direction of no length: the target's front", {0, 0, 0}, 1.0f, user, target, {3.5f, 0, 3}},
        {"a target without the module: its front, no radius", {0, 0, 1}, 0.5f, user, plainTarget, {-0.5f, 0, 0}},
        {"no agents", {0, 0, 1}, 0.5f, Ptr<Agent>(), target, {0, 0, 0}},
        {"no target", {0, 0, 1}, 0.5f, user, Ptr<Agent>(), {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is shared by the cases, so both keys are written again for each one;
        // otherwise a row would run with the values of the row before it.
        SetKey(*target, "Use Direction", c.useDirection);
        SetKey(*target, "Walk Radius", c.targetRadius);
        const Vector3 position = PathTo::GetUsePosition(c.user, c.target);
        EXPECT_NEAR(position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(position.y, c.position.y, 1e-5f);
        EXPECT_NEAR(position.z, c.position.z, 1e-5f);
    }
}

} // namespace
