#pragma once

#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "containers/Set.h"
#include "core/math/Vector2.h"
#include "filesys/DirectoryPosix.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightType.h"
#include "scene/tests/NeutralCamera.h"

namespace scene_test {

// A camera of the cameras' subsystem as the scenes see it: a viewport that
// starts at mViewportOrigin and a direction from the camera's agent's
// rotation (+Z turned by mPerPixel per viewport pixel). Remembers the last
// position it was asked to turn into a direction.
class FakeCamera : public NeutralCamera {
public:
    explicit FakeCamera(Agent* agent) : mpAgent(agent) {}

    Ptr<Agent> GetAgent() const override { return Ptr<Agent>(mpAgent.get()); }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y) - mViewportOrigin; }
    Vector3 ScreenToWorld(float x, float y) override
    {
        mLastScreen = Vector2(x, y);
        Vector3 local(x * mPerPixel, y * mPerPixel, 1.0f);
        local = local * (1.0f / local.Length());
        return mpAgent.get() ? mpAgent->GetWorldRotation().Rotate(local) : local;
    }
    void SetFOV(float degrees) override { mFOV = degrees; }
    void SetOrthographic(bool orthographic) override { mbOrthographic = orthographic; }
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }

    WeakPointer<Agent> mpAgent;
    Vector2 mViewportOrigin;
    float mPerPixel = 0.0f;
    Vector2 mLastScreen{-1.0f, -1.0f};
    float mFOV = 0.0f;
    bool mbOrthographic = false;
};

// Agents with modules from the module files the schema tool writes (plus an
// empty mesh module), found through their own folder; cameras are
// FakeCameras that attach to agents inheriting "module_camera.prop".
class ModuleAgentTest : public AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        AgentModules::CreateAllModuleProps();
        PropertySet sceneModule;
        sceneModule.SetKeyValue(Symbol("Ambient Color"), Color(0.5f, 0.5f, 0.5f, 1.0f), true);
        ASSERT_TRUE(AgentModules::WriteModuleProps("module_scene.prop", sceneModule));
        PropertySet empty;
        ASSERT_TRUE(AgentModules::WriteModuleProps("module_renderable.prop", empty));
        ASSERT_TRUE(AgentModules::WriteModuleProps("module_camera.prop", empty));
        mpModules = new DirectoryPosix;
        mpModules->Init(EnginePath(mDir / "Properties/Modules"), false, 0);
        mFileSys.AddDirectory(mpModules, false);
        AgentModules::InitializeModuleKeys();
        GiveCameraAgents<FakeCamera>();
    }

    // Every camera agent made from now on carries a camera of class C (made
    // from its agent), as the cameras' library gives it one.
    template <class C>
    void GiveCameraAgents()
    {
        mUpper.mOnCameraAttach = [](Agent& agent) {
            if (AgentModules::HasModule(Ptr<Agent>(&agent), AgentModules::GetHandle(AgentModules::eCamera)))
                agent.GetNode()->AddObjData<Camera>(Symbol(), new C(&agent));
        };
    }

    void TearDown() override
    {
        AgentTest::TearDown();
        mFileSys.RemoveDirectory(mpModules);
        delete mpModules;
    }

    static Handle<PropertySet> ModuleFile(AgentModules::Module module) { return AgentModules::GetHandle(module); }

    // An agent of the scene whose scene set inherits the module files.
    Ptr<Agent> MakeModuleAgent(Scene& scene, const std::string& name, const std::vector<AgentModules::Module>& modules)
    {
        std::vector<Handle<PropertySet>> parents;
        for (AgentModules::Module module : modules)
            parents.push_back(ModuleFile(module));
        return MakeAgent(scene, name, &NewSceneSet(name, parents));
    }

    // A light agent of the given type in the named groups, set up.
    Ptr<Agent> MakeLightAgent(Scene& scene, const std::string& name, int32_t type,
                              const std::vector<const char*>& groups = {"default"})
    {
        Ptr<Agent> agent = MakeModuleAgent(scene, name, {AgentModules::eLight});
        PropertySet* keys = agent->GetSceneProperties().GetObject();
        keys->SetKeyValue(Symbol("Light Type"), LightType(type), true);
        Set<String> names;
        for (const char* group : groups)
            names.insert(String(group));
        keys->SetKeyValue(Symbol("Light Groups"), names, true);
        Agent::SetupPendingAgents();
        return agent;
    }

    // Sets a key of the agent's own set and runs the pending callbacks.
    template <class T>
    static void SetKey(Agent& agent, const char* key, const T& value)
    {
        agent.GetAgentProps()->SetKeyValue(Symbol(key), value, true);
        PropertySet::UpdateAllPendingCallbacks();
    }

    template <class T>
    static T* ModuleOf(Agent& agent)
    {
        return agent.GetNode()->GetObjData<T>(Symbol(), false);
    }

    FakeUpperModules mUpper;
    DirectoryPosix* mpModules = nullptr;
};

} // namespace scene_test
