#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderobjects/tests/text/PointCamera.h"
#include "renderobjects/tests/text/TextTestSupport.h"

namespace {

using RO = RenderObject_Text;
using text_test::kLetter;
using text_test::kLineHeight;
using text_test::kRecord0;
using text_test::kSpace;
using text_test::kTab;
using text_test::MakeFont;

class TextLayoutTest : public text_test::TextTest {
protected:
    // Word wrap at `width` reference units (font scale 1).
    void Wrap(float width) { mpText->SetWrapWidth(width / 100.0f); }
};

TEST_F(TextLayoutTest, HeightsOfOneAndTwoLinesAndTheStartOfEachAlignment)
{
    struct Case {
        const char* mText;
        uint32_t mFlags;
        float mHeight;
        float mStartY;
    };
    // The heights follow (lines - 2) * 20: -20 for one line, 0 for two, 20 for three. The start is
    // the baseline of the first line: -20 for top, 40 for three bottom lines so that the last
    // stands on 0, and half the height for middle, which is -10 for one line.
    const Case cases[] = {
        {"ab", RO::eTop, -kLineHeight, -kLineHeight},
        {"ab\ncd", RO::eTop, 0.0f, -kLineHeight},
        {"ab\ncd\nef", RO::eBottom, kLineHeight, 2.0f * kLineHeight},
        {"ab", RO::eMiddle, -kLineHeight, -0.5f * kLineHeight},
        {"ab\ncd", 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        RenderObject_Text& text = LaidOut(c.mText, c.mFlags | RO::eLeftJustified);
        EXPECT_EQ(text.GetHeight(), c.mHeight) << c.mText;
        EXPECT_EQ(text.GetTextStartY(), c.mStartY) << c.mText;
    }
    EXPECT_EQ(mpText->GetLineHeight(), kLineHeight);
    // The leading multiplies the line height when it is asked for, so 1.5 * 20 gives 30 without a
    // new layout.
    mpText->mLeading = 1.5f;
    EXPECT_EQ(mpText->GetLineHeight(), 1.5f * kLineHeight);
}

TEST_F(TextLayoutTest, ASpaceAdvancesThePenWithoutAQuad)
{
    RenderObject_Text& text = LaidOut("a b");
    ASSERT_EQ(QuadCount(), 2);
    EXPECT_EQ(text.GetNumPages(), 1);
    EXPECT_EQ(text.GetLines(nullptr), 1);
    // Top aligned: the line stands on y = -20 and reaches up to 0.
    EXPECT_EQ(Corner(0, 1), Vector3(0.0f, -kLineHeight, 1.0f));
    EXPECT_EQ(Corner(0, 3), Vector3(kLetter, 0.0f, 1.0f));
    // The second quad is 'b'. Its pen is 10 for the letter plus 4 for the space, so it starts at
    // 14.
    EXPECT_EQ(Corner(1, 1).x, kLetter + kSpace);
    // Vertices are counted per byte, not per quad: 3 bytes * 4 = 12, although the two quads use
    // only the first 8. Indices likewise take 3 * 6 = 18 entries.
    EXPECT_EQ(text.mVertexCount, 12);
    // The unused indices of the space are 0.
    const std::vector<uint32_t> expected = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(text.GetGlyphIndices(), expected);
    EXPECT_EQ(text.GetGlyphIndexBuffer().GetIndexSize(), 2);
    // The texture coordinates follow the corners: top-left, bottom-left, bottom-right, top-right.
    const Font::GlyphInfo& a = mFont->GetGlyph('a');
    EXPECT_EQ(text.GetGlyphTexCoords()[0], Vector2(a.mGlyph.left, a.mGlyph.top));
    EXPECT_EQ(text.GetGlyphTexCoords()[2], Vector2(a.mGlyph.right, a.mGlyph.bottom));
}

TEST_F(TextLayoutTest, AlignmentSkewKerningAndTabsPlaceTheQuads)
{
    struct Case {
        const char* mName;
        const char* mText;
        uint32_t mFlags;
        float mKerning, mSkew;
        int mQuad, mCorner;
        Vector3 mExpected;
    };
    // "ab" is 20 wide, so it starts at -10 when centred and at -20 when right justified. Kerning 2
    // puts the second letter at 20 instead of 10. A skew of 3 moves top corners right by 3 and
    // bottom corners left by 3. The tab case puts 'b' at 10 + 2 * 4 = 18.
    const Case cases[] = {
        {"centred", "ab", RO::eCentered | RO::eTop, 1.0f, 0.0f, 0, 1, Vector3(-kLetter, -kLineHeight, 1.0f)},
        {"right justified ends at 0", "ab", RO::eRightJustified | RO::eTop, 1.0f, 0.0f, 1, 2,
         Vector3(0.0f, -kLineHeight, 1.0f)},
        {"no horizontal bit is right justified", "ab", RO::eTop, 1.0f, 0.0f, 0, 1,
         Vector3(-2.0f * kLetter, -kLineHeight, 1.0f)},
        {"kerning scales the advance", "ab", RO::eLeftJustified | RO::eTop, 2.0f, 0.0f, 1, 1,
         Vector3(2.0f * kLetter, -kLineHeight, 1.0f)},
        {"skew shears the top right", "a", RO::eLeftJustified | RO::eTop, 1.0f, 3.0f, 0, 0, Vector3(3.0f, 0.0f, 1.0f)},
        {"skew shears the bottom left", "a", RO::eLeftJustified | RO::eTop, 1.0f, 3.0f, 0, 1,
         Vector3(-3.0f, -kLineHeight, 1.0f)},
        // A tab moves the pen by two spaces in the layout.
        {"tab", "a\tb", RO::eLeftJustified | RO::eTop, 1.0f, 0.0f, 1, 1,
         Vector3(kLetter + 2.0f * kSpace, -kLineHeight, 1.0f)},
        {"line feed", "a\nb", RO::eLeftJustified | RO::eTop, 1.0f, 0.0f, 1, 1,
         Vector3(0.0f, -2.0f * kLineHeight, 1.0f)},
    };
    for (const Case& c : cases) {
        // Both fields are written for each case, so no case inherits the kerning or skew of the
        // one before.
        mpText->mKerning = c.mKerning;
        mpText->mSkew = c.mSkew;
        LaidOut(c.mText, c.mFlags);
        EXPECT_EQ(Corner(c.mQuad, c.mCorner), c.mExpected) << c.mName;
    }
    // ...but counts twice the tab's own glyph in measurements.
    mpText->mKerning = 1.0f;
    // Layout and measurement use different tab widths, so GetWidth can't be used to predict where
    // a glyph after a tab is drawn.
    LaidOut("a\tb");
    EXPECT_EQ(mpText->GetWidth(), 2.0f * kLetter + 2.0f * kTab);
}

TEST_F(TextLayoutTest, GlyphsOfPageOneFollowEveryPageZeroQuad)
{
    RenderObject_Text& text = LaidOut("aXbY");
    // The ends are running totals of indices: two page 0 quads end at 2 * 6 = 12, and two page 1
    // quads bring that to 24. The pens run through the text in order, a at 0, X at 10, b at 20 and
    // Y at 30, so the quads by page stand at 0, 20, 10 and 30.
    EXPECT_EQ(text.mTexturePageIndexEnds, (std::vector<int32_t>{12, 24}));
    // Quads in order: a, b (page 0), then X, Y (page 1), each at its own pen.
    EXPECT_EQ(Corner(0, 1).x, 0.0f);
    EXPECT_EQ(Corner(1, 1).x, 2.0f * kLetter);
    EXPECT_EQ(Corner(2, 1).x, kLetter);
    EXPECT_EQ(Corner(3, 1).x, 3.0f * kLetter);
}

TEST_F(TextLayoutTest, ABytewithoutAnImageOrRecordDrawsLikeRecordZero)
{
    // The literal is split because 'a' is a hexadecimal digit and would otherwise be read as part
    // of the \x escape.
    RenderObject_Text& text = LaidOut("\xC8"
                                      "a");
    ASSERT_EQ(QuadCount(), 2);
    EXPECT_EQ(Corner(0, 3), Vector3(kRecord0, -kLineHeight + 12.0f, 1.0f));
    EXPECT_EQ(Corner(1, 1).x, kRecord0);
    const Font::GlyphInfo& zero = mFont->GetGlyph('\0');
    EXPECT_EQ(text.GetGlyphTexCoords()[0], Vector2(zero.mGlyph.left, zero.mGlyph.top));

    // With 100 glyph records 'z', which is byte 122, lies past the end of the table and falls back
    // to record 0.
    UseFont(MakeFont(100, 1));
    LaidOut("zz");
    ASSERT_EQ(QuadCount(), 2);
    EXPECT_EQ(Corner(1, 1).x, kRecord0);

    // A font without record 0: such bytes take neither room nor a quad.
    UseFont(MakeFont(0, 1));
    LaidOut("zz");
    EXPECT_EQ(QuadCount(), 0);
    EXPECT_EQ(mpText->GetWidth(), 0.0f);
}

TEST_F(TextLayoutTest, ZeroWidthGlyphsAreSkippedUnlessEmptyCharactersRender)
{
    Font* font = MakeFont();
    font->mGlyphInfo['q'].mWidth = 0.0f;
    UseFont(font);
    LaidOut("aqa");
    EXPECT_EQ(QuadCount(), 2);
    // The setting is static, so it holds for every text object and not just this one. The empty
    // 'q' now gets a quad but still no advance, which leaves 'b' at 10.
    RenderObject_Text::SetRenderEmptyChars(true);
    LaidOut("aqb");
    EXPECT_EQ(QuadCount(), 3);
    EXPECT_EQ(Corner(2, 1).x, kLetter);
}

TEST_F(TextLayoutTest, WordWrapBreaksAtSpacesInsideLongWordsAndConsumesRunsOfSpaces)
{
    Wrap(35.0f);
    // "aa bb": 20 + 4 + 20 > 35, so "bb" starts the second line.
    LaidOut("aa bb");
    ASSERT_EQ(QuadCount(), 4);
    EXPECT_EQ(Corner(2, 1), Vector3(0.0f, -2.0f * kLineHeight, 1.0f));
    DCArray<String> lines;
    EXPECT_EQ(mpText->GetLines(&lines), 2);
    ASSERT_EQ(lines.GetSize(), 2);
    // The space at the wrap stays with the line it ends, so the reported string is "aa " and the
    // next one starts clean at "bb".
    EXPECT_EQ(lines[0], String("aa "));
    EXPECT_EQ(lines[1], String("bb"));

    // A run of spaces at the wrap is consumed; the next line starts at "bb".
    LaidOut("aa     bb");
    EXPECT_EQ(Corner(2, 1), Vector3(0.0f, -2.0f * kLineHeight, 1.0f));

    // One word longer than the line breaks at the first byte past the width.
    LaidOut("aaaaaa");
    ASSERT_EQ(QuadCount(), 6);
    // The fourth letter starts at 30, inside the width of 35, and stays on the line although it
    // ends at 40. Only then is the pen past the width, so the fifth letter opens the second line.
    EXPECT_EQ(Corner(3, 1), Vector3(kLetter * 3.0f, -kLineHeight, 1.0f));
    EXPECT_EQ(Corner(4, 1), Vector3(0.0f, -2.0f * kLineHeight, 1.0f));

    // A line feed at the wrap point is consumed by the wrap: one break only.
    Wrap(25.0f);
    // The third 'a' ends at 30, past the width of 25, so the wrap falls on the line feed. Were
    // both to count, "bb" would stand at -60 instead of -40.
    LaidOut("aaa\nbb");
    EXPECT_EQ(Corner(3, 1), Vector3(0.0f, -2.0f * kLineHeight, 1.0f));
}

TEST_F(TextLayoutTest, FiveWrappedLinesWithTwoPerPageMakeThreePages)
{
    // A word is 20 wide, and a space with a second word makes 44, more than 25. Each of the five
    // words therefore gets its own line, and two lines per page make three pages.
    Wrap(25.0f);
    // The reveal is on the first page, which the layout builds.
    mpText->mPercentToDisplay = 0.1f;
    RenderObject_Text& text = LaidOut("aa bb cc dd ee", RO::eLeftJustified | RO::eTop, 2);
    ASSERT_EQ(text.GetNumPages(), 3);
    // Page starts are byte offsets: "aa bb " takes 6 bytes and "cc dd " another 6. The entry after
    // the last page is the text's length, 14, so a page's end can be read from the next entry.
    EXPECT_EQ(text.mPageStarts[1], 6);
    EXPECT_EQ(text.mPageStarts[2], 12);
    EXPECT_EQ(text.mPageStarts[3], 14);
    // With a limit per page this counts the lines of the current page, and with a limit of 0 those
    // of the whole text.
    EXPECT_EQ(text.GetLines(nullptr), 2);
    text.mMaxLinesToDisplay = 0;
    EXPECT_EQ(text.GetLines(nullptr), 5);
    EXPECT_EQ(text.GetNumLines(String("aa bb")), 2);
    text.mMaxLinesToDisplay = 2;
    // The first page holds its two lines: "aa" and "bb".
    EXPECT_EQ(QuadCount(), 4);

    // Page changes out of range do nothing.
    for (int page : {0, -1, 3}) {
        // Page 0 is valid but already current, while -1 and 3 lie outside 0 to 2. None of them may
        // ask for a new layout.
        text.mbDirty = false;
        text.SetCurPage(page);
        EXPECT_EQ(text.mCurPage, 0) << page;
        EXPECT_FALSE(text.mbDirty) << page;
    }
    text.SetCurPage(2);
    EXPECT_EQ(text.mCurPage, 2);
    EXPECT_TRUE(text.mbDirty);
}

TEST_F(TextLayoutTest, AnEmptyTextWithTheBackgroundBuildsOnlyThePanelAroundTheOrigin)
{
    mpText->mMinWidth = 100.0f;
    mpText->mMinHeight = 40.0f;
    mpText->mExtrudeX = 2.0f;
    mpText->mExtrudeY = 3.0f;
    RenderObject_Text& text = LaidOut("", RO::eCentered | RO::eBackground);
    EXPECT_EQ(text.mVertexCount, 0);
    const std::array<Vector3, 12>& panel = text.GetPanelPositions();
    // The minimum size of 100 by 40, centred on the origin, gives inner corners at 50 and 20. The
    // extrusion adds 2 sideways and 3 vertically, so the outer points lie at 52 and 23.
    EXPECT_EQ(panel[3], Vector3(-50.0f, 20.0f, 1.0f));
    EXPECT_EQ(panel[8], Vector3(50.0f, -20.0f, 1.0f));
    EXPECT_EQ(panel[0], Vector3(-52.0f, 20.0f, 1.0f));
    EXPECT_EQ(panel[2], Vector3(-50.0f, 23.0f, 1.0f));
    EXPECT_EQ(panel[9], Vector3(50.0f, -23.0f, 1.0f));
    EXPECT_EQ(RenderObject_Text::GetPanelIndices()[41], 9);
    EXPECT_NE(text.GetBackgroundVertexArray().GetIndexBuffer(), nullptr);

    // Around text the panel takes the glyph bounds.
    text.mMinWidth = text.mMinHeight = 0.0f;
    LaidOut("ab", RO::eLeftJustified | RO::eTop | RO::eBackground);
    EXPECT_EQ(text.GetPanelPositions()[3], Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(text.GetPanelPositions()[8], Vector3(2.0f * kLetter, -kLineHeight, 1.0f));
}

TEST_F(TextLayoutTest, EveryTexturePageIsLaidOutAndDrawnHoweverManyTheFontHas)
{
    Font* font = MakeFont(256, 6);
    font->mGlyphInfo['c'].mTexturePage = 5;
    UseFont(font);
    RenderObject_Text& text = LaidOut("acb");
    EXPECT_EQ(QuadCount(), 3);
    // Pages 1 to 4 have no quads and repeat the end of page 0, 12, so start and end are equal for
    // them. Such empty pages give no draw item, which is why only two items come out below.
    EXPECT_EQ(text.mTexturePageIndexEnds, (std::vector<int32_t>{12, 12, 12, 12, 12, 18}));
    // The quad of page 5 follows the page-0 quads.
    EXPECT_EQ(Corner(2, 1).x, kLetter);
    text_test::PointCamera camera;
    std::vector<TextDrawItem> items;
    text.BuildDrawItems(camera, Rect{0, 0, 800, 600}, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].mPage, 5);
    EXPECT_EQ(items[1].mStartIndex, 12u);
    EXPECT_EQ(items[1].mTriangleCount, 2u);
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(TextLayoutTest, APageTooLongForSixteenBitIndicesTakesThirtyTwoBitOnes)
{
    // 16384 quads use 65536 vertices, whose highest index, 65535, just fits in 16 bits. One more
    // quad starts at vertex 65536 and needs 32-bit indices.
    const std::string longText(16385, 'a');
    RenderObject_Text& text = LaidOut(longText.c_str());
    EXPECT_EQ(text.GetGlyphIndexBuffer().GetIndexSize(), 4);
    EXPECT_EQ(text.GetGlyphIndices()[6 * 16384], 4u * 16384u);
    const std::vector<velmora_test::ConsoleLine> expected = {{0, "", "Text is too long..."}};
    EXPECT_EQ(mCapture.Lines(), expected);

    mCapture.Clear();
    const std::string fits(16384, 'a');
    LaidOut(fits.c_str());
    EXPECT_EQ(text.GetGlyphIndexBuffer().GetIndexSize(), 2);
    // The console line also comes for a text of 16384 bytes, so it doesn't mean that the wide
    // indices were chosen.
    EXPECT_EQ(mCapture.Lines().size(), 1u);
}

TEST_F(TextLayoutTest, WithoutAFontNothingIsBuiltAndTheDirtyFlagClears)
{
    mpText->SetFont(Handle<Font>());
    mpText->SetText(String("ab"));
    mpText->Layout();
    // The layout counts as done even though there was no font to build from, and the vertex count
    // and both measurements are 0.
    EXPECT_FALSE(mpText->mbDirty);
    EXPECT_EQ(mpText->mVertexCount, 0);
    EXPECT_EQ(mpText->GetLineHeight(), 0.0f);
    EXPECT_EQ(mpText->GetWidth(), 0.0f);
}

TEST_F(TextLayoutTest, ComputeWidthAndHeightMeasureAnotherTextAndKeepTheOwn)
{
    LaidOut("a");
    // The measured string is only an argument: three letters give 30, and two lines give the same
    // height of 0 as GetHeight does. The text object's own string stays "a".
    EXPECT_EQ(mpText->ComputeWidth(String("abc")), 3.0f * kLetter);
    EXPECT_EQ(mpText->ComputeHeight(String("a\nb")), 0.0f);
    EXPECT_EQ(mpText->mText, String("a"));
}

} // namespace
