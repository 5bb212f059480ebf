// A mesh agent drawn by the engine's frame render through device resets in a
// row, on the recording device and on the headless OpenGL one, the device
// made and reset by the render device's own creation.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "filesys/DirectoryPosix.h"
#include "Install/EngineInstall.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/gfx/gl/GLSystem.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingSystem.h"
#include "Platform/image/Image.h"
#include "Platform/os/PosixFileSystem.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "renderobjects/tests/meshobject/MeshSceneGL.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "shell/GameEngine.h"
#include "shell/seams/FrameRenderSeam.h"
#include "shell/seams/RenderSeam.h"
#include "support/ImageCompare.h"

namespace {

enum class Backend { eRecording, eGL };

// Gives the two instances readable names in the test list instead of 0 and 1.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::eGL ? "GL" : "Recording";
}

constexpr int kWidth = 48;
constexpr int kHeight = 36;
// The clear colour, "Background Color" (0, 0, 1) as the device writes it.
constexpr uint32_t kClearBlue = 0x0000FFu;

// Runs each test once per backend. A fatal failure in SetUp still leads to TearDown, so the flags
// and null pointers record how far the setup got and what has to be undone.
class MeshDeviceResetTest : public meshobject_test::MeshObjectTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        MeshObjectTest::SetUp();
        // The device of this test is made by creation, not lent.
        mTestDevice.Lend(nullptr);
        mTestDevice.Restart();
        NewSet("rendering_system.prop");
        PropertySet& prefs = NewSet("prefs.prop");
        prefs.SetKeyValue<bool>("Windowed", true, true);
        prefs.SetKeyValue<Vector2>("Window Size", Vector2(float(kWidth), float(kHeight)), true);
        prefs.SetKeyValue<Color>("Background Color", Color(0.0f, 0.0f, 1.0f, 1.0f), true);
        // The window size and clear colour have to be in the preferences before the device is
        // created further down.
        mpEngine->mhPrefs = prefs.GetHandleObjectInfo();
        mpWindow = std::make_unique<render_test::SizedWindow>(kWidth, kHeight);
        InstallRender();
        InstallRenderObjects();
        mbInstalled = true;
        EffectLayerState::Get().Reset();
        GetMetaClassDescription<Z6EffectBinary>();
        mpEffects = new DirectoryPosix;
        mpEffects->Init(PosixFileSystem::ToEngineFolder(VELMORA_EFFECTS_DIR), false, 0);
        mFileSys.AddDirectory(mpEffects, false);

        void* window = nullptr;
        if (GetParam() == Backend::eGL) {
            // The driver hint must be set before the video subsystem starts, as SDL picks its
            // driver then. The override priority makes it win over an environment variable, so no
            // display is needed.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
            // Set only once the subsystem is running, so TearDown does not quit one that never
            // started.
            mbVideo = true;
            mpSdlWindow = SDL_CreateWindow("reset", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
            ASSERT_NE(mpSdlWindow, nullptr) << SDL_GetError();
            window = mpSdlWindow;
            // Adopt takes over the reference the new object starts with; adding another would keep
            // the system alive after mSystem is reset.
            mSystem = GfxRef<GfxSystem>::Adopt(new GLSystem);
        } else {
            mSystem = GfxRef<GfxSystem>::Adopt(new RecordingSystem);
        }
        // Has to come before CreateDevice, which is to make its device from this system. For the
        // recording backend the window stays null.
        mTestDevice.UseSystem(*mSystem);
        ASSERT_TRUE(RenderDevice::CreateDevice(window));
        RenderDevice::SetCurQualityLevel(9);
        mbCreated = true;

        mpScene = &NewScene("Reset.scene");
        mpScene->mLook.mbAfterEffectEnabled = false;
        mpScene->Initialize();
    }

    void TearDown() override
    {
        // What refers to the scene and the device goes first: camera, agents, scenes and frame
        // heap. Only then is the device shut down, and the system and the SDL window it was made
        // on follow after it.
        mpCameraObject.reset();
        mCameraAgent = Ptr<Agent>();
        Scene::RemoveAll();
        GameEngine::GetFrameHeap().Reset();
        if (mbCreated)
            RenderDevice::Shutdown();
        mTestDevice.Restart();
        EffectLayerState::Get().Reset();
        if (mpEffects) {
            // The file system is told to drop the directory before it is deleted, so it does not
            // keep a pointer to freed memory.
            mFileSys.RemoveDirectory(mpEffects);
            delete mpEffects;
        }
        if (mbInstalled) {
            UninstallRenderObjects();
            UninstallRender();
        }
        mpWindow.reset();
        mSystem.Reset();
        if (mpSdlWindow)
            SDL_DestroyWindow(mpSdlWindow);
        if (mbVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Hints are global to the process, so the offscreen driver is withdrawn for tests that run
        // later.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        MeshObjectTest::TearDown();
    }

    // A square of side 2 facing a camera 4 units before it, its texture
    // missing: every map of its set falls back to the device's static textures.
    void PlaceMissingTexturedSquare()
    {
        // Each vertex is a position, a normal and a texture coordinate. The corners lie at -1 and
        // 1 with normals along -z, towards the camera that is placed at z = -4.
        const std::string square = "v -1 -1 0 0 0 -1 0 1\n"
                                   "v 1 -1 0 0 0 -1 1 1\n"
                                   "v -1 1 0 0 0 -1 0 0\n"
                                   "v 1 1 0 0 0 -1 1 0\n"
                                   "set missing.d3dtx\ntri 0 2 1\ntri 1 2 3\n";
        Handle<D3DMesh> mesh = AddMesh(square, "square.d3dmesh");
        Ptr<Agent> agent = MakeModuleAgent(*mpScene, "square", {AgentModules::eRenderable});
        // The agent may already have its mesh module from the call above; attaching is only for
        // when it has not, so there is one renderer.
        if (!ModuleOf<RenderObject_Mesh>(*agent))
            RenderObject_Mesh::AttachToAgent(agent, ModuleFile(AgentModules::eRenderable));
        mCameraAgent = MakeAgent(*mpScene, "camera");
        Agent::SetupPendingAgents();
        SetKey(*agent, "D3D Mesh", mesh);
        mCameraAgent->GetNode()->SetWorldPosition(Vector3(0.0f, 0.0f, -4.0f));
        // The scene gets a plain pointer to this camera, so the fixture has to keep it alive for
        // as long as frames are drawn.
        mpCameraObject = std::make_unique<meshscene_test::AgentCamera>(mCameraAgent.get());
        mpScene->PushCamera(mpCameraObject.get());
    }

    // The engine's frame render for this scene: while a reset is due it only
    // presents, which resets.
    void Frame()
    {
        RenderSeam& render = RenderSeam::Get();
        mpScene->PrepareToRender();
        // No drawing happens in a frame that finds the device lost. One call therefore performs
        // the reset, and a second is needed to see a picture.
        if (render.IsDeviceLost()) {
            render.Present();
            return;
        }
        render.ClearFrame();
        render.BeginScene();
        render.EffectManagerFrameUpdate();
        FrameRenderSeam::Get().RenderScenesForFrame();
        render.EndScene();
        render.Present();
        // The frame's leftovers are cleared after presenting, when nothing drawn in it needs the
        // matrix cache or the frame heap any more.
        render.Z6EffectSkinningInterfaceResetMatrixCache();
        mpScene->EndFrame();
        GameEngine::GetFrameHeap().Reset();
    }

    // The middle and a corner of what the last frame presented (GL only).
    void ProbePresented(uint32_t& middle, uint32_t& corner)
    {
        // The cast is valid only when the test runs on the GL backend; callers check the parameter
        // first.
        auto* gl = static_cast<GLDevice*>(RenderDevice::GetDevice());
        GfxRef<GfxSurface> back;
        gl->GetBackBuffer(back.ReleaseAndGetAddressOf());
        Image image;
        ASSERT_TRUE(back && gl->ReadSurface(back.Get(), image));
        // The camera looks at the square's centre, so the middle pixel shows the mesh, while a
        // pixel next to the corner shows the background.
        middle = velmora_test::PixelAt(image.GetLevel(0), image.GetWidth() / 2, image.GetHeight() / 2);
        corner = velmora_test::PixelAt(image.GetLevel(0), 1, 1);
    }

    GfxRef<GfxSystem> mSystem;
    Scene* mpScene = nullptr;
    Ptr<Agent> mCameraAgent;
    std::unique_ptr<meshscene_test::AgentCamera> mpCameraObject;

private:
    std::unique_ptr<render_test::SizedWindow> mpWindow;
    DirectoryPosix* mpEffects = nullptr;
    SDL_Window* mpSdlWindow = nullptr;
    bool mbVideo = false;
    bool mbInstalled = false;
    bool mbCreated = false;
};

// Each reset makes the static textures again; the square's textures block,
// made once, still names them, and draws with them after every reset.
TEST_P(MeshDeviceResetTest, AMeshWithMissingTexturesSurvivesTenResetsInARow)
{
    // The first frame is drawn before any reset, so the set's textures block already exists and
    // names static textures that the first reset will replace.
    PlaceMissingTexturedSquare();
    Frame();
    for (int reset = 1; reset <= 10; ++reset) {
        SCOPED_TRACE(reset);
        // Every other reset changes the size, as a window toggle would.
        const int width = reset % 2 ? kWidth + 16 : kWidth;
        // Odd resets ask for a width of 64 and even ones for 48, so each reset really has a new
        // size to apply.
        RenderDevice::SetWindowSize(Vector2(float(width), float(kHeight)));
        RenderDevice::RequestReset();
        // This frame only presents, which carries out the reset; the state checked next shows that
        // the device exists again and the request has been consumed.
        Frame();
        ASSERT_TRUE(RenderDevice::State().mDeviceCreated);
        ASSERT_FALSE(RenderDevice::State().mResetRequested);
        EXPECT_EQ(RenderDevice::State().mBackbufferWidth, width);
        // The first frame that draws on the renewed device, and so the one that would fail on a
        // texture from before the reset.
        Frame();
        if (GetParam() == Backend::eGL) {
            uint32_t middle = 0, corner = 0;
            ProbePresented(middle, corner);
            // The mask drops the top byte, so only the colour channels are compared. The corner
            // proves that the clear worked, and the middle that something was drawn over it.
            EXPECT_EQ(corner & 0xFFFFFFu, kClearBlue);
            EXPECT_NE(middle & 0xFFFFFFu, kClearBlue) << "the square is drawn";
        }
    }
    if (GetParam() == Backend::eRecording) {
        // Ten requests must give ten resets; a higher count would mean that the change of size
        // triggers one of its own.
        EXPECT_EQ(static_cast<RecordingDevice*>(RenderDevice::GetDevice())->GetResetCount(), 10u);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, MeshDeviceResetTest, ::testing::Values(Backend::eRecording, Backend::eGL),
                         BackendName);

} // namespace
