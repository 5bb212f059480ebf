// Text measurement, pages and geometry, all in font units.
#include <algorithm>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "renderobjects/seams/TextDialogSeam.h"
#include "renderobjects/seams/TextDlgSeam.h"
#include "renderobjects/text/RenderObject_Text.h"

namespace {

bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Each byte is a break by itself, so a "\r\n" pair makes two breaks wherever this is tested.
bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// 16-bit indices reach vertex 65535: four corners per byte.
constexpr int kMaxBytesFor16BitIndices = 65536 / 4;

// The panel's fourteen triangles: the text rectangle, a strip on each side
// and a bevelled corner between each pair of strips.
const std::array<uint16_t, 42> kPanelIndices = {0, 1, 3, 3, 1, 4,  2, 3,  6,  6, 3, 7, 7, 3, 4, 7, 4, 8,  8,  4, 5,
                                                8, 5, 9, 7, 8, 10, 8, 11, 10, 2, 0, 3, 4, 1, 5, 6, 7, 10, 11, 8, 9};

} // namespace

const std::array<uint16_t, 42>& RenderObject_Text::GetPanelIndices()
{
    return kPanelIndices;
}

// Kerning is a factor on the glyph's width, not an added gap: at 1.1 a glyph 10 wide advances 11.
// A tab counts as twice its own glyph's width.
float RenderObject_Text::MeasureAdvance(const Font& font, char c) const
{
    const float width = mKerning * font.GetGlyph(c).mWidth;
    return c == '\t' ? 2.0f * width : width;
}

// Tells whether the blanks and word from `position` overrun the line, for a pen that began at
// GetLineStartX. A centred line of width 80 runs from -40 to 40, so at its end the doubled pen
// gives the full 80; with a wrap width of 100, a next word of 30 makes 110 and wraps. A
// right-justified line ends at 0, so 0 is its limit.
bool RenderObject_Text::WrapsAt(int position, float penX, float wrapWidth) const
{
    float x = penX;
    float width = wrapWidth;
    if (mFlags.Test(eCentered))
        x = 2.0f * penX;
    else if (mFlags.Test(eRightJustified))
        width = 0.0f;
    return width < GetWordWidth(position) + x;
}

// The wrap width is divided by the font scale because glyph widths are unscaled: 200 at a scale of
// 2 leaves 100 font units.
float RenderObject_Text::GetWrapWidth() const
{
    const Font* font = GetFont();
    return font ? mWrapWidth / font->mFontScale : 0.0f;
}

// Measures the spaces at `position` together with the word after them, which is what a line must
// still hold if it does not wrap there. In "ab cd", position 2 gives the space, c and d. A tab or
// line break ends the sum at once, so the result is 0 when `position` is on one.
float RenderObject_Text::GetWordWidth(int position) const
{
    const Font* font = GetFont();
    if (!font)
        return 0.0f;
    const char* text = mText.c_str();
    const int length = int(mText.length());
    float sum = 0.0f;
    bool inWord = false;
    for (int p = std::max(position, 0); p < length; ++p) {
        const char c = text[p];
        if (c == ' ') {
            if (inWord)
                break;
        } else if (IsWhitespace(c)) {
            break;
        } else {
            inWord = true;
        }
        sum += mKerning * font->GetGlyph(c).mWidth;
    }
    return sum;
}

// Sums advances from `position` to the first line break or to the whitespace where the line wraps;
// that whitespace is not counted. The sum starts at 0 whatever the justification, so GetLineStartX
// can use the result to place the pen.
float RenderObject_Text::GetLineWidth(int position) const
{
    const Font* font = GetFont();
    if (!font)
        return 0.0f;
    const char* text = mText.c_str();
    const int length = int(mText.length());
    const bool wrap = IsWrapping();
    const float wrapWidth = wrap ? GetWrapWidth() : 0.0f;
    float sum = 0.0f;
    for (int p = std::max(position, 0); p < length; ++p) {
        const char c = text[p];
        if (IsLineBreak(c))
            break;
        if (wrap && IsWhitespace(c) && wrapWidth < GetWordWidth(p) + sum)
            break;
        sum += MeasureAdvance(*font, c);
    }
    return sum;
}

// Gives the height above the first line's foot in a form GetTextStartY needs, not the plain text
// height: one line gives minus one font height, two give 0, three give plus one. Leading is not
// applied.
float RenderObject_Text::GetHeight() const
{
    const Font* font = GetFont();
    if (!font)
        return 0.0f;
    const char* text = mText.c_str();
    const int length = int(mText.length());
    const bool wrap = IsWrapping();
    const float wrapWidth = wrap ? GetWrapWidth() : 0.0f;
    float sum = 0.0f;
    int breaks = 0;
    for (int p = 0; p < length; ++p) {
        const char c = text[p];
        const bool wrapsHere = wrap && IsWhitespace(c) && wrapWidth < GetWordWidth(p) + sum;
        if (wrapsHere || IsLineBreak(c)) {
            sum = 0.0f;
            // Counting stops at the last displayable line. A maximum of 0 or less never matches,
            // here or in the other walks, and so means no limit.
            if (breaks == mMaxLinesToDisplay - 1)
                break;
            ++breaks;
            continue;
        }
        sum += MeasureAdvance(*font, c);
    }
    return float(breaks - 1) * font->mHeight;
}

float RenderObject_Text::GetLineHeight() const
{
    const Font* font = GetFont();
    return font ? font->mHeight * mLeading : 0.0f;
}

float RenderObject_Text::GetLineStartX(int position) const
{
    if (mFlags.Test(eLeftJustified))
        return 0.0f;
    const float width = -GetLineWidth(position);
    return mFlags.Test(eCentered) ? width * 0.5f : width;
}

// Returns the foot of the first line, with the anchor at y = 0. For a font height of 10 and two
// lines, top gives -10, bottom gives 10 (the second line then stands on 0 at a leading of 1), and
// middle gives 0, with one line on each side of the anchor.
float RenderObject_Text::GetTextStartY() const
{
    const Font* font = GetFont();
    if (!font)
        return 0.0f;
    if (mFlags.Test(eTop))
        return -font->mHeight;
    if (mFlags.Test(eBottom))
        return GetHeight() + font->mHeight;
    return GetHeight() * 0.5f;
}

// The measuring methods read mText, so the candidate text is swapped in for the call and the kept
// text is put back before returning. The assignment is direct and does not raise mbDirty.
float RenderObject_Text::ComputeWidth(const String& text)
{
    String kept = mText;
    mText = text;
    const float width = GetWidth();
    mText = kept;
    return width;
}

float RenderObject_Text::ComputeHeight(const String& text)
{
    String kept = mText;
    mText = text;
    const float height = GetHeight();
    mText = kept;
    return height;
}

// Builds the byte offsets where pages begin, closed by the text length, so page k covers
// mPageStarts[k] up to but not including mPageStarts[k + 1]. An empty text gives {0, 0}, one empty
// page. BuildGlyphGeometry relies on the closing entry.
void RenderObject_Text::ComputePages()
{
    mPageStarts.Clear();
    mPageStarts.Add(0);
    const Font* font = GetFont();
    const char* text = mText.c_str();
    const int length = int(mText.length());
    // Without a font there is nothing to measure with, so only line breaks can divide the pages.
    const bool wrap = IsWrapping() && font;
    const float wrapWidth = wrap ? GetWrapWidth() : 0.0f;
    int lines = 0;
    float sum = 0.0f;
    for (int p = 0; p < length; ++p) {
        const char c = text[p];
        if (wrap && IsWhitespace(c) && wrapWidth < GetWordWidth(p) + sum) {
            // The remaining spaces of the run are swallowed, leaving p on the last one, so that p
            // + 1, the possible page start, is past them.
            while (p < length - 1 && text[p + 1] == ' ')
                ++p;
            ++lines;
            sum = 0.0f;
            if (lines == mMaxLinesToDisplay) {
                mPageStarts.Add(p + 1);
                lines = 0;
            }
            continue;
        }
        if (wrap)
            sum += MeasureAdvance(*font, c);
        // The break's own width was added just above; clearing the sum afterwards keeps it off the
        // next line.
        if (IsLineBreak(c)) {
            sum = 0.0f;
            if (++lines == mMaxLinesToDisplay) {
                mPageStarts.Add(p + 1);
                lines = 0;
            }
        }
    }
    mPageStarts.Add(length);
}

// Besides the dirty flag, a change of displayed page calls for a layout because the buffers hold
// one page only. Raising sRefreshStamp above a text's last layout frame makes that text due as
// well.
bool RenderObject_Text::IsLayoutDue()
{
    return mbDirty || GetDisplayedPage() != mCurPage || mLastLayoutFrame < sRefreshStamp;
}

// A loaded classic dialog takes precedence, and the node graph is not tried even when the classic
// lookup fails. A failed lookup leaves mText as it was. mText is assigned directly, so this step
// of Layout does not mark the text dirty again.
void RenderObject_Text::RefreshTextFromDialog()
{
    TextDialogSeam& dialogs = TextDialogSeam::Get();
    String text;
    if (!mDialogFile.empty() && dialogs.IsDialogResourceLoaded(mDialogFile)) {
        if (dialogs.GetDialogText(mDialogFile, mDialogTextName, text))
            mText = text;
    } else if (!mDlgFile.empty() && !mDlgNodeName.empty()) {
        if (TextDlgSeam::Get().GetDlgNodeText(mDlgFile, mDlgNodeName, text))
            mText = text;
    }
}

void RenderObject_Text::Layout()
{
    // Both marks are set before the early returns, so a text without a font or without content
    // also counts as laid out.
    mbDirty = false;
    mLastLayoutFrame = GetFrameCounter();
    const Font* font = GetFont();
    if (!font)
        return;
    // The order matters: pages are cut from the refreshed text, and the glyph pass then indexes
    // those page starts with mCurPage.
    RefreshTextFromDialog();
    ComputePages();
    const bool background = mFlags.Test(eBackground);
    if (mText.empty() && !background)
        return;
    mCurPage = GetDisplayedPage();
    Bounds bounds;
    mGlyphArray.Clear();
    mBackgroundArray.Clear();
    mGlyphPositions.clear();
    mGlyphTexCoords.clear();
    mGlyphIndices.clear();
    // One index end per texture page of the font; a negative page count is taken as 0.
    mTexturePageIndexEnds.assign(size_t(std::max(font->mTexturePages.GetSize(), 0)), 0);
    // Stays 0 for an empty text, which makes UploadGeometry leave the glyph buffers alone.
    mVertexCount = 0;
    // Glyphs come before the panel because walking them widens the bounds that the panel is fitted
    // to.
    if (!mText.empty())
        BuildGlyphGeometry(*font, bounds);
    mbHasPanel = background;
    if (background)
        BuildPanelGeometry(bounds);
    UploadGeometry();
}

void RenderObject_Text::BuildGlyphGeometry(const Font& font, Bounds& bounds)
{
    const char* text = mText.c_str();
    const int start = mPageStarts[mCurPage];
    const int count = mPageStarts[mCurPage + 1] - start;
    const int indexCount = 6 * count;
    // This only reports: building goes on. The line appears from 10923 bytes (65538 indices),
    // while the change to 32-bit indices comes later, above 16384 bytes.
    if (indexCount > 65535)
        ConsolePrintf(0, nullptr, "Text is too long...\n");
    // Room is made for a quad per byte, blanks included. Quads fill the arrays from the front, and
    // the unused tail keeps zero indices, which form triangles without area.
    mVertexCount = 4 * count;
    mGlyphPositions.assign(size_t(mVertexCount), Vector3());
    mGlyphTexCoords.assign(size_t(mVertexCount), Vector2());
    mGlyphIndices.assign(size_t(indexCount), 0);

    const bool wrap = IsWrapping();
    const float wrapWidth = wrap ? GetWrapWidth() : 0.0f;
    const float lineStep = font.mHeight * mLeading;
    const float spaceWidth = font.GetGlyph(' ').mWidth;
    const float startY = GetTextStartY();
    // One pass per texture page that a glyph of the page's text lies on
    // (at most one per byte value, however many pages the font has); page
    // 0's pass always runs, for the bounds.
    const int pages = int(mTexturePageIndexEnds.size());
    // Kept from layout to layout for its storage.
    thread_local std::vector<bool> tUsed;
    std::vector<bool>& used = tUsed;
    used.assign(size_t(pages), false);
    for (int j = 0; j < count; ++j) {
        const char c = text[start + j];
        const int page = font.GetGlyph(c).mTexturePage;
        if (!IsWhitespace(c) && page >= 0 && page < pages)
            used[size_t(page)] = true;
    }
    int quad = 0;
    int n = 0;
    for (int t = 0; t < pages; ++t) {
        // Set before the skip, so an unused page gets an empty range. With 3 glyphs on page 0,
        // none on page 1 and 2 on page 2 the ends are 18, 18 and 30; each page's indices begin
        // where the previous page's end.
        mTexturePageIndexEnds[size_t(t)] = n;
        if (t > 0 && !used[size_t(t)])
            continue;
        // Every pass walks the whole text again from the same start, so a glyph lands in the same
        // place whichever page's pass emits it.
        float penX = GetLineStartX(start);
        float penY = startY;
        int lines = 0;
        int lastWrap = 0;
        for (int j = 0; j < count;) {
            const char c = text[start + j];
            const Font::GlyphInfo& glyph = font.GetGlyph(c);
            if (wrap && IsWhitespace(c)) {
                if (WrapsAt(start + j, penX, wrapWidth)) {
                    lastWrap = j;
                    bool skipped = false;
                    // Stops on the last byte at the latest, so the line start measured below is
                    // still taken from a byte of this page.
                    while (j < count - 1 && text[start + j] == ' ') {
                        ++j;
                        skipped = true;
                    }
                    if (lines == mMaxLinesToDisplay - 1)
                        break;
                    ++lines;
                    // A tab, a line break or a final space was not passed by the loop above and is
                    // consumed here. This keeps the walk advancing, and a line break that wraps
                    // does not move the pen down twice.
                    if (!skipped)
                        ++j;
                    penX = GetLineStartX(start + j);
                    penY -= lineStep;
                    continue;
                }
            } else if (wrap && penX > wrapWidth) {
                // A word longer than the line breaks inside it.
                if (lines == mMaxLinesToDisplay - 1)
                    break;
                // There is no `continue` on this path: the byte that found the pen past the limit
                // is placed on the new line.
                ++lines;
                penX = GetLineStartX(start + lastWrap + 1);
                penY -= lineStep;
            }
            if (IsLineBreak(c)) {
                penX = GetLineStartX(start + j + 1);
                penY -= lineStep;
            } else if (c == '\t') {
                penX += 2.0f * spaceWidth;
            } else if (glyph.mWidth > 0.0f || sbRenderEmptyChars) {
                // Only the quad depends on the texture page. The pen and the bounds below move for
                // glyphs of other pages and for spaces too, which is why one pass is enough for
                // the bounds.
                if (c != ' ' && glyph.mTexturePage == t) {
                    const float h = glyph.mHeight;
                    const float w = glyph.mWidth;
                    const float s = mSkew;
                    const TRect<float>& r = glyph.mGlyph;
                    const size_t v = size_t(4 * quad);
                    // Corners run top left, bottom left, bottom right, top right. Skew moves the
                    // top corners right and the bottom ones left: at pen 10, width 8 and skew 1
                    // the top spans 11 to 19 and the bottom 9 to 17. The second quad (v = 4) takes
                    // indices 4, 5, 6, 6, 7, 4.
                    mGlyphPositions[v] = Vector3(penX + s, penY + h, 1.0f);
                    mGlyphPositions[v + 1] = Vector3(penX - s, penY, 1.0f);
                    mGlyphPositions[v + 2] = Vector3(penX + w - s, penY, 1.0f);
                    mGlyphPositions[v + 3] = Vector3(penX + w + s, penY + h, 1.0f);
                    mGlyphTexCoords[v] = Vector2(r.left, r.top);
                    mGlyphTexCoords[v + 1] = Vector2(r.left, r.bottom);
                    mGlyphTexCoords[v + 2] = Vector2(r.right, r.bottom);
                    mGlyphTexCoords[v + 3] = Vector2(r.right, r.top);
                    const uint32_t base = uint32_t(v);
                    const uint32_t quadIndices[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
                    std::copy(std::begin(quadIndices), std::end(quadIndices), mGlyphIndices.begin() + n);
                    ++quad;
                    n += 6;
                    mTexturePageIndexEnds[size_t(t)] = n;
                }
                bounds.mMinX = std::min(bounds.mMinX, penX);
                // The quad keeps the glyph's full width; kerning changes only the distance to the
                // next glyph.
                penX += mKerning * glyph.mWidth;
                bounds.mMaxX = std::max(bounds.mMaxX, penX);
                bounds.mMinY = std::min(bounds.mMinY, penY);
                bounds.mMaxY = std::max(bounds.mMaxY, penY + glyph.mHeight);
            }
            ++j;
        }
    }
}

void RenderObject_Text::BuildPanelGeometry(const Bounds& bounds)
{
    float left = bounds.mMinX, right = bounds.mMaxX, bottom = bounds.mMinY, top = bounds.mMaxY;
    // A panel narrower than the minimum grows away from its anchor. With a minimum of 100, centred
    // text from -30 to 30 gets -50 to 50, and right-justified text keeps its right edge.
    if (mMinWidth > right - left) {
        if (mFlags.Test(eLeftJustified)) {
            right = mMinWidth;
        } else if (mFlags.Test(eCentered)) {
            left = -0.5f * mMinWidth;
            right = 0.5f * mMinWidth;
        } else {
            left = right - mMinWidth;
        }
    }
    if (mMinHeight > top - bottom) {
        if (mFlags.Test(eTop)) {
            bottom = top - mMinHeight;
        } else if (mFlags.Test(eBottom)) {
            top = mMinHeight;
        } else {
            // Middle alignment shares the missing height between both edges: a height of 20 and a
            // minimum of 50 move each by 15.
            const float d = 0.5f * (mMinHeight - (top - bottom));
            bottom -= d;
            top += d;
        }
    }
    const float ex = mExtrudeX, ey = mExtrudeY;
    // The order must match kPanelIndices: 3, 4, 7 and 8 are the rectangle's corners, and the
    // others lie ex or ey outside them. With both extrusions at 0 the strips and corners collapse,
    // leaving the plain rectangle.
    mPanelPositions = {
        Vector3(left - ex, top, 1.0f),     Vector3(left - ex, bottom, 1.0f), Vector3(left, top + ey, 1.0f),
        Vector3(left, top, 1.0f),          Vector3(left, bottom, 1.0f),      Vector3(left, bottom - ey, 1.0f),
        Vector3(right, top + ey, 1.0f),    Vector3(right, top, 1.0f),        Vector3(right, bottom, 1.0f),
        Vector3(right, bottom - ey, 1.0f), Vector3(right + ex, top, 1.0f),   Vector3(right + ex, bottom, 1.0f)};
}

void RenderObject_Text::UploadGeometry()
{
    if (mVertexCount > 0) {
        // A page too long for 16-bit vertex numbers takes 32-bit indices.
        const int format =
            mVertexCount / 4 > kMaxBytesFor16BitIndices ? Z6IndexBuffer::kFormat32 : Z6IndexBuffer::kFormat16;
        mGlyphIndexBuffer.Create(int32_t(mGlyphIndices.size()), format, 0);
        // The strides of 12 and 8 bytes are three and two floats. The copies below use the same
        // figures, so Vector3 and Vector2 must be tightly packed.
        mGlyphPositionBuffer.Create(mVertexCount, 12, 1, 0);
        mGlyphTexCoordBuffer.Create(mVertexCount, 8, 3, 0);
        if (mGlyphPositionBuffer.Lock()) {
            std::copy_n(reinterpret_cast<const uint8_t*>(mGlyphPositions.data()), mGlyphPositions.size() * 12,
                        mGlyphPositionBuffer.GetLockedData());
            mGlyphPositionBuffer.Unlock();
        }
        if (mGlyphTexCoordBuffer.Lock()) {
            std::copy_n(reinterpret_cast<const uint8_t*>(mGlyphTexCoords.data()), mGlyphTexCoords.size() * 8,
                        mGlyphTexCoordBuffer.GetLockedData());
            mGlyphTexCoordBuffer.Unlock();
        }
        if (mGlyphIndexBuffer.Lock()) {
            // Indices go in one at a time because their size in the buffer depends on the format
            // chosen above; a raw copy would fit only one of the two.
            for (size_t i = 0; i < mGlyphIndices.size(); ++i)
                mGlyphIndexBuffer.SetIndex(int(i), mGlyphIndices[i]);
            mGlyphIndexBuffer.Unlock();
        }
    }
    if (mbHasPanel) {
        mPanelIndexBuffer.Create(int32_t(kPanelIndices.size()), Z6IndexBuffer::kFormat16, 0);
        mPanelPositionBuffer.Create(12, 12, 1, 0);
        mPanelTexCoordBuffer.Create(12, 8, 3, 0);
        if (mPanelPositionBuffer.Lock()) {
            std::copy_n(reinterpret_cast<const uint8_t*>(mPanelPositions.data()), 12 * 12,
                        mPanelPositionBuffer.GetLockedData());
            mPanelPositionBuffer.Unlock();
        }
        if (mPanelTexCoordBuffer.Lock()) {
            // Zero bytes are 0.0f, so all twelve vertices share texture coordinate (0, 0) and the
            // panel shows a single texel.
            std::fill_n(mPanelTexCoordBuffer.GetLockedData(), 12 * 8, uint8_t(0));
            mPanelTexCoordBuffer.Unlock();
        }
        if (mPanelIndexBuffer.Lock()) {
            for (size_t i = 0; i < kPanelIndices.size(); ++i)
                mPanelIndexBuffer.SetIndex(int(i), kPanelIndices[i]);
            mPanelIndexBuffer.Unlock();
        }
    }
    // Layout cleared both arrays, so the buffers are bound again on each upload, including a set
    // that was not refilled.
    mGlyphArray.SetVertexBuffer(&mGlyphPositionBuffer);
    mGlyphArray.SetVertexBuffer(&mGlyphTexCoordBuffer);
    mGlyphArray.SetIndexBuffer(&mGlyphIndexBuffer);
    mBackgroundArray.SetVertexBuffer(&mPanelPositionBuffer);
    mBackgroundArray.SetVertexBuffer(&mPanelTexCoordBuffer);
    mBackgroundArray.SetIndexBuffer(&mPanelIndexBuffer);
}

// Walks the text as the glyph pass does, but over all pages, and returns the line count; `lines`
// may be null when only the count is wanted. A replacement is swapped into mText because WrapsAt
// and GetLineStartX read it. Without a font the result is 1 and nothing is added to `lines`.
int RenderObject_Text::GetLines(DCArray<String>* lines, const String* replacement)
{
    String kept;
    if (replacement) {
        kept = mText;
        mText = *replacement;
    }
    int count = 1;
    const Font* font = GetFont();
    if (font) {
        const char* text = mText.c_str();
        const int length = int(mText.length());
        const bool wrap = IsWrapping();
        const float wrapWidth = wrap ? GetWrapWidth() : 0.0f;
        const float spaceWidth = font->GetGlyph(' ').mWidth;
        float penX = 0.0f;
        // A wrap that consumed nothing measures its byte on the new line
        // without testing it again, so odd metrics cannot stall the walk.
        int brokeAt = -1;
        String line;
        auto endLine = [&]() {
            if (lines)
                lines->Add(line);
            line.clear();
        };
        for (int p = 0; p < length;) {
            const char c = text[p];
            if (lines)
                line.push_back(c);
            if (wrap && IsWhitespace(c) && p != brokeAt) {
                if (WrapsAt(p, penX, wrapWidth)) {
                    // Of a run of spaces only the first, pushed above, stays in the finished line;
                    // the next line starts at the word.
                    while (p < length && text[p] == ' ')
                        ++p;
                    // Spaces at the end of the text open no new line. At the limit the walk ends,
                    // and the line in hand is added after the loop.
                    if (p >= length || count == mMaxLinesToDisplay)
                        break;
                    ++count;
                    endLine();
                    penX = GetLineStartX(p);
                    brokeAt = p;
                    continue;
                }
            } else if (wrap && penX > wrapWidth) {
                if (count == mMaxLinesToDisplay)
                    break;
                ++count;
                endLine();
                penX = GetLineStartX(p + 1);
            }
            if (IsLineBreak(c)) {
                // The break byte was already pushed, so it belongs to the line it ends: "a\nb"
                // gives "a\n" and "b".
                ++count;
                endLine();
                penX = GetLineStartX(p + 1);
            } else if (c == '\t') {
                penX += 2.0f * spaceWidth;
            } else {
                const Font::GlyphInfo& glyph = font->GetGlyph(c);
                if (glyph.mWidth > 0.0f || sbRenderEmptyChars)
                    penX += mKerning * glyph.mWidth;
            }
            ++p;
        }
        if (lines)
            lines->Add(line);
    }
    // The loop is left only by `break` or by its condition, so every path comes through here and
    // the object's own text returns.
    if (replacement)
        mText = kept;
    return count;
}
