#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "Install/EngineInstall.h"
#include "navigation/cameras/NavigationCamera.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "scene/tests/AgentTestSupport.h"
#include "shell/clock/FrameTimer.h"
#include "shell/tests/ShellTestSupport.h"

namespace camera_test {

// A game window whose client area the test sets.
class SizedWindow : public shell_test::StubWindow {
public:
    SizedWindow(int width, int height) { Resize(width, height); }
    void Resize(int width, int height) { SetClientRect(Rect{0, 0, width, height}); }
};

// Scenes with camera agents: the navigation library installed, the module
// files the schema tool writes (the real camera schema among them) found
// through their folder, and an 800 x 600 game window.
class CameraTest : public scene_test::AgentTest {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        AgentTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eNavigation>();
        InstallNavigation();
        AgentModules::CreateAllModuleProps();
        mpModules = new DirectoryPosix;
        mpModules->Init(EnginePath(mDir / "Properties/Modules"), false, 0);
        mFileSys.AddDirectory(mpModules, false);
        AgentModules::InitializeModuleKeys();
        mCapture.Clear();
    }

    void TearDown() override
    {
        AgentTest::TearDown();
        UninstallNavigation();
        mFileSys.RemoveDirectory(mpModules);
        delete mpModules;
        RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
        mTestDevice.Lend(nullptr);
        RenderDevice::SetBackBufferSize(0, 0);
    }

    // A set-up camera agent of the scene at the position and rotation, with
    // the keys of `setKeys` changed in its own set first.
    NavigationCamera* MakeCamera(Scene& scene, const std::string& name, const Vector3& position = Vector3(),
                                 const Quaternion& rotation = Quaternion())
    {
        Ptr<Agent> agent = MakeCameraAgent(scene, name);
        scene.Initialize();
        return Place(*agent, position, rotation);
    }

    // A camera agent not set up yet.
    Ptr<Agent> MakeCameraAgent(Scene& scene, const std::string& name)
    {
        return MakeAgent(scene, name, &NewSceneSet(name, {AgentModules::GetHandle(AgentModules::eCamera)}));
    }

    static NavigationCamera* CameraOf(Agent& agent)
    {
        return static_cast<NavigationCamera*>(Camera::GetAgentCamera(agent));
    }

    static NavigationCamera* Place(Agent& agent, const Vector3& position, const Quaternion& rotation)
    {
        agent.GetNode()->SetLocalPosition(position);
        agent.GetNode()->SetLocalRotation(rotation);
        agent.GetNode()->Invalidate();
        return CameraOf(agent);
    }

    // Forces the 16:9 aspect on a recording device with a back buffer of the
    // window's size, letterboxed as the frame letterboxes it.
    void ForceAspect(int width, int height)
    {
        mDevice = RecordingDevice::Create(uint32_t(width), uint32_t(height));
        mTestDevice.Lend(mDevice.Get());
        RenderDevice::SetBackBufferSize(width, height);
        RenderDevice::SetForcedAspect(true, 16.0f / 9.0f);
        mWindow->Resize(width, height);
        ViewportRect letterbox;
        RenderDevice::LetterboxRect(width, height, letterbox.x, letterbox.y, letterbox.width, letterbox.height);
        RenderDevice::SetViewport(letterbox);
    }

    std::vector<std::string> ConsoleTexts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    // Sets a key of the agent's own set and runs the pending callbacks.
    template <class T>
    static void SetKey(Agent& agent, const char* key, const T& value)
    {
        agent.GetAgentProps()->SetKeyValue(Symbol(key), value, true);
        PropertySet::UpdateAllPendingCallbacks();
    }

    static void NextFrame() { GameEngine::GetFrameTimer().Update(); }

    std::optional<SizedWindow> mWindow{std::in_place, 800, 600};
    DirectoryPosix* mpModules = nullptr;
    GfxRef<RecordingDevice> mDevice;
};

// One camera agent of a set-up scene, at the origin looking down +z.
class OneCameraTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Scene& scene = NewScene("A.scene");
        mAgent = MakeCameraAgent(scene, "cam");
        scene.Initialize();
        mpCamera = CameraOf(*mAgent);
    }

    Ptr<Agent> mAgent;
    NavigationCamera* mpCamera = nullptr;
};

// Camera placements the tables run through.
struct Placement {
    Vector3 position;
    Quaternion rotation;
};

inline const Placement kPlacements[] = {
    {Vector3(0, 0, 0), Quaternion()},
    {Vector3(1, 2, 3), Quaternion(Vector3(0, 1, 0), 1.5707964f)},
    {Vector3(-4, 0.5f, 10), Quaternion(Vector3(0.70710677f, 0.70710677f, 0), 0.5235988f)},
    {Vector3(0, 5, -2), Quaternion(Vector3(1, 0, 0), -0.7853982f)},
};

} // namespace camera_test
