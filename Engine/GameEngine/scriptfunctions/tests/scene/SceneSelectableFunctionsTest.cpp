#include "meta/MathTypeDescriptions.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/Selectable.h"
#include "scene/tests/CameraTestSupport.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "scriptfunctions/tests/SceneFunctionTestSupport.h"

using scenefn_test::Names;
using scenefn_test::SceneFunctionTest;

namespace {

// Sees a box when the place it is put at lies at x >= 0, and notes the
// scale it was asked with.
class HalfSpaceCamera : public scene_test::LayerCamera {
public:
    using LayerCamera::LayerCamera;
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform& place, const Vector3& scale) override
    {
        mLastScale = scale;
        return place.mTrans.x >= 0.0f;
    }

    Vector3 mLastScale;
};

class SceneSelectableFunctionsTest : public SceneFunctionTest {
protected:
    // A live scene with agents of the names; each agent's table is the
    // global of its name.
    Scene& LiveScene(const char* sceneName, std::initializer_list<const char*> names)
    {
        Scene& scene = NewScene(sceneName);
        for (const char* name : names)
            scene.AddAgent(name, Handle<PropertySet>());
        scene.Initialize();
        for (const char* name : names) {
            PushAgentToLua(L(), Agent::FindAgent(Symbol(name)));
            lua_setfield(L(), LUA_GLOBALSINDEX, name);
        }
        return scene;
    }

    static Selectable* AddSelectable(const char* name, bool gameSelectable)
    {
        const Ptr<Agent> agent = Agent::FindAgent(Symbol(name));
        auto* selectable = static_cast<Selectable*>(GetMetaClassDescription<Selectable>()->New());
        selectable->SetAgent(agent);
        agent->GetNode()->AddObjData<Selectable>(Symbol(), selectable);
        selectable->SetGameSelectable(gameSelectable);
        return selectable;
    }

    // The names of the globals that the listed agents are, in table order.
    static Names Listed(const std::string& call)
    {
        return Noted("local names = {}\n"
                     "for i, agent in ipairs(" +
                     call +
                     ") do\n"
                     "  for _, name in ipairs({'Crate', 'Barrel', 'Lamp', 'Sign', 'Boat', 'Cam'}) do\n"
                     "    if _G[name] == agent then names[i] = name end\n"
                     "  end\n"
                     "end\n"
                     "Note(table.concat(names, ' '))");
    }
};

TEST_F(SceneSelectableFunctionsTest, ListsGameSelectableAgentsOfTheScene)
{
    LiveScene("yard.scene", {"Crate", "Barrel", "Lamp", "Sign", "Cam"});
    LiveScene("dock.scene", {"Boat"});
    AddSelectable("Crate", true);
    AddSelectable("Barrel", true);
    AddSelectable("Lamp", false);
    AddSelectable("Boat", true);
    Agent::FindAgent(Symbol("Barrel"))->SetHidden(true);
    auto* camera = new HalfSpaceCamera(Agent::FindAgent(Symbol("Cam")).get());
    Agent::FindAgent(Symbol("Cam"))->GetNode()->AddObjData<Camera>(Symbol(), camera);
    Agent::FindAgent(Symbol("Crate"))->GetNode()->SetLocalPosition(Vector3(2.0f, 0.0f, 0.0f));

    // The list's own order: the newest game-selectable entry first.
    EXPECT_EQ(Listed("SceneGetSelectableAgents('yard')"), Names{"Barrel Crate"});
    EXPECT_EQ(Listed("SceneGetSelectableAgents(Sign)"), Names{"Barrel Crate"});
    EXPECT_EQ(Listed("SceneGetSelectableAgents('dock')"), Names{"Boat"});
    EXPECT_EQ(Listed("SceneGetSelectableAgents('nowhere')"), Names{""});

    // Hidden agents and what the camera does not see are left out.
    EXPECT_EQ(Listed("SceneGetSelectableAgentsInCamera('yard', Cam)"), Names{"Crate"});
    EXPECT_EQ(camera->mLastScale, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Listed("SceneGetSelectableAgentsInCamera('yard', 'Cam')"), Names{"Crate"});
    Agent::FindAgent(Symbol("Crate"))->GetNode()->SetLocalPosition(Vector3(-2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Listed("SceneGetSelectableAgentsInCamera('yard', Cam)"), Names{""});

    // No camera module, no camera agent, no scene: an empty table.
    EXPECT_EQ(Noted("Note(#SceneGetSelectableAgentsInCamera('yard', Sign),\n"
                    "     #SceneGetSelectableAgentsInCamera('yard', 'Nobody'),\n"
                    "     #SceneGetSelectableAgentsInCamera('nowhere', Cam))"),
              Names{"0 0 0"});
}

} // namespace

namespace {

TEST_F(SceneSelectableFunctionsTest, CameraIsTheActiveCamerasAgent)
{
    Scene& yard = LiveScene("yard.scene", {"Cam", "Lamp"});
    EXPECT_EQ(Noted("Note(SceneGetCamera('yard'), SceneGetCamera('nowhere'))"), Names{"nil nil"});

    // The change callbacks a script added hear of the new camera by name.
    ASSERT_EQ(Run("function OnCamera(name) Note('camera', name) end\n"
                  "SceneAddOnCameraChangeCallback('yard', 'OnCamera')"),
              "");
    auto* camera = new HalfSpaceCamera(Agent::FindAgent(Symbol("Cam")).get());
    Agent::FindAgent(Symbol("Cam"))->GetNode()->AddObjData<Camera>(Symbol(), camera);
    yard.PushCamera(camera);
    EXPECT_EQ(TakeLog(), Names{"camera Cam"});
    EXPECT_EQ(Noted("Note(SceneGetCamera('yard') == Cam, SceneGetCamera(Lamp) == Cam)"), Names{"true true"});

    // A camera whose agent is gone gives no result at all.
    auto* orphan = new HalfSpaceCamera(nullptr);
    Agent::FindAgent(Symbol("Lamp"))->GetNode()->AddObjData<Camera>(Symbol(), orphan);
    yard.PushCamera(orphan);
    EXPECT_EQ(Noted("Note(select('#', SceneGetCamera('yard')))"), Names{"0"});
}

} // namespace
