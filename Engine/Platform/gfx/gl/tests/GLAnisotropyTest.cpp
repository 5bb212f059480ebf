/*
 * Checks the choice of offering anisotropic filtering, first as plain functions over strings and
 * flags, then through a headless device. The pure tests feed renderer texts and setting values to
 * GLAnisotropy and compare the verdicts. The last test makes a device per setting value through
 * CapsWith and expects its caps to agree with the same functions. The setting is read from the
 * process environment, so a test that depends on it puts its own value there first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/gfx/gl/GLAnisotropy.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "support/ConsoleCapture.h"
#include "support/ScopedEnv.h"

namespace {

using GLAnisotropy::Setting;

// Both filter bits together: a masked result of 0 means neither is offered, and one equal to the
// mask means both are.
constexpr uint32_t kAnisotropicCaps = eFilterCapMinAnisotropic | eFilterCapMagAnisotropic;

// The caps of a headless device made while the setting holds `value` (null: unset).
GfxCaps CapsWith(const char* value, std::string& renderer)
{
    // Declared before the device, so it is destroyed after it and the setting holds for the
    // device's whole life.
    velmora_test::ScopedEnv env;
    env.Set(GLAnisotropy::kSettingName, value);
    std::string error;
    GfxRef<GLDevice> device = GLDevice::CreateHeadless(8, 8, &error);
    EXPECT_TRUE(device) << error;
    GfxCaps caps;
    // ASSERT macros need a void function, so a failed creation is recorded by the EXPECT above and
    // ends here, with default caps and renderer left as the caller had it.
    if (!device)
        return caps;
    EXPECT_EQ(device->GetDeviceCaps(caps), eResultOk);
    renderer = device->GetRendererName();
    return caps;
}

} // namespace

TEST(GLAnisotropyTest, SoftwareRasterisersAreKnownByTheirRendererText)
{
    // The AMD text mentions LLVM on real hardware, so that word alone must not count as software,
    // while the zink text names llvmpipe only inside its brackets and must.
    const struct {
        const char* mRenderer;
        bool mbSoftware;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
        {"Software Rasterizer", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLAnisotropy::IsSoftwareRasteriser(c.mRenderer), c.mbSoftware) << c.mRenderer;
}

TEST(GLAnisotropyTest, TheSettingForcesEitherWayButNeverWhatTheDriverLacks)
{
    // Starts false, so the first check also proves that ReadSetting writes the flag.
    bool known = false;
    EXPECT_EQ(GLAnisotropy::ReadSetting(nullptr, &known), Setting::eAutomatic);
    EXPECT_TRUE(known);
    EXPECT_EQ(GLAnisotropy::ReadSetting("", &known), Setting::eAutomatic);
    EXPECT_EQ(GLAnisotropy::ReadSetting("1", &known), Setting::eOn);
    EXPECT_EQ(GLAnisotropy::ReadSetting("0", &known), Setting::eOff);
    EXPECT_TRUE(known);
    EXPECT_EQ(GLAnisotropy::ReadSetting("yes", &known), Setting::eAutomatic);
    EXPECT_FALSE(known);

    const std::string software = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const std::string hardware = "AMD Radeon RX 6600";
    // The arguments are whether the driver has the extension, the renderer text and the setting.
    // The setting overrules the renderer both ways, but a missing extension overrules the setting.
    EXPECT_FALSE(GLAnisotropy::Offered(true, software, Setting::eAutomatic));
    EXPECT_TRUE(GLAnisotropy::Offered(true, hardware, Setting::eAutomatic));
    EXPECT_TRUE(GLAnisotropy::Offered(true, software, Setting::eOn));
    EXPECT_FALSE(GLAnisotropy::Offered(true, hardware, Setting::eOff));
    EXPECT_FALSE(GLAnisotropy::Offered(false, hardware, Setting::eOn));
}

TEST(GLAnisotropyTest, AnUnknownSettingIsSaidOnceAndCountsAsUnset)
{
    velmora_test::ScopedEnv env;
    env.Set(GLAnisotropy::kSettingName, "yes");
    velmora_test::ConsoleCapture capture;
    EXPECT_EQ(GLAnisotropy::CurrentSetting(), Setting::eAutomatic);
    EXPECT_EQ(GLAnisotropy::CurrentSetting(), Setting::eAutomatic);
    const std::vector<velmora_test::ConsoleLine> lines = capture.Lines();
    // Two reads, one line. The assert stops the test here, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, "Render");
    EXPECT_EQ(lines[0].text,
              "VELMORA_ANISOTROPIC_FILTERING=\"yes\" is neither 1 nor 0: anisotropic filtering is chosen as if it "
              "were unset");
}

TEST(GLAnisotropyTest, TheDeviceCapsFollowTheRendererAndTheSetting)
{
    std::string renderer;
    const GfxCaps automatic = CapsWith(nullptr, renderer);
    // An empty name would count as hardware below and make the comparison meaningless.
    ASSERT_FALSE(renderer.empty());
    const bool software = GLAnisotropy::IsSoftwareRasteriser(renderer);
    EXPECT_EQ((automatic.mTextureFilterCaps & kAnisotropicCaps) != 0, !software) << renderer;
    if (software) {
        EXPECT_EQ(automatic.mMaxAnisotropy, 1u);
    }
    // Linear filtering is there either way.
    EXPECT_TRUE(automatic.mTextureFilterCaps & eFilterCapMinLinear);

    const GfxCaps off = CapsWith("0", renderer);
    EXPECT_EQ(off.mTextureFilterCaps & kAnisotropicCaps, 0u);
    EXPECT_EQ(off.mMaxAnisotropy, 1u);

    // Every driver this runs on has the extension (llvmpipe too; core since 4.6).
    const GfxCaps on = CapsWith("1", renderer);
    EXPECT_EQ(on.mTextureFilterCaps & kAnisotropicCaps, kAnisotropicCaps);
    EXPECT_GE(on.mMaxAnisotropy, 2u);
}
