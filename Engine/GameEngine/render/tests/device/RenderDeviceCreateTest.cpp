/*
 * Runs device creation against a recording device and checks what it settles on: present
 * parameters, shader levels, filters, multisampling and sizes, as the preferences and the
 * adapter's capabilities ask for them, and the console lines printed on the way. A test sets up
 * the adapter and the preferences first, because creation reads them, then calls Create() and
 * reads the outcome from RenderDevice::State() or from the device. A test that creates repeatedly
 * calls Shutdown() and UseSystem() in between; adapter settings and stored keys outlast that pair,
 * so a case has to undo what an earlier one set. Later tests go on to resets, which Present()
 * carries out once mResetRequested is set, and to shutdown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/memory/HeapMeasure.h"
#include "Platform/os/ProcessMemory.h"
#include "render/device/RenderScreenshot.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/types/EffectTypes.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "render/tests/effects/HlslEffectTestSupport.h"
#include "resource/HandleObjectInfo.h"

namespace {

using render_test::RenderDeviceTest;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

using CreateTest = RenderDeviceTest;

TEST_F(CreateTest, WindowedDeviceFollowsThePreferences)
{
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(640.0f, 360.0f), true);
    ASSERT_TRUE(Create());

    EXPECT_TRUE(RenderDevice::State().mDeviceCreated);
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
    EXPECT_TRUE(RenderDevice::State().mDeviceReady);
    EXPECT_EQ(RenderDevice::State().mBackbufferWidth, 640);
    EXPECT_EQ(RenderDevice::State().mBackbufferHeight, 360);
    const GfxPresentParams& params = RenderDevice::State().mPresentParams;
    EXPECT_EQ(params.mBackBufferFormat, eFormatA8R8G8B8);
    EXPECT_TRUE(params.mbWindowed);
    EXPECT_TRUE(params.mbEnableAutoDepthStencil);
    EXPECT_EQ(params.mAutoDepthStencilFormat, eFormatD24S8);
    EXPECT_EQ(params.mPresentationInterval, ePresentIntervalOne);
    // With this flag a present may drop the depth buffer's contents, so a frame cannot count on
    // the depth values of the one before.
    EXPECT_EQ(params.mFlags, uint32_t(ePresentDiscardDepthStencil));
    EXPECT_EQ(params.mMultiSampleType, 0u);
    EXPECT_NE(RenderDevice::State().mBackBufferSurface, nullptr);
    // ElementsAre wants exactly this one line, so any further message from a plain creation fails
    // the test.
    EXPECT_THAT(ConsoleTexts(), ElementsAre("sBackbufferWidth=640,sBackbufferHeight=360,"));
    // The next state block sends every state.
    EXPECT_EQ(RenderDevice::State().mRenderStateCache, RenderDevice::State().mUnknownRenderStateBlock);
    // Read back from the device and not from the state cache: Direct3D 9 starts with lighting on,
    // so creation has to turn it off itself.
    EXPECT_EQ(Device()->GetRenderStateValue(eRenderLighting), 0u);
}

TEST_F(CreateTest, FullScreenPresentsOncePerRefreshAndTakesTheDisplayFormat)
{
    // The test leaves "Windowed" alone and gets a full-screen device, as the check of mbWindowed
    // below shows.
    mpPrefs->SetKeyValue<Vector2>("Fullscreen Size", Vector2(1024.0f, 768.0f), true);
    Adapter().mDisplayMode.mFormat = eFormatR5G6B5;
    // The stored size has to be among the adapter's modes to be kept; a size outside the list is
    // swapped for a listed one, as UnsupportedFullScreenSizeSwitchesToTheNearestMode shows.
    Adapter().mModes.push_back({1024, 768, 60, eFormatR5G6B5});
    ASSERT_TRUE(Create());
    // Asked for as unknown, the device took the display's.
    EXPECT_EQ(RenderDevice::State().mPresentParams.mBackBufferFormat, eFormatR5G6B5);
    EXPECT_FALSE(RenderDevice::State().mPresentParams.mbWindowed);
    EXPECT_EQ(RenderDevice::State().mPresentParams.mPresentationInterval, ePresentIntervalOne);
}

// A headless adapter turns the wait off both in a window and in full screen. A requested
// screenshot turns it off even though the window can be seen.
TEST_F(CreateTest, PresentWaitsForTheDisplayUnlessNobodySeesTheFrames)
{
    const struct {
        const char* name;
        bool windowed, headless, screenshot;
        GfxPresentInterval interval;
    } cases[] = {
        {"window", true, false, false, ePresentIntervalOne},
        {"full screen", false, false, false, ePresentIntervalOne},
        {"headless window", true, true, false, ePresentIntervalImmediate},
        {"headless full screen", false, true, false, ePresentIntervalImmediate},
        {"screenshot in a window", true, false, true, ePresentIntervalImmediate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderDevice::Shutdown();
        UseSystem();
        Adapter().mbHeadless = c.headless;
        // No frame is presented in this test, so it is the pending request alone that creation
        // reacts to. The cases without a screenshot pass -1 to take back any earlier request.
        RenderScreenshot::Request(c.screenshot ? 1000000 : -1, c.screenshot ? "never.png" : "");
        mpPrefs->SetKeyValue<bool>("Windowed", c.windowed, true);
        ASSERT_TRUE(Create());
        EXPECT_EQ(RenderDevice::State().mPresentParams.mPresentationInterval, c.interval);
        GfxPresentParams made;
        // The state and the device each hold a copy of the present parameters; both have to agree
        // on the interval.
        ASSERT_EQ(Device()->GetPresentParameters(made), eResultOk);
        EXPECT_EQ(made.mPresentationInterval, c.interval);
    }
    // The request does not belong to the fixture, so it is taken back here; otherwise devices made
    // by later tests would not wait for the display either.
    RenderScreenshot::Request(-1, "");
}

TEST_F(CreateTest, ShaderLevelsFromTheCapabilities)
{
    struct Case {
        GfxShaderVersion vs, ps;
        bool ok;
        int vertexLevel, pixelLevel;
        bool noHardwareVertexShaders;
    };
    // Both levels end up as the lower of the two major versions: vertex 3.0 with pixel 2.0 gives 2
    // and 2, vertex 2.0 with pixel 1.4 gives 1 and 1. Without vertex shaders the pixel version
    // decides alone, so 0 with 2.0 gives 2 and 2 and sets the flag. Pixel 1.2 still passes; 1.1 is
    // refused and leaves pixel level 0 beside the vertex level 3.
    const Case cases[] = {
        {MakeShaderVersion(3, 0), MakeShaderVersion(3, 0), true, 3, 3, false},
        {MakeShaderVersion(3, 0), MakeShaderVersion(2, 0), true, 2, 2, false},
        {MakeShaderVersion(1, 1), MakeShaderVersion(3, 0), true, 1, 1, false},
        {0, MakeShaderVersion(2, 0), true, 2, 2, true},
        {MakeShaderVersion(2, 0), MakeShaderVersion(1, 4), true, 1, 1, false},
        {MakeShaderVersion(3, 0), MakeShaderVersion(1, 2), true, 1, 1, false},
        {MakeShaderVersion(3, 0), MakeShaderVersion(1, 1), false, 3, 0, false},
    };
    for (const Case& c : cases) {
        GfxCaps caps;
        caps.mVertexShaderVersion = c.vs;
        caps.mPixelShaderVersion = c.ps;
        // Cleared by hand, so that the true left by the case without vertex shaders cannot carry
        // over into the next one.
        mTestDevice.State().mNoHardwareVertexShaders = false;
        EXPECT_EQ(RenderDevice::CheckShaderCaps(caps), c.ok);
        EXPECT_EQ(RenderDevice::State().mVertexShaderLevel, c.vertexLevel) << c.vs << " " << c.ps;
        EXPECT_EQ(RenderDevice::State().mPixelShaderLevel, c.pixelLevel) << c.vs << " " << c.ps;
        EXPECT_EQ(RenderDevice::State().mNoHardwareVertexShaders, c.noHardwareVertexShaders);
    }
}

TEST_F(CreateTest, PixelShadersBelowOnePointTwoRefuseCreation)
{
    Adapter().mCaps.mPixelShaderVersion = MakeShaderVersion(1, 1);
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    EXPECT_FALSE(Create());
    // A refusal for the shader version lets go of the system as well, unlike a failed device
    // creation, which keeps it (see the next test).
    EXPECT_EQ(RenderDevice::State().mD3D, nullptr);
    EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
    EXPECT_FALSE(RenderDevice::State().mDeviceCreated);
    // The captured output is compared as a whole, so the text has to match what creation prints
    // letter for letter, trailing space included.
    EXPECT_THAT(mCapture.Lines(), ElementsAre(velmora_test::ConsoleLine{
                                      0, "Render", "WARNING: Can't use new renderign system -  PS version < 1.2 "}));
}

TEST_F(CreateTest, DeviceCreationFailureNamesTheErrorAndKeepsTheSystem)
{
    struct Case {
        GfxResult result;
        const char* line;
    };
    // Out of memory stands for the results without a name of their own: it ends in the "Unknown
    // error" line.
    const Case cases[] = {
        {eResultDeviceLost, "Failed to create D3D device! (D3DERR_DEVICELOST)"},
        {eResultOutOfVideoMemory, "Failed to create D3D device! (D3DERR_OUTOFVIDEOMEMORY)"},
        {eResultNotAvailable, "Failed to create D3D device! (D3DERR_NOTAVAILABLE)"},
        {eResultInvalidCall, "Failed to create D3D device! (D3DERR_INVALIDCALL)"},
        {eResultOutOfMemory, "Failed to create D3D device! (Unknown error)"},
    };
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    for (const Case& c : cases) {
        mSystem->mCreateDeviceResult = c.result;
        mCapture.Clear();
        EXPECT_FALSE(Create());
        // The system stays in place after the failure, which is why the loop can call Create()
        // again without Shutdown() and UseSystem().
        EXPECT_EQ(RenderDevice::State().mD3D, mSystem.Get());
        EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
        EXPECT_THAT(ConsoleTexts(), Contains(c.line));
    }
}

TEST_F(CreateTest, SoftwareVertexProcessingGivesNoMultisampling)
{
    // Multisampling is both on offer and asked for, so the zeros below come from software
    // processing. With hardware processing the same four levels and preference 2 give type 1 and
    // quality 1, as MultisampleTypeAndQuality shows.
    Adapter().mMultisampleLevels[1] = 4;
    mpPrefs->SetKeyValue<int>("Fullscreen anti-aliasing quality", 2, true);
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    mpPrefs->SetKeyValue<bool>("Force software vertex processing", true, true);
    ASSERT_TRUE(Create());
    EXPECT_TRUE(RenderDevice::State().mSoftwareVertexProcessing);
    EXPECT_TRUE(Device()->IsSoftwareVertexProcessing());
    EXPECT_EQ(RenderDevice::State().mMultisampleQuality, 0);
    EXPECT_EQ(RenderDevice::State().mPresentParams.mMultiSampleType, 0u);
    EXPECT_THAT(ConsoleTexts(),
                Contains("Display adapter does not support vertex shaders. Using software processing."));
    RenderDevice::Shutdown();

    // Without vertex shaders 1.1 the same line and the same result.
    UseSystem();
    // The forcing key is switched off so that only the vertex shader version 1.0 can bring about
    // software processing. The anti-aliasing preference from above still stands, so the
    // multisample check keeps its meaning.
    mpPrefs->SetKeyValue<bool>("Force software vertex processing", false, true);
    Adapter().mCaps.mVertexShaderVersion = MakeShaderVersion(1, 0);
    // The second part expects the same line as the first, so the old one has to go or it would
    // satisfy the check by itself.
    mCapture.Clear();
    ASSERT_TRUE(Create());
    EXPECT_TRUE(RenderDevice::State().mSoftwareVertexProcessing);
    EXPECT_EQ(RenderDevice::State().mMultisampleQuality, 0);
    EXPECT_THAT(ConsoleTexts(),
                Contains("Display adapter does not support vertex shaders. Using software processing."));
}

TEST_F(CreateTest, MultisampleTypeAndQuality)
{
    struct Case {
        int preference;                                    // 99: no key
        std::vector<std::pair<uint32_t, uint32_t>> levels; // type, quality levels
        uint32_t type, quality;
        // The count kept in the state. With type 1 it is the number of quality levels in use, one
        // more than the zero-based quality given to the device; with the other types it is 1, and
        // 0 means no multisampling.
        int multisampleQuality;
    };
    // With type 1 on offer the preference is cut to its level count and the device gets one less:
    // 2 of 4 gives quality 1, 8 of 4 gives 3, and -1 gives the lowest level, quality 0. Without
    // type 1 the types are tried upwards: for a preference of 1, type 2 succeeds with no success
    // before it, then type 4 with one, and there the search ends. A preference of 5 runs out of
    // types and keeps the last success, 4.
    const Case cases[] = {
        {99, {{1, 4}}, 0, 0, 0},
        {0, {{1, 4}}, 0, 0, 0},
        {-1, {{1, 4}}, 1, 0, 1},
        {2, {{1, 4}}, 1, 1, 2},
        {8, {{1, 4}}, 1, 3, 4},
        // Without the non-maskable type: each success is counted, and the
        // search stops once N earlier successes were seen.
        {1, {{2, 1}, {4, 1}, {8, 1}}, 4, 0, 1},
        {2, {{2, 1}, {4, 1}, {8, 1}}, 8, 0, 1},
        {5, {{2, 1}, {4, 1}}, 4, 0, 1},
        // A stored -5 asks for nothing; a huge count is clamped.
        {-5, {{1, 4}}, 0, 0, 0},
        {1000000, {{1, 3}}, 1, 2, 3},
    };
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    for (const Case& c : cases) {
        RenderDevice::Shutdown();
        UseSystem();
        // The adapter keeps its levels through UseSystem(), so those of the previous case are
        // wiped. Type 0, which is no multisampling, stays supported.
        std::fill(std::begin(Adapter().mMultisampleLevels), std::end(Adapter().mMultisampleLevels), 0u);
        Adapter().mMultisampleLevels[0] = 1;
        for (auto [type, levels] : c.levels)
            Adapter().mMultisampleLevels[type] = levels;
        // A missing key has to act like a stored 0, so for 99 the key left by an earlier case is
        // removed instead of written.
        if (c.preference == 99)
            mpPrefs->RemoveKey("Fullscreen anti-aliasing quality");
        else
            mpPrefs->SetKeyValue<int>("Fullscreen anti-aliasing quality", c.preference, true);
        ASSERT_TRUE(Create()) << c.preference;
        EXPECT_EQ(RenderDevice::State().mPresentParams.mMultiSampleType, c.type) << c.preference;
        EXPECT_EQ(RenderDevice::State().mPresentParams.mMultiSampleQuality, c.quality) << c.preference;
        EXPECT_EQ(RenderDevice::State().mMultisampleQuality, c.multisampleQuality) << c.preference;
    }
}

TEST_F(CreateTest, GammaNeedsSRGBWritesAndEveryReadFormat)
{
    mpSettings->SetKeyValue<bool>("Gamma Correct", true, true);
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    ASSERT_TRUE(Create());
    EXPECT_TRUE(RenderDevice::State().mGammaCorrect);
    EXPECT_EQ(Device()->GetRenderStateValue(eRenderSRGBWriteEnable), 1u);
    RenderDevice::Shutdown();

    UseSystem();
    // One refused read format is enough: with DXT3 alone missing, gamma correction goes off in the
    // state and on the device, although the setting still asks for it.
    Adapter().RefuseFormat(eFormatDXT3, eUsageQuerySRGBRead);
    ASSERT_TRUE(Create());
    EXPECT_FALSE(RenderDevice::State().mGammaCorrect);
    EXPECT_EQ(Device()->GetRenderStateValue(eRenderSRGBWriteEnable), 0u);
}

TEST_F(CreateTest, RenderSettingsAreReadOnlyWhenPresent)
{
    // Both values are set before creation so that the two outcomes can be told apart: the first is
    // overwritten, the second is left as found because the test stores no setting for it.
    mTestDevice.State().mLegacyLightLimits = false;
    mTestDevice.State().mExtendedSpecular = true;
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    mpSettings->SetKeyValue<bool>("Automatic Alpha Sort", true, true);
    ASSERT_TRUE(Create());
    // Legacy limits are on again at every creation; the others keep their value.
    EXPECT_TRUE(RenderDevice::State().mLegacyLightLimits);
    EXPECT_TRUE(RenderDevice::State().mExtendedSpecular);
    EXPECT_TRUE(RenderDevice::State().mAutomaticAlphaSort);
    // Turned off again by hand, since a creation that finds no key keeps whatever value is there.
    mTestDevice.State().mAutomaticAlphaSort = false;
}

// The bump format goes down a ladder: X8L8V8U8 on the adapter as it comes, L6V5U5 if luminance
// bump mapping is there but that format is refused, V8U8 with plain bump mapping only, and
// X8R8G8B8 when neither operation is supported.
TEST_F(CreateTest, BumpFormatFiltersAndVertexEncodingsFromTheCapabilities)
{
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    ASSERT_TRUE(Create());
    EXPECT_EQ(RenderDevice::State().mBumpMapFormat, eFormatX8L8V8U8);
    EXPECT_EQ(RenderDevice::State().mMinFilter, eFilterAnisotropic);
    EXPECT_EQ(RenderDevice::State().mMagFilter, eFilterAnisotropic);
    EXPECT_EQ(RenderDevice::State().mMipFilter, eFilterLinear);
    // Sampler 15 is the last of Direct3D 9's sixteen pixel samplers, so this shows that the
    // anisotropy was not set on the first one alone.
    EXPECT_EQ(Device()->GetSamplerStateValue(15, eSamplerMaxAnisotropy), 4u);
    EXPECT_THAT(std::vector<int>(std::begin(RenderDevice::State().mVertexComponentEncoding),
                                 std::end(RenderDevice::State().mVertexComponentEncoding)),
                ElementsAre(0, 1, 4, 3, 4, 5, 1));
    EXPECT_THAT(ConsoleTexts(), Not(Contains("Forcing low quality render mode because of the video hardware caps")));
    RenderDevice::Shutdown();

    UseSystem();
    // What is cut down through this reference stays cut down for the rest of the test, as the
    // adapter outlasts UseSystem(). The later parts change only the bump operations and refuse one
    // format.
    GfxCaps& caps = Adapter().mCaps;
    caps.mTextureOpCaps = eTextureOpCapBumpEnvMap;
    // Without the anisotropic bits the minification filter falls back to linear and the sampler's
    // anisotropy to 1; with point as the only mip filter on offer, mips use point.
    caps.mTextureFilterCaps = eFilterCapMinLinear | eFilterCapMagLinear | eFilterCapMipPoint;
    caps.mDeclTypes = eDeclCapShort2N | eDeclCapUShort2N | eDeclCapUShort4N;
    caps.mPixelShaderVersion = MakeShaderVersion(2, 0);
    mCapture.Clear();
    ASSERT_TRUE(Create());
    EXPECT_EQ(RenderDevice::State().mBumpMapFormat, eFormatV8U8);
    EXPECT_EQ(RenderDevice::State().mMinFilter, eFilterLinear);
    EXPECT_EQ(RenderDevice::State().mMipFilter, eFilterPoint);
    EXPECT_EQ(Device()->GetSamplerStateValue(0, eSamplerMaxAnisotropy), 1u);
    // Compared with the full set of declaration types, entries 2 and 4 fall from 4 to 1, while the
    // other five keep their values.
    EXPECT_THAT(std::vector<int>(std::begin(RenderDevice::State().mVertexComponentEncoding),
                                 std::end(RenderDevice::State().mVertexComponentEncoding)),
                ElementsAre(0, 1, 1, 3, 1, 5, 1));
    EXPECT_THAT(ConsoleTexts(), Contains("Forcing low quality render mode because of the video hardware caps"));
    RenderDevice::Shutdown();

    UseSystem();
    caps.mTextureOpCaps = eTextureOpCapBumpEnvMapLuminance;
    Adapter().RefuseFormat(eFormatX8L8V8U8);
    ASSERT_TRUE(Create());
    EXPECT_EQ(RenderDevice::State().mBumpMapFormat, eFormatL6V5U5);
    RenderDevice::Shutdown();

    UseSystem();
    caps.mTextureOpCaps = 0;
    ASSERT_TRUE(Create());
    EXPECT_EQ(RenderDevice::State().mBumpMapFormat, eFormatX8R8G8B8);
}

TEST_F(CreateTest, UnsupportedFullScreenSizeSwitchesToTheNearestMode)
{
    // For 1000x700 the first mode is off by 24 and 68, the second by 24 and 100, the third by 200
    // and 100, so 1024x768 is the nearest.
    Adapter().mModes = {
        {1024, 768, 60, eFormatX8R8G8B8}, {1024, 600, 60, eFormatX8R8G8B8}, {800, 600, 60, eFormatX8R8G8B8}};
    mpPrefs->SetKeyValue<Vector2>("Fullscreen Size", Vector2(1000.0f, 700.0f), true);
    mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(640.0f, 480.0f), true);
    ASSERT_TRUE(Create());
    EXPECT_THAT(ConsoleTexts(), ElementsAre("Display does not support 1000x700 in fullscreen.",
                                            "Switching to 1024x768.", "sBackbufferWidth=1024,sBackbufferHeight=768,"));
    Vector2 fullscreen, window;
    ASSERT_TRUE(mpPrefs->GetKeyValue<Vector2>("Fullscreen Size", fullscreen, 1));
    ASSERT_TRUE(mpPrefs->GetKeyValue<Vector2>("Window Size", window, 1));
    EXPECT_EQ(fullscreen.x, 1024.0f);
    EXPECT_EQ(fullscreen.y, 768.0f);
    // The switch rewrites the window size too: the stored 640x480 gives way to 800x450, the same
    // size that unusable window sizes are replaced with.
    EXPECT_EQ(window.x, 800.0f);
    EXPECT_EQ(window.y, 450.0f);
}

TEST_F(CreateTest, BadWindowSizesAreClampedBeforeTheDeviceIsMade)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector2 size;
        int width, height;
    };
    // One bad side spoils the pair: 640 by infinity gives 800x450, not 640x450. Fractions are cut
    // off, so 640.9x480.2 becomes 640x480, and a width of 0.5 counts as unusable.
    const Case cases[] = {
        {Vector2(0.0f, 0.0f), 800, 450},   {Vector2(-640.0f, 480.0f), 800, 450}, {Vector2(nan, 480.0f), 800, 450},
        {Vector2(640.0f, inf), 800, 450},  {Vector2(1e9f, 1e9f), 1024, 512},     {Vector2(640.9f, 480.2f), 640, 480},
        {Vector2(0.5f, 300.0f), 800, 450},
    };
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    // Sizes beyond the largest texture are clamped to it.
    Adapter().mCaps.mMaxTextureWidth = 1024;
    // The two limits differ, so the 1e9 case shows that each side is held to its own: 1024x512.
    Adapter().mCaps.mMaxTextureHeight = 512;
    for (const Case& c : cases) {
        RenderDevice::Shutdown();
        UseSystem();
        mpPrefs->SetKeyValue<Vector2>("Window Size", c.size, true);
        ASSERT_TRUE(Create()) << c.width;
        EXPECT_EQ(RenderDevice::State().mBackbufferWidth, c.width);
        EXPECT_EQ(RenderDevice::State().mBackbufferHeight, c.height);
    }

    // In full screen a bad size never reaches the mode search as a NaN.
    RenderDevice::Shutdown();
    UseSystem();
    // Raised again because the limits from above still apply to this adapter, and a height of 512
    // would cut into the 1024x768 expected below.
    Adapter().mCaps.mMaxTextureWidth = 8192;
    Adapter().mCaps.mMaxTextureHeight = 8192;
    mpPrefs->SetKeyValue<bool>("Windowed", false, true);
    mpPrefs->SetKeyValue<Vector2>("Fullscreen Size", Vector2(nan, -3.0f), true);
    ASSERT_TRUE(Create());
    // Full screen has a fallback of its own, 1024x768 in place of the window's 800x450.
    EXPECT_EQ(RenderDevice::State().mBackbufferWidth, 1024);
    EXPECT_EQ(RenderDevice::State().mBackbufferHeight, 768);
}

// Resident memory of the whole process, so only the difference between two readings says something
// about a single creation.
double ResidentMB()
{
    return double(GetResidentBytes()) / (1024.0 * 1024.0);
}

// A stored size no display here can show is made as large as the display
// (the desktop in a window, the largest mode in full screen; 4096 on a
// display nobody sees), as large as the memory budget allows, and the size
// made is what the preferences keep: the next start makes it again.
TEST_F(CreateTest, SizesAreHeldToTheDisplayAndTheBudgetAndStoredAsMade)
{
    struct Case {
        const char* name;
        bool windowed;
        bool headless;
        int64_t budget;
        Vector2 stored;
        int width, height;
    };
    const int64_t gigabyte = int64_t(1) << 30;
    // Each side is held to the display by itself, so 2147483648x600 becomes 1280x600; that width
    // is one more than a 32-bit int can hold and has to be limited before it is converted. The
    // budget scales both sides alike: half of 64 MB at 32 bytes a pixel is 1048576 pixels,
    // 4000x2000 has 8000000, and the root of their ratio, about 0.362, gives 1448x724. A gigabyte
    // allows 16777216 pixels, which is exactly 4096x4096.
    const Case cases[] = {
        {"window", true, false, gigabyte, Vector2(16384.0f, 16384.0f), 1280, 800},
        {"full screen", false, false, gigabyte, Vector2(16384.0f, 16384.0f), 1280, 800},
        {"two to the 31st", true, false, gigabyte, Vector2(2147483648.0f, 600.0f), 1280, 600},
        {"headless", true, true, gigabyte, Vector2(16384.0f, 16384.0f), 4096, 4096},
        // 64 MB budget: half of it at 32 bytes a pixel is a million pixels.
        {"small budget", true, true, gigabyte / 16, Vector2(4000.0f, 2000.0f), 1448, 724},
        {"fits", true, false, gigabyte, Vector2(1024.0f, 640.0f), 1024, 640},
    };
    Adapter().mDisplayMode = {1280, 800, 60, eFormatX8R8G8B8};
    Adapter().mModes = {{800, 600, 60, eFormatX8R8G8B8}, {1280, 800, 60, eFormatX8R8G8B8}};
    // As large as the 16384 sides stored above, so that the display and the budget limit those
    // sizes and not the largest texture.
    Adapter().mCaps.mMaxTextureWidth = 16384;
    Adapter().mCaps.mMaxTextureHeight = 16384;
    struct Budget : HeapMeasure {
        int64_t GetBudget() override { return mBytes; }
        int64_t mBytes = 0;
    } budget;
    // Stays swapped in until the test ends. The budget is declared before it and so is destroyed
    // after it, which keeps the pointer valid for the whole swap.
    ScopedSwap<HeapMeasure> measure(&budget);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderDevice::Shutdown();
        UseSystem();
        Adapter().mbHeadless = c.headless;
        budget.mBytes = c.budget;
        const char* key = c.windowed ? "Window Size" : "Fullscreen Size";
        mpPrefs->SetKeyValue<bool>("Windowed", c.windowed, true);
        mpPrefs->SetKeyValue<Vector2>(key, c.stored, true);
        const double resident = ResidentMB();
        ASSERT_TRUE(Create());
        // The recording device keeps its buffers in memory: a 16384 x 16384
        // back buffer alone would take a gigabyte.
        EXPECT_LT(ResidentMB() - resident, 512.0);
        EXPECT_EQ(RenderDevice::State().mBackbufferWidth, c.width);
        EXPECT_EQ(RenderDevice::State().mBackbufferHeight, c.height);
        Vector2 kept;
        ASSERT_TRUE(mpPrefs->GetKeyValue<Vector2>(key, kept, 1));
        EXPECT_EQ(kept, Vector2(float(c.width), float(c.height)));
        std::vector<std::string> lines;
        // A search backwards from position 0 can match only at the start, so this picks the lines
        // that begin with the key and passes over the others, such as the back buffer size.
        for (const std::string& text : ConsoleTexts())
            if (text.rfind(key, 0) == 0)
                lines.push_back(text);
        // A size that was kept as stored must not be reported. The expected text goes through
        // int64_t because the stored 2147483648 does not fit an int.
        if (kept == c.stored)
            EXPECT_THAT(lines, IsEmpty());
        else
            EXPECT_THAT(lines,
                        ElementsAre(std::string(key) + " " + std::to_string(int64_t(c.stored.x)) + "x" +
                                    std::to_string(int64_t(c.stored.y)) + " cannot be made on this machine; using " +
                                    std::to_string(c.width) + "x" + std::to_string(c.height) + "."));
    }
    // A size asked for while the game runs is held the same way before it is stored.
    Adapter().mbHeadless = false;
    budget.mBytes = gigabyte;
    // The windowed device of the last case is still up, so this is a change of size on a running
    // device.
    RenderDevice::SetWindowSize(Vector2(16384.0f, 16384.0f));
    Vector2 stored;
    ASSERT_TRUE(mpPrefs->GetKeyValue<Vector2>("Window Size", stored, 1));
    EXPECT_EQ(stored, Vector2(1280.0f, 800.0f));
}

TEST_F(CreateTest, QualityLevelIsChosenOnce)
{
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    ASSERT_TRUE(Create());
    EXPECT_TRUE(RenderDevice::State().mQualityLevelSet);
    EXPECT_EQ(RenderDevice::State().mShadowRenderingMode, 2);
    // Differs from the 2 that the first creation chose, so a second choice during the reset would
    // show.
    mTestDevice.State().mShadowRenderingMode = 0;
    mTestDevice.State().mResetRequested = true;
    RenderDevice::Present();
    EXPECT_EQ(Device()->GetResetCount(), 1u);
    EXPECT_EQ(RenderDevice::State().mShadowRenderingMode, 0);
}

TEST_F(CreateTest, PreferenceCallbacksAreInstalledOnceAndSeeTheCurrentValues)
{
    mpPrefs->SetKeyValue<bool>("FX anti-aliasing", true, true);
    mpPrefs->SetKeyValue<int>("FX anti-aliasing Type", 1, true);
    mpPrefs->SetKeyValue<Color>("Background Color", Color(0.25f, 0.5f, 0.75f, 1.0f), true);
    mpPrefs->SetKeyValue<int>("Fullscreen anti-aliasing quality", 0, true);
    mpPrefs->SetKeyValue<Vector2>("Fullscreen Size", Vector2(1024.0f, 768.0f), true);
    mpPrefs->SetKeyValue<int>("Texture Quality", 0, true);
    // Runs what the writes above have queued, so that nothing left over can reach the callbacks
    // which creation installs.
    PropertySet::UpdateAllPendingCallbacks();
    CreateWindowed();
    EXPECT_TRUE(RenderDevice::State().mFXAntiAliasing);
    EXPECT_EQ(RenderDevice::State().mFXAntiAliasingType, 1);
    EXPECT_EQ(RenderDevice::State().mClearColor.r, 0.25f);
    EXPECT_EQ(RenderDevice::State().mClearColor.b, 0.75f);
    // The stored alpha of 1 is not taken over: the clear colour has alpha 0.
    EXPECT_EQ(RenderDevice::State().mClearColor.a, 0.0f);
    // The three later callbacks were not called by the creation.
    EXPECT_FALSE(RenderDevice::State().mResetRequested);

    // A reset runs creation again.
    RenderDevice::SetQualityLevel(0);
    RenderDevice::Present();
    ASSERT_EQ(Device()->GetResetCount(), 1u);
    // Creation has run twice by now, once for the device and once for the reset. A callback
    // installed both times would make the count 2.
    for (const char* key : {"FX anti-aliasing", "FX anti-aliasing Type", "Background Color", "Texture Quality",
                            "Windowed", "Fullscreen anti-aliasing quality", "Fullscreen Size"})
        EXPECT_EQ(mpPrefs->CallKeyCallbacks(Symbol(key), nullptr), 1) << key;
}

TEST_F(CreateTest, AntiAliasingPreferenceRequestsAResetWithoutCallingItselfForever)
{
    CreateWindowed();
    mpPrefs->SetKeyValue<int>("Fullscreen anti-aliasing quality", 2, true);
    // The write only queues the callback; this call runs it, and the callback asks for the reset.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(RenderDevice::State().mResetRequested);
    RenderDevice::Present();
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
    // Its own write does not queue it again.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_FALSE(RenderDevice::State().mResetRequested);

    // A level below -1 is stored as -1. The reset is requested at once here, without a round of
    // pending callbacks.
    RenderDevice::SetQualityLevel(-7);
    int stored = 0;
    ASSERT_TRUE(mpPrefs->GetKeyValue<int>("Fullscreen anti-aliasing quality", stored, 1));
    EXPECT_EQ(stored, -1);
    EXPECT_TRUE(RenderDevice::State().mResetRequested);
}

TEST_F(CreateTest, ShutdownReleasesTheDeviceAndTheSystem)
{
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    ASSERT_TRUE(Create());
    // The effect manager started and answered the quality probe: no file here.
    EXPECT_NE(mCapture.Text().find("Failed to load effect NormalMap3Lights_SKN_BMP_SCM_DTL_DBMP_Q2.z6fxb\n"),
              std::string::npos)
        << mCapture.Text();
    // Makes a debug font, so that the count of 0 below shows that Shutdown() let go of it.
    GetDebugFont("Arial", 12);
    ASSERT_TRUE(!Z6EffectManagerImpl::IsStandIn());
    EXPECT_TRUE(RenderDevice::Shutdown());
    EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
    EXPECT_EQ(RenderDevice::State().mD3D, nullptr);
    EXPECT_EQ(RenderDevice::State().mBackBufferSurface, nullptr);
    EXPECT_EQ(GetDebugFontCount(), 0);
    EXPECT_FALSE(!Z6EffectManagerImpl::IsStandIn());
}

} // namespace

namespace {

// A reset releases every effect of a loaded binary with its shaders; the
// variants stay and the next request makes the effect again.
TEST_F(CreateTest, AResetDestroysEffectsAndUseMakesThemAgain)
{
    CreateWindowed();
    HandleObjectInfo record(String("fx_glow_q4.z6fxb"), GetMetaClassDescription<Z6EffectBinary>());
    record.SetLoadable(true);
    Z6EffectBinary binary;
    binary.mEffectType = eEffect_FX_Glow;
    auto* variant = new Z6EffectBinaryDataHlsl_D3D;
    Z6EffectBinaryDataCg::Pass& pass = *variant->mPasses.AddDefault();
    // The pass gets one vertex and one fragment program. These are the two live resources that the
    // reset has to release, hence the live - 2 below.
    effect_test::SetProgram(pass.mVertexProgram, true, 3, 0);
    effect_test::SetProgram(pass.mFragmentProgram, false, 3, 0);
    binary.AddVariant(variant);
    record.SetObject(&binary);
    ASSERT_EQ(binary.GetResourceRecord(), &record);
    Z6Effect* effect = binary.GetEffect(0);
    ASSERT_TRUE(effect && effect->IsValid());
    // Counted after GetEffect() has made the effect, so the number includes its two shaders.
    const uint32_t live = Device()->GetLiveResourceCount();

    mTestDevice.State().mResetRequested = true;
    RenderDevice::Present();
    EXPECT_EQ(Device()->GetResetCount(), 1u);
    EXPECT_EQ(binary.GetEffectCount(), 0);
    EXPECT_EQ(Device()->GetLiveResourceCount(), live - 2);
    // The variant holds the programs from which the effect is built, so it has to survive the
    // reset for the next GetEffect() to succeed.
    EXPECT_EQ(binary.GetVariants().GetCount(), 1);
    Z6Effect* again = binary.GetEffect(0);
    ASSERT_TRUE(again && again->IsValid());
    // Back at the count from before the reset: the effect was made again with both shaders and
    // nothing was left behind twice.
    EXPECT_EQ(Device()->GetLiveResourceCount(), live);
    // The binary is declared after the record and so is destroyed before it. Cutting the link
    // while both are alive keeps the record from holding a pointer to a dead object.
    record.SetObject(nullptr);
}

} // namespace
