#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "resource/Handle.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

namespace text_test {

// Metrics of the test font, in font units: every letter a..z is 10 wide and
// 20 high on page 0, 'X' and 'Y' lie on page 1, the space is 4 wide, the tab
// 7, record 0 is 5 wide; byte 200 has a record without an image and byte 233
// one with an image (high bytes index their own records).
constexpr float kLetter = 10.0f;
constexpr float kSpace = 4.0f;
constexpr float kTab = 7.0f;
constexpr float kRecord0 = 5.0f;
constexpr float kLineHeight = 20.0f;

inline Font::GlyphInfo Glyph(int page, float width, float height, float u)
{
    Font::GlyphInfo glyph;
    glyph.mTexturePage = page;
    glyph.mWidth = width;
    glyph.mHeight = height;
    glyph.mGlyph.left = u;
    glyph.mGlyph.right = u + 0.01f;
    glyph.mGlyph.top = 0.25f;
    glyph.mGlyph.bottom = 0.5f;
    return glyph;
}

// A font of `records` glyph records (256 by default) and `pages` texture
// pages of 8 x 8 texels.
inline Font* MakeFont(int records = 256, int pages = 2)
{
    // Through the description: the cache frees its objects the same way.
    auto* font = static_cast<Font*>(GetMetaClassDescription<Font>()->New());
    font->mName = "Test";
    font->mHeight = kLineHeight;
    for (int i = 0; i < records; ++i) {
        Font::GlyphInfo glyph = Glyph(0, 0.0f, 0.0f, 0.0f);
        glyph.mGlyph.right = glyph.mGlyph.left; // no image
        if (i == 0)
            glyph = Glyph(0, kRecord0, 12.0f, 0.9f);
        else if (i >= 'a' && i <= 'z')
            glyph = Glyph(0, kLetter, kLineHeight, float(i - 'a') / 100.0f);
        else if (i == 'X' || i == 'Y')
            glyph = Glyph(1, kLetter, kLineHeight, 0.5f);
        else if (i == ' ')
            glyph = Glyph(0, kSpace, kLineHeight, 0.8f);
        else if (i == '\t')
            glyph = Glyph(0, kTab, kLineHeight, 0.85f);
        else if (i == 233)
            glyph = Glyph(0, 11.0f, kLineHeight, 0.7f);
        font->mGlyphInfo.Add(glyph);
    }
    for (int i = 0; i < pages; ++i) {
        Z6Texture* page = font->mTexturePages.AddDefault();
        page->Create(8, 8, true, false);
    }
    return font;
}

// A recording device, a cache, and a text object over a font of the cache.
class TextTest : public ::testing::Test {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eRenderObjects>();
        mDevice = RecordingDevice::Create(64, 64);
        mDevice->GetTrace().SetEnabled(false);
        mTestDevice.Lend(mDevice.Get());
        mpCache = std::make_unique<ObjCacheMgr>();
        UseFont(MakeFont());
        mCapture.Clear();
    }
    void TearDown() override
    {
        mpText.reset();
        mFont = Handle<Font>();
        mpCache.reset();
        mTestDevice.Lend(nullptr);
        mDevice.Reset();
        RenderObject_Text::SetRenderEmptyChars(false);
    }

    void UseFont(Font* font)
    {
        static int sSerial = 0;
        mFont = Handle<Font>(mpCache->AddObject(String(("test" + std::to_string(++sSerial) + ".font").c_str()), font));
        mpText = std::make_unique<RenderObject_Text>();
        mpText->SetFont(mFont);
    }

    // The text with its flags and line limit, laid out.
    RenderObject_Text& LaidOut(const char* text,
                               uint32_t flags = RenderObject_Text::eLeftJustified | RenderObject_Text::eTop,
                               int maxLines = 0)
    {
        // Word wrap stays as its key set it.
        mpText->mFlags.mFlags = flags | (mpText->mFlags.mFlags & RenderObject_Text::eWordWrap);
        mpText->mMaxLinesToDisplay = maxLines;
        mpText->SetText(String(text));
        mpText->Layout();
        return *mpText;
    }

    // The position of corner `corner` of quad `quad`.
    Vector3 Corner(int quad, int corner) const { return mpText->GetGlyphPositions()[size_t(4 * quad + corner)]; }
    // Quads the layout emitted (indices in use).
    int QuadCount() const
    {
        int ends = 0;
        for (int32_t end : mpText->mTexturePageIndexEnds)
            ends = std::max(ends, int(end));
        return ends / 6;
    }

    GfxRef<RecordingDevice> mDevice;
    std::unique_ptr<ObjCacheMgr> mpCache;
    Handle<Font> mFont;
    std::unique_ptr<RenderObject_Text> mpText;
    velmora_test::ConsoleCapture mCapture;
};

} // namespace text_test
