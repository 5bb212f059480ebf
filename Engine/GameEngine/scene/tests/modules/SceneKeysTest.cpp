/*
 * Checks that writing a key on a scene agent's property set changes the right state, does nothing
 * when the value is the same, and marks render objects once a frame. Tests build a scene with
 * LiveScene, write through Set, which also runs the pending callbacks, and read back from the
 * scene, its look or the process-wide audio settings. Keys that map to one field are driven by
 * tables, the others by tests of their own. Fakes install themselves as seams, so tests declare
 * them before the scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/math/Color.h"
#include "meta/MathTypeDescriptions.h"
#include "scene/modules/SceneAudioSettings.h"
#include "scene/modules/SceneInstData.h"
#include "scene/modules/SceneKeys.h"
#include "scene/tests/AgentTestSupport.h"
#include "scene/tests/CameraTestSupport.h"
#include "scene/tests/WalkBoxesTestSupport.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/SoundSeam.h"

namespace scene_test {
namespace {

using Value = std::variant<bool, int32_t, float, Color, String>;

// The class in the member pointer's type picks the overload: a Scene field is read directly, a
// SceneLook field through mLook. The result converts to the Value alternative of the field's type.
template <class M>
Value ReadMember(Scene& scene, M Scene::*field)
{
    return scene.*field;
}

// A look setting.
template <class M>
Value ReadMember(Scene& scene, M SceneLook::*field)
{
    return scene.mLook.*field;
}

// Taking the field as a template argument turns each one into a plain function of the same
// signature, which is what lets Row store a function pointer whatever the field's type.
template <auto Field>
Value Read(Scene& scene)
{
    return ReadMember(scene, Field);
}

// Turns a value into text so that a failed comparison prints something readable. Numbers go
// through std::to_string, which keeps six decimals, so 0.25f becomes "0.250000" and true becomes
// "1". The type is lost: a bool true and an int 1 give the same text.
std::string Text(const Value& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // The branches must be chosen at compile time, since std::to_string does not accept a
            // String or a Color.
            if constexpr (std::is_same_v<T, String>)
                return v.ToStdString();
            else if constexpr (std::is_same_v<T, Color>)
                return std::to_string(v.r) + "," + std::to_string(v.g) + "," + std::to_string(v.b) + "," +
                       std::to_string(v.a);
            else
                return std::to_string(v);
        },
        value);
}

TestWalkBoxes* NewWalkBoxes()
{
    return static_cast<TestWalkBoxes*>(GetMetaClassDescription<TestWalkBoxes>()->New());
}

// The reverb preset of the audio subsystem, not built yet.
struct TestReverbPreset {
    int32_t mValue = 0;
    // The name is fixed text, separate from the C++ type name; the struct stands in for the preset
    // type as the meta system sees it.
    static const char* GetMetaTypeName() { return "SoundReverbPreset"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        description->mLifecycle = &MetaLifecycle<TestReverbPreset>::kTable;
        return description;
    }
};

// Audio as far as the reverb key's value type goes.
class TestSound : public SoundSeam {
public:
    MetaClassDescription* GetSoundReverbPresetDescription() override
    {
        return GetMetaClassDescription<TestReverbPreset>();
    }

private:
    // Installs the fake for as long as it lives. Tests declare it ahead of the scene, so it is
    // there when the scene's keys are set up and is destroyed after the local uses end.
    ScopedSeam<SoundSeam> mInstall{this};
};

// Playback controllers of several scenes; the time-scale flag lands on those
// of the scene that asks.
class FakeControllers : public AnimationSeam {
public:
    struct Controller {
        Scene* mpScene;
        uint32_t mFlags = 0;
    };
    // Flags are added with OR and never cleared, so a repeated call would leave mFlags looking the
    // same. mCalls is what reveals it, and it counts calls, not controllers: one call that reaches
    // two controllers adds 1.
    void PlaybackControllerSetFlagsOfScene(Scene& scene, uint32_t flags) override
    {
        ++mCalls;
        for (Controller& controller : mControllers)
            if (controller.mpScene == &scene)
                controller.mFlags |= flags;
    }

    std::vector<Controller> mControllers;
    int mCalls = 0;

private:
    ScopedSeam<AnimationSeam> mInstall{this};
};

// Live scenes whose own agents carry the scene module object, bound the way
// the module's attach step binds it.
class SceneKeysTest : public AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        // The settings outlive a single test, so they are put back to their defaults here and
        // again in TearDown. The audio test relies on this when it expects 1.0 before its first
        // write.
        SceneAudioSettings::Get() = SceneAudioSettings();
    }
    void TearDown() override
    {
        SceneAudioSettings::Get() = SceneAudioSettings();
        AgentTest::TearDown();
    }

    // The scene, live, with its own agent over a scene set holding `defaults`.
    Scene& LiveScene(const char* name, const std::vector<std::pair<const char*, Value>>& defaults = {})
    {
        // The defaults go into the scene set before the agent is made over it, so they are already
        // visible when the module object is bound. The object gets its agent first and is then
        // added to the agent's node. An empty defaults list leaves the new scene set without keys.
        Scene& scene = NewScene(name);
        scene.Initialize();
        PropertySet& sceneSet = NewSceneSet(name);
        // The visit unwraps the variant, so the set stores a bool, float or other plain type, and
        // the key sees that type and not Value.
        for (const auto& [key, value] : defaults)
            std::visit([&](const auto& v) { sceneSet.SetKeyValue(Symbol(key), v, true); }, value);
        Ptr<Agent> agent = MakeAgent(scene, name, &sceneSet);
        SceneInstData* data = SceneInstData::Create();
        data->SetAgent(agent);
        agent->GetNode()->AddObjData<SceneInstData>(Symbol(), data);
        mAgents[&scene] = agent;
        return scene;
    }

    // Sets the key on the scene agent's set and runs the pending callbacks.
    void Set(Scene& scene, const char* key, const Value& value)
    {
        // The scene must come from LiveScene: for any other, operator[] would insert an empty Ptr
        // and this line would dereference it.
        PropertySet* props = mAgents[&scene]->GetAgentProps().GetObject();
        std::visit([&](const auto& v) { props->SetKeyValue(Symbol(key), v, true); }, value);
        // Changes wait in a queue until this runs; without it a test would read the scene as it
        // was before the write.
        PropertySet::UpdateAllPendingCallbacks();
    }

    // Both resets matter. Bits left in the scene's mask would suppress the next mark, and bits
    // left in the counter would be mistaken for new ones.
    static void NextFrame(Scene& scene, DirtyCounter& object)
    {
        scene.mRenderDirtyMask = 0;
        object.mBits.clear();
    }

    // Holds a reference to each scene agent, so Set can still reach its property set after the
    // module objects are cleared.
    std::map<Scene*, Ptr<Agent>> mAgents;
};

// One key with two values to write and a way to read the field back. Both values must be of the
// field's own type and differ from each other, or the second write would prove nothing. The bits
// are the whole mask expected in a single mark: 5 means bits 1 and 4 arrive together, not as two
// marks.
struct Row {
    const char* key;
    Value first;
    Value second;
    Value (*read)(Scene&);
    uint32_t bits; // 0: no change bit
    bool whenChanged;
};

// The two colours differ in all four components, so a write that dropped one of them, alpha
// included, would show.
const Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const Color kRed{1.0f, 0.0f, 0.0f, 0.5f};

// Every key whose effect is a field of the scene.
const Row kFieldRows[] = {
    {"Ambient Color", kGrey, kRed, &Read<&Scene::mAmbientColor>, 4, true},
    {"Shadow Color", kGrey, kRed, &Read<&Scene::mShadowColor>, 1, true},
    {"Scene Render Priority", int32_t(3), int32_t(-2), &Read<&Scene::mRenderPriority>, 0, false},
    {"Exclude From Save Games", true, false, [](Scene& s) -> Value { return s.IsExcludedFromSaveGames(); }, 0, false},
    {"Scene Input Enabled", false, true, &Read<&Scene::mbInputEnabled>, 0, false},
    {"Scene Preloadable", false, true, &Read<&Scene::mbPreloadable>, 0, false},
    {"After Effects Enabled", true, false, &Read<&SceneLook::mbAfterEffectEnabled>, 0, false},
    {"Glow Clear Color", kGrey, kRed, &Read<&SceneLook::mGlowClearColor>, 0, false},
    {"2D Shadow Enabled", true, false, &Read<&SceneLook::mb2DShadowEnabled>, 0, false},
    {"2D Shadow Size", 0.25f, 0.5f, &Read<&SceneLook::m2DShadowSize>, 0, false},
    {"2D Shadow Background Intensity", 0.25f, 0.5f, &Read<&SceneLook::m2DShadowBIntensity>, 0, false},
    {"2D Shadow Contour Intensity", 0.25f, 0.5f, &Read<&SceneLook::m2DShadowCIntensity>, 0, false},
    {"2D Shadow Min Z", 0.25f, 0.5f, &Read<&SceneLook::m2DShadowZMin>, 0, false},
    {"2D Shadow Max Z", 0.25f, 0.5f, &Read<&SceneLook::m2DShadowZMax>, 0, false},
    {"FX Color Enabled", true, false, &Read<&SceneLook::mFXColorActive>, 1, true},
    {"FX Color Tint", kGrey, kRed, &Read<&SceneLook::mFXColor>, 1, true},
    {"FX Color Opacity", 0.25f, 0.5f, &Read<&SceneLook::mFXColorOpacity>, 1, true},
    {"FX Levels Enabled", true, false, &Read<&SceneLook::mFXLevelsActive>, 0, false},
    {"FX Levels Black Point", 0.25f, 0.5f, &Read<&SceneLook::mFXLevelsBlack>, 0, false},
    {"FX Levels White Point", 0.25f, 0.5f, &Read<&SceneLook::mFXLevelsWhite>, 0, false},
    {"FX Levels Intensity", 0.25f, 0.5f, &Read<&SceneLook::mFXLevelsIntensity>, 0, false},
    {"FX Levels Saturation R", 0.25f, 0.5f, &Read<&SceneLook::mFXLevelsSaturationR>, 0, false},
    {"FX Levels Saturation G", 0.25f, 0.5f, &Read<&SceneLook::mFXLevelsSaturationG>, 0, false},
    {"FX Levels Saturation B", 0.25f, 0.5f, &Read<&SceneLook::mFXLevelsSaturationB>, 0, false},
    {"FX Levels Saturation RGB", 0.25f, 0.5f, &Read<&SceneLook::mFXLevelsSaturationRGB>, 0, false},
    {"FX Ambient Occlusion Enabled", true, false, &Read<&SceneLook::mbFXAmbientOcclusionEnabled>, 5, true},
    {"FX Ambient Occlusion Intensity", 0.25f, 0.5f, &Read<&SceneLook::mFXAmbientOcclusionIntensity>, 1, true},
    {"FX Ambient Occlusion Falloff", 0.25f, 0.5f, &Read<&SceneLook::mFXAmbientOcclusionFalloff>, 1, true},
    {"FX Ambient Occlusion Radius", 0.25f, 0.5f, &Read<&SceneLook::mFXAmbientOcclusionRadius>, 0, false},
    {"FX Ambient Occlusion Lightmap", 0.25f, 0.5f, &Read<&SceneLook::mFXAmbientOcclusionLightmap>, 1, true},
    {"Fog Enabled", true, false, &Read<&SceneLook::mbFogEnabled>, 1, true},
    {"Fog Color", kGrey, kRed, &Read<&SceneLook::mFogColor>, 1, true},
    {"Fog Near Plane", 0.25f, 0.5f, &Read<&SceneLook::mFogNearPlane>, 1, true},
    {"Fog Far Plane", 0.25f, 0.5f, &Read<&SceneLook::mFogFarPlane>, 1, true},
    {"FX Cartoon Enabled", true, false, &Read<&SceneLook::mbFXCartoonEnabled>, 0, false},
    {"FX Cartoon Size", 0.25f, 0.5f, &Read<&SceneLook::mFXCartoonSize>, 0, false},
    {"FX Cartoon Color Size", 0.25f, 0.5f, &Read<&SceneLook::mFXCartoonColorSize>, 0, false},
    {"Frame Buffer Scale Override", true, false, &Read<&SceneLook::mbFrameBufferScaleOverride>, 0, false},
    {"Frame Buffer Scale Factor", 0.25f, 0.5f, &Read<&SceneLook::mFrameBufferScaleFactor>, 0, false},
    {"Specular Multiplier Enabled", true, false, &Read<&SceneLook::mbSpecularMultiplierEnabled>, 4, true},
    {"Specular Color Multiplier", 0.25f, 0.5f, &Read<&SceneLook::mSpecularColorMultiplier>, 4, true},
    {"Specular Intensity Multiplier", 0.25f, 0.5f, &Read<&SceneLook::mSpecularIntensityMultiplier>, 4, true},
    {"Specular Exponent Multiplier", 0.25f, 0.5f, &Read<&SceneLook::mSpecularExponentMultiplier>, 1, true},
    {"HDR lightmaps Enabled", true, false, &Read<&SceneLook::mbHDRLightmapsEnabled>, 4, true},
    {"HDR lightmaps Intensity", 0.25f, 0.5f, &Read<&SceneLook::mHDRLightmapsIntensity>, 4, true},
    {"Sorted Alpha Enable", true, false, &Read<&SceneLook::mbSortedAlphaEnabled>, 0, false},
};

// The process-wide audio keys.
struct AudioRow {
    const char* key;
    // A member pointer, applied to whatever SceneAudioSettings::Get() returns, so the table itself
    // holds no settings object.
    float SceneAudioSettings::*level;
};
const AudioRow kAudioRows[] = {
    {"Scene Audio: Master", &SceneAudioSettings::mMaster},
    {"Scene Audio: Voice", &SceneAudioSettings::mVoice},
    {"Scene Audio: SFX", &SceneAudioSettings::mSFX},
    {"Scene Audio: Music", &SceneAudioSettings::mMusic},
    {"Scene Audio: Ambient", &SceneAudioSettings::mAmbient},
    {"Scene Audio Reverb Scale", &SceneAudioSettings::mReverbScale},
};

// Keys with tests of their own below.
const char* const kOtherKeys[] = {"Active Camera", "Walk Boxes", "Scene Time Scale", "Scene Audio Reverb"};

// Comparing the sets catches both directions: a registered key without a row or test here, and a
// row whose key is not registered. A new key therefore needs an entry in one of the three tables
// as well as a new count.
TEST_F(SceneKeysTest, EveryKeyOfTheModuleIsCoveredHere)
{
    std::set<std::string> covered(std::begin(kOtherKeys), std::end(kOtherKeys));
    for (const Row& row : kFieldRows)
        covered.insert(row.key);
    for (const AudioRow& row : kAudioRows)
        covered.insert(row.key);
    std::set<std::string> registered;
    for (int i = 0; i < SceneKeys::GetCount(); ++i)
        registered.insert(SceneKeys::GetTable()[i].mpName);
    EXPECT_EQ(registered, covered);
    // 46 field rows, 6 audio rows and 4 other keys make 56. The sets fold duplicates together, so
    // this count is what would notice a name registered twice.
    EXPECT_EQ(SceneKeys::GetCount(), 56);
}

TEST_F(SceneKeysTest, FieldKeysStoreAndMarkTheRenderObjectsOncePerFrameWhenTheValueChanges)
{
    Scene& scene = LiveScene("A.scene");
    DirtyCounter object(scene);
    for (const Row& row : kFieldRows) {
        SCOPED_TRACE(row.key);
        // The marks expected after two writes in a frame: one entry with the row's bits, or none
        // for a row with 0. Fog Color gives {1}, Glow Clear Color gives an empty list.
        const std::vector<uint32_t> once = row.bits ? std::vector<uint32_t>{row.bits} : std::vector<uint32_t>{};

        // The current value: nothing at all.
        NextFrame(scene, object);
        const Value current = row.read(scene);
        Set(scene, row.key, current);
        EXPECT_EQ(Text(row.read(scene)), Text(current));
        EXPECT_EQ(object.mBits, std::vector<uint32_t>{});

        // Two new values in one frame: both stored, the objects marked once.
        Set(scene, row.key, row.first);
        EXPECT_EQ(Text(row.read(scene)), Text(row.first));
        Set(scene, row.key, row.second);
        EXPECT_EQ(Text(row.read(scene)), Text(row.second));
        // Both writes changed the value, yet one mark is expected: the first leaves its bits
        // pending in mRenderDirtyMask, and the second finds them there.
        EXPECT_EQ(object.mBits, once);

        // The next frame, a value of another type is never passed on.
        NextFrame(scene, object);
        // Picks a type the row cannot have: float rows get the int 7, while bool, int and colour
        // rows get 7.0f. The field must keep the second value.
        Set(scene, row.key, std::holds_alternative<float>(row.first) ? Value(int32_t(7)) : Value(7.0f));
        EXPECT_EQ(Text(row.read(scene)), Text(row.second));
        EXPECT_EQ(object.mBits, std::vector<uint32_t>{});
    }
}

TEST_F(SceneKeysTest, AmbientOcclusionMarksNothingWhileEitherOfItsBitsIsPending)
{
    Scene& scene = LiveScene("A.scene");
    DirtyCounter object(scene);
    for (uint32_t pending : {1u, 4u}) {
        SCOPED_TRACE(pending);
        NextFrame(scene, object);
        // Plays the part of an earlier change in the same frame. This key's mask is 5, and either
        // half of it being pending is enough to hold back the whole mark.
        scene.mRenderDirtyMask = pending;
        // Negating the current value makes this a real change in both passes, so the silence comes
        // from the pending bit and not from an equal value.
        Set(scene, "FX Ambient Occlusion Enabled", !scene.mLook.mbFXAmbientOcclusionEnabled);
        EXPECT_EQ(object.mBits, std::vector<uint32_t>{});
        // The other bit is not filled in either: a mask of 1 stays 1 and does not become 5.
        EXPECT_EQ(scene.mRenderDirtyMask, pending);
    }
}

// Two scenes write the same levels in turn. Each level goes from 1 to 0.25, stays there when -1 is
// written, drops to 0 from scene B and ends at 0.75 from scene A, so neither scene has a level of
// its own.
TEST_F(SceneKeysTest, AudioKeysSetProcessWideLevelsIgnoringNegativeValuesAndTheLastSceneWins)
{
    Scene& a = LiveScene("A.scene");
    Scene& b = LiveScene("B.scene");
    for (const AudioRow& row : kAudioRows) {
        SCOPED_TRACE(row.key);
        SceneAudioSettings& audio = SceneAudioSettings::Get();
        EXPECT_EQ(audio.*row.level, 1.0f);
        Set(a, row.key, 0.25f);
        EXPECT_EQ(audio.*row.level, 0.25f);
        Set(a, row.key, -1.0f);
        EXPECT_EQ(audio.*row.level, 0.25f);
        // Zero is a valid level, which puts the limit for ignored values strictly below it.
        Set(b, row.key, 0.0f);
        EXPECT_EQ(audio.*row.level, 0.0f);
        Set(a, row.key, 0.75f);
        EXPECT_EQ(audio.*row.level, 0.75f);
    }
}

TEST_F(SceneKeysTest, TimeScaleReachesOnlyTheControllersOfItsSceneWhenItChanges)
{
    FakeControllers controllers;
    Scene& a = LiveScene("A.scene");
    Scene& b = LiveScene("B.scene");
    // Two controllers for scene A with one of scene B between them, so a search that stopped at
    // the first match, or ignored the scene, would fail.
    controllers.mControllers = {{&a}, {&b}, {&a}};

    Set(a, "Scene Time Scale", 1.0f);
    EXPECT_EQ(controllers.mCalls, 0) << "the current value does nothing";
    Set(a, "Scene Time Scale", 0.5f);
    EXPECT_EQ(a.GetTimeScale(), 0.5f);
    EXPECT_EQ(b.GetTimeScale(), 1.0f);
    EXPECT_EQ(controllers.mControllers[0].mFlags, 0x100000u);
    EXPECT_EQ(controllers.mControllers[1].mFlags, 0u);
    EXPECT_EQ(controllers.mControllers[2].mFlags, 0x100000u);
    // The same value again. The flags could not show a second call, since setting a bit twice
    // leaves it set, so the call count is checked.
    Set(a, "Scene Time Scale", 0.5f);
    EXPECT_EQ(controllers.mCalls, 1);
}

// The first checks run without any call to Set, so the values can have come just from binding the
// module object. The second half shows that the link lasts as long as that object.
TEST_F(SceneKeysTest, TheSceneTakesItsDefaultsAtOnceAndLetsGoWhenTheModuleObjectGoes)
{
    Scene& scene =
        LiveScene("A.scene", {{"Ambient Color", kGrey}, {"Fog Far Plane", 80.0f}, {"Scene Input Enabled", false}});
    EXPECT_EQ(scene.mAmbientColor, kGrey);
    EXPECT_EQ(scene.mLook.mFogFarPlane, 80.0f);
    EXPECT_FALSE(scene.mbInputEnabled);

    // The agent's module objects are cleared: no key reaches the scene any more.
    mAgents[&scene]->GetNode()->ClearObjData();
    // The agent and its property set are still alive, so the write itself goes through; with the
    // module object gone, the scene keeps 80 and does not take 10.
    Set(scene, "Fog Far Plane", 10.0f);
    EXPECT_EQ(scene.mLook.mFogFarPlane, 80.0f);
}

TEST_F(SceneKeysTest, ActiveCameraKeySetsTheLayerItNames)
{
    FakeCameras cameras;
    Scene& scene = LiveScene("A.scene");
    scene.AddAgent("Cam1", Handle<PropertySet>());
    // The agent has to be created from its info before the next line dereferences mpAgent to give
    // it a camera.
    scene.CreateAgentFromInfo(scene.FindAgentInfo(Symbol("Cam1")));
    Camera* camera = cameras.Give(*scene.FindAgentInfo(Symbol("Cam1"))->mpAgent);
    // The camera is named by a string made of the scene name, a colon and the agent name.
    Set(scene, "Active Camera", String("A.scene:Cam1"));
    EXPECT_EQ(scene.GetActiveCamera(), camera);
}

TEST_F(SceneKeysTest, ReverbPresetIsProcessWideAndNegativePresetsAreIgnored)
{
    TestSound sound;
    Scene& scene = LiveScene("A.scene");
    PropertySet* props = mAgents[&scene]->GetAgentProps().GetObject();
    // Set cannot be used here because the preset type is not one of Value's alternatives, so the
    // lambda repeats its two steps and returns the level now in force.
    auto setPreset = [&](int32_t value) {
        props->SetKeyValue(Symbol("Scene Audio Reverb"), TestReverbPreset{value}, true);
        PropertySet::UpdateAllPendingCallbacks();
        return SceneAudioSettings::Get().mReverbPreset;
    };
    EXPECT_EQ(setPreset(3), 3);
    // A negative preset leaves the 3 in place, while the 0 written next is accepted as a preset
    // like any other.
    EXPECT_EQ(setPreset(-1), 3);
    EXPECT_EQ(setPreset(0), 0);
    // A plain int is not a preset.
    Set(scene, "Scene Audio Reverb", int32_t(5));
    // Had the int been taken, this would read 5; it stays at the 0 stored last.
    EXPECT_EQ(SceneAudioSettings::Get().mReverbPreset, 0);
}

// Follows the lock as the key changes: the first resource goes from 1 back to 0 when the second
// takes its place at 1, and that one returns to 0 when the key is emptied. A lock left behind on
// either would show in these counts.
TEST_F(SceneKeysTest, WalkBoxesMoveTheLockToTheNewResource)
{
    TestNavigation navigation;
    Scene& scene = LiveScene("A.scene");
    HandleObjectInfo* first = Cache().AddObject<TestWalkBoxes>("first.wbox", NewWalkBoxes());
    HandleObjectInfo* second = Cache().AddObject<TestWalkBoxes>("second.wbox", NewWalkBoxes());
    PropertySet* props = mAgents[&scene]->GetAgentProps().GetObject();
    // Handles are not among Value's alternatives either. A null record makes an empty handle,
    // which is how the last step clears the key.
    auto setBoxes = [&](HandleObjectInfo* record) {
        props->SetKeyValue(Symbol("Walk Boxes"), Handle<TestWalkBoxes>(record), true);
        PropertySet::UpdateAllPendingCallbacks();
    };
    setBoxes(first);
    EXPECT_EQ(scene.mhWalkBoxes.GetHandleObjectInfo(), first);
    // The property set was given a handle to the same record, yet the count is 1, so it is the
    // scene's handle alone that holds a lock.
    EXPECT_EQ(first->mLockCount, 1);
    setBoxes(second);
    EXPECT_EQ(scene.mhWalkBoxes.GetHandleObjectInfo(), second);
    EXPECT_EQ(first->mLockCount, 0);
    EXPECT_EQ(second->mLockCount, 1);
    setBoxes(nullptr);
    EXPECT_EQ(scene.mhWalkBoxes.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(second->mLockCount, 0);
}

} // namespace
} // namespace scene_test
