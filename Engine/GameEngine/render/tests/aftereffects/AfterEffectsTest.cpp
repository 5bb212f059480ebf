#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/memory/HeapCount.h"
#include "core/memory/LinearHeap.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/aftereffects/AfterEffectNode.h"
#include "render/aftereffects/PointSampledInputs.h"
#include "render/aftereffects/Z6AfterEffect.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectTypes.h"
#include "render/targets/FullTargetViewport.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/tests/aftereffects/PassEffectManager.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "scene/render/SceneAfterEffects.h"
#include "scene/render/SceneLook.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/GameEngine.h"

namespace {

using aftereffect_test::PassEffectManager;
using testing::ElementsAre;
using testing::ElementsAreArray;

// A camera whose own after effects the test sets.
class EffectsCamera : public scene_test::NeutralCamera {
public:
    bool GetAfterEffects(CameraAfterEffects& out) override
    {
        out = mEffects;
        return true;
    }
    CameraAfterEffects mEffects;
};

// The same with the angles of a game window.
class AnglesCamera : public EffectsCamera {
public:
    void GetAspectAndFOV(float& horizontal, float& vertical) const override
    {
        horizontal = 1.25f;
        vertical = 0.75f;
    }
};

// The merge and the selection the frame driver runs for a scene.
void Select(const SceneLook& look, Camera* camera)
{
    RenderDevice::SelectAfterEffects(MergeAfterEffects(look, camera), camera);
}

GfxSurface* SurfaceOf(Z6RenderTarget* target, GfxRef<GfxSurface>& holder)
{
    GfxTexture* texture = target ? target->GetTexture().GetD3DTexture() : nullptr;
    if (!texture || texture->GetSurfaceLevel(0, holder.ReleaseAndGetAddressOf()) != eResultOk)
        return nullptr;
    return holder.Get();
}

// Logs every pass an after effect draws as it begins: "effect:target:clear:pass",
// the target the device has bound named "primary" or "second" (of the
// output slot) or "back" (the back buffer), "clear" when it was cleared
// since the pass before.
class PassRecorder {
public:
    explicit PassRecorder(PassEffectManager& manager) : mManager(manager)
    {
        mManager.mLog.mOnBegin = [this](int type, int pass) { Note(type, pass); };
    }
    ~PassRecorder() { mManager.mLog.mOnBegin = nullptr; }
    PassRecorder(const PassRecorder&) = delete;
    PassRecorder& operator=(const PassRecorder&) = delete;

    std::vector<std::string> mPasses;

private:
    void Note(int type, int pass)
    {
        auto* device = static_cast<RecordingDevice*>(RenderDevice::GetDevice());
        GfxRef<GfxSurface> bound;
        device->GetRenderTarget(0, bound.ReleaseAndGetAddressOf());
        const RenderTargetSlot& slot = RenderDevice::GetSlot(RenderDevice::State().mCurrentOutputSlot);
        GfxRef<GfxSurface> primary;
        GfxRef<GfxSurface> second;
        std::string name = "back";
        if (bound && bound.Get() == SurfaceOf(slot.mTarget, primary))
            name = "primary";
        else if (bound && bound.Get() == SurfaceOf(slot.mSecondTarget, second))
            name = "second";
        const size_t clears = device->GetTrace().GetLines(eCallClear).size();
        const bool cleared = clears > mClears;
        mPasses.push_back(std::to_string(type) + ":" + name + ":" + (cleared ? "clear" : "keep") + ":" +
                          std::to_string(pass));
        mClears = clears;
    }

    PassEffectManager& mManager;
    size_t mClears = 0;
};

class AfterEffectsTest : public render_test::RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        mpManager = std::make_unique<PassEffectManager>();
        CreateWindowed();
        // The passes' clears as asked: the test's effects draw nothing, so
        // each clear after the first would be left out.
        mTestDevice.State().mClearedTargets.Enable(false);
        SelectEffectQualityLevel(0);
    }

    void TearDown() override
    {
        RenderDevice::ClearAfterEffectQueues();
        RenderDevice::ClearConfigurationTable();
        mTestDevice.State().mSelectDimAmount = 0.0f;
        mTestDevice.State().mAfterEffectsOn = true;
        mTestDevice.State().mFXCartoonEnabled = false;
        mTestDevice.State().mPostProcessingQuality = ePostProcessingHigh;
        SelectEffectQualityLevel(0);
        RenderDeviceTest::TearDown();
        mpManager.reset();
    }

    static std::vector<int> Queued(const std::vector<Z6AfterEffect*>& queue)
    {
        std::vector<int> ids;
        for (Z6AfterEffect* entry : queue)
            ids.push_back(entry->GetEffectId());
        return ids;
    }

    std::unique_ptr<PassEffectManager> mpManager;
};

TEST_F(AfterEffectsTest, TableEntriesAndTheirWriters)
{
    ASSERT_TRUE(RenderDevice::BuildConfigurationTable());
    EXPECT_EQ(Z6AfterEffect::GetList().GetCount(), 34);
    Z6AfterEffect* aa = Z6AfterEffect::Find(57);
    ASSERT_NE(aa, nullptr);
    EXPECT_FALSE(aa->mbPingPong);
    EXPECT_TRUE(aa->mbWritesBackBuffer);
    EXPECT_THAT(Z6AfterEffect::Find(30)->GetInputSlots(), ElementsAre(23, 0, 2, 1));
    EXPECT_FALSE(Z6AfterEffect::Find(32)->mbWritesBackBuffer);
    // Slot 20 has two writers: the older one is found.
    EXPECT_EQ(RenderDevice::FindAfterEffectProducing(20)->GetEffectId(), 45);
    EXPECT_EQ(RenderDevice::FindAfterEffectProducing(15)->GetEffectId(), 23);
    EXPECT_EQ(RenderDevice::FindAfterEffectProducing(5), nullptr);

    // Replacing an id keeps one entry of it.
    RenderDevice::CreateAfterEffect(57)->AddOutputSlot(9);
    EXPECT_EQ(Z6AfterEffect::GetList().GetCount(), 34);
    EXPECT_EQ(RenderDevice::FindAfterEffectProducing(9)->GetEffectId(), 57);
    EXPECT_FALSE(RenderDevice::QueueAfterEffect(99, false));
}

TEST_F(AfterEffectsTest, QueuedSetsPerEffectLevel)
{
    EffectsCamera camera;
    camera.mEffects.mbDOFEnabled = true;
    camera.mEffects.mbColorEnabled = true;
    camera.mEffects.mbLevelsEnabled = true;
    camera.mEffects.mbRadialBlurEnabled = true;
    camera.mEffects.mbFXEnabled = true;
    SceneLook scene;
    scene.mbSortedAlphaEnabled = true;
    scene.mb2DShadowEnabled = true;
    scene.mbFXAmbientOcclusionEnabled = true;
    scene.mFXAmbientOcclusionRadius = 2.5f;
    scene.mbFXCartoonEnabled = true;
    mTestDevice.State().mFXAntiAliasing = true;
    mTestDevice.State().mFXAntiAliasingType = 1;
    struct Case {
        int level;
        std::vector<int> queued;
        std::vector<int> immediate;
        uint32_t features;
    };
    const Case cases[] = {
        {0, {56, 28, 29, 30, 39, 60, 61, 45, 46, 66}, {68}, 64 | 8 | 2 | 512},
        {1, {56, 39, 45, 46, 66}, {}, 64},
        {2, {56, 39, 45, 46, 66}, {}, 64},
        {3, {56, 38}, {}, 64},
    };
    for (const Case& c : cases) {
        SelectEffectQualityLevel(c.level);
        ASSERT_EQ(GetEffectQualityLevel(), c.level);
        RenderDevice::ClearAfterEffectQueues();
        Select(scene, &camera);
        EXPECT_THAT(Queued(RenderDevice::State().mAfterEffectQueue), ElementsAreArray(c.queued)) << c.level;
        EXPECT_THAT(Queued(RenderDevice::State().mImmediateAfterEffectQueue), ElementsAreArray(c.immediate)) << c.level;
        EXPECT_EQ(RenderDevice::State().mRenderFeatures, c.features) << c.level;
        EXPECT_EQ(RenderDevice::State().mAfterEffectCamera, &camera);
        EXPECT_EQ(RenderDevice::GetAmbientOcclusionRadius(), 2.5f);
    }

    // Anti-aliasing type 0 at full effects queues 57 instead of 66; with the
    // post mode off no cartoon passes.
    SelectEffectQualityLevel(0);
    mTestDevice.State().mFXAntiAliasingType = 0;
    mTestDevice.State().mPostProcessingQuality = ePostProcessingOff;
    RenderDevice::ClearAfterEffectQueues();
    Select(SceneLook(), nullptr);
    EXPECT_THAT(Queued(RenderDevice::State().mAfterEffectQueue), ElementsAre(29, 57));
    EXPECT_EQ(RenderDevice::State().mAfterEffectCamera, nullptr);
}

TEST_F(AfterEffectsTest, SelectionPublishesTheCamerasValuesToTheScreenSpacePasses)
{
    ScreenSpaceFrameValues& values = ScreenSpaceFrameValues::Get();
    const ScreenSpaceFrameValues saved = values;
    AnglesCamera camera;
    camera.mEffects.mDepthOfField[0] = 9.0f;
    camera.mEffects.mDepthOfField[1] = 3.0f;
    camera.mEffects.mDepthOfField[2] = 5.0f;
    camera.mEffects.mDepthOfField[3] = 0.5f;
    camera.mEffects.mFXExtraValue = 0.75f;
    SceneLook scene;
    scene.mFXAmbientOcclusionRadius = 2.5f;
    Select(scene, &camera);
    EXPECT_THAT(values.mAmbientOcclusionParams, ElementsAre(2.5f, 0.0f, 0.0f, 0.0f));
    EXPECT_THAT(values.mCameraAngles, ElementsAre(1.25f, 0.75f));
    EXPECT_THAT(values.mDepthOfField, ElementsAre(9.0f, 3.0f, 5.0f, 0.5f));
    EXPECT_EQ(values.mMotionBlurIntensity, 0.75f);

    // Without a camera, or one with no effects, the camera's values stay; the
    // radius is the scene's.
    scene.mFXAmbientOcclusionRadius = 0.5f;
    scene_test::NeutralCamera plain;
    for (Camera* other : {static_cast<Camera*>(nullptr), static_cast<Camera*>(&plain)}) {
        RenderDevice::ClearAfterEffectQueues();
        Select(scene, other);
        EXPECT_THAT(values.mAmbientOcclusionParams, ElementsAre(0.5f, 0.0f, 0.0f, 0.0f));
        EXPECT_THAT(values.mCameraAngles, ElementsAre(1.25f, 0.75f));
        EXPECT_THAT(values.mDepthOfField, ElementsAre(9.0f, 3.0f, 5.0f, 0.5f));
        EXPECT_EQ(values.mMotionBlurIntensity, 0.75f);
    }
    values = saved;
}

TEST_F(AfterEffectsTest, DimmingAndGlowAreNeverQueuedTogether)
{
    SceneLook scene;
    for (float dim : {0.0f, 0.5f}) {
        for (bool on : {true, false}) {
            mTestDevice.State().mSelectDimAmount = dim;
            mTestDevice.State().mAfterEffectsOn = on;
            RenderDevice::ClearAfterEffectQueues();
            Select(scene, nullptr);
            const std::vector<int> ids = Queued(RenderDevice::State().mAfterEffectQueue);
            const bool dims = std::count(ids.begin(), ids.end(), 31) != 0;
            const bool glows = std::count(ids.begin(), ids.end(), 29) != 0;
            EXPECT_FALSE(dims && glows);
            EXPECT_EQ(dims, dim > 0.0f && on);
            EXPECT_EQ(glows, dim == 0.0f && on);
            EXPECT_EQ(RenderDevice::HasRenderFeature(RenderDevice::eFeatureSelectDim), dims);
            EXPECT_EQ(RenderDevice::HasRenderFeature(RenderDevice::eFeatureGlow), glows);
        }
    }
}

TEST_F(AfterEffectsTest, TwoScenesQueueInSceneOrderAndOnlyTenRun)
{
    SceneLook first;
    first.mbSortedAlphaEnabled = true;
    Select(first, nullptr);
    Select(SceneLook(), nullptr);
    EXPECT_THAT(Queued(RenderDevice::State().mAfterEffectQueue), ElementsAre(56, 29, 29));

    for (int i = 0; i < 9; ++i)
        RenderDevice::QueueAfterEffect(36, false);
    ASSERT_TRUE(RenderDevice::BuildAfterEffectInstances());
    EXPECT_EQ(RenderDevice::State().mAfterEffectInstanceCount, RenderDevice::kMaxAfterEffectInstances);
    EXPECT_TRUE(RenderDevice::State().mAfterEffectQueue.empty());
    EXPECT_EQ(RenderDevice::State().mAfterEffectInstances[0]->GetEntry()->GetEffectId(), 56);
    EXPECT_EQ(RenderDevice::State().mAfterEffectInstances[9]->GetEntry()->GetEffectId(), 36);
    EXPECT_THAT(ConsoleTexts(), ElementsAre("Too many after effects queued; only the first 10 run"));
    RenderDevice::ClearAfterEffectQueues();
    EXPECT_EQ(RenderDevice::State().mAfterEffectInstanceCount, 0);
    EXPECT_EQ(RenderDevice::State().mAfterEffectInstances[0], nullptr);
}

// The queues fill and drain every frame: once they have held a frame's
// entries, later frames take nothing from the heap (a queue that took a
// block every few dozen entries showed only after many frames).
TEST_F(AfterEffectsTest, FramesAfterTheFirstQueueWithoutTakingMemory)
{
    SceneLook scene;
    scene.mbSortedAlphaEnabled = true;
    scene.mbFXAmbientOcclusionEnabled = true;
    int64_t taken = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const int64_t before = heap_count::ThisThreadTaken();
        Select(scene, nullptr);
        ASSERT_TRUE(RenderDevice::BuildAfterEffectInstances());
        if (frame > 0)
            taken += heap_count::ThisThreadTaken() - before;
        ASSERT_TRUE(RenderDevice::State().mAfterEffectQueue.empty() &&
                    RenderDevice::State().mImmediateAfterEffectQueue.empty());
        ASSERT_EQ(RenderDevice::State().mImmediateAfterEffectInstanceCount, 1);
        GameEngine::GetFrameHeap().Reset();
    }
    EXPECT_EQ(taken, 0);
}

TEST_F(AfterEffectsTest, TreesSkipScenePassSlotsAndFailWithoutAWriter)
{
    AfterEffectNode glow(Z6AfterEffect::Find(29));
    ASSERT_TRUE(glow.BuildTree());
    // 29 reads 0 and 4; 4 is written by 35, which reads 3 (34), 2 (33), 1 (32).
    ASSERT_EQ(glow.GetChildCount(), 1);
    AfterEffectNode* node = &glow.GetChild(0);
    for (int id : {35, 34, 33, 32}) {
        EXPECT_EQ(node->GetEntry()->GetEffectId(), id);
        node = node->GetChildCount() ? &node->GetChild(0) : nullptr;
    }
    EXPECT_EQ(node, nullptr);

    AfterEffectNode dim(Z6AfterEffect::Find(31));
    ASSERT_TRUE(dim.BuildTree());
    EXPECT_EQ(dim.GetChildCount(), 0); // slot 6 comes from the glow scene pass

    Z6AfterEffect* orphan = RenderDevice::CreateAfterEffect(43);
    orphan->AddInputSlot(5);
    orphan->AddOutputSlot(9);
    AfterEffectNode broken(orphan);
    EXPECT_FALSE(broken.BuildTree());
    RenderDevice::QueueAfterEffect(43, false);
    EXPECT_FALSE(RenderDevice::BuildAfterEffectInstances());
    EXPECT_FALSE(AfterEffectNode(nullptr).BuildTree());
}

// Each pass's target, and what it reads as its temporary texture: the
// target the pass before drew into, never the one it draws into.
TEST_F(AfterEffectsTest, PingPongTargetsForTwoAndThreePasses)
{
    PassRecorder recorder(*mpManager);
    std::vector<std::string> read;
    mpManager->mLog.mOnTempTexture = [&](Z6Texture* texture) {
        const RenderTargetSlot& slot = RenderDevice::GetSlot(2);
        read.push_back(slot.mTarget && texture == &slot.mTarget->GetTexture()               ? "primary"
                       : slot.mSecondTarget && texture == &slot.mSecondTarget->GetTexture() ? "second"
                                                                                            : "other");
    };
    // Entries of the effect 40 writing slot 2.
    struct Case {
        int passes;
        bool pingPong;
        std::vector<std::string> expected;
        std::vector<std::string> read;
    };
    const Case cases[] = {
        // The first of three draws into the target the slot reads: it is given none.
        {3, true, {"40:primary:clear:0", "40:second:clear:1", "40:primary:clear:2"}, {"primary", "second"}},
        {2, true, {"40:second:clear:0", "40:primary:clear:1"}, {"primary", "second"}},
        {3, false, {"40:primary:clear:0", "40:primary:keep:1", "40:primary:keep:2"}, {}},
        {2, false, {"40:primary:clear:0", "40:primary:keep:1"}, {}},
        {1, true, {"40:primary:clear:0"}, {}},
    };
    for (const Case& c : cases) {
        // The old entry lets go of the old binary first.
        Z6AfterEffect* entry = RenderDevice::CreateAfterEffect(40);
        mpManager->SetPasses(40, c.passes);
        entry->AddInputSlot(0);
        entry->AddOutputSlot(2);
        entry->mbPingPong = c.pingPong;
        RenderDevice::GetSlot(2).mbRendered = false;
        recorder.mPasses.clear();
        read.clear();
        AfterEffectNode node(entry);
        ASSERT_TRUE(node.BuildTree());
        ASSERT_TRUE(node.Run(false));
        EXPECT_EQ(recorder.mPasses, c.expected) << c.passes << c.pingPong;
        EXPECT_EQ(read, c.read) << c.passes << c.pingPong;
        EXPECT_EQ(ScreenSpaceFrameValues::Get().mTempTextureSlot, -1);
        EXPECT_TRUE(RenderDevice::GetSlot(2).mbRendered);
        // The second target went back; the primary holds the result.
        EXPECT_EQ(RenderDevice::GetSlot(2).mSecondTarget, nullptr);
        EXPECT_EQ(RenderDevice::State().mCurrentTargetSlot, 2);
    }
    mpManager->mLog.mOnTempTexture = nullptr;
    RenderDevice::ReleaseAllSlotTargets();
}

TEST_F(AfterEffectsTest, ASlotReadByTwoIsWrittenOnceAndTheChainEndsInTheBackBuffer)
{
    PassRecorder recorder(*mpManager);
    mpManager->SetPasses(32, 2);
    mpManager->SetPasses(41, 1);
    mpManager->SetPasses(42, 2);
    // 42 reads slot 1 through two children (41 and 32's slot); 41 reads slot 1 too.
    Z6AfterEffect* reader = RenderDevice::CreateAfterEffect(41);
    reader->AddInputSlot(1);
    reader->AddOutputSlot(9);
    Z6AfterEffect* top = RenderDevice::CreateAfterEffect(42);
    top->AddInputSlot(1);
    top->AddInputSlot(9);
    top->AddOutputSlot(0);
    AfterEffectNode node(top);
    ASSERT_TRUE(node.BuildTree());
    ASSERT_EQ(node.GetChildCount(), 2);
    ASSERT_TRUE(node.Run(true));
    // 32 runs once (for the first child), 41 finds slot 1 drawn; 42's last
    // pass goes to the back buffer.
    EXPECT_THAT(recorder.mPasses, ElementsAre("32:second:clear:0", "32:primary:clear:1", "41:primary:clear:0",
                                              "42:primary:clear:0", "42:back:clear:1"));
    EXPECT_EQ(RenderDevice::State().mCurrentTargetSlot, -1);
    RenderDevice::ReleaseAllSlotTargets();
}

TEST_F(AfterEffectsTest, RunsByIndexAndByIdWithTheirSwitches)
{
    PassRecorder recorder(*mpManager);
    mpManager->SetPasses(61, 1);
    mpManager->SetPasses(68, 1);
    mpManager->SetPasses(67, 1);
    mpManager->SetPasses(65, 1);
    RenderDevice::QueueAfterEffect(61, false);
    RenderDevice::QueueAfterEffect(68, true);
    ASSERT_TRUE(RenderDevice::BuildAfterEffectInstances());
    bool swap = true;
    EXPECT_FALSE(RenderDevice::RunAfterEffect(1, false, swap));
    EXPECT_FALSE(swap);
    ASSERT_TRUE(RenderDevice::RunAfterEffect(0, true, swap));
    EXPECT_TRUE(swap);
    EXPECT_EQ(RenderDevice::State().mRunningAfterEffectId, 61);
    EXPECT_THAT(recorder.mPasses, ElementsAre("61:back:clear:0"));

    recorder.mPasses.clear();
    mTestDevice.State().mLetterboxActive = true;
    EXPECT_FALSE(RenderDevice::RunAfterEffectById(61, false));
    ASSERT_TRUE(RenderDevice::RunAfterEffectById(68, false));
    EXPECT_TRUE(RenderDevice::State().mLetterboxActive);
    EXPECT_EQ(RenderDevice::State().mRunningAfterEffectId, 68);
    EXPECT_THAT(recorder.mPasses, ElementsAre("67:primary:clear:0", "65:primary:clear:0", "68:primary:clear:0"));
    mTestDevice.State().mLetterboxActive = false;
    RenderDevice::ReleaseAllSlotTargets();
}

// The glow pass adds its blurred map to the frame: over a map of one colour
// without red, green or blue it draws the full-screen copy of the frame
// instead (the same picture, one fetch a pixel fewer); a map with colour in
// it, or one a draw wrote, gets the glow.
TEST_F(AfterEffectsTest, AGlowOverAMapThatAddsNothingDrawsACopyOfTheFrame)
{
    mTestDevice.State().mClearedTargets.Enable(true);
    PassRecorder recorder(*mpManager);
    mpManager->SetPasses(29, 1);
    mpManager->SetPasses(eEffect_FX_Simple, 1);
    // The blurred map's writer, drawn before the glow runs.
    Z6AfterEffect* blur = RenderDevice::CreateAfterEffect(35);
    blur->AddInputSlot(0);
    blur->AddOutputSlot(4);
    Z6AfterEffect* glow = RenderDevice::CreateAfterEffect(29);
    glow->AddInputSlot(0);
    glow->AddInputSlot(4);
    glow->AddOutputSlot(2);
    // Made first: a new target drops every mark.
    ASSERT_TRUE(RenderDevice::AcquireSlotTarget(4));
    ASSERT_TRUE(RenderDevice::AcquireSlotTarget(2));
    struct Case {
        uint32_t mColor;
        bool mDrawn; // a draw wrote the map after its clear
        int mEffect;
    };
    const Case cases[] = {
        {0xFF000000u, false, eEffect_FX_Simple},
        {0x00000000u, false, eEffect_FX_Simple},
        {0xFF000001u, false, 29},
        {0x00800000u, false, 29},
        {0xFF000000u, true, 29},
    };
    for (const Case& c : cases) {
        Z6RenderTarget* map = RenderDevice::GetSlotInput(4);
        ASSERT_NE(map, nullptr);
        FullTargetViewport full(*map);
        RenderDevice::SetRenderTarget(map, false, false, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        mTestDevice.State().mClearedTargets.Clear(*RenderDevice::GetDevice(), 0, nullptr, eClearTarget, c.mColor, 1.0f,
                                                  0);
        if (c.mDrawn)
            mTestDevice.State().mClearedTargets.BeforeDraw(*RenderDevice::GetDevice());
        RenderDevice::GetSlot(4).mbRendered = true;
        RenderDevice::GetSlot(2).mbRendered = false;
        recorder.mPasses.clear();
        AfterEffectNode node(glow);
        ASSERT_TRUE(node.BuildTree());
        ASSERT_TRUE(node.Run(false));
        ASSERT_EQ(recorder.mPasses.size(), 1u) << std::hex << c.mColor << " " << c.mDrawn;
        // Into the glow's own target, either way.
        EXPECT_EQ(recorder.mPasses[0].rfind(std::to_string(c.mEffect) + ":primary:", 0), 0u)
            << recorder.mPasses[0] << " " << std::hex << c.mColor << " " << c.mDrawn;
    }
    RenderDevice::ReleaseAllSlotTargets();
}

// Steps that read each input at the pixel's own coordinate (copy, colour,
// levels, glow) read an input as large as the back buffer they draw over at
// points: every fetch falls on a texel's centre, where the filter would read
// that texel alone. A smaller input (the glow's blurred map), a step that
// reads between texels (a blur) or the switch off keep the filter; each
// input's own sampling is back after the step.
TEST_F(AfterEffectsTest, FullScreenStepsReadInputsTheSizeOfTheirViewportAtPoints)
{
    ASSERT_TRUE(RenderDevice::AcquireSlotTarget(0));
    ASSERT_TRUE(RenderDevice::AcquireSlotTarget(4));
    Z6RenderTarget* frame = RenderDevice::GetSlotInput(0);
    Z6RenderTarget* map = RenderDevice::GetSlotInput(4);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(frame->GetWidth(), RenderDevice::State().mBackbufferWidth);
    ASSERT_EQ(frame->GetHeight(), RenderDevice::State().mBackbufferHeight);
    ASSERT_LT(map->GetWidth(), frame->GetWidth());
    const auto filtered = [](Z6RenderTarget* target) {
        return target->GetTexture().mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSFiltered) != 0;
    };
    ASSERT_TRUE(filtered(frame));
    ASSERT_TRUE(filtered(map));
    // The blurred map's writer, its output already drawn.
    Z6AfterEffect* blur = RenderDevice::CreateAfterEffect(35);
    blur->AddInputSlot(0);
    blur->AddOutputSlot(4);
    struct Case {
        int mEffect;
        bool mEnabled;
        bool mFrameFiltered; // while the step draws
        bool mMapFiltered;
    };
    const Case cases[] = {
        {eEffect_FX_Levels, true, false, true},        {eEffect_FX_Simple, true, false, true},
        {eEffect_FX_Color, true, false, true},         {eEffect_FX_Glow, true, false, true},
        {eEffect_FX_GaussianBlurX1, true, true, true}, {eEffect_FX_Levels, false, true, true},
    };
    // An entry made again for an id replaces the first: each is made once.
    std::map<int, Z6AfterEffect*> steps;
    for (const Case& c : cases)
        mpManager->SetPasses(c.mEffect, 1);
    for (const Case& c : cases) {
        Z6AfterEffect*& step = steps[c.mEffect];
        if (!step) {
            step = RenderDevice::CreateAfterEffect(c.mEffect);
            step->AddInputSlot(0);
            step->AddInputSlot(4);
            step->AddOutputSlot(2);
        }
        RenderDevice::GetSlot(0).mbRendered = true;
        RenderDevice::GetSlot(4).mbRendered = true;
        std::vector<std::pair<bool, bool>> seen;
        mpManager->mLog.mOnBegin = [&](int, int) { seen.emplace_back(filtered(frame), filtered(map)); };
        PointSampledInputs::Enable(c.mEnabled);
        AfterEffectNode node(step);
        ASSERT_TRUE(node.BuildTree());
        // Last in the chain: drawn over the back buffer.
        EXPECT_TRUE(node.Run(true));
        PointSampledInputs::Enable(true);
        mpManager->mLog.mOnBegin = nullptr;
        ASSERT_EQ(seen.size(), 1u) << c.mEffect;
        EXPECT_EQ(seen[0].first, c.mFrameFiltered) << c.mEffect << " " << c.mEnabled;
        EXPECT_EQ(seen[0].second, c.mMapFiltered) << c.mEffect << " " << c.mEnabled;
        EXPECT_TRUE(filtered(frame)) << c.mEffect;
        EXPECT_TRUE(filtered(map)) << c.mEffect;
    }
    RenderDevice::ReleaseAllSlotTargets();
}

} // namespace
