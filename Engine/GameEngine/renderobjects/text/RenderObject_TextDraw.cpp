// Text drawing: the anchor on screen, the frame of the reference height, and
// one render instance for the panel and per texture page for shadow and text.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/math/Rect.h"
#include "core/memory/LinearHeap.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/params/Z6EffectTexturesInterface.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/Z6RenderInst.h"
#include "render/screenspace/ProjectionCameras.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/Selectable.h"
#include "scene/Scene.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow.h"

namespace {

// Below this the text counts as invisible.
constexpr float kMinVisibleAlpha = 0.000001f;
// Confined text keeps this far from the screen's edges (fractions of it).
constexpr float kScreenMargin = 0.025f;

} // namespace

// Lays out ahead of the draw when a setter marked the text dirty or the reveal has moved on to
// another page, because the glyph geometry covers a single page of the text.
void RenderObject_Text::PrepareToRender()
{
    if (mbDirty || GetDisplayedPage() != mCurPage)
        Layout();
}

// The argument is a texture page of the font, while the range of bytes comes from the text page
// mCurPage. The result is the number of quads to draw from the start of that texture page's index
// range, so a reveal in progress shortens the range from its end.
int RenderObject_Text::CountVisibleGlyphs(int page) const
{
    // A page needs its own start and the following entry as its end, so page 1 requires at least
    // three entries. Before the first layout this yields 0.
    if (mPageStarts.GetSize() < mCurPage + 2 || mCurPage < 0)
        return 0;
    const int start = mPageStarts[mCurPage];
    const int end = mPageStarts[mCurPage + 1];
    const int length = int(mText.length());
    // The end is held to the text's length so that the scan below stays inside the string.
    int count = std::min(end, length) - start;
    if (count <= 0)
        return 0;
    const float fraction = GetDisplayFraction();
    if (fraction < 1.0f) {
        const float s0 = float(start) / float(length);
        const float s1 = float(end) / float(length);
        // The reveal runs over the whole text, so it is rescaled to this page. With 100 bytes, a
        // page from 40 to 80, a fraction of 0.5 and a speed of 1, (0.5 - 0.4) / 0.4 * 40 gives 10
        // bytes. A speed of 0 shows nothing until the fraction reaches 1. The limit to count comes
        // before the conversion to int, which is undefined for a float out of range.
        const float shown = (fraction - s0) / (s1 - s0) * mPlaybackSpeed * float(count);
        // Not a number, or below zero: nothing yet.
        const int n = shown >= 0.0f ? int(std::min(shown, float(count))) : 0;
        count = std::min(count, n);
    }
    const Font* font = GetFont();
    if (!font)
        return 0;
    const char* text = mText.c_str() + start;
    int visible = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        // Whitespace uses up reveal bytes but adds no quad to the count, so the result can be
        // lower than the number of bytes revealed.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && font->GetGlyph(c).mTexturePage == page)
            ++visible;
    }
    return visible;
}

void RenderObject_Text::SubmitToRenderLists(const RenderSubmitContext& context)
{
    Font* font = GetFont();
    if (!mbDraw || !font || !context.mpRenderList)
        return;
    // Fully faded text still goes on when the background is on, since the panel has its own colour
    // and alpha scale.
    if (mTextAlphaScale * mColor.a < kMinVisibleAlpha && !mFlags.Test(eBackground))
        return;
    if (!(context.mLayerMask & (1u << kTextLayer)) || !GameWindow::GetInstance())
        return;
    Camera* camera = mpScene ? mpScene->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    Rect viewport;
    RenderDevice::GetCurrentViewportRect(viewport);
    Draw(*context.mpRenderList, *camera, viewport, GameEngine::GetFrameHeap());
}

// Turns the draw items into render instances. The instances point at this object's vertex arrays
// and at the font's texture pages, so these must stay alive and in place until the list has been
// rendered.
void RenderObject_Text::Draw(RenderList& list, Camera& camera, const Rect& viewport, LinearHeap& heap)
{
    // Layout has to come first: the items are built from the page starts and texture page index
    // ends that it leaves behind.
    if (IsLayoutDue())
        Layout();
    // Kept between frames, so that a frame's draw allocates nothing.
    std::vector<TextDrawItem>& items = mDrawItems;
    BuildDrawItems(camera, viewport, items);
    if (items.empty())
        return;
    Z6Effect* effect = nullptr;
    const Handle<Z6EffectBinary> binary = GetEffectBinary(eEffect_Text, 0);
    if (Z6EffectBinary* object = binary.GetObject())
        effect = object->GetEffect(0);
    Font* font = GetFont();
    for (const TextDrawItem& item : items) {
        Camera* projectionCamera = ProjectionCameras::ForProjection(item.mProjection);
        Z6RenderInst* instance = Z6RenderInst::Create(heap);
        Z6EffectMatricesInterface* matrices = Z6EffectMatricesInterface::New(heap);
        Z6EffectMaterialInterface* material = Z6EffectMaterialInterface::New(heap);
        Z6EffectTexturesInterface* textures = Z6EffectTexturesInterface::New(heap);
        // When the heap runs out the remaining items are dropped, while instances already added
        // stay in the list.
        if (!instance || !matrices || !material || !textures)
            return;
        const bool panel = item.mKind == TextDrawItem::ePanel;
        instance->SetSortKey(1, mRenderLayer, item.mSequence, item.mDepth, true);
        instance->mpEffect = effect;
        matrices->SetWorldTransform(item.mPosition, Quaternion::Identity, item.mScale);
        matrices->mpCamera = projectionCamera;
        // The hash is taken once the fields are filled in, here and for the material and textures
        // below. An assignment added later belongs above it.
        matrices->ComputeHash();
        material->mDiffuseColor = item.mColor;
        material->ComputeHash();
        // The panel has no font page, so it takes the plain white texture and gets its look from
        // the material colour.
        textures->SetDiffuseMap(panel ? EffectStaticTextures::Get().mpWhite : &font->mTexturePages[item.mPage]);
        textures->ComputeHash();
        instance->mpParams[Z6RenderInst::eParamMatrices] = matrices;
        instance->mpParams[Z6RenderInst::eParamMaterial] = material;
        instance->mpParams[Z6RenderInst::eParamTextures] = textures;
        Z6RenderStateBlock& state = instance->mState;
        state.SetBlendMode(RenderDevice::kBlendAlpha, false);
        state.SetRenderState(Z6RenderStateBlock::eRSZFunc, 4);
        state.SetRenderState(Z6RenderStateBlock::eRSCullMode, 1);
        state.SetRenderState(Z6RenderStateBlock::eRSZWrite, 0);
        state.SetRenderState(Z6RenderStateBlock::eRSColorWriteMask, 7);
        state.SetRenderState(Z6RenderStateBlock::eRSZEnable, 1);
        instance->mpVertices = panel ? &mBackgroundArray : &mGlyphArray;
        // The upper bound is the last vertex, not a count: 11 for the panel's 12 corners. The max
        // keeps an empty layout from wrapping -1 into a huge unsigned value.
        instance->SetIndexRange(0, panel ? 11u : uint32_t(std::max(mVertexCount - 1, 0)));
        instance->PushDrawEntry(heap, 4, item.mStartIndex, item.mTriangleCount);
        instance->ResolveDefaults();
        list.AddInstance(kTextLayer, instance);
    }
}

void RenderObject_Text::BuildDrawItems(Camera& camera, const Rect& viewport, std::vector<TextDrawItem>& out)
{
    out.clear();
    const Font* font = GetFont();
    if (!font)
        return;
    const bool background = mFlags.Test(eBackground);
    // An empty text still gets a panel when the background is on and a minimum width or height
    // gives it some size.
    if (mText.empty() && !(background && (mMinWidth >= kMinVisibleAlpha || mMinHeight >= kMinVisibleAlpha)))
        return;

    DrawFrame frame;
    // The order matters: the two steps after this one read mWorld, the first to project it and the
    // second for its depth.
    frame.mWorld = AnchorInWorld();
    PlaceOnScreen(camera, frame);
    MakeFrame(camera, viewport, frame);

    int sequence = 0;
    if (background) {
        // Unlike the glyph scale, this leaves out the font's own scale.
        Vector3 panelScale = mScaleNonProportional * mScale;
        if (mbWorldSpaceZ)
            panelScale.z = 1.0f;
        TextDrawItem panel;
        panel.mKind = TextDrawItem::ePanel;
        // The counter is shared with the glyph items, so the panel comes first, then the shadow,
        // then the text.
        panel.mSequence = sequence++;
        // Screen fractions become frame units: 0.5 and 0.25 in an 800 by 450 frame give 400 and
        // 112.5.
        panel.mPosition = Vector3(frame.mWidth * frame.mScreenX, frame.mHeight * frame.mScreenY, frame.mAnchorZ);
        panel.mScale = panelScale;
        panel.mColor = mBackgroundColor;
        panel.mColor.a = mBackgroundColor.a * mBackgroundAlphaScale;
        // 14 triangles use up the 42 panel indices.
        panel.mTriangleCount = 14;
        panel.mDepth = frame.mDistance;
        panel.mProjection = frame.mProjection;
        out.push_back(panel);
    }
    if (!mText.empty())
        AddGlyphItems(*font, frame, sequence, out);
}

// The offset is built up in the node's local space and transformed once at the end. Without a node
// it is taken as a world position as it stands.
Vector3 RenderObject_Text::AnchorInWorld() const
{
    Vector3 offset = mTextOffset;
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (Selectable* selectable = node ? node->GetObjData<Selectable>(Symbol(), false) : nullptr) {
        const BoundingBox& box = selectable->mBoundingBox;
        const Vector3 half = (box.mMax - box.mMin) * 0.5f;
        // Top, bottom, left- and right-justified text moves to the box's
        // edge on its side; middle, centred and unaligned text stays at the centre.
        if (mFlags.Test(eVerticalMask)) {
            // Centre first, then half the height: for a box from 0 to 2 in y, top adds 1 + 1 and
            // bottom adds 1 - 1. With no vertical bit set, the box leaves y alone.
            offset.y += (box.mMin.y + box.mMax.y) * 0.5f;
            if (mFlags.Test(eTop))
                offset.y += half.y;
            else if (mFlags.Test(eBottom))
                offset.y -= half.y;
        }
        // Sideways and in depth the box counts only for confined text; otherwise x and z keep the
        // plain offset.
        if (mFlags.Test(eConfine)) {
            offset.x += (box.mMin.x + box.mMax.x) * 0.5f;
            offset.z += (box.mMin.z + box.mMax.z) * 0.5f;
            if (mFlags.Test(eLeftJustified))
                offset.x -= half.x;
            else if (mFlags.Test(eRightJustified))
                offset.x += half.x;
        }
    }
    return node ? node->GetWorldTransform().TransformPoint(offset) : offset;
}

// Reads mWorld, and for confined text measures the width and height, which needs a loaded font.
// BuildDrawItems has checked for one by then.
void RenderObject_Text::PlaceOnScreen(Camera& camera, DrawFrame& frame) const
{
    const Vector3 screen = camera.WorldToScreen(frame.mWorld);
    float sx = screen.x;
    // The camera's y is flipped here, as the frame counts y downwards.
    float sy = 1.0f - screen.y;
    if (mFlags.Test(eConfine)) {
        // Measured sizes become screen fractions at 1000 units to the screen. A width of 200 gives
        // 0.2, so the anchor may lie from 0.025 to 0.775 when left-justified, 0.125 to 0.875 when
        // centred and 0.225 to 0.975 when right-justified.
        const float a = GetWidth() * 0.001f;
        const float v = GetHeight() * 0.001f * 0.5f;
        if (mFlags.Test(eLeftJustified))
            sx = std::clamp(sx, kScreenMargin, std::max(kScreenMargin, 1.0f - kScreenMargin - a));
        else if (mFlags.Test(eCentered))
            sx = std::clamp(sx, kScreenMargin + a * 0.5f,
                            std::max(kScreenMargin + a * 0.5f, 1.0f - kScreenMargin - a * 0.5f));
        else
            sx = std::clamp(sx, kScreenMargin + a, std::max(kScreenMargin + a, 1.0f - kScreenMargin));
        // Half the height is kept free on both sides of the anchor: a height of 100 holds it
        // between 0.075 and 0.925. For text too tall to fit, the outer min decides, so the lower
        // screen edge takes priority.
        sy = std::min(1.0f - kScreenMargin - v, std::max(sy, v + kScreenMargin));
    }
    frame.mScreenX = sx;
    frame.mScreenY = sy;
}

void RenderObject_Text::MakeFrame(Camera& camera, const Rect& viewport, DrawFrame& frame) const
{
    // A frame of the reference height with the screen's aspect.
    const float refWidth = mReferenceScreenSize.x;
    const float refHeight = mReferenceScreenSize.y;
    frame.mHeight = refHeight;
    const float pixelsHigh = float(viewport.bottom - viewport.top);
    const float screenAspect = pixelsHigh != 0.0f ? float(viewport.right - viewport.left) / pixelsHigh : 1.0f;
    // The reference width cancels out, leaving reference height times screen aspect. An 800 by 450
    // reference on a 1024 by 768 viewport gives a frame of 600 by 450.
    frame.mWidth = refHeight != 0.0f ? refWidth * screenAspect / (refWidth / refHeight) : refWidth;
    Matrix4::OrthographicOffCenterLH(frame.mProjection, 0.0f, frame.mWidth, 0.0f, frame.mHeight, 0.0f, 100.0f);
    float depth = 0.0f;
    if (mbWorldSpaceZ) {
        // Depth passes through: the anchor's own projected depth is in P.z.
        frame.mProjection.m[2][2] = 1.0f;
        frame.mProjection.m[3][2] = 0.0f;
        const Vector3& world = frame.mWorld;
        const Matrix4 viewProjection = camera.GetViewMatrix() * camera.GetProjectionMatrix();
        const float(*m)[4] = viewProjection.m;
        // Only the z and w of the projected point are needed, so they are worked out by hand with
        // row vectors, matching the view-times-projection order above.
        const float z = world.x * m[0][2] + world.y * m[1][2] + world.z * m[2][2] + m[3][2];
        const float w = world.x * m[0][3] + world.y * m[1][3] + world.z * m[2][3] + m[3][3];
        depth = w != 0.0f ? z / w : 0.0f;
        // This distance goes into the items as their sorting depth. It stays 0 without world-space
        // Z.
        frame.mDistance = std::fabs(camera.GetViewMatrix().TransformPoint(world).z);
    }
    frame.mAnchorZ = mbWorldSpaceZ ? depth - 1.0f : 0.0f;
}

void RenderObject_Text::AddGlyphItems(const Font& font, const DrawFrame& frame, int& sequence,
                                      std::vector<TextDrawItem>& out) const
{
    Vector3 glyphScale = mScaleNonProportional * (font.mFontScale * mScale);
    if (mbWorldSpaceZ)
        glyphScale.z = 1.0f;
    const float frameWidth = frame.mWidth;
    const float frameHeight = frame.mHeight;
    const bool shadow = mFlags.Test(eShadow);
    const int passes = shadow ? 2 : 1;
    // The pages of the last layout (a font swapped since has marked it dirty).
    const int pages = std::min(font.mTexturePages.GetSize(), int(mTexturePageIndexEnds.size()));
    for (int pass = 0; pass < passes; ++pass) {
        // The shadow pass goes first, so its lower sequence numbers put it before the text.
        const bool shadowPass = shadow && pass == 0;
        int start = 0;
        for (int page = 0; page < pages; ++page) {
            const int end = mTexturePageIndexEnds[size_t(page)];
            // Never more quads than the layout built for the page.
            const int glyphs = std::min(CountVisibleGlyphs(page), (end - start) / 6);
            if (start < end && glyphs > 0) {
                TextDrawItem item;
                item.mKind = shadowPass ? TextDrawItem::eShadow : TextDrawItem::eText;
                item.mPage = page;
                item.mSequence = sequence++;
                float ax = frame.mScreenX, ay = frame.mScreenY;
                if (shadowPass) {
                    item.mColor = mShadowColor;
                    // The shadow fades with the text: a shadow alpha of 0.5, a text alpha of 0.8
                    // and an alpha scale of 0.5 end up as 0.2.
                    item.mColor.a = mShadowColor.a * mColor.a;
                    // Dividing by the frame size here cancels the multiplication below, so the
                    // shadow moves by mShadowHeight frame units: a height of 2 shifts it by 2 in x
                    // and by -2 in y.
                    ax += frameWidth != 0.0f ? mShadowHeight / frameWidth : 0.0f;
                    ay -= frameHeight != 0.0f ? mShadowHeight / frameHeight : 0.0f;
                } else {
                    item.mColor = mColor;
                }
                item.mColor.a *= mTextAlphaScale;
                item.mPosition = Vector3(frameWidth * ax, frameHeight * ay, frame.mAnchorZ);
                item.mScale = glyphScale;
                item.mStartIndex = uint32_t(start);
                item.mTriangleCount = uint32_t(glyphs) * 2u;
                item.mDepth = frame.mDistance;
                item.mProjection = frame.mProjection;
                out.push_back(item);
            }
            // Moves on even when the page was skipped, because the ends are cumulative. With ends
            // of 60, 60 and 96, the second page is empty and the third starts at 60 with 6 quads.
            start = end;
        }
    }
}
