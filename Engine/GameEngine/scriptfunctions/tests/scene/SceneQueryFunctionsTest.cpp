/*
 * Calls the script functions that find, query and change scenes, and compares their results with
 * the engine's own objects. Tests build scenes with NewScene, call Initialize where a scene must
 * be active, and then drive it by name, by handle object or by agent from Lua. Settings such as
 * render priority and walk boxes are written to the properties of the agent that bears the scene's
 * name. Callbacks on those properties run later, when PropertySet::UpdateAllPendingCallbacks is
 * called, so tests that watch for the effect call it themselves.
 */
#include "meta/MetaClassDescription.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "resource/Handle.h"
#include "scene/modules/AgentModules.h"
#include "script/ScriptManager.h"
#include "scriptfunctions/tests/SceneFunctionTestSupport.h"

using scenefn_test::Line;
using scenefn_test::Lines;
using scenefn_test::Names;
using scenefn_test::SceneFunctionTest;

namespace {

// Filled by NoteInt, which is registered as a plain function pointer and so cannot reach a test's
// members or locals.
std::vector<int> sNoted;

// What each function gives when its scene argument names no scene.
TEST_F(SceneFunctionTest, FunctionsWithoutASceneDoNothing)
{
    struct Case {
        const char* call;
        const char* noted;
    };
    // The queries differ in their answer: SceneIsHidden gives nil for an unknown scene, while
    // SceneIsActive gives false.
    const Case cases[] = {
        {"SceneIsHidden('nowhere')", "nil"},
        {"SceneIsHidden(nil)", "nil"},
        {"SceneIsActive('nowhere')", "false"},
        {"SceneIsActive(nil)", "false"},
        {"SceneFind('nowhere')", "nil"},
        {"SceneGetSceneAgent('nowhere')", "nil"},
        {"SceneGetReferencedScene('nowhere', 0)", "nil"},
        {"SceneHide('nowhere', true)", ""},
        {"SceneSetRenderPriority('nowhere', 3)", ""},
        {"SceneAddOnCameraChangeCallback('nowhere', 'f')", ""},
        {"SceneAddReference('nowhere', 'other')", ""},
        {"SceneSetWalkBoxes('nowhere', 'a.wbox')", ""},
        {"ScenePrepareToRender('nowhere')", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Noted(std::string("Note(") + c.call + ")"), Names{c.noted});
    }
    // The log is not cleared between cases, so this one check covers every call above.
    EXPECT_EQ(LinesOn("ScriptError"), Lines{});
}

TEST_F(SceneFunctionTest, SceneAgentIsFoundByTheSceneName)
{
    Scene& hall = NewScene("hall.scene");
    // An agent with the scene's full name is what makes it the scene agent; bare.scene below gets
    // none.
    hall.AddAgent("hall.scene", Handle<PropertySet>());
    hall.Initialize();
    NewScene("bare.scene").Initialize();
    mCapture.Clear();

    // SceneFind takes the agent as well as a name, and both lead to the same handle object.
    EXPECT_EQ(Noted("local agent = SceneGetSceneAgent('hall')\n"
                    "Note(type(agent), SceneFind(agent) == SceneFind('hall'))"),
              Names{"table true"});
    EXPECT_TRUE(LinesOn("ScriptError").empty());

    // A scene that exists but lacks its agent gives nil and an error line, whereas an unknown
    // scene gives nil silently.
    EXPECT_EQ(Noted("Note(SceneGetSceneAgent('bare'))"), Names{"nil"});
    EXPECT_EQ(LinesOn("ScriptError"),
              (Lines{{0, "ScriptError", "Unable to get scene agent for scene named 'bare.scene'."}}));
}

TEST_F(SceneFunctionTest, HiddenAndActiveFollowTheScene)
{
    Scene& dock = NewScene("dock.scene");
    // The scene can be found before Initialize, yet it is not active until then.
    EXPECT_EQ(Noted("Note(SceneIsHidden('dock'), SceneIsActive('dock'))"), Names{"false false"});
    dock.Initialize();
    // Names match without the extension and in any letter case.
    EXPECT_EQ(Noted("SceneHide('DOCK', true) Note(SceneIsHidden('dock'), SceneIsActive('dock'))"), Names{"true true"});
    EXPECT_TRUE(dock.IsHidden());
    // Leaving out the second argument counts as false, so the call shows the scene again.
    EXPECT_EQ(Noted("SceneHide('dock') Note(SceneIsHidden(SceneFind('dock')))"), Names{"false"});
}

TEST_F(SceneFunctionTest, ReferencedScenesByIndex)
{
    Scene& street = NewScene("street.scene");
    NewScene("props.scene");
    NewScene("lights.scene");
    street.Initialize();
    // References can be given by name or by handle object. The unknown name adds nothing, which
    // leaves two entries.
    ASSERT_EQ(Run("SceneAddReference('street', 'props') SceneAddReference('street', SceneFind('lights'))\n"
                  "SceneAddReference('street', 'missing')"),
              "");
    ASSERT_EQ(street.GetReferencedScenes().GetSize(), 2);
    struct Case {
        const char* index;
        const char* noted;
    };
    // A missing index means 0 and fractions are cut off, so 1.9 gives entry 1. With two references
    // 2 and -1 are out of range, as is 1e30, while 0/0 (not a number) still yields a scene.
    const Case cases[] = {{"", "table"},  {", 0", "table"}, {", 1", "table"},   {", 1.9", "table"},
                          {", 2", "nil"}, {", -1", "nil"},  {", 0/0", "table"}, {", 1e30", "nil"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Noted(std::string("Note(type(SceneGetReferencedScene('street'") + c.index + ")))"), Names{c.noted});
    }
    // A scene object, not the scene's handle object.
    EXPECT_EQ(Noted("Note(SceneGetReferencedScene('street', 1) == SceneFind('lights'),\n"
                    "     SceneGetReferencedScene('street', 1) == SceneGetReferencedScene('street', 1))"),
              Names{"false true"});
}

// A script may keep the scene object after the cache has unloaded the
// scene: the object then stands for nothing, and a scene made later at the
// same address is not taken for it.
TEST_F(SceneFunctionTest, AnUnloadedReferencedSceneLeavesItsScriptObjectEmpty)
{
    Scene& street = NewScene("street.scene");
    Scene& props = NewScene("props.scene");
    street.Initialize();
    ASSERT_EQ(Run("SceneAddReference('street', 'props') held = SceneGetReferencedScene('street', 0)"), "");
    EXPECT_EQ(Noted("Note(TypeName(held))"), Names{"Scene"});
    // Kept only as a lookup key; the scene behind it is gone after the flush, so it must not be
    // dereferenced then.
    void* const address = &props;
    // Without this check the null result after the flush would prove nothing.
    ASSERT_NE(ScriptManager::LookupScriptObject(address), nullptr);

    // The reference goes first, so that street does not still refer to props when the cache
    // unloads it.
    street.RemoveReferenceScene(props.GetHandle());
    Cache().FlushCachedObject(props.GetCacheInfo());
    EXPECT_EQ(ScriptManager::LookupScriptObject(address), nullptr);
    // The space before nil separates it from the type name, which is now empty.
    EXPECT_EQ(Noted("Note(TypeName(held), SceneIsHidden(held))"), Names{" nil"});
    // Drops the script's last hold on the object, so that the collection below can free it.
    ASSERT_EQ(Run("held = nil"), "");
    ScriptManager::CollectGarbage(1);
}

TEST_F(SceneFunctionTest, CameraChangeCallbacksAreAppended)
{
    Scene& deck = NewScene("deck.scene");
    ASSERT_EQ(Run("SceneAddOnCameraChangeCallback('deck', 'OnCam')\n"
                  "SceneAddOnCameraChangeCallback('deck', 'OnCam')\n"
                  "SceneAddOnCameraChangeCallback('deck', 5)"),
              "");
    // Adding the same name twice gives two entries, and the number takes an entry too, though its
    // value is not kept as text.
    ASSERT_EQ(deck.mCameraChangeCallbacks.GetSize(), 3);
    EXPECT_EQ(deck.mCameraChangeCallbacks[0], String("OnCam"));
    EXPECT_EQ(deck.mCameraChangeCallbacks[1], String("OnCam"));
    EXPECT_EQ(deck.mCameraChangeCallbacks[2], String(""));
}

TEST_F(SceneFunctionTest, RenderPriorityIsWrittenToTheSceneAgent)
{
    Scene& hall = NewScene("hall.scene");
    hall.AddAgent("hall.scene", Handle<PropertySet>());
    hall.Initialize();
    // The fraction is cut off, not rounded: 7.8 is stored as 7.
    ASSERT_EQ(Run("SceneSetRenderPriority('hall', 7.8)"), "");
    PropertySet* props = Agent::FindAgent(Symbol("hall.scene"))->GetAgentProps().GetObject();
    ASSERT_NE(props, nullptr);
    int priority = 0;
    EXPECT_TRUE(props->GetKeyValue<int>(Symbol("Scene Render Priority"), priority, 1));
    EXPECT_EQ(priority, 7);
}

TEST_F(SceneFunctionTest, WalkBoxesAreWrittenToTheSceneAgent)
{
    // The navigation library gives the walk-box types.
    EngineInstallWithTypes<EngineLibrary::eNavigation, EngineLibrary::eNavigation> navigation;
    // The cache entry is kept because later checks compare entries, not WalkBoxes pointers.
    HandleObjectInfo* boxes = Cache().AddObject<WalkBoxes>(
        "street.wbox", static_cast<WalkBoxes*>(GetMetaClassDescription<WalkBoxes>()->New()));
    // The scene agent carries the scene module, so the scene takes up the key.
    NewSet("module_scene.prop");
    // Done before the scene agent is made from the module set.
    AgentModules::InitializeModuleKeys();
    Scene& hall = NewScene("hall.scene");
    hall.AddAgent("hall.scene", Handle<PropertySet>(String("module_scene.prop")));
    hall.Initialize();
    NewScene("bare.scene").Initialize();
    PropertySet* props = Agent::FindAgent(Symbol("hall.scene"))->GetAgentProps().GetObject();
    ASSERT_NE(props, nullptr);
    // Reads the property afresh on each call. If the key is not set the handle stays empty and the
    // result is null.
    auto stored = [&] {
        Handle<WalkBoxes> value;
        props->GetKeyValue<Handle<WalkBoxes>>(Symbol("Walk Boxes"), value, 1);
        return value.GetHandleObjectInfo();
    };

    // Nothing for a resource that does not load or a scene without its agent.
    ASSERT_EQ(Run("SceneSetWalkBoxes('hall', 'missing.wbox') SceneSetWalkBoxes('bare', 'street.wbox')"), "");
    EXPECT_EQ(stored(), nullptr);
    ASSERT_EQ(Run("SceneSetWalkBoxes('hall', 'street.wbox')"), "");
    EXPECT_EQ(stored(), boxes);
    // The agent's property changes at once, but the scene's own mhWalkBoxes follows only when the
    // pending callbacks run.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(hall.mhWalkBoxes.GetHandleObjectInfo(), boxes);
    EXPECT_TRUE(LinesOn("ScriptError").empty());
    // The navigation types are installed by a local object that ends with this test, before the
    // fixture's TearDown, so the scenes using them are removed here.
    Scene::RemoveAll();
    AgentModules::ReleaseAll();
}

void NoteInt(int value)
{
    sNoted.push_back(value);
}

TEST_F(SceneFunctionTest, RenderPriorityReachesTheSceneAgentsCallbacks)
{
    Scene& hall = NewScene("hall.scene");
    hall.AddAgent("hall.scene", Handle<PropertySet>());
    hall.Initialize();
    PropertySet* props = Agent::FindAgent(Symbol("hall.scene"))->GetAgentProps().GetObject();
    ASSERT_NE(props, nullptr);
    props->AddKeyCallback(Symbol("Scene Render Priority"), &NoteInt);
    // Cleared after registering, so only values delivered from here on count.
    sNoted.clear();
    ASSERT_EQ(Run("SceneSetRenderPriority('hall', 4)"), "");
    // The script call only queues the callback; exactly one delivery, with the value 4, is
    // expected.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(sNoted, std::vector<int>{4});
}

} // namespace
