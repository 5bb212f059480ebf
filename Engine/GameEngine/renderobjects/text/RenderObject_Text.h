#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/text/TextAlignmentType.h"
#include "renderobjects/text/TextDrawItem.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/render/RenderObjectInterface.h"

class Agent;
class Camera;
class LinearHeap;
class RenderList;
class MetaClassDescription;
class PlaybackController;
class Scene;

// The text module of an agent: a string drawn in a bitmap font at the agent's
// projected screen position, with colour, scale, alignment, word wrap, a
// shadow, a background panel, pages of a fixed number of lines and a reveal
// driven by a playback controller. Its settings are the keys of
// "module_text.prop"; layout works in font units (see the measurement
// operations), the draw scales into a screen-sized frame of the reference
// height. Main thread only.
class RenderObject_Text : public RenderObjectInterface, public KeyCallbackTarget {
public:
    // mFlags bits.
    enum : uint32_t {
        eLeftJustified = TextAlignmentType::eLeftJustified,
        eCentered = TextAlignmentType::eCentered,
        eRightJustified = TextAlignmentType::eRightJustified,
        eTop = TextAlignmentType::eTop,
        eMiddle = TextAlignmentType::eMiddle,
        eBottom = TextAlignmentType::eBottom,
        eHorizontalMask = 0x7,
        eVerticalMask = 0x38,
        eShadow = 0x40,
        eBackground = 0x80,
        eWordWrap = 0x100,
        eConfine = 0x200,
    };
    // The render list layer text draws in.
    static constexpr int kTextLayer = 14;
    // Controller flags set when a page is skipped to its end.
    static constexpr uint32_t kRootAdvancedFlag = 0x100000;
    static constexpr uint32_t kTextAdvancedFlag = 0x2000000;

    explicit RenderObject_Text(Scene* scene = nullptr);
    ~RenderObject_Text() override;

    // ---- the agent module ----
    // Gives the agent a text object when its properties inherit the module's
    // file and it has none yet.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_text.prop" with the module's keys and defaults.
    static void CreateModuleProps();
    // Joins the agent's scene, binds the keys and applies their values.
    void SetAgent(const Ptr<Agent>& agent) override;

    // ---- render object ----
    void PrepareToRender() override;
    void SubmitToRenderLists(const RenderSubmitContext& context) override;

    // ---- setters of the keys (those that change geometry or pages mark dirty) ----
    void SetColor(const Color& color);
    void SetFont(const Handle<Font>& font);
    void SetScale(float scale) { mScale = scale; }
    void SetScaleNonProportional(const Vector3& scale) { mScaleNonProportional = scale; }
    void SetKerning(float kerning);
    void SetLeading(float leading);
    void SetSkew(float skew);
    // A new text starts at its first page.
    void SetText(const String& text);
    void SetBackground(bool on);
    void SetConfine(bool on) { mFlags.Set(eConfine, on); }
    void SetAlignmentHorizontal(const TextAlignmentType& alignment);
    void SetAlignmentVertical(const TextAlignmentType& alignment);
    void SetShadowColor(const Color& color);
    // The shadow is on from 0.1.
    void SetShadowHeight(float height);
    void SetBackgroundColor(const Color& color);
    // Word wrap is on when 100 x width exceeds 10.
    void SetWrapWidth(float width);
    void SetMinWidth(float width);
    void SetMinHeight(float height);
    // Negative values count as 0.
    void SetExtrudeX(float extrude);
    void SetExtrudeY(float extrude);
    void SetTextOffset(const Vector3& offset) { mTextOffset = offset; }
    void SetPlaybackSpeed(float speed) { mPlaybackSpeed = speed; }
    void SetPercentToDisplay(float percent) { mPercentToDisplay = percent; }
    void SetMaxLinesToDisplay(int32_t lines);
    void SetRenderLayerKey(int32_t layer) { SetRenderLayer(layer); }
    // The "Text Dialog File" and "Text Dialog 2.0 File" keys pass their
    // handles' names here.
    void SetDialogFile(const String& file);
    void SetDialogTextName(const String& name);
    void SetDlgFile(const String& file);
    void SetDlgNodeName(const String& name);
    void SetReferenceScreenSize(const Vector2& size) { mReferenceScreenSize = size; }
    void SetWorldSpaceZ(bool on) { mbWorldSpaceZ = on; }
    void SetTextAlphaScale(float scale) { mTextAlphaScale = scale; }
    void SetBackgroundAlphaScale(float scale) { mBackgroundAlphaScale = scale; }

    // ---- pages and reveal ----
    // Holds one reference to the controller (may be null) and lets the old one go.
    void SetPlaybackController(PlaybackController* controller);
    PlaybackController* GetPlaybackController() const { return mpPlaybackController; }
    int GetNumPages();
    // Only a page other than the current one within the pages.
    void SetCurPage(int32_t page);
    // The share of the text revealed, 0 to 1.
    float GetDisplayFraction() const;
    // The page the reveal has reached.
    int GetDisplayedPage();
    // Moves the controller's root to where the current page ends; false
    // without a controller.
    bool AdvancePage();

    // ---- measurement (font units; each needs a loaded font) ----
    float GetWrapWidth() const;
    float GetWordWidth(int position) const;
    float GetLineWidth(int position) const;
    float GetWidth() const { return GetLineWidth(0); }
    float GetHeight() const;
    // 0 without a font.
    float GetLineHeight() const;
    float GetLineStartX(int position) const;
    float GetTextStartY() const;
    float ComputeWidth(const String& text);
    float ComputeHeight(const String& text);
    // Lines of the whole text (of `replacement` when given), appended to
    // `lines` when given.
    int GetLines(DCArray<String>* lines, const String* replacement = nullptr);
    int GetNumLines(const String& text) { return GetLines(nullptr, &text); }
    void ComputePages();
    // Pages, current page and geometry.
    void Layout();

    // ---- drawing ----
    // Lays out when due and files the instances into the list's text layer,
    // from the heap, for the camera and the viewport rectangle (pixels).
    void Draw(RenderList& list, Camera& camera, const Rect& viewport, LinearHeap& heap);
    // What the draw would file for the given camera and screen: one item per
    // render instance, in submission order. Nothing without a font or when
    // the text shows nothing.
    void BuildDrawItems(Camera& camera, const Rect& viewport, std::vector<TextDrawItem>& out);
    // Glyph quads of the texture page the reveal shows.
    int CountVisibleGlyphs(int page) const;

    // The global switches of the script functions.
    static void SetRenderEmptyChars(bool on) { sbRenderEmptyChars = on; }
    static bool GetRenderEmptyChars() { return sbRenderEmptyChars; }
    // Every text lays out again at its next draw.
    static void RefreshRenderedText();
    // The frame counter layouts are stamped with.
    static int32_t GetFrameCounter();

    // The loaded font, or null.
    Font* GetFont() const { return mhFont.GetObject(); }
    // Geometry of the last layout, kept beside the device buffers: four
    // corners per byte of the page, six indices per byte.
    const std::vector<Vector3>& GetGlyphPositions() const { return mGlyphPositions; }
    const std::vector<Vector2>& GetGlyphTexCoords() const { return mGlyphTexCoords; }
    const std::vector<uint32_t>& GetGlyphIndices() const { return mGlyphIndices; }
    const std::array<Vector3, 12>& GetPanelPositions() const { return mPanelPositions; }
    static const std::array<uint16_t, 42>& GetPanelIndices();
    const Z6VertexArray& GetGlyphVertexArray() const { return mGlyphArray; }
    const Z6VertexArray& GetBackgroundVertexArray() const { return mBackgroundArray; }
    const Z6IndexBuffer& GetGlyphIndexBuffer() const { return mGlyphIndexBuffer; }

    static const char* GetMetaTypeName() { return "RenderObject_Text"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Handle<Font> mhFont;
    Flags mFlags;
    bool mbDraw = true;
    String mText;
    float mScale = 1.0f;
    Vector3 mScaleNonProportional{1.0f, 1.0f, 1.0f};
    float mKerning = 1.0f;
    float mLeading = 1.0f;
    float mSkew = 0.0f;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mShadowHeight = 2.0f;
    int32_t mLastLayoutFrame = -1;
    // Read only while word wrap is on.
    float mWrapWidth = 0.0f;
    float mMinWidth = 0.0f;
    float mMinHeight = 0.0f;
    float mExtrudeX = 20.0f;
    float mExtrudeY = 20.0f;
    float mPercentToDisplay = 1.0f;
    Vector3 mTextOffset{0.0f, 0.0f, 0.0f};
    Color mBackgroundColor{0.5f, 0.0f, 0.0f, 1.0f};
    Color mShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mTextAlphaScale = 1.0f;
    float mBackgroundAlphaScale = 1.0f;
    int32_t mMaxLinesToDisplay = 2;
    int32_t mCurPage = 0;
    DCArray<int> mPageStarts;
    Vector2 mReferenceScreenSize{800.0f, 450.0f};
    float mPlaybackSpeed = 0.0f;
    bool mbWorldSpaceZ = false;
    // The dialog sources, by resource name: the dialog types live above this
    // library, so the handle keys hand their names over.
    String mDialogFile;
    String mDialogTextName;
    String mDlgFile;
    String mDlgNodeName;
    bool mbDirty = false;
    int32_t mVertexCount = 0;
    // The index just past each texture page's glyph indices, one entry per
    // page of the font at the last layout.
    std::vector<int32_t> mTexturePageIndexEnds;

private:
    struct Bounds {
        float mMinX = 0.0f, mMaxX = 0.0f, mMinY = 0.0f, mMaxY = 0.0f;
    };

    // ---- BuildDrawItems' phases, in order (RenderObject_TextDraw.cpp) ----
    // Where the draw puts the text: the anchor in the world, on the screen
    // (0 to 1, y down, held inside the margins when confined), and the frame
    // of the reference height it is laid out in.
    struct DrawFrame {
        Vector3 mWorld;
        float mScreenX = 0.0f;
        float mScreenY = 0.0f;
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        Matrix4 mProjection;
        float mAnchorZ = 0.0f;
        // The anchor's view-space distance with world-space Z, else 0.
        float mDistance = 0.0f;
    };
    // The anchor in the world: the offset, moved to the agent's selection
    // box when aligned to it.
    Vector3 AnchorInWorld() const;
    // The anchor on the screen, held inside the margins when confined.
    void PlaceOnScreen(Camera& camera, DrawFrame& frame) const;
    // The frame's size for the viewport, its projection and the anchor's depth.
    void MakeFrame(Camera& camera, const Rect& viewport, DrawFrame& frame) const;
    // The shadow pass (when on), then the text, one item per page with glyphs.
    void AddGlyphItems(const Font& font, const DrawFrame& frame, int& sequence, std::vector<TextDrawItem>& out) const;

    bool IsWrapping() const { return mFlags.Test(eWordWrap); }
    // Stores the value; a different one means the layout must run again.
    template <class T>
    void AssignMarkingDirty(T& field, const T& value)
    {
        if (!(field == value))
            mbDirty = true;
        field = value;
    }
    // The wrap test of the layout and the line walk at a whitespace byte:
    // centred lines test twice the pen, right-justified ones a width of 0.
    bool WrapsAt(int position, float penX, float wrapWidth) const;
    // The byte's advance in measurements (a tab counts twice its own glyph).
    float MeasureAdvance(const Font& font, char c) const;
    void RefreshTextFromDialog();
    void BuildGlyphGeometry(const Font& font, Bounds& bounds);
    void BuildPanelGeometry(const Bounds& bounds);
    void UploadGeometry();
    bool IsLayoutDue();

    // The draw's items, kept for the next frame's draw.
    std::vector<TextDrawItem> mDrawItems;

    static inline bool sbRenderEmptyChars = false;
    static inline int32_t sRefreshStamp = 0;

    PlaybackController* mpPlaybackController = nullptr;
    Z6VertexBuffer mGlyphPositionBuffer;
    Z6VertexBuffer mGlyphTexCoordBuffer;
    Z6IndexBuffer mGlyphIndexBuffer;
    Z6VertexArray mGlyphArray;
    Z6VertexBuffer mPanelPositionBuffer;
    Z6VertexBuffer mPanelTexCoordBuffer;
    Z6IndexBuffer mPanelIndexBuffer;
    Z6VertexArray mBackgroundArray;
    std::vector<Vector3> mGlyphPositions;
    std::vector<Vector2> mGlyphTexCoords;
    std::vector<uint32_t> mGlyphIndices;
    std::array<Vector3, 12> mPanelPositions{};
    bool mbHasPanel = false;
};
