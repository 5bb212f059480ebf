// Text layout: a 4 KB paragraph wrapped and centred (pages, glyph quads and
// buffers), and its pages alone, beside one walk summing the glyph advances
// of the same bytes as the reference.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "resource/ObjCacheMgr.h"

namespace {

// Words of 2 to 9 letters, as prose has them.
String Paragraph(size_t bytes)
{
    std::string text;
    uint32_t x = 7;
    while (text.size() < bytes) {
        x = x * 1664525u + 1013904223u;
        const size_t word = 2 + (x >> 28) % 8;
        for (size_t i = 0; i < word && text.size() < bytes; ++i)
            text.push_back(char('a' + (x >> (i + 3)) % 26));
        if (text.size() < bytes)
            text.push_back(' ');
    }
    return String(text.c_str());
}

// A font of 256 records of varied widths on one page, in the cache, and a
// wrapping, centred text object over it, on a recording device.
struct TextSetup {
    GfxRef<RecordingDevice> mDevice;
    std::unique_ptr<ObjCacheMgr> mpCache;
    std::unique_ptr<RenderObject_Text> mpText;

    TextSetup()
    {
        Thread::RecordMainThread();
        RegisterEngineTypes<EngineLibrary::eRenderObjects>();
        mDevice = RecordingDevice::Create(64, 64);
        mDevice->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(mDevice.Get());
        mpCache = std::make_unique<ObjCacheMgr>();
        // Through the description: the cache frees its objects the same way.
        auto* font = static_cast<Font*>(GetMetaClassDescription<Font>()->New());
        font->mHeight = 20.0f;
        for (int i = 0; i < 256; ++i) {
            Font::GlyphInfo* glyph = font->mGlyphInfo.AddDefault();
            glyph->mWidth = float(6 + i % 7);
            glyph->mHeight = 20.0f;
            glyph->mGlyph.left = float(i) / 256.0f;
            glyph->mGlyph.right = float(i + 1) / 256.0f;
            glyph->mGlyph.bottom = 0.1f;
        }
        font->mTexturePages.AddDefault()->Create(8, 8, true, false);
        mpText = std::make_unique<RenderObject_Text>();
        mpText->SetFont(Handle<Font>(mpCache->AddObject(String("bench.font"), font)));
        mpText->mFlags.Set(RenderObject_Text::eCentered | RenderObject_Text::eMiddle);
        mpText->mMaxLinesToDisplay = 0;
        mpText->SetWrapWidth(4.0f);
        mpText->SetText(Paragraph(4096));
    }
    ~TextSetup()
    {
        mpText.reset();
        mpCache.reset();
        RenderDevice::LendDevice(nullptr);
    }
};

void BM_TextLayout4KB(benchmark::State& state)
{
    TextSetup setup;
    for (auto _ : state) {
        setup.mpText->mbDirty = true;
        setup.mpText->Layout();
        benchmark::DoNotOptimize(setup.mpText->mVertexCount);
    }
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_TextLayout4KB)->Unit(benchmark::kMicrosecond);

void BM_TextComputePages4KB(benchmark::State& state)
{
    TextSetup setup;
    for (auto _ : state) {
        setup.mpText->ComputePages();
        benchmark::DoNotOptimize(setup.mpText->mPageStarts.GetSize());
    }
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_TextComputePages4KB)->Unit(benchmark::kMicrosecond);

// Reference: one walk over the bytes summing their advances.
void BM_TextAdvanceSum4KB(benchmark::State& state)
{
    TextSetup setup;
    const Font& font = *setup.mpText->GetFont();
    const String& text = setup.mpText->mText;
    for (auto _ : state) {
        float sum = 0.0f;
        for (char c : text)
            sum += font.GetGlyph(c).mWidth;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_TextAdvanceSum4KB)->Unit(benchmark::kMicrosecond);

} // namespace
