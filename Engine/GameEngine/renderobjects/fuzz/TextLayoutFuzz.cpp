// Lays out arbitrary text with arbitrary settings: the first five bytes pick
// the flags, the line limit, the wrap width, kerning and leading; the rest is
// the text. Then the lines, pages, reveal and draw items of it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/fuzz/TextFuzzSupport.h"
#include "renderobjects/tests/text/PointCamera.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "resource/ObjCacheMgr.h"

namespace {

// Letters of varied widths on two pages, an empty-image byte range, a
// zero-width byte and a negative one.
Font* MakeFont()
{
    // Through the description: the cache frees its objects the same way.
    auto* font = static_cast<Font*>(GetMetaClassDescription<Font>()->New());
    font->mHeight = 10.0f;
    for (int i = 0; i < 200; ++i) {
        Font::GlyphInfo* glyph = font->mGlyphInfo.AddDefault();
        glyph->mTexturePage = i % 3 == 0 ? 1 : 0;
        glyph->mWidth = i == 'z' ? 0.0f : i == 'q' ? -4.0f : float(3 + i % 9);
        glyph->mHeight = 10.0f;
        glyph->mGlyph.left = float(i) / 256.0f;
        glyph->mGlyph.right = i >= 128 && i < 160 ? glyph->mGlyph.left : float(i + 1) / 256.0f;
    }
    font->mTexturePages.AddDefault()->Create(8, 8, true, false);
    font->mTexturePages.AddDefault()->Create(8, 8, true, false);
    return font;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Handle<Font>* sFont = [] {
        text_fuzz::StartTextFuzzing();
        static ObjCacheMgr sCache;
        return new Handle<Font>(sCache.AddObject(String("fuzz.font"), MakeFont()));
    }();
    if (size < 5)
        return 0;
    RenderObject_Text text;
    text.SetFont(*sFont);
    text.mFlags.mFlags = uint32_t(data[0]) | (uint32_t(data[1] & 0x3) << 8);
    text.SetMaxLinesToDisplay(data[1] >> 5);
    text.SetWrapWidth(float(data[2]) / 10.0f);
    text.mKerning = float(int(data[3]) - 64) / 32.0f;
    text.mLeading = float(data[4]) / 64.0f;
    text.mMinWidth = float(data[3]);
    text.mMinHeight = float(data[4]);
    text.mPercentToDisplay = float(data[2]) / 200.0f;
    text.mPlaybackSpeed = float(data[0] % 7);
    RenderObject_Text::SetRenderEmptyChars(data[1] & 0x10);
    text.SetText(String(reinterpret_cast<const char*>(data + 5), size - 5));
    text.Layout();
    DCArray<String> lines;
    text.GetLines(&lines);
    text.GetNumPages();
    text.SetCurPage(text.GetDisplayedPage());
    text.PrepareToRender();
    text_test::PointCamera camera;
    std::vector<TextDrawItem> items;
    text.BuildDrawItems(camera, Rect{0, 0, 64, 48}, items);
    for (const TextDrawItem& item : items) {
        // A draw never reaches past the layout's indices.
        if (item.mPage >= 0 && item.mStartIndex + 3 * item.mTriangleCount > text.GetGlyphIndices().size())
            __builtin_trap();
    }
    return 0;
}
