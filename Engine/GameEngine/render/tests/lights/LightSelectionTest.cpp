/*
 * Tests which lights an object receives: the four weighted slots, the overflow list, the
 * directional lights and the local ambient light. Each test fills one light group, runs the update
 * on an instance bound to it and reads the result from that instance. The instance carries state
 * from one update to the next, since the light in its first slot has an advantage in the following
 * one. Tests that update repeatedly therefore empty that slot wherever the earlier winner must not
 * count.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/lights/LightSelection.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"

namespace {

// Lights without agents, placed by hand, in one group with one bound
// instance whose sphere sits at the origin. Every light starts white at the
// object's centre, where attenuation is 1 and facing 0.25, so a point
// light's score is intensity / 4.
class LightSelectionTest : public testing::Test {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        // The limit flag lives in the device state rather than in the fixture, so it is saved here
        // and put back in TearDown; a test that switches it on would otherwise affect later ones.
        mSavedLimits = RenderDevice::State().mLegacyLightLimits;
        mTestDevice.State().mLegacyLightLimits = false;
        mInstance.groupName = mGroup.mName;
        mInstance.SetGroup(&mGroup);
    }
    void TearDown() override { mTestDevice.State().mLegacyLightLimits = mSavedLimits; }

    LightInstance& Light(int32_t type, float intensity, bool key = false, Vector3 position = {})
    {
        // The tests hold references to earlier lights and the group is handed their addresses, so
        // adding a light must not move the others.
        LightInstance& light = mLights.emplace_back();
        light.mLightType = LightType(type);
        light.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        light.mIntensity = intensity;
        light.mbKeyLight = key;
        light.mMaxDistance = 10.0f;
        light.mWorldTransform.mTrans = position;
        mGroup.AddLight(&light);
        return light;
    }
    // Undoes the facing factor of 0.25: a wanted score of 3 needs intensity 12.
    LightInstance& Point(float score, bool key = false) { return Light(LightType::ePointLight, score * 4.0f, key); }

    // The viewer stands at the object's centre unless a test moves it.
    void Update(const Vector3& eye = {}) { UpdateInstanceLights(mInstance, nullptr, Transform(), eye, false); }

    // Has one entry for each slot, null where the slot is empty.
    std::vector<LightInstance*> SlotLights() const
    {
        std::vector<LightInstance*> lights;
        for (const LightGroupInstance::Slot& slot : mInstance.slots)
            lights.push_back(slot.mpLight);
        return lights;
    }
    std::vector<float> Weights() const
    {
        std::vector<float> weights;
        for (const LightGroupInstance::Slot& slot : mInstance.slots)
            weights.push_back(slot.mWeight);
        return weights;
    }
    static std::vector<LightInstance*> Listed(const LightGroupInstance::LightSet& set)
    {
        return std::vector<LightInstance*>(set.begin(), set.end());
    }

    bool mSavedLimits = true;
    // A deque keeps its elements in place when it grows at the end, which a vector would not.
    std::deque<LightInstance> mLights;
    LightGroup mGroup{Symbol("default")};
    LightGroupInstance mInstance;
};

// The point lights are added out of score order, so the expected slot order can only come from
// ranking.
TEST_F(LightSelectionTest, SlotsWithAndWithoutTheLegacyLimits)
{
    LightInstance& p4 = Point(4.0f);
    LightInstance& p05 = Point(0.5f);
    LightInstance& p2 = Point(2.0f);
    LightInstance& p1 = Point(1.0f);
    LightInstance& p3 = Point(3.0f);
    LightInstance& sun = Light(LightType::eDirectional, 1.0f);
    LightInstance& moon = Light(LightType::eDirectional, 2.0f);
    LightInstance& simple = Light(LightType::ePointLightSimple, 1.0f);

    Update();
    EXPECT_EQ(SlotLights(), (std::vector<LightInstance*>{&p4, &p3, &p2, &p1}));
    const std::vector<float> weights = Weights();
    EXPECT_EQ(weights[0], 1.0f);
    EXPECT_EQ(weights[2], 1.0f);
    // The fade is (fourth - fifth) / (third - fifth), with scores 2, 1 and 0.5: 0.5 / 1.5, about
    // 0.33. The weight thus reaches 0 as the fourth light drops to the fifth's score, where the
    // two would swap.
    EXPECT_NEAR(weights[3], (1.0f - 0.5f) / (2.0f - 0.5f), 1e-6f) << "the fourth slot fades towards the fifth";
    EXPECT_EQ(Listed(mInstance.otherLights), (std::vector<LightInstance*>{&p05, &simple}));
    // Without the limits directional lights keep the group's order, the weaker sun before the
    // moon.
    EXPECT_EQ(Listed(mInstance.directionalLights), (std::vector<LightInstance*>{&sun, &moon}));

    mTestDevice.State().mLegacyLightLimits = true;
    // Makes the second selection start without a previous winner.
    mInstance.slots[0] = {};
    Update();
    // With the limits on, the fourth slot stays empty with weight 0, although p1 would qualify.
    EXPECT_EQ(SlotLights(), (std::vector<LightInstance*>{&p4, &p3, &p2, nullptr}));
    EXPECT_EQ(Weights(), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(mInstance.otherLights.empty()) << "no simple lights, no fourth point light";
    EXPECT_EQ(Listed(mInstance.directionalLights), std::vector<LightInstance*>{&moon}) << "the strongest only";
}

TEST_F(LightSelectionTest, KeyLightsComeFirstWhateverTheirScore)
{
    LightInstance& strong = Point(5.0f);
    LightInstance& weakKey = Point(0.1f, true);
    LightInstance& dimKeySun = Light(LightType::eDirectional, 0.1f, true);
    LightInstance& brightSun = Light(LightType::eDirectional, 3.0f);
    Update();
    EXPECT_EQ(SlotLights(), (std::vector<LightInstance*>{&weakKey, &strong, nullptr, nullptr}));
    mTestDevice.State().mLegacyLightLimits = true;
    Update();
    // Being a key light also decides the single directional place: 0.1 wins over 3.
    EXPECT_EQ(Listed(mInstance.directionalLights), std::vector<LightInstance*>{&dimKeySun});
    (void)brightSun;
}

TEST_F(LightSelectionTest, TheLastStrongestLightKeepsItsPlaceAgainstUpToTenTimesItsScore)
{
    LightInstance& holder = Point(1.0f);
    LightInstance& challenger = Point(9.0f);
    // Acts as the result of an earlier update: holder was the strongest light.
    mInstance.slots[0] = {&holder, 1.0f};
    Update();
    // 9 is less than ten times the holder's 1, so the holder stays first and the challenger goes
    // second.
    EXPECT_EQ(SlotLights()[0], &holder);
    EXPECT_EQ(SlotLights()[1], &challenger);

    // The score becomes 11, above the threshold of 10. The holder still sits in slot 0 from the
    // previous update.
    challenger.mIntensity = 11.0f * 4.0f;
    Update();
    EXPECT_EQ(SlotLights()[0], &challenger) << "past ten times the holder's score";
}

TEST_F(LightSelectionTest, TheFourthSlotFadeTakesAKeyBoundaryIntoAccount)
{
    struct Case {
        bool mKeys[5]; // of the records scoring 3, 2, 1.5, 1 and 0.5
        float mWeight;
    };
    // Without keys the weight is 0.5 / 1 = 0.5. With three keys the third score is replaced by the
    // fourth plus 0.1, giving 0.5 / 0.6, about 0.83.
    const Case cases[] = {
        {{false, false, false, false, false}, (1.0f - 0.5f) / (1.5f - 0.5f)},
        {{true, true, true, false, false}, (1.0f - 0.5f) / (1.0f + 0.1f - 0.5f)}, // key boundary before the fourth
        {{true, true, true, true, false}, 1.0f}, // the fifth differs in key from the fourth: no fade
    };
    for (const Case& c : cases) {
        // The group is emptied before the lights are destroyed, because it refers to them by
        // address.
        mGroup.mLights.Clear();
        mLights.clear();
        const float scores[5] = {3.0f, 2.0f, 1.5f, 1.0f, 0.5f};
        for (int i = 0; i < 5; ++i)
            Point(scores[i], c.mKeys[i]);
        // Slot 0 still refers to a light of the previous case, which is destroyed by now.
        mInstance.slots[0] = {};
        Update();
        EXPECT_NEAR(Weights()[3], c.mWeight, 1e-6f) << c.mKeys[2] << c.mKeys[3];
    }
}

TEST_F(LightSelectionTest, CandidatesRangeAndWrap)
{
    LightInstance& far = Light(LightType::ePointLight, 4.0f, false, Vector3(20.0f, 0.0f, 0.0f));
    far.mMaxDistance = 10.0f;
    mInstance.bounds.mRadius = 9.0f; // 20 - 9 = 11, past the range's end
    LightInstance& black = Point(1.0f);
    // Black is rejected only without colour correction, which is why there are two such lights.
    black.mColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    black.mColorCorrection = 0.5f;
    LightInstance& blackPlain = Point(1.0f);
    blackPlain.mColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    LightInstance& off = Point(3.0f);
    off.mbTurnedOn = false;
    LightInstance& negativeWrap = Point(5.0f);
    negativeWrap.mWrapAround = -0.5f;
    LightInstance& plain = Point(0.2f);
    Update();
    // The black light with colour correction is a candidate, scoring 0 like
    // the light with a negative wrap; equal scores keep the group's order.
    EXPECT_EQ(SlotLights(), (std::vector<LightInstance*>{&plain, &black, &negativeWrap, nullptr}));
    // One slot is still free and the overflow list is empty, so the missing lights were rejected
    // as candidates and did not merely lose on score.
    EXPECT_TRUE(mInstance.otherLights.empty());
    (void)blackPlain;
    (void)off;

    mInstance.bounds.mRadius = 11.0f; // 20 - 11 = 9: within reach, though attenuated to 0
    Update();
    // far, black and negativeWrap all score 0; far leads them because it was added first.
    EXPECT_EQ(SlotLights(), (std::vector<LightInstance*>{&plain, &far, &black, &negativeWrap}));
}

TEST_F(LightSelectionTest, FacingTheViewerRanksHigher)
{
    // Both lights have the same intensity and distance from the object, so only the viewer's side
    // can separate them.
    LightInstance& behind = Light(LightType::ePointLight, 4.0f, false, Vector3(0.0f, 0.0f, -1.0f));
    LightInstance& front = Light(LightType::ePointLight, 4.0f, false, Vector3(0.0f, 0.0f, 1.0f));
    Update(Vector3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(SlotLights()[0], &front);
    // Without this, front would keep the first slot unless behind scored more than ten times as
    // much.
    mInstance.slots[0] = {};
    Update(Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(SlotLights()[0], &behind);
}

TEST_F(LightSelectionTest, TheNearestLocalAmbientLightWinsAndTheEarlierOneATie)
{
    Light(LightType::eLocalAmbientLight, 1.0f, false, Vector3(5.0f, 0.0f, 0.0f));
    // The distances are 5, 2 and 2, so this light ties with the next one and wins by being added
    // earlier.
    LightInstance& near = Light(LightType::eLocalAmbientLight, 1.0f, false, Vector3(0.0f, 2.0f, 0.0f));
    Light(LightType::eLocalAmbientLight, 1.0f, false, Vector3(2.0f, 0.0f, 0.0f));
    Update();
    EXPECT_EQ(mInstance.ambientLight, &near);
    // Local ambient lights do not take up any of the slots.
    EXPECT_EQ(SlotLights(), (std::vector<LightInstance*>{nullptr, nullptr, nullptr, nullptr}));
}

TEST_F(LightSelectionTest, AnUnboundInstanceFindsItsGroupOnlyWhenItExists)
{
    LightGroupInstance loose;
    loose.groupName = Symbol("torch");
    // A leftover from an earlier update, which has to be cleared even though no group is found.
    loose.slots[0] = {&Point(1.0f), 1.0f};
    UpdateInstanceLights(loose, nullptr, Transform(), Vector3(), false);
    EXPECT_EQ(loose.group, nullptr);
    EXPECT_EQ(loose.slots[0].mpLight, nullptr) << "reset, with no lights";
}

} // namespace
