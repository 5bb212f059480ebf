/*
 * Checks the LightType names and the LightInstance module from its keys to its shadow cameras. A
 * test sets a property key on a light agent, then reads the field it lands in and asks which light
 * groups were told. For that the fixture binds one LightGroupInstance to each watched group, and
 * TakeMarks reads and clears their flags, so it must be called before a step to see the marks of
 * that step alone. Later tests cover position and direction, the effective colour, and the camera
 * agents that UpdateShadowCameras finds by name or makes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStreamMemory.h"
#include "meta/tests/SerializeThroughDescription.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"
#include "scene/lights/LightType.h"
#include "scene/seams/SceneRenderSeam.h"
#include "scene/tests/ModuleTestSupport.h"

namespace scene_test {
namespace {

TEST(LightTypeTest, TextNamesATypeWithoutRegardToCase)
{
    // mType is the value expected afterwards, so for a refused text it is the value the type had
    // before.
    struct Case {
        const char* mText;
        bool mbKnown;
        int32_t mType;
    };
    // Case is ignored but the rest must match in full: "Point Light " with a space at the end is
    // refused.
    const Case cases[] = {
        {"Directional", true, 0},
        {"point light", true, 1},
        {"LOCAL AMBIENT LIGHT", true, 2},
        {"Directional Casting Shadows", true, 3},
        {"spot light multiply", true, 6},
        {"Point Light Simple", true, 7},
        {"Torch", false, 4},
        {"Point Light ", false, 4},
        {"", false, 4},
        // Named, but never read from text.
        {"Ambient Point Light", false, 4},
        {"ambient directional light", false, 4},
    };
    for (const Case& c : cases) {
        // Starts at 4, which none of the accepted texts gives, so both a change and a value left
        // alone can be seen.
        LightType type(LightType::ePointShadows);
        String text(c.mText);
        const MetaOpResult result = PerformMetaOperation(&type, GetMetaClassDescription<LightType>(), nullptr,
                                                         eMetaOpFromString, &MetaOperation_FromString, &text);
        EXPECT_EQ(result != eMetaOp_Fail, c.mbKnown) << c.mText;
        EXPECT_EQ(type.mLightType, c.mType) << c.mText << ": a bad name leaves the value";
    }
    String name;
    LightType spot(LightType::eSpotLight);
    PerformMetaOperation(&spot, GetMetaClassDescription<LightType>(), nullptr, eMetaOpToString, &MetaOperation_ToString,
                         &name);
    EXPECT_EQ(name, String("Spot Light"));
}

// The name table holds ten names in value order: the eight kinds, then the
// two ambient names no light code uses.
TEST(LightTypeTest, TenNamesInValueOrder)
{
    // The index is the type's value. The last entry stands for 10, one past the table, where the
    // name must become empty.
    const char* const names[] = {"Directional",
                                 "Point Light",
                                 "Local Ambient Light",
                                 "Directional casting shadows",
                                 "Point casting shadows",
                                 "Spot Light",
                                 "Spot Light Multiply",
                                 "Point Light Simple",
                                 "Ambient Point Light",
                                 "Ambient Directional Light",
                                 ""};
    for (int32_t value = 0; value < 11; ++value) {
        LightType type(value);
        // Other text to begin with, so that the empty name for value 10 has to be written by the
        // operation.
        String name("unchanged");
        PerformMetaOperation(&type, GetMetaClassDescription<LightType>(), nullptr, eMetaOpToString,
                             &MetaOperation_ToString, &name);
        EXPECT_EQ(name, String(names[value])) << value;
    }
}

// A live scene with a light agent "Lamp"; one render-object binding per
// group the lights name shows which groups were marked.
class LightInstanceTest : public ModuleAgentTest {
protected:
    void TearDown() override
    {
        // The bindings are on the lists of groups that came from the scenes, so they leave before
        // the base fixture takes its own things down.
        mBindings.clear();
        ModuleAgentTest::TearDown();
    }

    Scene& LiveScene(const char* name = "A.scene")
    {
        Scene& scene = NewScene(name);
        scene.Initialize();
        return scene;
    }

    Agent& MakeLight(Scene& scene, const char* name, int32_t type = LightType::ePointLight,
                     std::vector<const char*> groups = {"default"})
    {
        Ptr<Agent> agent = MakeLightAgent(scene, name, type, groups);
        // Watching a group makes it if needed and binds an instance to it, so later changes to the
        // light's groups can be seen.
        for (const char* group : groups)
            Watch(scene, Symbol(group));
        // Throws away the marks from making the light and from the new bindings, which start out
        // marked. The test then sees just what it causes itself.
        TakeMarks();
        return *agent;
    }

    void Watch(Scene& scene, Symbol group)
    {
        // Two lights may name the same group, and a second binding would list it twice in
        // TakeMarks. Names alone are compared, so a group of the same name in another scene gets
        // no binding of its own.
        for (const auto& binding : mBindings)
            if (binding->groupName == group)
                return;
        auto binding = std::make_unique<LightGroupInstance>();
        binding->groupName = group;
        // With true a missing group is made, so there is something to bind to even if no light has
        // joined it yet.
        binding->SetGroup(scene.GetLightGroup(group, true));
        mBindings.push_back(std::move(binding));
    }

    // The watched groups whose instances were marked since the last call.
    std::vector<Symbol> TakeMarks()
    {
        // The order is the one in which the groups were first watched, so expected lists must name
        // them in that order.
        std::vector<Symbol> marked;
        for (const auto& binding : mBindings) {
            if (binding->lightsChanged)
                marked.push_back(binding->groupName);
            binding->lightsChanged = 0;
        }
        return marked;
    }

    // The agent must have a light module, because the pointer is used without a check.
    static LightInstance& LightOf(Agent& agent) { return *ModuleOf<LightInstance>(agent); }

    static std::vector<std::string> Members(Scene& scene, const char* group)
    {
        std::vector<std::string> names;
        // With false the question does not make the group. A group that is missing and one that is
        // empty both give an empty list.
        if (LightGroup* found = scene.GetLightGroup(Symbol(group), false))
            for (LightInstance* light : found->mLights)
                names.push_back(light->GetAgent()->GetName().ToStdString());
        return names;
    }

    std::vector<std::unique_ptr<LightGroupInstance>> mBindings;
};

TEST_F(LightInstanceTest, ElevenMembersInOrderAndTheAgentIsNotWritten)
{
    std::vector<std::string> members;
    // Follows the chain of member descriptions, whose order is also the order in the stream;
    // moving a member would make existing data unreadable.
    for (MetaMemberDescription* m = GetMetaClassDescription<LightInstance>()->mFirstMember; m; m = m->mNext)
        members.emplace_back(m->mName);
    EXPECT_EQ(members, (std::vector<std::string>{"mpAgent", "mColor", "mIntensity", "mDiffuseIntensity",
                                                 "mSpecularIntensity", "mMaxDistance", "mDimmer", "mColorCorrection",
                                                 "mLightType", "mGroups", "mbDynamicOnLightMap"}));

    LightInstance light;
    // These fractions are exact in binary, so the values read back can be compared without a
    // tolerance.
    light.mColor = Color(0.5f, 0.25f, 1.0f, 1.0f);
    light.mIntensity = 3.0f;
    light.mDiffuseIntensity = 0.5f;
    light.mSpecularIntensity = 0.25f;
    light.mMaxDistance = 9.0f;
    light.mDimmer = 0.75f;
    light.mColorCorrection = 0.125f;
    light.mLightType = LightType(LightType::eSpotLightMultiply);
    light.mGroups = {Symbol("torch"), Symbol("default")};
    light.mbDynamicOnLightMap = true;
    light.mMinDistance = 4.0f; // not a member: stays behind
    const std::vector<uint8_t> bytes = velmora_test::PayloadOf(light);

    LightInstance read;
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_EQ(velmora_test::SerializeThroughDescription(read, in), eMetaOp_Succeed);
    // All bytes must be used, or the reading and the writing side disagree about the members.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(read.mColor, light.mColor);
    EXPECT_EQ(read.mIntensity, 3.0f);
    EXPECT_EQ(read.mDiffuseIntensity, 0.5f);
    EXPECT_EQ(read.mSpecularIntensity, 0.25f);
    EXPECT_EQ(read.mMaxDistance, 9.0f);
    EXPECT_EQ(read.mDimmer, 0.75f);
    EXPECT_EQ(read.mColorCorrection, 0.125f);
    EXPECT_EQ(read.mLightType.mLightType, LightType::eSpotLightMultiply);
    EXPECT_EQ(read.mGroups, light.mGroups);
    EXPECT_TRUE(read.mbDynamicOnLightMap);
    // 1 is what a light has before any module set it up, so the 4 given above did not travel with
    // the bytes.
    EXPECT_EQ(read.mMinDistance, 1.0f);
    EXPECT_FALSE(read.GetAgent());
}

TEST_F(LightInstanceTest, SetUpTakesTheModuleDefaultsAndJoinsTheScene)
{
    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp");
    LightInstance& light = LightOf(lamp);
    EXPECT_EQ(light.mColor, Color(1, 1, 1, 1));
    EXPECT_EQ(light.mLightType.mLightType, LightType::ePointLight);
    // This value comes from the module's properties; a bare LightInstance has 1 here, as the test
    // above shows.
    EXPECT_FLOAT_EQ(light.mMinDistance, 0.01f);
    EXPECT_TRUE(light.mbTurnedOn);
    EXPECT_EQ(light.mSpotTextureScale, Vector2(1, 1));
    EXPECT_EQ(scene.GetLightInstances().GetHead(), &light);
    EXPECT_EQ(Members(scene, "default"), std::vector<std::string>{"Lamp"});

    Ptr<Agent> doomed(&lamp);
    // The scene's light list and the group both refer to the light, so both must drop it when its
    // agent goes.
    Agent::DestroyAgent(doomed);
    EXPECT_TRUE(scene.GetLightInstances().IsEmpty());
    EXPECT_EQ(Members(scene, "default"), std::vector<std::string>{});
}

TEST_F(LightInstanceTest, OnlyChangedValuesMarkTheGroups)
{
    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp", LightType::ePointLight, {"default", "torch"});
    const std::vector<Symbol> both = {Symbol("default"), Symbol("torch")};
    // The light already has an intensity of 1, so nothing changes and no group is told.
    SetKey(lamp, "Light Intensity", 1.0f);
    EXPECT_TRUE(TakeMarks().empty()) << "the current value sends nothing";
    SetKey(lamp, "Light Intensity", 2.0f);
    EXPECT_EQ(TakeMarks(), both);
    SetKey(lamp, "Light Max Distance", 7.0f);
    EXPECT_EQ(TakeMarks(), both);
    SetKey(lamp, "Light Spot Texture Rotate", 0.5f);
    EXPECT_TRUE(TakeMarks().empty()) << "the spot texture's transform tells nobody";
    // The value is stored all the same; what is left out is just the message to the groups.
    EXPECT_FLOAT_EQ(LightOf(lamp).mSpotTextureRotate, 0.5f);
}

TEST_F(LightInstanceTest, EveryKeyReachesItsFieldWithItsChangeCode)
{
    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp");
    LightInstance& light = LightOf(lamp);
    // One row per key: mSet writes the key to the agent, mStored looks at the field, and mCode
    // says whether the groups are to be told.
    struct Case {
        const char* mKey;
        std::function<void(Agent&)> mSet;
        std::function<bool(const LightInstance&)> mStored;
        int mCode; // 0: nobody is told
    };
    // Takes a pointer to the member, so one helper serves all float fields. The lambdas copy what
    // they use, since they run after the helper has returned.
    auto number = [](const char* key, float value, float LightInstance::*field, int code) {
        return Case{key, [=](Agent& agent) { SetKey(agent, key, value); },
                    [=](const LightInstance& l) { return l.*field == value; }, code};
    };
    // Has no code parameter: all the two-component keys describe the spot texture, and changing
    // that tells nobody.
    auto vector2 = [](const char* key, Vector2 value, Vector2 LightInstance::*field) {
        return Case{key, [=](Agent& agent) { SetKey(agent, key, value); },
                    [=](const LightInstance& l) { return l.*field == value; }, 0};
    };
    auto flag = [](const char* key, bool value, bool LightInstance::*field, int code) {
        return Case{key, [=](Agent& agent) { SetKey(agent, key, value); },
                    [=](const LightInstance& l) { return l.*field == value; }, code};
    };
    // Code 2 goes with the distances, the type, the key light and the on switch, code 1 with the
    // colour, the intensities and the other shading values. All rows run on the same light, so a
    // new row needs a value different from the one the light has by then, or no mark will come.
    const Case cases[] = {
        {"Light Color", [](Agent& agent) { SetKey(agent, "Light Color", Color(0.5f, 0.25f, 1, 1)); },
         [](const LightInstance& l) { return l.mColor == Color(0.5f, 0.25f, 1, 1); }, 1},
        number("Light Intensity", 3, &LightInstance::mIntensity, 1),
        number("Light Intensity Diffuse", 0.5f, &LightInstance::mDiffuseIntensity, 1),
        number("Light Intensity Specular", 0.25f, &LightInstance::mSpecularIntensity, 1),
        number("Light Max Distance", 9, &LightInstance::mMaxDistance, 2),
        number("Light Min Distance", 0.5f, &LightInstance::mMinDistance, 2),
        number("Light Dimmer", 0.75f, &LightInstance::mDimmer, 1),
        number("Light Color Correction", 0.5f, &LightInstance::mColorCorrection, 1),
        {"Light Type", [](Agent& agent) { SetKey(agent, "Light Type", LightType(LightType::eSpotLight)); },
         [](const LightInstance& l) { return l.mLightType.mLightType == LightType::eSpotLight; }, 2},
        flag("Light Key Light", true, &LightInstance::mbKeyLight, 2),
        flag("Dynamic on LightMap", true, &LightInstance::mbDynamicOnLightMap, 1),
        flag("Light Turned On", false, &LightInstance::mbTurnedOn, 2),
        number("Light Wrap Around", 0.5f, &LightInstance::mWrapAround, 1),
        number("Light Spot Inner Radius", 0.3f, &LightInstance::mSpotInnerRadius, 1),
        number("Light Spot Outer Radius", 0.8f, &LightInstance::mSpotOuterRadius, 1),
        vector2("Light Spot Texture Translate", Vector2(2, 3), &LightInstance::mSpotTextureTranslate),
        vector2("Light Spot Texture Scale", Vector2(4, 5), &LightInstance::mSpotTextureScale),
        vector2("Light Spot Texture Shear", Vector2(6, 7), &LightInstance::mSpotTextureShear),
        vector2("Light Spot Texture Shear Origin", Vector2(8, 9), &LightInstance::mSpotTextureShearOrigin),
        number("Light Spot Texture Rotate", 1.5f, &LightInstance::mSpotTextureRotate, 0),
        vector2("Light Spot Texture Rotate Origin", Vector2(1, 2), &LightInstance::mSpotTextureRotateOrigin),
        number("Light Ambient Occlusion", 0.6f, &LightInstance::mAmbientOcclusion, 1),
    };
    for (const Case& c : cases) {
        // Drops whatever the row before may have left.
        TakeMarks();
        c.mSet(lamp);
        EXPECT_TRUE(c.mStored(light)) << c.mKey;
        // Both codes mark the instances alike.
        const std::vector<Symbol> expected = c.mCode ? std::vector<Symbol>{Symbol("default")} : std::vector<Symbol>{};
        EXPECT_EQ(TakeMarks(), expected) << c.mKey;
    }
}

TEST_F(LightInstanceTest, WithoutATextureTypeTheSpotTextureIsNeitherWrittenNorTaken)
{
    PropertySet* module = ModuleFile(AgentModules::eLight).GetObject();
    ASSERT_NE(module, nullptr);
    // Makes sure the light's module file does not offer the key, so the handle set below is the
    // first value it gets.
    EXPECT_FALSE(module->ExistKey(Symbol("Light Spot Texture"), true));

    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp", LightType::eSpotLight);
    // The whole log text is compared below, so lines from making the light must go first.
    mCapture.Clear();
    SetKey(lamp, "Light Spot Texture", Handle<PropertySet>("beam.prop"));
    EXPECT_EQ(mCapture.Text(), "Light \"Lamp\": \"Light Spot Texture\" takes a texture, not a Handle<PropertySet>; the "
                               "spot texture is kept.\n");
    // The refused value leaves the handle as it was, which for this light means without an object.
    EXPECT_EQ(LightOf(lamp).mhSpotTexture.GetHandleObjectInfo(), nullptr);
}

TEST_F(LightInstanceTest, WrapAroundIsFlooredAtItsMinimum)
{
    // Between -1 and -0.5 neighbouring floats lie 1/16777216 apart, so the floor is exactly 17
    // steps above -1. The decimal -0.999999 lies 16.8 steps above -1 and rounds to the same float.
    const float w0 = -1.0f + 17.0f / 16777216.0f;
    EXPECT_EQ(LightInstance::kMinWrapAround, w0);
    // Values below the floor, even -7, are raised to it. -0.99999 is about 168 steps above -1 and
    // so stays as given.
    const std::pair<float, float> cases[] = {
        {-1.0f, w0}, {-0.999999f, w0}, {-7.0f, w0}, {w0, w0}, {-0.99999f, -0.99999f}, {0.5f, 0.5f},
    };
    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp");
    for (const auto& [given, stored] : cases) {
        SetKey(lamp, "Light Wrap Around", given);
        EXPECT_EQ(LightOf(lamp).mWrapAround, stored) << given;
    }
}

TEST_F(LightInstanceTest, GroupMembershipFollowsTheKey)
{
    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp", LightType::ePointLight, {"default", "torch"});
    MakeLight(scene, "Fire", LightType::ePointLight, {"torch"});
    EXPECT_EQ(Members(scene, "default"), std::vector<std::string>{"Lamp"});
    EXPECT_EQ(Members(scene, "torch"), (std::vector<std::string>{"Lamp", "Fire"}));

    Set<String> torch;
    torch.insert(String("torch"));
    // The key holds strings while the light keeps symbols. The light leaves all its groups and
    // joins the new ones again, so in "torch" it moves behind "Fire" although it was there before.
    SetKey(lamp, "Light Groups", torch);
    EXPECT_EQ(Members(scene, "default"), std::vector<std::string>{});
    EXPECT_EQ(Members(scene, "torch"), (std::vector<std::string>{"Fire", "Lamp"})) << "left and joined again";
    EXPECT_EQ(LightOf(lamp).mGroups, (Set<Symbol>{Symbol("torch")}));
}

TEST_F(LightInstanceTest, DirectionAndPositionFollowTheType)
{
    Scene& scene = LiveScene();
    struct Case {
        int32_t mType;
        Vector3 mDirection;
        Vector3 mPosition;
    };
    // A directional light is placed 1000 units back against its direction: (1, 2, 3) less 1000
    // times (0, 0, 1) is (1, 2, -997). The point types and the local ambient light give the
    // agent's position and no direction. The directional and spot types that cast shadows or cones
    // here, and the unknown value 42, give zero for both.
    const Case cases[] = {
        {LightType::eDirectional, {0, 0, 1}, {1, 2, -997}},
        {LightType::ePointLight, {0, 0, 0}, {1, 2, 3}},
        {LightType::eLocalAmbientLight, {0, 0, 0}, {1, 2, 3}},
        {LightType::ePointLightSimple, {0, 0, 0}, {1, 2, 3}},
        {LightType::eDirectionalShadows, {0, 0, 0}, {0, 0, 0}},
        {LightType::eSpotLight, {0, 0, 0}, {0, 0, 0}},
        {42, {0, 0, 0}, {0, 0, 0}},
    };
    Agent& lamp = MakeLight(scene, "Lamp", LightType::eDirectional);
    EXPECT_EQ(LightOf(lamp).GetLightPosition(), Vector3(0, 0, -1000)) << "at the origin facing +Z";
    lamp.GetNode()->SetLocalPosition(Vector3(1, 2, 3));
    for (const Case& c : cases) {
        // Written straight into the field, so the loop tests the two getters without a key change
        // or a message to the groups.
        LightOf(lamp).mLightType = LightType(c.mType);
        EXPECT_EQ(LightOf(lamp).GetDirection(), c.mDirection) << c.mType;
        EXPECT_EQ(LightOf(lamp).GetLightPosition(), c.mPosition) << c.mType;
    }
}

TEST_F(LightInstanceTest, AMoveMarksTheGroupsOnceAndRefreshesTheTransform)
{
    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp");
    LightInstance& light = LightOf(lamp);
    // Reading the transform also brings it up to date, so the stale flag checked below must come
    // from the move.
    EXPECT_EQ(light.GetWorldTransform().mTrans, Vector3(0, 0, 0));
    lamp.GetNode()->SetLocalPosition(Vector3(4, 0, 0));
    lamp.GetNode()->SetLocalRotation(Quaternion(0, 0.70710678f, 0, 0.70710678f));
    // Two changes were made to the node, but a watched group is listed at most once however often
    // it was marked.
    EXPECT_EQ(TakeMarks(), std::vector<Symbol>{Symbol("default")});
    EXPECT_TRUE(light.mbWorldTransformStale);
    // The move merely sets the stale flag. The new position is worked out when someone asks for
    // it, and that clears the flag.
    EXPECT_EQ(light.GetWorldTransform().mTrans, Vector3(4, 0, 0));
    EXPECT_FALSE(light.mbWorldTransformStale);
}

// A renderer that reads sRGB textures.
class SRGBRender : public SceneRenderSeam {
public:
    bool SupportsSRGBTextureReads() override { return true; }
};

TEST_F(LightInstanceTest, EffectiveColorWithAndWithoutSRGB)
{
    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp");
    SetKey(lamp, "Light Color", Color(0.5f, 1.0f, 0.25f, 1.0f));
    SetKey(lamp, "Light Dimmer", 0.5f);
    SetKey(lamp, "Light Intensity", 4.0f);
    SetKey(lamp, "Light Color Correction", 0.75f);
    LightInstance& light = LightOf(lamp);
    // Each channel is colour times dimmer times intensity: red is 0.5 * 0.5 * 4 = 1. Alpha does
    // not come from the colour but carries the colour correction, 0.75.
    EXPECT_EQ(light.GetEffectiveColor(false), Color(1.0f, 2.0f, 0.5f, 0.75f));
    // With true the intensity is left out, so red is 0.5 * 0.5 = 0.25.
    EXPECT_EQ(light.GetEffectiveColor(true), Color(0.25f, 0.5f, 0.125f, 0.75f));

    SRGBRender render;
    // Declared after the renderer, so it is destroyed first and the renderer is still alive while
    // it is installed.
    ScopedSeam<SceneRenderSeam> install(&render);
    const Color linear = light.GetEffectiveColor(true);
    // The colour is raised to the power 2.2 before the dimmer is applied: 0.5 becomes about 0.218,
    // and half of that is about 0.109. The other order would give a smaller number.
    EXPECT_NEAR(linear.r, std::pow(0.5, 2.2) * 0.5, 1e-6);
    EXPECT_NEAR(linear.g, 0.5f, 1e-6);
    EXPECT_NEAR(linear.b, std::pow(0.25, 2.2) * 0.5, 1e-6);
    // The colour correction in alpha is not converted.
    EXPECT_EQ(linear.a, 0.75f);
}

TEST_F(LightInstanceTest, ShadowCamerasAreNamedAgentsKeptInTheirSlots)
{
    Scene& scene = LiveScene();
    Agent& lamp = MakeLight(scene, "Lamp", LightType::ePointShadows);
    lamp.GetNode()->SetLocalPosition(Vector3(1, 5, 2));
    LightInstance& light = LightOf(lamp);

    // Twelve are asked for but there are eight slots. The number is cut to 8 and the call still
    // succeeds.
    EXPECT_TRUE(light.UpdateShadowCameras(12));
    EXPECT_EQ(light.GetShadowCameraCount(), 8);
    for (uint32_t slot = 0; slot < 8; ++slot) {
        // The name is the light agent's name, the fixed middle part and the slot number, such as
        // "LampLIGHT_CAM_0". Cameras are found again by this name.
        const std::string name = "LampLIGHT_CAM_" + std::to_string(slot);
        Ptr<Agent> agent = Agent::FindAgent(Symbol(name.c_str()));
        ASSERT_TRUE(agent) << name;
        auto* camera = static_cast<FakeCamera*>(light.GetShadowCamera(slot));
        ASSERT_EQ(camera, ModuleOf<Camera>(*agent)) << name;
        EXPECT_TRUE(camera->mbOrthographic) << "a shadow-casting type";
        EXPECT_EQ(camera->mFOV, 180.0f);
        EXPECT_EQ(agent->GetWorldPosition(), Vector3(1, 5, 2)) << name;
    }
    // Valid slots are 0 to 7; the first one past them gives null instead of reading beyond the
    // array.
    EXPECT_EQ(light.GetShadowCamera(8), nullptr);

    lamp.GetNode()->SetLocalPosition(Vector3(0, 9, 0));
    // Slots 0 to 2 follow the light to its new place. Slots 3 to 7 keep their cameras, but these
    // stay at (1, 5, 2), so the count and not a null check tells which cameras are current.
    EXPECT_TRUE(light.UpdateShadowCameras(3));
    EXPECT_EQ(light.GetShadowCameraCount(), 3);
    for (uint32_t slot = 0; slot < 8; ++slot) {
        ASSERT_NE(light.GetShadowCamera(slot), nullptr) << slot << " kept";
        EXPECT_EQ(light.GetShadowCamera(slot)->GetAgent()->GetWorldPosition(),
                  slot < 3 ? Vector3(0, 9, 0) : Vector3(1, 5, 2))
            << slot;
    }

    // With a count of 0 a camera agent without a number is placed at the light. It takes no slot,
    // so slot 0 still gives its earlier camera.
    EXPECT_TRUE(light.UpdateShadowCameras(0));
    EXPECT_EQ(light.GetShadowCameraCount(), 0);
    Ptr<Agent> fallback = Agent::FindAgent(Symbol("LampLIGHT_CAM_"));
    ASSERT_TRUE(fallback);
    EXPECT_NE(light.GetShadowCamera(0), ModuleOf<Camera>(*fallback));
    EXPECT_EQ(fallback->GetWorldPosition(), Vector3(0, 9, 0));

    // A camera agent destroyed behind the light's back leaves its slot empty
    // and is made again.
    Ptr<Agent> second = Agent::FindAgent(Symbol("LampLIGHT_CAM_1"));
    scene.DestroyAgent(second);
    // The slot is looked at after pending deletions have been carried out, when the camera is
    // really gone.
    scene.ProcessAgentDeletions();
    EXPECT_EQ(light.GetShadowCamera(1), nullptr);
    EXPECT_TRUE(light.UpdateShadowCameras(2));
    ASSERT_NE(light.GetShadowCamera(1), nullptr);
    EXPECT_EQ(light.GetShadowCamera(1)->GetAgent()->GetName(), String("LampLIGHT_CAM_1"));
}

TEST_F(LightInstanceTest, AShadowCameraUnderAParentIsPlacedAtTheLightInTheWorld)
{
    Scene& scene = LiveScene();
    // Moved and turned, so that a position in the world and one relative to this parent are
    // different numbers.
    Ptr<Agent> rig = scene.CreateAgent(String("Rig"), Handle<PropertySet>(), Vector3(10, 0, -3),
                                       Quaternion(0, 0.70710678f, 0, 0.70710678f), false);
    Ptr<Agent> mounted =
        scene.CreateAgent(String("LampLIGHT_CAM_0"), ModuleFile(AgentModules::eCamera), Vector3(), Quaternion(), false);
    ASSERT_TRUE(rig && mounted);
    ASSERT_TRUE(mounted->GetNode()->AttachToParent(rig->GetNode(), false));
    Agent& lamp = MakeLight(scene, "Lamp", LightType::eDirectionalShadows);
    const Quaternion turn(0.5f, 0.5f, 0.5f, 0.5f);
    lamp.GetNode()->SetLocalPosition(Vector3(1, 5, 2));
    lamp.GetNode()->SetLocalRotation(turn);

    ASSERT_TRUE(LightOf(lamp).UpdateShadowCameras(1));
    ASSERT_EQ(LightOf(lamp).GetShadowCamera(0), ModuleOf<Camera>(*mounted));
    const Vector3 position = mounted->GetWorldPosition();
    const Quaternion rotation = mounted->GetWorldRotation();
    // Put into arrays so that all seven numbers can be compared with a tolerance; going through
    // the parent's rotation costs some accuracy.
    const float got[7] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w};
    const float want[7] = {1, 5, 2, turn.x, turn.y, turn.z, turn.w};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
    // Had the light's position been stored as the local one, this would be equal and the camera
    // would stand somewhere else in the world.
    EXPECT_NE(mounted->GetNode()->GetLocalTransform().mTrans, Vector3(1, 5, 2)) << "placed through the parent";
}

TEST_F(LightInstanceTest, AnExistingCameraAgentOfThatNameIsReusedFromAnyScene)
{
    Scene& scene = LiveScene();
    Scene& other = LiveScene("B.scene");
    // The agent lies in the other scene, yet its name fits the first slot of a light called "Sun",
    // and the search is by name across scenes.
    Ptr<Agent> elsewhere =
        other.CreateAgent(String("SunLIGHT_CAM_0"), ModuleFile(AgentModules::eCamera), Vector3(), Quaternion(), false);
    ASSERT_TRUE(elsewhere);
    // The type is directional without shadows, so the camera found is used but not switched to an
    // orthographic view.
    Agent& sun = MakeLight(scene, "Sun", LightType::eDirectional);
    LightInstance& light = LightOf(sun);
    EXPECT_TRUE(light.UpdateShadowCameras(1));
    auto* camera = static_cast<FakeCamera*>(light.GetShadowCamera(0));
    EXPECT_EQ(camera, ModuleOf<Camera>(*elsewhere));
    EXPECT_FALSE(camera->mbOrthographic) << "a directional light without shadows keeps the projection";

    // An agent of that name without a camera: no camera, and the update fails.
    other.CreateAgent(String("SunLIGHT_CAM_1"), Handle<PropertySet>(), Vector3(), Quaternion(), false);
    // The name is taken by an agent without a camera module. The light does not add one or make a
    // second agent; the call returns false and slot 1 stays empty.
    EXPECT_FALSE(light.UpdateShadowCameras(2));
    EXPECT_EQ(light.GetShadowCamera(1), nullptr);
}

} // namespace
} // namespace scene_test
