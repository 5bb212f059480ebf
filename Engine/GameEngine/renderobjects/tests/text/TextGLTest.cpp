// A text drawn as the frame draws it: the text object files its instances
// into the alpha layer, the layer draws them with the built Text effect on
// the headless OpenGL device, in a font velmora-font made from DejaVu.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "Platform/os/PosixFileSystem.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/tests/ScopedProjectionCameras.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/tests/text/PointCamera.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"
#include "support/GLImageTest.h"

namespace {

// One row of test parameters. The name is also the file stem of the reference image, and its sixth
// character picks the test's suffix, so a new row has to keep that shape.
struct Window {
    const char* mName;
    uint32_t mWidth;
    uint32_t mHeight;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const Window& window, std::ostream* out)
{
    *out << window.mName;
}

class TextGLTest : public velmora_test::GLImageTest, public ::testing::WithParamInterface<Window> {
protected:
    ScopedTestDevice mTestDevice;
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam is already valid
    // here.
    TextGLTest() : GLImageTest(GetParam().mWidth, GetParam().mHeight) {}

    void SetUp() override
    {
        // The base runs first because it provides mDevice. Without a device nothing below is set
        // up, and mFolders stays empty, which TearDown reads as a sign to skip the manager and the
        // cache.
        GLImageTest::SetUp();
        if (!mDevice)
            return;
        mTestDevice.Lend(mDevice.Get());
        GfxCaps caps;
        ASSERT_EQ(mDevice->GetDeviceCaps(caps), eResultOk);
        ASSERT_TRUE(RenderDevice::CheckShaderCaps(caps));
        // The layer state is shared by the whole process and may describe an earlier test's
        // drawing, so this test starts from a known state.
        RenderDevice::InvalidateRenderStateCache();
        EffectLayerState::Get().Reset();
        RegisterEngineTypes<EngineLibrary::eRenderObjects>();
        GetMetaClassDescription<Z6EffectBinary>();
        // The order of the two paths matters: the effects folder comes first, so it is mFolders[0]
        // and becomes the game data location below. The folders are owned through raw pointers and
        // are deleted in TearDown.
        for (const char* path : {VELMORA_EFFECTS_DIR, VELMORA_TEST_FONT_DIR}) {
            auto* folder = new DirectoryPosix;
            folder->Init(PosixFileSystem::ToEngineFolder(path), false, 0);
            mFileSys.AddDirectory(folder, false);
            mFolders.push_back(folder);
        }
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mFolders[0]);
        mpCache = std::make_unique<ObjCacheMgr>();
        ASSERT_TRUE(Z6EffectManagerImpl::Initialize());
        // The device's static white texture, which the panel is drawn with.
        mpWhite = std::make_unique<Z6Texture>();
        // A single white texel leaves a colour multiplied by it unchanged, so the panel shows its
        // plain background colour.
        mpWhite->Create(1, 1, true, false);
        void* data = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(mpWhite->LockRect(0, &data, &pitch));
        *static_cast<uint32_t*>(data) = 0xFFFFFFFFu;
        mpWhite->UnlockRect(0);
        // The static table only borrows this pointer. TearDown sets it back to null before mpWhite
        // is destroyed.
        EffectStaticTextures::Get().mpWhite = mpWhite.get();
    }
    void TearDown() override
    {
        // Teardown runs from users to providers: the borrowed texture pointer, the text, its font
        // handle and the texture go first, then the effect manager, the cache and the folders, and
        // the device last.
        EffectStaticTextures::Get().mpWhite = nullptr;
        mpText.reset();
        mFont = Handle<Font>();
        mpWhite.reset();
        if (!mFolders.empty()) {
            ShutdownEffectManager();
            mpCache.reset();
            for (DirectoryPosix* folder : mFolders) {
                // The file system still holds the raw pointer, so the folder is removed from it
                // before being deleted.
                mFileSys.RemoveDirectory(folder);
                delete folder;
            }
        }
        EffectLayerState::Get().Reset();
        mTestDevice.Lend(nullptr);
        GLImageTest::TearDown();
    }

    // Being the first of these members, the capture is constructed before them and destroyed after
    // them, so it also sees what they print.
    velmora_test::ConsoleCapture mCapture;
    FileSysBase mFileSys;
    std::vector<DirectoryPosix*> mFolders;
    std::unique_ptr<ObjCacheMgr> mpCache;
    render_test::ScopedProjectionCameras mProjectionCameras;
    std::unique_ptr<Z6Texture> mpWhite;
    Handle<Font> mFont;
    std::unique_ptr<RenderObject_Text> mpText;
};

// Two centred lines over a translucent panel, with a drop shadow, anchored
// mid-screen. The frame is as high as the window, so a glyph's pixels are
// the font's in both windows; the 4:3 frame is narrower.
TEST_P(TextGLTest, TwoLinesWithShadowAndPanel)
{
    const Window& window = GetParam();
    mFont = Handle<Font>(String("TextImage.font"));
    Font* font = mFont.GetObject();
    ASSERT_NE(font, nullptr);
    ASSERT_GE(font->mTexturePages.GetSize(), 2) << "the string should span texture pages";
    mpText = std::make_unique<RenderObject_Text>();
    mpText->SetFont(mFont);
    mpText->mReferenceScreenSize = Vector2(256.0f, 144.0f);
    mpText->mFlags.mFlags = RenderObject_Text::eCentered | RenderObject_Text::eShadow | RenderObject_Text::eBackground;
    // Two lines per page match the single line feed in the string, so both lines are on the page
    // that is drawn.
    mpText->mMaxLinesToDisplay = 2;
    mpText->mColor = Color(1.0f, 0.9f, 0.4f, 1.0f);
    mpText->mBackgroundColor = Color(0.1f, 0.2f, 0.6f, 1.0f);
    mpText->mBackgroundAlphaScale = 0.75f;
    mpText->mExtrudeX = mpText->mExtrudeY = 6.0f;
    mpText->mShadowHeight = 2.0f;
    mpText->SetText(String("Velmora text\nsecond line"));

    text_test::PointCamera camera;
    RenderList list;
    LinearHeap heap(1 << 16);
    mpText->Draw(list, camera, Rect{0, 0, int(window.mWidth), int(window.mHeight)}, heap);
    ASSERT_GE(list.GetInstanceCount(RenderList::kLayerAlpha), 3);
    list.SortLayer(heap, RenderList::kLayerAlpha);

    // The clear colour has red 0x40, green 0x60 and blue 0x40. The blend check at the end relies
    // on the red and blue values.
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF406040, 1.0f, 0);
    ASSERT_EQ(mDevice->BeginScene(), eResultOk);
    list.DrawLayer(RenderList::kLayerAlpha);
    ASSERT_EQ(mDevice->EndScene(), eResultOk);
    EXPECT_TRUE(MatchesReference(std::string(VELMORA_SOURCE_DIR) +
                                     "/Engine/GameEngine/renderobjects/tests/text/images/" + window.mName + ".png",
                                 {8, 16}));

    // The panel's middle, between the lines, is its colour over the clear colour.
    const Image image = ReadBack();
    // The panel's alpha is 0.75. Red is 0.75 * 0.1 * 255 + 0.25 * 64, about 35, and blue is 0.75 *
    // 0.6 * 255 + 0.25 * 64, about 130. Each may be off by 3 for rounding.
    const uint32_t middle = velmora_test::PixelAt(image.GetLevel(0), window.mWidth / 2, window.mHeight / 2);
    EXPECT_NEAR(int(middle >> 16 & 0xFF), int(0.75f * 0.1f * 255 + 0.25f * 0x40), 3) << std::hex << middle;
    EXPECT_NEAR(int(middle & 0xFF), int(0.75f * 0.6f * 255 + 0.25f * 0x40), 3) << std::hex << middle;
    // The list was filled and sorted with this heap, so it lets go of its instances before the
    // heap's memory is reset.
    list.Clear();
    heap.Reset();
    // Loading prints its lines; the device and effects print none.
    for (const velmora_test::ConsoleLine& line : mCapture.Lines())
        EXPECT_NE(line.channel, "Render") << line.text;
}

// GoogleTest allows no dash in a parameter name, so the suffix is derived instead: character 5 of
// "text-16x9" is '1' and gives Wide, that of "text-4x3" is '4' and gives Classic.
INSTANTIATE_TEST_SUITE_P(Windows, TextGLTest,
                         ::testing::Values(Window{"text-16x9", 256, 144}, Window{"text-4x3", 192, 144}),
                         [](const auto& info) { return std::string(info.param.mName[5] == '1' ? "Wide" : "Classic"); });

} // namespace
