#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPointer.h"
#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxDisplayMode.h"
#include "Platform/gfx/GfxPresentParams.h"
#include "Platform/gfx/GfxPrimitiveType.h"
#include "Platform/gfx/GfxResult.h"
#include "Platform/gfx/GfxSamplerState.h"
#include "Platform/image/SurfaceFormat.h"
#include "render/device/RenderDeviceState.h"
#include "render/device/ViewportRect.h"
#include "render/effects/selection/RenderQualityLevels.h"
#include "render/states/Z6RenderStateBlock.h"
#include "render/targets/RenderTargetSlot.h"

class GfxDevice;
class GfxSurface;
class GfxSystem;
class GfxTexture;
class Z6Texture;
class Z6VertexBuffer;
class Z6RenderTarget;
class Z6EffectBinary;
class Z6AfterEffect;
class AfterEffectNode;
class Camera;
class Scene;
struct CursorPicture;
struct SceneAfterEffects;

// The engine's one render device: its verbs, and its state (one
// RenderDeviceState, changed only here) read through State(). No instances.
// Main thread only. Creation runs again on the existing device to reset it
// (after a loss, or when a mode, size or multisample change asks for it);
// the reset happens inside Present.
class RenderDevice {
public:
    // Blend modes of materials and render objects (Z6RenderStateBlock::SetBlendMode).
    enum BlendMode : int {
        kBlendNormal = 0,
        kBlendAlpha = 1,
        kBlendAlphaAlphaTest = 2,
        kBlendAlphaTest = 3,
        kBlendInvAlphaTest = 4,
        kBlendAdd = 5,
        kBlendMultiply = 6,
        kBlendInvMultiply = 7,
        kBlendAlphaAdd = 8,
        kBlendAlphaSubtract = 9,
        kBlendModeCount
    };

    static constexpr int kVertexComponentEncodings = RenderDeviceState::kVertexComponentEncodings;

    // ---- the state (RenderDeviceState.h) ----
    // What the device keeps, read-only; the verbs below change it.
    static const RenderDeviceState& State() { return sState; }
    static GfxDevice* GetDevice() { return sState.mDevice; }
    // Tools and benchmarks lend a device of theirs (no reference taken; null
    // takes it back); tests use ScopedTestDevice.
    static void LendDevice(GfxDevice* device)
    {
        sState.mDevice = device;
        sState.mClearedTargets.ForgetAll();
    }
    // What creation would have set, for tests of the libraries above that
    // draw without creating a device.
    static void SetBackBufferSize(int width, int height)
    {
        sState.mBackbufferWidth = width;
        sState.mBackbufferHeight = height;
    }
    static void SetMultisampleQuality(int quality) { sState.mMultisampleQuality = quality; }
    // What creation chooses for one quantisable vertex component; an
    // unknown component is ignored.
    static void SetVertexComponentEncoding(int component, int encoding)
    {
        if (component >= 0 && component < kVertexComponentEncodings)
            sState.mVertexComponentEncoding[component] = encoding;
    }
    static void RequestReset() { sState.mResetRequested = true; }
    // Scripts count the other way: 0 no shadows, 1 low, 2 high; values
    // beyond are clamped.
    static void SetFXShadowsQuality(int quality) { sState.mShadowRenderingMode = 2 - std::clamp(quality, 0, 2); }
    // What the rendering-system file would set; tests and benchmarks use it.
    static void SetLegacyLightLimits(bool on) { sState.mLegacyLightLimits = on; }
    static void SetAutomaticAlphaSort(bool on) { sState.mAutomaticAlphaSort = on; }

    // ---- creation (RenderDeviceCreate.cpp) ----
    // Creates the device for `window` (null: the one of the last creation),
    // or resets the existing one with fresh present parameters. False when
    // there is no graphics system, the shaders are below pixel model 1.2, the
    // display mode cannot be read or the device cannot be made, and when the
    // reset fails: the device then counts as lost, with a reset requested,
    // and every Present tries again.
    static bool CreateDevice(void* window);
    // The shader levels from the capabilities; false (with a console line)
    // below pixel shader 1.2.
    static bool CheckShaderCaps(const GfxCaps& caps);

    // ---- the graphics system (RenderGfxSystem.cpp) ----
    // The graphics system to draw with: the OpenGL one when a GL context can
    // be made on the device window's video driver, else the recording one.
    // The console says which and why.
    static GfxSystem* CreateGfxSystem();
    // The recording device even where OpenGL works (the executable's
    // --recording-device): read by CreateGfxSystem.
    static void SetForceRecordingDevice(bool force) { sState.mForceRecordingDevice = force; }

    // ---- present and shutdown (RenderDevicePresent.cpp) ----
    // Presents the back buffer; finds a lost device and resets it as soon as
    // it can be reset, within the same call.
    static void Present();
    // Starts the device's timed section `name` (see GfxPassTimer.h) while the
    // device times its passes; nothing otherwise.
    static void MarkPass(const char* name, int detail = -1);
    // Releases everything; always true.
    static bool Shutdown();
    static void EvictManagedResources();
    static bool AcquireBackBufferSurface();

    // ---- preferences (RenderDevicePreferences.cpp) ----
    // Stores the multisample request (at least -1) in the preferences and
    // asks for a reset. Also the key callback of that preference.
    static void SetQualityLevel(int quality);
    // The "Fullscreen anti-aliasing quality" preference: -1 reads as 1,
    // absent or below -1 as 0, and no more than kMaxAntialiasingQuality.
    static int GetAntialiasingQuality();
    static constexpr int kMaxAntialiasingQuality = 16;

    // ---- display modes and window sizes (RenderDeviceDisplay.cpp) ----
    // Adapter 0 lists a X8R8G8B8 mode of exactly this size.
    static bool IsResolutionSupported(int width, int height);
    // Appends adapter 0's X8R8G8B8 mode sizes in its order, skipping repeats.
    static void GetDisplayResolutions(DCArray<Vector2>& out);
    // The listed mode nearest to the size, closest width first.
    static void FindNearestDisplayMode(float& width, float& height);
    static void ToggleWindowed(bool store);
    static void SetWindowed(bool windowed);
    // Store a new size and ask for a reset, unless it is the same size. The
    // size is first held to what the machine can show (LimitBackBufferSize),
    // so the preferences only ever hold a size the device can make.
    static void SetWindowSize(const Vector2& size);
    static void SetScreenSize(const Vector2& size);
    // The back-buffer size the device makes for `size`: one that is not a
    // size at all (not a number, below 1) is the default (800 x 450 in a
    // window, 1024 x 768 in full screen); then each side is held to the
    // display (the desktop in a window, its largest mode in full screen,
    // kHeadlessDisplaySide on a display nobody sees), the area to what the
    // memory budget allows (the aspect kept) and each side to the largest
    // texture. Whole pixels.
    static Vector2 LimitBackBufferSize(Vector2 size, bool windowed);
    // A display nobody sees (a headless video driver) makes its modes up;
    // 4096 holds every common display (3840 x 2160 included) for screenshots.
    static constexpr float kHeadlessDisplaySide = 4096.0f;
    // What one back-buffer pixel costs at a frame's peak: the buffer and its
    // depth buffer, the full-size target slots and anti-aliasing samples.
    static constexpr double kBackBufferPixelBytes = 32.0;
    // The share of the memory budget all of that may take.
    static constexpr double kBackBufferBudgetShare = 0.5;
    static void SetTextureQuality(int quality);

    // ---- the forced aspect and the letterbox (RenderDeviceAspect.cpp) ----
    // Scripts force it once; tests set it and turn it off again.
    static void SetForcedAspect(bool force, float ratio)
    {
        sState.mForceAspect = force;
        sState.mForcedAspectRatio = ratio;
    }
    // The frame driver letterboxes the scenes' passes and not its own steps.
    static void SetLetterboxActive(bool active) { sState.mLetterboxActive = active; }
    static void SetAspectRatio(float ratio) { sState.mForcedAspectRatio = ratio; }
    static float GetAspectRatio();
    // The vertical and horizontal fields of view in radians of a camera whose
    // field of view is `degrees` across a 4:3 view: the vertical one is
    // degrees / (4/3), the horizontal one that times the game window's aspect
    // (the forced one while the aspect is forced, else the client area's; 0
    // for a window without area). Both left as they are without a game window.
    static void GetCameraViewAngles(float degrees, float& horizontal, float& vertical);
    // Width / height of the back buffer, forced aspect or not.
    static float GetBackBufferAspectRatio();
    static float Get16By9AspectRatio() { return 16.0f / 9.0f; }
    // The picture's rectangle inside a target of the size while the aspect
    // is forced: bars above and below, or at the sides.
    static void LetterboxRect(int width, int height, int& x, int& y, int& contentWidth, int& contentHeight);
    // Depth 0 to 1; the letterboxed rectangle while the aspect is forced and
    // the letterbox is on, else the whole size.
    static void MakeViewport(int width, int height, ViewportRect& out);
    // The bars above and below the picture; false when the picture is
    // pillarboxed or the bars are narrower than 2 rows.
    static bool TopBarRect(int width, int height, int& x, int& y, int& barWidth, int& barHeight);
    static bool BottomBarRect(int width, int height, int& x, int& y, int& barWidth, int& barHeight);
    // Clears both bars of the back buffer to black (the top one `extraRows`
    // taller, the bottom one as much shorter) while the aspect is forced.
    static void ClearLetterboxBars(int extraRows);
    static void SetFullBackBufferViewport();

    // ---- resolution and viewport (RenderDeviceViewport.cpp) ----
    static void GetResolution(int& width, int& height)
    {
        width = sState.mBackbufferWidth;
        height = sState.mBackbufferHeight;
    }
    static void GetViewport(ViewportRect& out);
    static void SetViewport(const ViewportRect& viewport);
    // Opens the bracket every drawing path runs in (letterboxed while the
    // aspect is forced); false without a device or when one is open already.
    static bool BeginViewport();
    static void EndViewport() { sState.mInViewport = false; }
    static bool IsInViewport() { return sState.mInViewport; }
    // The device viewport while the aspect is forced, else the game window's
    // client rectangle (left, top, right, bottom).
    static void GetCurrentViewportRect(Rect& out);
    static void GetViewportRect(Rect& out) { GetCurrentViewportRect(out); }
    static void GetGameWindowRect(Rect& out);

    // ---- clears (RenderDeviceClears.cpp): colours truncated to bytes, depth
    // to 1, stencil to 0 ----
    // The whole window, bars included, in the clear colour.
    static void ClearFrame();
    static void ClearDepthStencilFrame();
    static void ClearDepthStencil();
    static void ClearDepthStencilRect(int x, int y, int width, int height);
    static void ClearColor(bool useClearColor, float r, float g, float b, float a);
    static void ClearRect(int x, int y, int width, int height, bool useClearColor, float r, float g, float b, float a);
    // 0xAARRGGBB of a colour, each channel int(channel * 255) masked to a byte.
    static uint32_t ToDeviceColor(float r, float g, float b, float a);

    // ---- targets and their stacks (RenderDeviceTargets.cpp) ----
    // Draws into the target's texture (or the back buffer it views); sRGB
    // writes follow its sampler block. Nothing for a target without either.
    static void SetRenderTarget(const Z6RenderTarget* target, bool detachDepth, bool clear, float r, float g, float b,
                                float a, uint32_t index);
    static bool SetAndClearDepthStencil(GfxSurface* zbuffer, bool clear);
    static GfxResult CopyBackBufferToTarget(const Z6RenderTarget* target);
    // A new reference to the back buffer; the caller releases it.
    static GfxSurface* GetBackBufferSurface();
    static void PushRenderTarget();
    static void PopRenderTarget();
    static void PushDepthStencil();
    static void PopDepthStencil();

    // ---- draws (RenderDeviceDraws.cpp) ----
    static void DrawIndexedPrimitive(GfxPrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t startIndex, uint32_t primitiveCount);
    static void DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    // Position, diffuse colour and one texture coordinate, 24 bytes a vertex.
    static void DrawUserPrimitives(GfxPrimitiveType type, uint32_t vertexCount, const void* vertices);
    // Primitives that `count` vertices or indices make; 0 for an unknown type.
    static int PrimitiveCount(int type, int count);

    // ---- scene bracket, stages, transforms (RenderDeviceScene.cpp) ----
    static bool BeginScene();
    static void EndScene();
    static bool IsInScene() { return sState.mInScene; }
    // Stages above 15 are ignored; a null texture binds the static black
    // texture, or nothing while there is none.
    static void SetBaseTexture(uint32_t stage, GfxTexture* texture);
    // The texture's device texture; black for none or one without it.
    static void SetTexture(uint32_t stage, Z6Texture* texture);
    static GfxTexture* GetBoundTexture(uint32_t stage)
    {
        return stage < kGfxSamplerStages ? sState.mBoundTextures[stage] : nullptr;
    }
    static void SetWorldTransform(const float* matrix);
    static void SetViewTransform(const float* matrix);
    static void SetProjectionTransform(const float* matrix);
    static void SetCachedMatrix(const float* matrix);
    static const float* GetWorldTransform() { return sState.mWorldMatrix; }
    static const float* GetViewTransform() { return sState.mViewMatrix; }
    static const float* GetProjectionTransform() { return sState.mProjectionMatrix; }
    static const float* GetCachedMatrix() { return sState.mCachedMatrix; }
    // The display gamma scripts read back; nothing reaches the device.
    static void SetGamma(float gamma) { sState.mGamma = gamma; }
    static float GetGamma() { return sState.mGamma; }

    // ---- static textures and resources (RenderDeviceStaticTextures.cpp) ----
    // A `size` x `size` one-level A8R8G8B8 disc: grey 127 - `intensity` outside
    // the inscribed circle, rising to 127 + `intensity` at its centre, alpha 0
    // (the diffuse environment maps of the static textures). `intensity` is
    // kept within 0..127 so that every grey fits a byte.
    static std::unique_ptr<Z6Texture> MakeDiffuseEnvMap(uint32_t size, int intensity);
    // 65535 floats of 1.0 as the vertex-alpha component of meshes without
    // one; made once, it survives resets.
    static constexpr int32_t kConstantOneVertices = 65535;
    // The full-screen quads, the static textures, the constant-one stream and
    // the toon ramps, published to EffectStaticTextures for the blocks.
    static void InitStaticResources();
    // Deletes them (the stream too) with the cursors and lookup textures.
    static void ReleaseRenderGlobals();
    // A fresh texture (new serial, no device texture) in the slot: a new one
    // when the slot is empty, else in place of the old one, so that whatever
    // kept the address across a reset (a triangle set's textures block, say)
    // names a live texture. Null when none can be allocated.
    static Z6Texture* RenewStaticTexture(Z6Texture*& slot);

    // ---- screen-space draws (render/screenspace/ScreenSpaceDraws.cpp,
    // RenderCursor.cpp) ----
    // The texture as a rectangle of `scale` pixels whose bottom-left corner
    // is at `position`, y growing upwards, drawn with the text effect, tinted.
    // No texture draws nothing.
    static void DrawTexturedQuad(Z6Texture* texture, float screenWidth, float screenHeight, const Vector3& position,
                                 const Vector3& scale, const Color& colour, int blendMode);
    // The texture over the viewport as a 16:9 image when `keepAspect`: a
    // narrower viewport crops its sides, a wider one leaves bands.
    static void RenderFullscreenTexture(Z6Texture* texture, const Color& colour, bool keepAspect, bool flipVertical);
    // The game cursors the play mode hands over, in order, each in its
    // texture or else the primary cursor's (none that loads: not drawn);
    // nothing without a game window.
    static void RenderCursor(std::span<const CursorPicture> cursors);
    // The projection range that draw spans (0 to 1 at 16:9).
    static void GetFullscreenTextureSpan(bool keepAspect, bool flipVertical, float& left, float& right, float& bottom,
                                         float& top);

    // ---- effects (RenderDeviceEffects.cpp) ----
    // Makes (and keeps) the binary's effect for the variance ahead of its
    // first draw, and lets it preload; nothing for no binary.
    static void PreloadShader(Z6EffectBinary* binary, uint32_t variance);

    // ---- toon and lookup textures (render/display/RenderDeviceToonTextures.cpp) ----
    // Ramps of 2 to 7 bands, "ToonTexture_2" to "ToonTexture_7", made again
    // in place at every creation; the loop stops when one cannot be allocated.
    static constexpr int kToonTextureCount = RenderDeviceState::kToonTextureCount;
    static void CreateToonTextures();
    static void ReleaseToonTextures();
    // "beckmann_lookup.d3dtx" and "mlaa_lookup.d3dtx", loaded on first
    // request; null when they do not load.
    static Z6Texture* GetBeckmannLookupTexture();
    static Z6Texture* GetMlaaLookupTexture();
    static void ReleaseLookupTextures();

    // ---- after effects (render/aftereffects/RenderDeviceAfterEffects.cpp) ----
    // The fixed table of after-effect entries, made at every device creation;
    // false when an entry cannot be made.
    static bool BuildConfigurationTable();
    static void ClearConfigurationTable();
    // Replaces the entry of the id.
    static Z6AfterEffect* CreateAfterEffect(int id);
    static Z6AfterEffect* FindAfterEffectProducing(int slot);
    // False when no entry has the id. Immediate passes run by id from inside
    // the scene passes; the others form the post chain.
    static bool QueueAfterEffect(int id, bool immediate);
    // Publishes the scene's merged after effects to the screen-space passes,
    // queues its passes and raises the feature flags, once a frame for every
    // scene with after effects; `camera` is its active camera (may be null).
    static void SelectAfterEffects(const SceneAfterEffects& scene, Camera* camera);
    // Turns both queues into run instances (at most kMaxAfterEffectInstances
    // each); false when one cannot be built.
    static bool BuildAfterEffectInstances();
    static bool RunAfterEffect(int index, bool isLast, bool& swapSlot0);
    static bool RunAfterEffectById(int id, bool lastInChain);
    static void ClearAfterEffectQueues();
    static void SetRenderFeature(uint32_t mask, bool on);
    static bool HasRenderFeature(uint32_t mask) { return (sState.mRenderFeatures & mask) != 0; }
    static void SetSelectDimAmount(float amount) { sState.mSelectDimAmount = amount; }
    // Scripts switch every scene's after effects off and on again.
    static void SetAfterEffectsEnabled(bool on) { sState.mAfterEffectsOn = on; }
    static float GetAmbientOcclusionRadius() { return sState.mAmbientOcclusionRadius; }
    // The slot the pass being run draws into (-1: the back buffer); also
    // publishes that target's texel size.
    static void SetCurrentTargetSlot(int id);

    enum RenderFeature : uint32_t {
        eFeatureGlow = 2,
        eFeatureSelectDim = 4,
        eFeature2DShadow = 8,
        eFeatureSortedAlpha = 64,
        eFeatureCameraFX = 512,
    };
    static constexpr int kMaxAfterEffectInstances = RenderDeviceState::kMaxAfterEffectInstances;

    // ---- camera motion (render/device/RenderDeviceCameraStill.cpp) ----
    // Whether the first visible scene's camera stayed within its move and
    // rotate thresholds since the last call; false for a new camera or one
    // that asked for a fresh start. Updates the last position and forward axis.
    static bool IsCameraStill();
    // Frames the camera must still stay still before its FX layers draw:
    // 10 after a moving frame, counting down to 0 (the frame driver's).
    static constexpr int kCameraStillFrames = 10;
    // Once a frame: counts a still frame down, or starts again from
    // kCameraStillFrames when the camera moved; the countdown after.
    static int UpdateCameraStillCountdown();
    // Forgets the camera, its remembered pose and the count, as a process
    // starts: a pose kept from before would make the next camera's first
    // measure look still.
    static void ResetCameraStill()
    {
        sState.mCameraStillCountdown = 0;
        sState.mLastCamera.reset();
        sState.mLastCameraPosition = Vector3(0.0f, 0.0f, 0.0f);
        sState.mLastCameraForward = Vector3(0.0f, 0.0f, 0.0f);
    }

    // ---- render-target slots (render/targets/RenderDeviceTargetSlots.cpp) ----
    // The slot records and their sizes for the back buffer of this creation
    // or reset; released with their targets and the pool.
    static void ResetResolutionState();
    static void ReleaseResolutionTargets();
    // The record of `id`; an unknown id gets an empty record (id 34).
    static RenderTargetSlot& GetSlot(int id);
    // The slot's primary target from the pool when it has none; false when
    // the pool gives none.
    static bool AcquireSlotTarget(int id);
    static void ReleaseAllSlotTargets();
    static void ReleaseTransientSlots();
    static void EndAfterEffectStep(bool swapSlot0);
    // What a pass draws into; null above the last slot or when the pool gives none.
    static Z6RenderTarget* GetSlotRenderTarget(int id);
    // A pass drew the slot this frame, so after effects read it.
    static void MarkSlotRendered(int id) { GetSlot(id).mbRendered = true; }
    // At the start of a frame: no slot holds this frame's drawing yet.
    static void ForgetRenderedSlots()
    {
        for (auto& entry : sState.mRenderTargetSlots)
            entry.second.mbRendered = false;
    }
    // What a pass reads: slot 0 through its redirections first, then the
    // other target of the pair, else the current one (nothing acquired).
    static Z6RenderTarget* GetSlotInput(int id);
    // Publishes the texel size of the slot's current target (sState.mTexelSize).
    static void SetTexelSizeFromSlot(int id);
    static void AllocateSlotSecondTarget(int id, uint32_t flags);
    static void ReleaseSlotSecondTarget(int id);
    // The frame's scene target, slot 0: drawn into its second target, then
    // swapped so that after effects read the drawn scene.
    static bool BeginSceneTarget();
    static void SwapSceneTarget(bool afterEffectsQueued);
    static void EndSceneTarget();
    // The size of the shadow slots 1 to 4 for the back buffer: 128, 256 or 512.
    static void GetShadowMapSize(int& width, int& height);
    // The k-th shadow map of the first visible scene that has more than k.
    static Z6RenderTarget* GetShadowLightMap(int k);
    // The target standing for the back buffer, made on first use; never
    // handed out by the pool.
    static Z6RenderTarget* GetBackBufferTarget();
    // Index 0 or 1: keeps a placeholder and answers null, since no
    // placeholder binds to a device surface.
    static Z6RenderTarget* GetDisplayTarget(int index);

    // Slot 0's input redirections, set by the after-effect runner while it
    // runs a pass: 0 reads slot 6, 1 slot 7, 2 to 9 shadow maps 0 to 7; the
    // lowest set wins.
    static constexpr int kSlotInputRedirections = RenderDeviceState::kSlotInputRedirections;
    // Shadow slots 11 to 18 take kind 3 instead of 2 while set, and meshes
    // choose the soft shadow effects; nothing in the engine sets it yet.
    static void SetSoftShadows(bool on) { sState.mSoftShadows = on; }

    // ---- render-state blocks (RenderDeviceStateBlocks.cpp) ----
    // Sends the states whose fields differ from the cache (all of them when
    // the cache is unknown) and makes `block` the cache; a block equal to the
    // cache costs three comparisons and no device call. Nothing without a device.
    static void SetRenderStateBlock(const Z6RenderStateBlock& block)
    {
        // Inline for the common case: the block already in the device.
        if (block == sState.mRenderStateCache && !(sState.mRenderStateCache == sState.mUnknownRenderStateBlock))
            return;
        ApplyRenderStateBlock(block);
    }
    // Applies the cache with one field changed (the default block when the
    // cache is unknown, so no unset field reaches the device).
    static void SetSingleRenderState(int field, uint32_t value);
    // Device creation and reset: the next block sets every state.
    static void InvalidateRenderStateCache() { sState.mRenderStateCache = sState.mUnknownRenderStateBlock; }

    // ---- the quality level (RenderDeviceQuality.cpp) ----
    // Stores the request, sets the post-processing quality and selects the
    // effect quality level from the request's starting level; returns the
    // effect quality level in force afterwards.
    static int SetCurQualityLevel(int level);

private:
    // Tests reset and prepare the state through the first; the render
    // library's helpers change it through the second.
    friend class ScopedTestDevice;
    friend class RenderDeviceInternals;

    static inline RenderDeviceState sState;

    static void ApplyRenderStateBlock(const Z6RenderStateBlock& block);
    static void InstallPreferenceCallbacks();
    static void ReadPreferences(bool& forceSoftware);
    static void ReadRenderSettings(bool& gammaRequest);
    static void ReleaseRenderSettings();
    static void SaneBackBufferSizes();
    static void CheckFullscreenSize();
    static void FillPresentParams();
    static void ChooseMultisampling(bool hardwareVertexProcessing);
    static bool CheckGamma(bool gammaRequest);
    static void ChooseBumpMapFormat();
    static void ChooseFilters();
    static void ChooseVertexEncodings();
    static void ChooseQualityLevel();
    static void FinishWindow();
    static void ReleaseBackBufferSurface();
    // Clears the whole client area while the aspect is forced.
    static void ClearWholeWindow(uint32_t flags, bool hold = false);
};
