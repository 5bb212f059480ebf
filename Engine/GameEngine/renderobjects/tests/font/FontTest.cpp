/*
 * Checks how a font finds the glyph for a byte and how it survives being written to a memory
 * stream and read back. Lookups fall back to record 0 when a byte has no usable record of its own.
 * The stream tests send the fixture's font through its class description, the same path for
 * writing and reading, then compare the copy field by field or cut the bytes short.
 */
#include <gtest/gtest.h>

#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "meta/tests/SerializeThroughDescription.h"
#include "renderobjects/tests/text/TextTestSupport.h"
#include "resource/HandleObjectInfo.h"

namespace {

using text_test::kLetter;
using text_test::kRecord0;
using text_test::MakeFont;

class FontTest : public text_test::TextTest {};

TEST_F(FontTest, GetGlyphFallsBackToRecordZeroForBytesWithoutAnImageOrRecord)
{
    const Font& font = *mFont.GetObject();
    struct Case {
        const char* mName;
        char mByte;
        float mWidth;
    };
    const Case cases[] = {
        {"a letter", 'a', kLetter},
        {"a high byte indexes its own record", char(233), 11.0f},
        {"a record whose right equals its left", char(200), kRecord0},
        {"a control byte", '\x01', kRecord0},
        {"byte 0", '\0', kRecord0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.GetGlyph(c.mByte).mWidth, c.mWidth) << c.mName;
    // The addresses are compared, which shows that the fallback returns record 0 itself and not a
    // copy with equal values.
    EXPECT_EQ(&font.GetGlyph(char(200)), &font.GetGlyph('\0'));

    // Fewer than 256 records: a byte past them is a byte without an image.
    Font* short_ = MakeFont(100, 1);
    // 'z' is byte 122, past the end of a font asked for with 100 records, so the index must be
    // checked against the record count before use.
    EXPECT_EQ(&short_->GetGlyph('z'), &short_->GetGlyph('\0'));
    GetMetaClassDescription<Font>()->Delete(short_);
    // Without record 0 such bytes take no room and no page.
    Font empty;
    EXPECT_EQ(empty.GetGlyph('a').mWidth, 0.0f);
    // Page -1 stands for no page, so code that indexes the texture pages has to test for it first.
    EXPECT_EQ(empty.GetGlyph('a').mTexturePage, -1);
}

TEST_F(FontTest, AFontFileReadsBackWithItsRecordsPagesAndCacheSizes)
{
    Font& written = *mFont.GetObject();
    written.mbFiltered = true;
    written.mWiiScale = 0.5f;
    written.mFontScale = 2.0f;
    MetaStreamMemory out;
    ASSERT_EQ(velmora_test::SerializeThroughDescription(written, out), eMetaOp_Succeed);
    ASSERT_FALSE(out.HasFailed());

    // The payload: name block, bool, three floats, then the glyph block.
    const std::vector<uint8_t>& bytes = out.GetBytes();
    // The fixed parts take 33 bytes and the glyph records 256 * 28 = 7168, or 7201 together. The
    // comparison is strict because the texture pages need room as well.
    ASSERT_GT(bytes.size(), size_t(4 + 4 + 4 + 1 + 12 + 8 + 256 * 28));
    Font read;
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_EQ(velmora_test::SerializeThroughDescription(read, in), eMetaOp_Succeed);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(read.mName, String("Test"));
    EXPECT_TRUE(read.mbFiltered);
    EXPECT_EQ(read.mHeight, text_test::kLineHeight);
    EXPECT_EQ(read.mWiiScale, 0.5f);
    EXPECT_EQ(read.mFontScale, 2.0f);
    ASSERT_EQ(read.mGlyphInfo.GetSize(), 256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(read.mGlyphInfo[i].mTexturePage, written.mGlyphInfo[i].mTexturePage) << i;
        EXPECT_EQ(read.mGlyphInfo[i].mGlyph, written.mGlyphInfo[i].mGlyph) << i;
        EXPECT_EQ(read.mGlyphInfo[i].mWidth, written.mGlyphInfo[i].mWidth) << i;
    }
    ASSERT_EQ(read.mTexturePages.GetSize(), 2);
    EXPECT_EQ(read.mTexturePages[1].mWidth, 8u);
    // The pixels must become a live device texture on reading, not just a page with the right
    // size.
    EXPECT_NE(read.mTexturePages[1].GetD3DTexture(), nullptr);

    // The copy has no cache record of its own, so it borrows the fixture font's. The sizes are
    // zeroed first so that the value checked below can only come from the operation.
    HandleObjectInfo* record = mFont.GetHandleObjectInfo();
    record->mMemorySizeKB = record->mVramSizeKB = 0;
    PerformMetaOperation(&read, GetMetaClassDescription<Font>(), nullptr, eMetaOpSetHandleObjectInfo, nullptr, record);
    EXPECT_EQ(read.GetMemorySize(), sizeof(Font) + 256 * sizeof(Font::GlyphInfo) + 2 * sizeof(Z6Texture));
    // Kilobytes are rounded up: 1024 bytes give 1 and 1025 give 2, so a small font never counts as
    // zero.
    EXPECT_EQ(record->mMemorySizeKB, (read.GetMemorySize() + 1023) / 1024);
    EXPECT_EQ(read.GetVramSize(), uint32_t(read.mTexturePages[0].GetVramSize() + read.mTexturePages[1].GetVramSize()));
    EXPECT_GT(read.GetVramSize(), 0u);
}

// A short stream marks itself failed, while the font's own operation still
// reports success; the cache takes the failed stream as a failed load.
TEST_F(FontTest, ATruncatedFileFailsTheStreamButNotTheOperation)
{
    MetaStreamMemory out;
    velmora_test::SerializeThroughDescription(*mFont.GetObject(), out);
    const std::vector<uint8_t>& bytes = out.GetBytes();
    // The cuts fall inside the first four-byte field, before the 33 fixed bytes end, halfway, and
    // one byte short of complete, so even the smallest loss has to be noticed.
    for (size_t keep : {size_t(3), size_t(30), bytes.size() / 2, bytes.size() - 1}) {
        Font read;
        MetaStreamMemory in(bytes.data(), keep);
        EXPECT_EQ(velmora_test::SerializeThroughDescription(read, in), eMetaOp_Succeed) << keep;
        EXPECT_TRUE(in.HasFailed()) << keep;
    }
}

} // namespace
