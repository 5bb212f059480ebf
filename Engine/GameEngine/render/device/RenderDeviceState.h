#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPointer.h"
#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxDisplayMode.h"
#include "Platform/gfx/GfxPresentParams.h"
#include "Platform/gfx/GfxSamplerState.h"
#include "Platform/image/SurfaceFormat.h"
#include "render/device/ClearedTargets.h"
#include "render/effects/selection/RenderQualityLevels.h"
#include "render/states/Z6RenderStateBlock.h"
#include "render/targets/RenderTargetSlot.h"

class AfterEffectNode;
class Camera;
class GfxDevice;
class GfxSurface;
class GfxSystem;
class GfxTexture;
class Z6AfterEffect;
class Z6Texture;
class Z6VertexBuffer;

// Everything the render device keeps between calls, with the values a
// process starts with written once, here. RenderDevice owns the one
// instance and changes it; everyone else reads it through
// RenderDevice::State() and changes it through RenderDevice's verbs.
struct RenderDeviceState {
    // Encodings of the quantisable vertex components (mVertexComponentEncoding).
    static constexpr int kVertexComponentEncodings = 7;
    static constexpr int kToonTextureCount = 6;
    static constexpr int kMaxAfterEffectInstances = 10;
    static constexpr int kSlotInputRedirections = 10;

    // Back to the values above. Owns nothing: whatever the state points at
    // is released by RenderDevice::Shutdown first.
    void Reset() { *this = RenderDeviceState(); }

    // ---- the device ----
    // The graphics system and the device, each holding one reference (taken
    // at creation, dropped at shutdown); null before creation. Tests lend
    // theirs through ScopedTestDevice.
    GfxSystem* mD3D = nullptr;
    GfxDevice* mDevice = nullptr;
    void* mDeviceWindow = nullptr;
    int mBackbufferWidth = 0;
    int mBackbufferHeight = 0;
    GfxPresentParams mPresentParams;
    uint32_t mAdapter = 0;
    GfxDisplayMode mDisplayMode;
    GfxCaps mCaps;
    // False from a Present that found the device lost until it can be reset.
    bool mDeviceOk = true;
    // A reset (a full run of creation) is due at the next Present.
    bool mResetRequested = false;
    bool mDeviceCreated = false;
    // The last reset failed (its console line is out); the next that takes clears it.
    bool mResetFailing = false;
    // Set by each creation or reset; the effects' stage cache clears it.
    bool mDeviceReady = false;
    bool mSoftwareVertexProcessing = false;
    bool mGammaCorrect = false;
    int mPixelShaderLevel = 0;
    int mVertexShaderLevel = 0;
    bool mNoHardwareVertexShaders = false;
    // Multisample quality levels in use; 0 when the back buffer is not multisampled.
    int mMultisampleQuality = 0;
    SurfaceFormat mBumpMapFormat = eFormatX8R8G8B8;
    GfxTextureFilter mMinFilter = eFilterLinear;
    GfxTextureFilter mMagFilter = eFilterLinear;
    GfxTextureFilter mMipFilter = eFilterLinear;
    int mVertexComponentEncoding[kVertexComponentEncodings] = {};
    // The quality level is chosen by the first creation only.
    bool mQualityLevelSet = false;
    // 0 high, 1 low, 2 off.
    int mShadowRenderingMode = 1;
    // Render target 0 of the device, read again after each creation.
    GfxSurface* mBackBufferSurface = nullptr;
    // The device's automatic depth buffer, read with the back buffer; only
    // compared, never used (no reference held).
    const GfxSurface* mAutoDepthSurface = nullptr;
    // Frame clears; alpha stays 0.
    Color mClearColor = Color(0.0f, 0.0f, 0.0f, 0.0f);

    // ---- preference mirrors ----
    bool mWindowed = false;
    Vector2 mWindowSize = Vector2(800.0f, 450.0f);
    Vector2 mFullscreenSize = Vector2(1024.0f, 768.0f);
    bool mFXAntiAliasing = false;
    int mFXAntiAliasingType = 0;
    int mTextureQuality = 0;
    // The engine preferences "Scaled Frame Buffer Enabled" and "Scaled Frame
    // Buffer Factor", kept for whoever reads them; the frame draws at the
    // back buffer's size whatever they say.
    bool mScaledFrameBufferEnabled = false;
    float mScaledFrameBufferFactor = 1.0f;

    // ---- render settings ("rendering_system.prop") ----
    bool mForcedAlphaEnablesZWrites = false;
    bool mLegacyLightLimits = true;
    bool mAutomaticAlphaSort = false;
    bool mExtendedSpecular = false;

    // ---- display aspect ----
    // Set once by scripts, never cleared: the picture keeps mForcedAspectRatio.
    bool mForceAspect = false;
    float mForcedAspectRatio = 16.0f / 9.0f;
    // MakeViewport letterboxes only while this is on; the frame driver turns
    // it off around the shadow and post-effect steps.
    bool mLetterboxActive = false;

    // ---- creation, present, shutdown ----
    // The recording device even where OpenGL works (the executable's
    // --recording-device): read by CreateGfxSystem.
    bool mForceRecordingDevice = false;

    // ---- static textures ----
    // Made again by every creation (InitStaticResources), each at the
    // address it had, deleted by ReleaseRenderGlobals; null before and after.
    Z6Texture* mWhiteTexture = nullptr;
    Z6Texture* mBlackTexture = nullptr;
    Z6Texture* mSpotLightWhiteTexture = nullptr;
    Z6Texture* mBumpLookupTexture = nullptr;
    Z6Texture* mDiffuseEnvMap = nullptr;
    Z6Texture* mDiffuseBumpLightmapEnvMap = nullptr;
    Z6VertexBuffer* mConstantOneStream = nullptr;

    // ---- toon and lookup textures (render/display) ----
    Z6Texture* mToonTextures[kToonTextureCount] = {};

    // ---- after effects (render/aftereffects) ----
    // Filled and drained every frame: vectors keep their storage, where a
    // deque would take a fresh block each time its end crossed one.
    std::vector<Z6AfterEffect*> mAfterEffectQueue;
    std::vector<Z6AfterEffect*> mImmediateAfterEffectQueue;
    AfterEffectNode* mAfterEffectInstances[kMaxAfterEffectInstances] = {};
    int mAfterEffectInstanceCount = 0;
    AfterEffectNode* mImmediateAfterEffectInstances[kMaxAfterEffectInstances] = {};
    int mImmediateAfterEffectInstanceCount = 0;
    int mRunningAfterEffectId = 0;
    uint32_t mRenderFeatures = 0;
    float mSelectDimAmount = 0.0f;
    bool mAfterEffectsOn = true;
    // The camera of the scene last selected for; valid for the frame.
    Camera* mAfterEffectCamera = nullptr;
    float mAmbientOcclusionRadius = 0.0f;
    // "FX Cartoon Enabled" of the scene whose lists were built last.
    bool mFXCartoonEnabled = false;
    // The first output slot of the entry being run, and the slot its pass
    // draws into (-1: none, the back buffer).
    int mCurrentOutputSlot = -1;
    int mCurrentTargetSlot = -1;

    // ---- camera motion (render/device/RenderDeviceCameraStill.cpp) ----
    int mCameraStillCountdown = 0;
    WeakPointer<Camera> mLastCamera;
    Vector3 mLastCameraPosition = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 mLastCameraForward = Vector3(0.0f, 0.0f, 0.0f);

    // ---- render-target slots (render/targets) ----
    bool mSlotInputRedirect[kSlotInputRedirections] = {};
    // The texel size the screen-space parameters read (1/width, 1/height).
    Vector2 mTexelSize = Vector2(0.0f, 0.0f);
    bool mSoftShadows = false;
    // A plain map: it outlives the engine's heaps at process exit.
    std::map<int, RenderTargetSlot> mRenderTargetSlots;

    // ---- render-state blocks ----
    // The block every render instance starts from, and the block that stands
    // for "unknown": the device-state cache holds it after a device creation
    // or reset, so that the next block applied sets every state.
    Z6RenderStateBlock mDefaultRenderStateBlock = Z6RenderStateBlock::MakeDefault();
    Z6RenderStateBlock mUnknownRenderStateBlock = Z6RenderStateBlock::MakeAllOnes();
    // The block applied last (the device-state cache).
    Z6RenderStateBlock mRenderStateCache = Z6RenderStateBlock::MakeAllOnes();
    // The render quality level last requested (0-9, 9 best; what scripts read
    // back), and the post-processing quality it set.
    int mCurQualityLevel = 9;
    PostProcessingQuality mPostProcessingQuality = ePostProcessingHigh;

    // ---- the viewport and scene brackets, stages, transforms ----
    bool mInViewport = false;
    std::vector<GfxSurface*> mRenderTargetStack;
    std::vector<GfxSurface*> mDepthStencilStack;
    // Targets that hold only what a clear wrote (clears to the same values are left out).
    ClearedTargets mClearedTargets;
    bool mInScene = false;
    GfxTexture* mBoundTextures[kGfxSamplerStages] = {};
    float mWorldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mViewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mProjectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mCachedMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mGamma = 0.5f;
};
