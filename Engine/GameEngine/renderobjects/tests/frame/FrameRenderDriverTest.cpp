// The frame driver on the recording device: the camera-still countdown, the
// passes of scenes with and without after effects, and what a frame gives back.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/math/Quaternion.h"
#include "Install/EngineInstall.h"
#include "render/targets/RenderTargetSlot.h"
#include "renderobjects/tests/frame/FrameDriverTestSupport.h"
#include "shell/clock/FrameTimer.h"
#include "shell/seams/RenderSeam.h"

namespace {

using frame_test::FrameDriverTest;
using frame_test::MotionCamera;
using renderobjects_test::BaseObject;

constexpr uint32_t kCameraFXLayers = 1u << 4 | 1u << 5;

// "x y x2 y2" of a viewport of AddViewport, as the trace writes clear rectangles.
std::string RectOf(int x)
{
    return std::to_string(x) + " 0 " + std::to_string(x + 10) + " 10";
}

TEST_F(FrameDriverTest, TheCameraIsStillWithinItsThresholds)
{
    Scene& scene = ActiveScene("Dock.scene", false);
    Ptr<Agent> agent = MakeAgent(scene, "cam");
    MotionCamera camera;
    camera.mpAgent = agent;
    camera.mbUseMove = true;
    camera.mMove = 8.0f;
    camera.mbUseRotate = true;
    camera.mRotate = 12.0f;
    scene.PushCamera(&camera);
    // A frame of no length: the turn is measured as one thirtieth of a second.
    GameEngine::GetFrameTimer() = FrameTimer();
    Node& node = *agent->GetNode();
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const float degree = 0.0174532924f;

    EXPECT_FALSE(RenderDevice::IsCameraStill()) << "a new camera";
    // Its first measure compares with the pose remembered before it: none.
    EXPECT_FALSE(RenderDevice::IsCameraStill());
    EXPECT_TRUE(RenderDevice::IsCameraStill());
    struct Step {
        const char* name;
        Vector3 position;
        float turnDegrees;
        bool still;
    };
    const Step steps[] = {
        {"moved less than the threshold", Vector3(5.0f, 0.0f, 0.0f), 0.0f, true},
        {"moved more", Vector3(14.0f, 0.0f, 0.0f), 0.0f, false},
        {"turned less than the threshold", Vector3(14.0f, 0.0f, 0.0f), 5.0f, true},
        {"turned more", Vector3(14.0f, 0.0f, 0.0f), 20.0f, false},
        {"turned back to front", Vector3(14.0f, 0.0f, 0.0f), 200.0f, false},
        {"at rest", Vector3(14.0f, 0.0f, 0.0f), 200.0f, true},
    };
    for (const Step& step : steps) {
        node.SetWorldPosition(step.position);
        node.SetWorldRotation(Quaternion(up, step.turnDegrees * degree));
        EXPECT_EQ(RenderDevice::IsCameraStill(), step.still) << step.name;
    }

    // Thresholds off: any move is still.
    camera.mbUseMove = false;
    camera.mbUseRotate = false;
    node.SetWorldPosition(Vector3(500.0f, 0.0f, 0.0f));
    node.SetWorldRotation(Quaternion(up, 90.0f * degree));
    EXPECT_TRUE(RenderDevice::IsCameraStill());

    // The delay request makes one moving frame and is cleared.
    camera.mbDelay = true;
    EXPECT_FALSE(RenderDevice::IsCameraStill());
    EXPECT_FALSE(camera.mbDelay);
    EXPECT_TRUE(RenderDevice::IsCameraStill());

    // Another camera, then no visible scene: the detector starts again.
    scene.PopCamera(&camera);
    EXPECT_FALSE(RenderDevice::IsCameraStill());
    EXPECT_EQ(RenderDevice::State().mLastCamera.get(), &mCamera);
    scene.SetHidden(true);
    EXPECT_FALSE(RenderDevice::IsCameraStill());
    EXPECT_EQ(RenderDevice::State().mLastCamera.get(), nullptr);

    // A reset forgets the remembered pose as well, as a process starts: a
    // camera standing where the last one stood is measured against none.
    scene.SetHidden(false);
    scene.PushCamera(&camera);
    camera.mbUseMove = true;
    camera.mbUseRotate = true;
    node.SetWorldPosition(Vector3(0.0f, 0.0f, 0.0f));
    node.SetWorldRotation(Quaternion());
    EXPECT_FALSE(RenderDevice::IsCameraStill());
    EXPECT_FALSE(RenderDevice::IsCameraStill());
    EXPECT_TRUE(RenderDevice::IsCameraStill());
    RenderDevice::ResetCameraStill();
    EXPECT_FALSE(RenderDevice::IsCameraStill()) << "a camera after the reset";
    EXPECT_FALSE(RenderDevice::IsCameraStill()) << "its first measure after the reset";
}

// The camera's FX layers are collected only once the camera has been still
// for ten frames in a row; a frame without a visible scene starts the count again.
TEST_F(FrameDriverTest, CameraFXLayersWaitForTenStillFrames)
{
    mCamera.mbFX = true;
    Scene& scene = ActiveScene("Dock.scene", true);
    BaseObject object(&scene);
    auto collected = [&] {
        object.mContexts.clear();
        Frame();
        EXPECT_EQ(object.mContexts.size(), 1u);
        return !object.mContexts.empty() && (object.mContexts[0].mLayerMask & kCameraFXLayers) == kCameraFXLayers;
    };
    for (int frame = 1; frame <= 10; ++frame)
        EXPECT_FALSE(collected()) << "frame " << frame;
    // The first frame saw a new camera; nine still frames followed.
    EXPECT_EQ(RenderDevice::State().mCameraStillCountdown, 1);
    EXPECT_TRUE(collected());
    EXPECT_TRUE(collected());

    scene.SetHidden(true);
    Trace().Clear();
    Frame();
    EXPECT_EQ(RenderDevice::State().mCameraStillCountdown, RenderDevice::kCameraStillFrames);
    EXPECT_TRUE(Trace().GetLines(eCallClear).empty());
    scene.SetHidden(false);
    for (int frame = 1; frame <= 10; ++frame)
        EXPECT_FALSE(collected()) << "after the hidden frame, frame " << frame;
    EXPECT_TRUE(collected());
}

// Cartoon at high post quality runs every pass kind but the velocity,
// light-map, sorted-alpha and 2D-shadow ones (nothing asks for them here):
// normal, opaque, main, glow and the depth prepass clear their targets, the
// opaque and depth passes the depth. The scene's view and each of three
// viewports get each pass; under multisampling each slot pass is copied
// into its target once, after the last viewport drew it.
TEST_F(FrameDriverTest, AnAfterEffectSceneDrawsEveryPassPerViewAndResolvesOnTheLast)
{
    Scene& scene = ActiveScene("Dock.scene", true);
    scene.mLook.mbFXCartoonEnabled = true;
    // Every clear as asked: nothing draws here, so repeats would be left out.
    mTestDevice.State().mClearedTargets.Enable(false);
    const int columns[] = {100, 200, 300};
    for (int x : columns)
        AddViewport(scene, float(x));
    RenderDevice::SetMultisampleQuality(1);
    Frame();

    std::vector<std::string> views = {"null"};
    for (int x : columns)
        views.push_back(RectOf(x));
    for (const std::string& view : views) {
        EXPECT_EQ(Matching("Clear(" + std::string(view == "null" ? "0, " : "1, ") + view + ", Target").size(), 5u)
            << view;
        // The scene's view also gets the depth-stencil clear after the scene.
        EXPECT_EQ(Matching(", " + view + ", ZBuffer|Stencil").size(), view == "null" ? 3u : 2u) << view;
    }

    // Normal, opaque and main (slot 0), glow, prepass and depth: six copies.
    int copies = 0;
    std::string lastClear;
    for (const std::string& line : Trace().GetLines()) {
        if (line.rfind("Clear(", 0) == 0)
            lastClear = line;
        if (line.find("StretchRect") != std::string::npos) {
            ++copies;
            EXPECT_NE(lastClear.find(RectOf(300)), std::string::npos) << line << " after " << lastClear;
        }
    }
    EXPECT_EQ(copies, 6);
}

// Linear depth (slot 23) is drawn only at full effects without multisampling.
TEST_F(FrameDriverTest, TheOpaquePassUsesTheLinearDepthSlotOnlyWithoutMultisampling)
{
    ActiveScene("Dock.scene", true);
    struct Case {
        int multisample;
        int level;
        bool linearDepth;
    };
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {2, 0, false}};
    for (const Case& c : cases) {
        RenderDevice::SetMultisampleQuality(c.multisample);
        SelectEffectQualityLevel(c.level);
        ASSERT_EQ(GetEffectQualityLevel(), c.level);
        Frame();
        EXPECT_EQ(RenderDevice::GetSlot(23).mbRendered, c.linearDepth) << c.multisample << " " << c.level;
    }
}

// A slot counts as drawn only in the frame a pass drew it, so that the
// after effects reading it do not skip their writers in later frames.
TEST_F(FrameDriverTest, ASlotDrawnInOneFrameIsNotDrawnInTheNext)
{
    Scene& scene = ActiveScene("Dock.scene", true);
    scene.mLook.mbSortedAlphaEnabled = true;
    Frame();
    EXPECT_TRUE(RenderDevice::GetSlot(22).mbRendered);
    scene.mLook.mbSortedAlphaEnabled = false;
    Frame();
    EXPECT_FALSE(RenderDevice::GetSlot(22).mbRendered);
}

// Without an after-effect scene the first simple scene clears colour and
// depth; the second draws over it after the frame's depth-stencil clear.
// After an after-effect scene no simple scene clears.
TEST_F(FrameDriverTest, OnlyTheFirstSimpleSceneClears)
{
    // Every clear as asked: nothing draws here, so repeats would be left out.
    mTestDevice.State().mClearedTargets.Enable(false);
    Scene& first = ActiveScene("First.scene", false);
    ActiveScene("Second.scene", false);
    Frame();
    std::vector<std::string> clears = Matching("Clear(");
    ASSERT_EQ(clears.size(), 4u);
    EXPECT_EQ(Matching(", Target").size(), 1u);
    EXPECT_NE(clears[0].find("Target"), std::string::npos);
    for (size_t i = 1; i < clears.size(); ++i)
        EXPECT_NE(clears[i].find("ZBuffer|Stencil"), std::string::npos) << clears[i];
    // Both scenes drew into the back buffer.
    EXPECT_EQ(
        Matching("SetRenderTarget(0, " + RecordingDevice::LabelOf(RenderDevice::State().mBackBufferSurface)).size(),
        2u);

    Trace().Clear();
    first.mLook.mbAfterEffectEnabled = true;
    Frame();
    size_t afterScene = 0;
    const std::vector<std::string> lines = Trace().GetLines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("Clear(0, null, ZBuffer|Stencil", 0) == 0)
            afterScene = i;
    // The last depth-stencil clear ends the simple scene; it cleared no target.
    for (size_t i = afterScene; i-- > 0;) {
        if (lines[i].rfind("Clear(0, null, ZBuffer|Stencil", 0) == 0)
            break;
        if (lines[i].rfind("Clear(", 0) == 0) {
            EXPECT_EQ(lines[i].find("Target"), std::string::npos) << lines[i];
        }
    }
}

// The text between `head` and the next ')' of a trace line, or "".
std::string ArgAfter(const std::string& line, const std::string& head)
{
    if (line.rfind(head, 0) != 0)
        return "";
    return line.substr(head.size(), line.find(')') - head.size());
}

// Frames of an after-effect scene with an object drawn in every pass: no
// target is cleared again to the values it holds with nothing drawn into it
// since (a draw counts as writing every bound target, depth included), and
// the automatic depth buffer, cleared at the frame's start, by the opaque
// pass and after the scenes, is cleared once a frame: the clear after the
// scenes waits for a use, and the present discards the buffer first.
TEST_F(FrameDriverTest, EachTargetIsClearedOnceUntilSomethingDrawsIntoIt)
{
    Scene& effects = ActiveScene("Effects.scene", true);
    effects.mLook.mbSortedAlphaEnabled = true;
    effects.mLook.mb2DShadowEnabled = true;
    BaseObject object(&effects);
    GfxSurface* autoDepth = nullptr;
    Device()->GetDepthStencilSurface(&autoDepth);
    const std::string depthLabel = RecordingDevice::LabelOf(autoDepth);
    autoDepth->Release();
    const std::string backBuffer = RecordingDevice::LabelOf(RenderDevice::State().mBackBufferSurface);
    Frame();

    std::string target = backBuffer;
    std::string depth = depthLabel;
    // What holds only a clear's values, by target and part ("c", "z", "s").
    std::map<std::string, std::string> clean;
    for (int frame = 0; frame < 3; ++frame) {
        Trace().Clear();
        RenderDevice::ClearFrame();
        Frame();
        int depthClears = 0;
        for (const std::string& line : Trace().GetLines()) {
            if (std::string bound = ArgAfter(line, "SetRenderTarget(0, "); !bound.empty())
                target = bound;
            if (line.rfind("SetDepthStencilSurface(", 0) == 0)
                depth = ArgAfter(line, "SetDepthStencilSurface(");
            if (line.rfind("Draw", 0) == 0) {
                clean.erase(target + " c");
                clean.erase(depth + " z");
                clean.erase(depth + " s");
            }
            if (line.rfind("Present", 0) == 0 || line.rfind("StretchRect", 0) == 0)
                clean.clear();
            if (line.rfind("Clear(", 0) != 0)
                continue;
            const std::string values = line.substr(line.find(", ", line.find(", ") + 2) + 2);
            for (const char* part : {"Target", "ZBuffer", "Stencil"}) {
                const size_t at = values.find(part);
                if (at == std::string::npos || at > values.find(", "))
                    continue;
                const std::string key = (part[0] == 'T' ? target + " c" : depth + (part[0] == 'Z' ? " z" : " s"));
                if (part[0] == 'Z' && depth == depthLabel)
                    ++depthClears;
                const std::string value = values.substr(values.find(", "));
                EXPECT_NE(clean[key], value) << "frame " << frame << ": " << key << " cleared again by " << line;
                clean[key] = value;
            }
        }
        // Discarded by each present, the depth buffer is cleared once: for
        // the opaque pass (or by the frame's clear before it). The clear
        // after the scene waits for a use, and nothing after it uses depth.
        EXPECT_EQ(depthClears, 1) << "frame " << frame;
    }
}

// A hundred frames of every kind of scene: the pool is all free after each
// driver run (Frame checks) and the frame heap neither keeps objects nor grows.
TEST_F(FrameDriverTest, EveryFrameGivesItsTargetsBackAndTheHeapRewinds)
{
    Scene& effects = ActiveScene("Effects.scene", true);
    effects.mLook.mbSortedAlphaEnabled = true;
    effects.mLook.mb2DShadowEnabled = true;
    effects.mLook.mbFXAmbientOcclusionEnabled = true;
    AddViewport(effects, 100.0f);
    Scene& simple = ActiveScene("Simple.scene", false);
    AddViewport(simple, 200.0f);
    BaseObject a(&effects), b(&simple);
    mCamera.mbFX = true;
    int pages = -1;
    for (int frame = 0; frame < 100; ++frame) {
        RenderDevice::SetMultisampleQuality(frame % 2);
        effects.mLook.mbFXCartoonEnabled = frame % 3 == 0;
        Frame();
        ASSERT_TRUE(RenderTargetPool::AllFree()) << frame;
        EXPECT_EQ(GameEngine::GetFrameHeap().GetObjectCount(), 0);
        if (frame == 10)
            pages = GameEngine::GetFrameHeap().GetPageCount();
        if (frame > 10) {
            EXPECT_EQ(GameEngine::GetFrameHeap().GetPageCount(), pages);
        }
        EXPECT_TRUE(RenderDevice::State().mAfterEffectQueue.empty());
        EXPECT_EQ(RenderDevice::State().mAfterEffectInstanceCount, 0);
    }
}

// Installed, the render objects make the shell's frame draw the scenes
// through its frame seam; every other operation stays the device's.
TEST_F(FrameDriverTest, TheShellsFrameDrawsTheScenesOnceInstalled)
{
    // Every clear as asked: nothing draws here, so the scene's would be left out.
    mTestDevice.State().mClearedTargets.Enable(false);
    ActiveScene("Dock.scene", false);
    shell_test::StubWindow window;
    for (bool installed : {false, true}) {
        if (installed)
            InstallRenderObjects();
        Trace().Clear();
        EXPECT_TRUE(GameEngine::RenderFrame());
        EXPECT_EQ(Matching("Clear(0, null, Target, ").size(), installed ? 1u : 0u) << installed;
        EXPECT_EQ(Matching("Clear(0, null, Target|ZBuffer|Stencil").size(), 1u) << installed;
    }
    RenderSeam& render = RenderSeam::Get();
    int width = 0, height = 0;
    render.GetResolution(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
    EXPECT_EQ(&render, &mDevice);
    UninstallRenderObjects();
}

} // namespace
