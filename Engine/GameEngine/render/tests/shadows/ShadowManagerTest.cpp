// The shadow manager of a scene: which lights and casters get maps, the
// pool of eight, the cameras and when the set is rebuilt.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "render/targets/Z6RenderTarget.h"
#include "render/targets/Z6ZBuffer.h"
#include "render/tests/shadows/ShadowTestSupport.h"

namespace {

using shadow_test::TestCaster;

// Adds a per-light count of maps to the shared fixture, whose Update() records the maps only when
// the manager reports that there are some to draw.
class ShadowManagerTest : public shadow_test::ShadowTest {
protected:
    std::vector<size_t> MapsPerLight()
    {
        std::vector<size_t> counts;
        std::vector<Z6RenderTarget*> maps;
        std::vector<LightInstance*> lights;
        Manager().GetShadowLights(lights);
        for (LightInstance* light : lights) {
            // The same vector serves every light because GetLightTargets replaces its contents. If
            // it appended, two lights with three maps each would be counted as 3 and 6.
            EXPECT_TRUE(Manager().GetLightTargets(light, maps));
            counts.push_back(maps.size());
        }
        return counts;
    }
};

// Maps are handed out light by light, and within a light caster by caster, until eight are taken.
// Three lights with three casters want nine, so the last light ends with two; a single light with
// nine casters gets eight.
TEST_F(ShadowManagerTest, EachLightGetsAMapPerCasterUntilThePoolOfEightIsUsed)
{
    struct Case {
        int lights;
        int casters;
        std::vector<size_t> mapsPerLight;
    };
    // Two lights with three casters each use six maps; a third light gets
    // the two left and its third caster none.
    const Case cases[] = {
        {1, 1, {1}},
        {2, 3, {3, 3}},
        {3, 3, {3, 3, 2}},
        {1, 9, {8}},
    };
    // Runs on over all cases, so no two lights of the test share a name.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lights << " lights x " << c.casters << " casters");
        std::vector<LightInstance*> lights;
        // Even lights are directional and odd ones point lights, so a case with several lights
        // mixes both kinds in one pool.
        for (int i = 0; i < c.lights; ++i)
            lights.push_back(&MakeLight(("Light" + std::to_string(serial++)).c_str(),
                                        i % 2 ? LightType::ePointShadows : LightType::eDirectionalShadows));
        // Held by pointer so that a caster keeps its address while the vector grows; the recorded
        // calls are compared by address below.
        std::vector<std::unique_ptr<TestCaster>> casters;
        for (int i = 0; i < c.casters; ++i)
            casters.push_back(std::make_unique<TestCaster>(TheScene(), std::vector<const char*>{"default"}));

        // Recording appends, so calls left from the case before would upset the count.
        mMaps.mCalls.clear();
        ASSERT_TRUE(Update());
        EXPECT_EQ(MapsPerLight(), c.mapsPerLight);

        // Every map is drawn once, by the light's camera of its caster, into
        // its own 512 x 512 target over the one shared depth buffer.
        std::vector<Z6RenderTarget*> all;
        ASSERT_TRUE(Manager().GetShadowTargets(all));
        ASSERT_EQ(mMaps.mCalls.size(), all.size());
        std::set<Z6RenderTarget*> distinct(all.begin(), all.end());
        EXPECT_EQ(distinct.size(), all.size());
        // Counts on across the lights while i restarts for each. In the third case the last light
        // starts at call 6 and owns calls 6 and 7.
        size_t call = 0;
        for (size_t l = 0; l < lights.size(); ++l) {
            for (size_t i = 0; i < c.mapsPerLight[l]; ++i, ++call) {
                const auto& drawn = mMaps.mCalls[call];
                EXPECT_EQ(drawn.caster, casters[i].get());
                // The index of a light's shadow camera is the index of the caster it draws.
                EXPECT_EQ(drawn.camera, lights[l]->GetShadowCamera(uint32_t(i)));
                EXPECT_EQ(drawn.target, all[call]);
                EXPECT_EQ(drawn.target->GetWidth(), 512);
                EXPECT_EQ(drawn.target->GetKind(), Z6RenderTarget::eKindDepthPoint);
                EXPECT_EQ(drawn.depthBuffer, Manager().depthBuffer);
                EXPECT_EQ(drawn.depthBuffer->GetWidth(), 512);
            }
        }

        // The maps are lent for the frame only.
        Manager().ReleaseShadowTargets();
        EXPECT_TRUE(RenderTargetPool::AllFree());
        EXPECT_EQ(Manager().depthBuffer, nullptr);
        // After the release the query fails and also empties the vector, so a caller is not left
        // holding maps that went back to the pool.
        EXPECT_FALSE(Manager().GetShadowTargets(all));
        EXPECT_TRUE(all.empty());

        // Casters and lights both go before the next case, which counts on a scene holding only
        // its own.
        casters.clear();
        for (LightInstance* light : lights) {
            Ptr<Agent> agent = light->GetAgent();
            Agent::DestroyAgent(agent);
        }
    }
}

TEST_F(ShadowManagerTest, OnlyTurnedOnShadowLightsOfACastersFirstGroupCast)
{
    struct Case {
        const char* name;
        int32_t type;
        bool turnedOn;
        bool castShadows;
        std::vector<const char*> casterGroups;
        bool drawn;
    };
    // A caster uses the first of its group names that exists in the scene, even if that group has
    // no lights. With "missing", "other", "default" the search stops at "other", so the light in
    // "default" is not reached. With "missing", "default", "other" it stops at "default" and the
    // map is drawn.
    const Case cases[] = {
        {"directional", LightType::eDirectionalShadows, true, true, {"default"}, true},
        {"point", LightType::ePointShadows, true, true, {"default"}, true},
        {"point turned off", LightType::ePointShadows, false, true, {"default"}, false},
        {"plain point", LightType::ePointLight, true, true, {"default"}, false},
        {"caster off", LightType::eDirectionalShadows, true, false, {"default"}, false},
        {"no such group", LightType::eDirectionalShadows, true, true, {"missing"}, false},
        {"later group skipped", LightType::eDirectionalShadows, true, true, {"missing", "other", "default"}, false},
        {"first existing group", LightType::eDirectionalShadows, true, true, {"missing", "default", "other"}, true},
    };
    // Makes the group exist while no light is put in it, which the two cases with several names
    // depend on.
    TheScene().GetLightGroup(Symbol("other"), true);
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightInstance& light = MakeLight(("Light" + std::to_string(serial++)).c_str(), c.type);
        light.SetTurnedOn(c.turnedOn);
        TestCaster caster(TheScene(), c.casterGroups);
        caster.mbCastShadows = c.castShadows;
        mMaps.mCalls.clear();
        EXPECT_EQ(Update(), c.drawn);
        EXPECT_EQ(mMaps.mCalls.size(), c.drawn ? 1u : 0u);
        std::vector<LightInstance*> lights;
        EXPECT_EQ(Manager().GetShadowLights(lights), c.drawn);
        Manager().ReleaseShadowTargets();
        Ptr<Agent> agent = light.GetAgent();
        Agent::DestroyAgent(agent);
        // A clean slate for the next case, whose objects may take these addresses.
        Manager().shadowLights.clear();
        Manager().casters.clear();
        Manager().lightList.clear();
    }
}

// The test caster's alpha is -1 unless set, and a caster left that way gets the full factor of 1;
// the value 0.5 is passed on as it is.
TEST_F(ShadowManagerTest, ACastersAlphaIsItsCamerasShadowFactor)
{
    LightInstance& light = MakeLight("Sun", LightType::eDirectionalShadows);
    TestCaster opaque(TheScene(), {"default"});
    TestCaster faded(TheScene(), {"default"});
    faded.mAlpha = 0.5f;
    ASSERT_TRUE(Update());
    EXPECT_EQ(light.GetShadowCamera(0)->GetShadowFactor(), 1.0f);
    EXPECT_EQ(light.GetShadowCamera(1)->GetShadowFactor(), 0.5f);
    // The fixture's teardown expects every pooled target to be free, so a test that got maps has
    // to give them back.
    Manager().ReleaseShadowTargets();
}

// The valid flags serve as a probe for a rebuild. The test clears them, runs a frame and looks
// again: a rebuild sets them all, while an unchanged set leaves them cleared.
TEST_F(ShadowManagerTest, ChangingCastersOrLightsRebuildsAndMarksTheCamerasValid)
{
    LightInstance& light = MakeLight("Sun", LightType::eDirectionalShadows);
    auto first = std::make_unique<TestCaster>(TheScene(), std::vector<const char*>{"default"});
    // One whole frame: the maps are lent, recorded and given back, so that the next update starts
    // with a free pool.
    const auto frame = [&] {
        const bool drawn = Update();
        Manager().ReleaseShadowTargets();
        return drawn;
    };
    const auto invalidate = [&] {
        for (uint32_t i = 0; i < 8; ++i)
            light.SetShadowCameraValid(i, false);
    };
    // Looks at all eight cameras however few casters there are, since a rebuild marks the unused
    // ones too.
    const auto allValid = [&] {
        for (uint32_t i = 0; i < 8; ++i)
            if (!light.IsShadowCameraValid(i))
                return false;
        return true;
    };
    ASSERT_TRUE(frame());
    EXPECT_TRUE(allValid());

    // Nothing changed: the set stays as it is.
    invalidate();
    ASSERT_TRUE(frame());
    EXPECT_FALSE(allValid());

    // A caster more.
    TestCaster second(TheScene(), {"default"});
    // The flags are still cleared from the step before, so finding them set can only come from
    // this frame.
    ASSERT_TRUE(frame());
    EXPECT_TRUE(allValid());
    EXPECT_EQ(Manager().shadowLights[0].casters.size(), 2u);

    // A caster less.
    invalidate();
    first.reset();
    ASSERT_TRUE(frame());
    EXPECT_TRUE(allValid());
    EXPECT_EQ(Manager().shadowLights[0].casters, (std::vector<RenderObjectInterface*>{&second}));

    // A second light turned off and on again changes the light list each time.
    LightInstance& moon = MakeLight("Moon", LightType::ePointShadows);
    ASSERT_TRUE(frame());
    EXPECT_EQ(Manager().shadowLights.size(), 2u);
    moon.SetTurnedOn(false);
    invalidate();
    ASSERT_TRUE(frame());
    // These are the first light's cameras, although only the second light changed: a rebuild
    // covers every light in the set.
    EXPECT_TRUE(allValid());
    EXPECT_EQ(Manager().shadowLights.size(), 1u);
    invalidate();
    moon.SetTurnedOn(true);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(allValid());

    // No light left on: nothing drawn, nothing stored changes.
    light.SetTurnedOn(false);
    moon.SetTurnedOn(false);
    invalidate();
    EXPECT_FALSE(frame());
    // The list still holds both lights although nothing was drawn, so whether a frame has shadows
    // must be taken from the update's result and not from this list.
    EXPECT_EQ(Manager().shadowLights.size(), 2u);
    EXPECT_FALSE(allValid());
    // Both lights go back on so that the hidden agent is the only possible reason for the failure
    // below.
    light.SetTurnedOn(true);
    moon.SetTurnedOn(true);

    // A hidden caster's agent takes it out of the set.
    Ptr<Agent> holder = MakeAgent(TheScene(), "Holder");
    // This is the one caster left, so hiding its agent leaves nothing to draw. Until here it had
    // no agent at all and still cast.
    second.mpAgent = holder;
    holder->mbHidden = true;
    EXPECT_FALSE(frame());
}

TEST_F(ShadowManagerTest, ACastersSphereIsScaledAndPlacedInTheWorld)
{
    Ptr<Agent> agent = MakeAgent(TheScene(), "Box");
    agent->GetNode()->SetLocalPosition(Vector3(10.0f, 0.0f, 0.0f));
    TestCaster caster(TheScene(), {"default"});
    caster.mpAgent = agent;
    caster.mSphere = Sphere(Vector3(0.0f, 1.0f, 0.0f), 2.0f);
    struct Case {
        float scale;
        Vector3 axisScale;
        float radius;
    };
    // A scale other than 1 gets a margin of 1.3.
    const Case cases[] = {
        {1.0f, {1.0f, 1.0f, 1.0f}, 2.0f},
        {2.0f, {1.0f, 1.0f, 1.0f}, 2.0f * 2.0f * 1.3f},
        {1.0f, {0.5f, 3.0f, 1.0f}, 2.0f * 3.0f * 1.3f},
    };
    for (const Case& c : cases) {
        caster.mScale = c.scale;
        caster.mAxisScale = c.axisScale;
        const Sphere sphere = ShadowManager::GetCasterBoundingSphere(caster, nullptr);
        EXPECT_FLOAT_EQ(sphere.mRadius, c.radius) << c.scale;
        // The same in each case: the agent's place plus the sphere's own centre, whose offset of 1
        // is not scaled.
        EXPECT_EQ(sphere.mCenter, Vector3(10.0f, 1.0f, 0.0f));
    }

    // With the root bone the frame driver hands over, the centre follows the
    // bone's displacement from its rest place.
    Ptr<Agent> bone = MakeAgent(TheScene(), "Bone");
    bone->GetNode()->SetLocalPosition(Vector3(3.0f, 4.0f, 5.0f));
    ShadowCasterRoot root{&caster, bone->GetNode(), Transform()};
    // The rest place has to be set before the array below is filled, because the array takes a
    // copy.
    root.mRest.mTrans = Vector3(0.0f, 0.5f, 0.0f);
    // The loop left an axis scale of 3 behind, which would make the radius 7.8 instead of 2.
    caster.mScale = 1.0f;
    caster.mAxisScale = Vector3(1.0f, 1.0f, 1.0f);
    // The blank first entry shows that the search goes by caster and does not just take the front.
    // The result points into this array, so it is good only while the array lives.
    const ShadowCasterRoot roots[] = {ShadowCasterRoot{}, root};
    ASSERT_EQ(ShadowManager::FindRoot(roots, caster), &roots[1]);
    EXPECT_EQ(ShadowManager::FindRoot({}, caster), nullptr);
    const Sphere sphere = ShadowManager::GetCasterBoundingSphere(caster, &roots[1]);
    // The bone moved by (3, 4, 5) - (0, 0.5, 0) = (3, 3.5, 5), and the sphere's centre (0, 1, 0)
    // is added to that. The agent's own x of 10 plays no part.
    EXPECT_EQ(sphere.mCenter, Vector3(3.0f, 4.5f, 5.0f));
    EXPECT_FLOAT_EQ(sphere.mRadius, 2.0f);
}

TEST_F(ShadowManagerTest, WithoutCastersOrLightsNothingIsDrawnAndNoTargetIsTaken)
{
    EXPECT_FALSE(Update());
    TestCaster caster(TheScene(), {"default"});
    // A caster alone is not enough, as the scene has no light yet.
    EXPECT_FALSE(Update());
    std::vector<Z6RenderTarget*> maps{nullptr};
    EXPECT_FALSE(Manager().GetShadowTargets(maps));
    // A null light is answered with false.
    EXPECT_FALSE(Manager().GetLightTargets(nullptr, maps));
    EXPECT_TRUE(mMaps.mCalls.empty());
    EXPECT_TRUE(RenderTargetPool::AllFree());
}

TEST_F(ShadowManagerTest, TheDeviceFindsTheMapsOfTheFirstVisibleSceneThatHasThem)
{
    MakeLight("Sun", LightType::eDirectionalShadows);
    TestCaster first(TheScene(), {"default"});
    TestCaster second(TheScene(), {"default"});
    ASSERT_TRUE(Update());
    std::vector<Z6RenderTarget*> maps;
    ASSERT_TRUE(Manager().GetShadowTargets(maps));
    EXPECT_EQ(RenderDevice::GetShadowLightMap(0), maps[0]);
    EXPECT_EQ(RenderDevice::GetShadowLightMap(1), maps[1]);
    // Two casters under one light make two maps, so index 2 is past the end and gives null.
    EXPECT_EQ(RenderDevice::GetShadowLightMap(2), nullptr);
    TheScene().SetHidden(true);
    // The manager still holds its maps here; hiding the scene is enough to make the device pass it
    // over.
    EXPECT_EQ(RenderDevice::GetShadowLightMap(0), nullptr);
    TheScene().SetHidden(false);
    Manager().ReleaseShadowTargets();
}

} // namespace
