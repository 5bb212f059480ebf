// The text object's module keys, setters, pages and reveal.
#include "renderobjects/text/RenderObject_Text.h"

#include <algorithm>
#include <iterator>

#include "meta/CoreTypeDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "renderobjects/seams/TextDialogSeam.h"
#include "renderobjects/seams/TextDlgSeam.h"
#include "renderobjects/text/TextHandleKeyCallback.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/Scene.h"
#include "shell/seams/AnimationSeam.h"

namespace {

// CreateModuleProps writes the defaults under these names and SetAgent registers its callbacks
// under them. A changed string no longer matches property sets that were stored with the old one.
const Symbol kTextColor("Text Color");
const Symbol kTextFont("Text Font");
const Symbol kTextScale("Text Scale");
const Symbol kNonProportionalTextScale("Non-Proportional Text Scale");
const Symbol kTextKerning("Text Kerning");
const Symbol kTextLeading("Text Leading");
const Symbol kTextSkew("Text Skew");
const Symbol kTextString("Text String");
const Symbol kTextBackground("Text Background");
const Symbol kTextConfine("Text Confine");
const Symbol kTextAlignmentHorizontal("Text Alignment Horizontal");
const Symbol kTextAlignmentVertical("Text Alignment Vertical");
const Symbol kTextShadowColor("Text Shadow Color");
const Symbol kTextShadowHeight("Text Shadow Height");
const Symbol kTextBackgroundColor("Text Background Color");
const Symbol kTextWidth("Text Width");
const Symbol kTextMinWidth("Text Min Width");
const Symbol kTextMinHeight("Text Min Height");
const Symbol kTextExtrudeX("Text Extrude X");
const Symbol kTextExtrudeY("Text Extrude Y");
const Symbol kTextOffset("Text Offset");
const Symbol kTextPlaybackSpeed("Text Playback Speed");
const Symbol kTextPercentToDisplay("Text Percent To Display");
const Symbol kTextMaxLinesToDisplay("Text Max Lines To Display");
const Symbol kTextRenderLayer("Text Render Layer");
const Symbol kTextDialogFile("Text Dialog File");
const Symbol kTextDialogTextResource("Text Dialog Text Resource");
const Symbol kTextDialog2File("Text Dialog 2.0 File");
const Symbol kTextDialog2NodeName("Text Dialog 2.0 Node Name");
const Symbol kTextKeyAgentName("Text Key Agent Name");
const Symbol kTextKeyName("Text Key Name");
const Symbol kTextKeyFormatString("Text Key Format String");
const Symbol kTextReferenceScreenSize("Text Reference Screen Size");
const Symbol kTextWorldSpaceZ("Text World Space Z");
const Symbol kTextAlphaMultiply("Text Alpha Multiply");
const Symbol kTextBackgroundAlphaMultiply("Text Background Alpha Multiply");

// A controller shorter than this reveals everything at once; longer ones
// finish revealing this long before their end.
constexpr float kRevealLeadTime = 0.75f;

// Handed to TextHandleKeyCallback as a function rather than as its result, so the seam can be
// asked when the description is needed. The result can be null, which CreateModuleProps checks
// for.
MetaClassDescription* DialogHandleDescription()
{
    return TextDialogSeam::Get().GetDialogHandleDescription();
}

MetaClassDescription* DlgHandleDescription()
{
    return TextDlgSeam::Get().GetDlgHandleDescription();
}

} // namespace

// Glyphs and background panel get the same layout, with positions and texture coordinates in
// buffers of their own.
RenderObject_Text::RenderObject_Text(Scene* scene) : RenderObjectInterface(scene)
{
    mGlyphPositionBuffer.SetVertexComponent(0, 0, 3, 1);
    mGlyphTexCoordBuffer.SetVertexComponent(1, 0, 2, 1);
    mPanelPositionBuffer.SetVertexComponent(0, 0, 3, 1);
    mPanelTexCoordBuffer.SetVertexComponent(1, 0, 2, 1);
}

// The agent's property set can outlive this object, so the callbacks that SetAgent registered with
// this pointer have to go first; a later key change would otherwise call into a destroyed object.
RenderObject_Text::~RenderObject_Text()
{
    if (PropertySet* props = mpAgent ? mpAgent->GetAgentProps().GetObject() : nullptr)
        props->RemoveAllCallbacks(this);
    mGlyphArray.Clear();
    mBackgroundArray.Clear();
    // Passing null gives back the reference taken when the controller was set.
    SetPlaybackController(nullptr);
}

// Does nothing without an agent or a node, and also when the node already carries a text object,
// so attaching twice still leaves one.
void RenderObject_Text::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    if (!agent || !agent->GetNode() || agent->GetNode()->GetObjData<RenderObject_Text>(Symbol(), false))
        return;
    AgentModules::AttachModuleObject<RenderObject_Text>(agent, module);
}

// Builds a property set with the default of each module key and writes it out as the text module's
// property file. A new key needs its default here and, if the object is to follow it, a callback
// in SetAgent.
void RenderObject_Text::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(kTextColor, Color(1.0f, 1.0f, 1.0f, 1.0f), true);
    props.SetKeyValue(kTextFont, Handle<Font>(), true);
    props.SetKeyValue(kTextScale, 1.0f, true);
    props.SetKeyValue(kNonProportionalTextScale, Vector3(1.0f, 1.0f, 1.0f), true);
    props.SetKeyValue(kTextKerning, 1.0f, true);
    props.SetKeyValue(kTextLeading, 1.0f, true);
    props.SetKeyValue(kTextSkew, 0.0f, true);
    props.SetKeyValue(kTextString, String(), true);
    props.SetKeyValue(kTextBackground, false, true);
    props.SetKeyValue(kTextConfine, false, true);
    props.SetKeyValue(kTextAlignmentHorizontal, TextAlignmentType{TextAlignmentType::eCentered}, true);
    props.SetKeyValue(kTextAlignmentVertical, TextAlignmentType{TextAlignmentType::eNone}, true);
    props.SetKeyValue(kTextShadowColor, Color(0.0f, 0.0f, 0.0f, 1.0f), true);
    // At or above the 0.1 limit in SetShadowHeight, so the default turns the shadow on.
    props.SetKeyValue(kTextShadowHeight, 1.0f, true);
    props.SetKeyValue(kTextBackgroundColor, Color(70.0f / 255.0f, 114.0f / 255.0f, 215.0f / 255.0f, 1.0f), true);
    // Zero stays below the limit in SetWrapWidth, so text does not word-wrap by default.
    props.SetKeyValue(kTextWidth, 0.0f, true);
    props.SetKeyValue(kTextMinWidth, 0.0f, true);
    props.SetKeyValue(kTextMinHeight, 0.0f, true);
    props.SetKeyValue(kTextExtrudeX, 2.0f, true);
    props.SetKeyValue(kTextExtrudeY, 2.0f, true);
    props.SetKeyValue(kTextOffset, Vector3(0.0f, 0.0f, 0.0f), true);
    props.SetKeyValue(kTextPlaybackSpeed, 5.0f, true);
    props.SetKeyValue(kTextPercentToDisplay, 1.0f, true);
    props.SetKeyValue(kTextMaxLinesToDisplay, int32_t(0), true);
    props.SetKeyValue(kTextRenderLayer, int32_t(0), true);
    // "Text Dialog File" and "Text Dialog 2.0 File" hold handles of the dialog
    // types, which their subsystems add to this file when they exist.
    if (MetaClassDescription* dialogHandle = TextDialogSeam::Get().GetDialogHandleDescription())
        props.CreateKey(kTextDialogFile, dialogHandle);
    props.SetKeyValue(kTextDialogTextResource, String(), true);
    if (MetaClassDescription* dlgHandle = TextDlgSeam::Get().GetDlgHandleDescription())
        props.CreateKey(kTextDialog2File, dlgHandle);
    props.SetKeyValue(kTextDialog2NodeName, String(), true);
    props.SetKeyValue(kTextKeyAgentName, String(), true);
    props.SetKeyValue(kTextKeyName, String(), true);
    props.SetKeyValue(kTextKeyFormatString, String(), true);
    props.SetKeyValue(kTextReferenceScreenSize, Vector2(800.0f, 600.0f), true);
    props.SetKeyValue(kTextWorldSpaceZ, false, true);
    props.SetKeyValue(kTextAlphaMultiply, 1.0f, true);
    props.SetKeyValue(kTextBackgroundAlphaMultiply, 1.0f, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eText), props);
}

// Ties the object to its agent in a fixed order: join the agent's scene, register one callback per
// key, then run them all once. A null agent leaves the object with a null scene and no callbacks.
void RenderObject_Text::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    JoinScene(agent ? agent->GetScene() : nullptr);
    PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr;
    if (!props)
        return;
    using T = RenderObject_Text;
    props->AddKeyCallback(kTextColor, this, &T::SetColor);
    props->AddKeyCallback(kTextFont, this, &T::SetFont);
    props->AddKeyCallback(kTextScale, this, &T::SetScale);
    props->AddKeyCallback(kNonProportionalTextScale, this, &T::SetScaleNonProportional);
    props->AddKeyCallback(kTextKerning, this, &T::SetKerning);
    props->AddKeyCallback(kTextLeading, this, &T::SetLeading);
    props->AddKeyCallback(kTextSkew, this, &T::SetSkew);
    props->AddKeyCallback(kTextString, this, &T::SetText);
    props->AddKeyCallback(kTextBackground, this, &T::SetBackground);
    props->AddKeyCallback(kTextConfine, this, &T::SetConfine);
    props->AddKeyCallback(kTextAlignmentHorizontal, this, &T::SetAlignmentHorizontal);
    props->AddKeyCallback(kTextAlignmentVertical, this, &T::SetAlignmentVertical);
    props->AddKeyCallback(kTextShadowColor, this, &T::SetShadowColor);
    props->AddKeyCallback(kTextShadowHeight, this, &T::SetShadowHeight);
    props->AddKeyCallback(kTextBackgroundColor, this, &T::SetBackgroundColor);
    props->AddKeyCallback(kTextWidth, this, &T::SetWrapWidth);
    props->AddKeyCallback(kTextMinWidth, this, &T::SetMinWidth);
    props->AddKeyCallback(kTextMinHeight, this, &T::SetMinHeight);
    props->AddKeyCallback(kTextExtrudeX, this, &T::SetExtrudeX);
    props->AddKeyCallback(kTextExtrudeY, this, &T::SetExtrudeY);
    props->AddKeyCallback(kTextOffset, this, &T::SetTextOffset);
    props->AddKeyCallback(kTextPlaybackSpeed, this, &T::SetPlaybackSpeed);
    props->AddKeyCallback(kTextPercentToDisplay, this, &T::SetPercentToDisplay);
    props->AddKeyCallback(kTextMaxLinesToDisplay, this, &T::SetMaxLinesToDisplay);
    props->AddKeyCallback(kTextRenderLayer, this, &T::SetRenderLayerKey);
    // This key and the Dialog 2.0 one hold handles while their setters take a String, so they need
    // a callback object that knows the handle's type instead of a plain member callback.
    props->AddKeyCallback(kTextDialogFile,
                          new TextHandleKeyCallback(this, &T::SetDialogFile, &DialogHandleDescription));
    props->AddKeyCallback(kTextDialogTextResource, this, &T::SetDialogTextName);
    props->AddKeyCallback(kTextDialog2File, new TextHandleKeyCallback(this, &T::SetDlgFile, &DlgHandleDescription));
    props->AddKeyCallback(kTextDialog2NodeName, this, &T::SetDlgNodeName);
    props->AddKeyCallback(kTextReferenceScreenSize, this, &T::SetReferenceScreenSize);
    props->AddKeyCallback(kTextWorldSpaceZ, this, &T::SetWorldSpaceZ);
    props->AddKeyCallback(kTextAlphaMultiply, this, &T::SetTextAlphaScale);
    props->AddKeyCallback(kTextBackgroundAlphaMultiply, this, &T::SetBackgroundAlphaScale);
    // Has to come after the registrations: this call passes the values already in the set to the
    // setters, and a key registered later would keep the member's initial value until its next
    // change.
    props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
}

// ---- setters ----

void RenderObject_Text::SetColor(const Color& color)
{
    AssignMarkingDirty(mColor, color);
}

void RenderObject_Text::SetFont(const Handle<Font>& font)
{
    // Compares which object the handles refer to, not the font's contents, so a handle to the same
    // font does not force a new layout.
    if (font.GetHandleObjectInfo() != mhFont.GetHandleObjectInfo())
        mbDirty = true;
    mhFont = font;
}

void RenderObject_Text::SetKerning(float kerning)
{
    AssignMarkingDirty(mKerning, kerning);
}

void RenderObject_Text::SetLeading(float leading)
{
    AssignMarkingDirty(mLeading, leading);
}

void RenderObject_Text::SetSkew(float skew)
{
    AssignMarkingDirty(mSkew, skew);
}

void RenderObject_Text::SetText(const String& text)
{
    // Setting the same text again must not send the reader back to the first page, so it returns
    // before mCurPage is touched.
    if (text == mText)
        return;
    mText = text;
    // The old page index may lie beyond the last page of the new text.
    mCurPage = 0;
    mbDirty = true;
}

void RenderObject_Text::SetBackground(bool on)
{
    // The old flag has to be read before the next line overwrites it. The |= keeps a dirty mark
    // left by an earlier setter.
    mbDirty |= on != mFlags.Test(eBackground);
    mFlags.Set(eBackground, on);
}

// The value replaces the key's bits whole: a vertical value given to the
// horizontal key clears the horizontal bits and sets its own.
void RenderObject_Text::SetAlignmentHorizontal(const TextAlignmentType& alignment)
{
    if (uint32_t(alignment.mAlignmentType) == (mFlags.mFlags & eHorizontalMask))
        return;
    mFlags.mFlags = (mFlags.mFlags & ~uint32_t(eHorizontalMask)) | uint32_t(alignment.mAlignmentType);
    mbDirty = true;
}

void RenderObject_Text::SetAlignmentVertical(const TextAlignmentType& alignment)
{
    // Only the vertical bits are compared, so the horizontal alignment and the other flags play no
    // part in whether a layout is due.
    if (uint32_t(alignment.mAlignmentType) == (mFlags.mFlags & eVerticalMask))
        return;
    // Clears the vertical bits alone; word wrap, shadow, background and horizontal alignment share
    // this word and must survive.
    mFlags.mFlags = (mFlags.mFlags & ~uint32_t(eVerticalMask)) | uint32_t(alignment.mAlignmentType);
    mbDirty = true;
}

void RenderObject_Text::SetShadowColor(const Color& color)
{
    AssignMarkingDirty(mShadowColor, color);
}

void RenderObject_Text::SetShadowHeight(float height)
{
    mShadowHeight = height;
    // The flag is derived from the height: 0.05 clears it, 0.1 and more sets it.
    mFlags.Set(eShadow, height >= 0.1f);
}

void RenderObject_Text::SetBackgroundColor(const Color& color)
{
    AssignMarkingDirty(mBackgroundColor, color);
}

void RenderObject_Text::SetWrapWidth(float width)
{
    // Key values are scaled by 100 into layout units, as are the minimum sizes below: 0.25 gives a
    // wrap width of 25.
    mWrapWidth = 100.0f * width;
    // Word wrap has no key of its own. A width of 0.25 (25 units) turns it on, while 0.05 (5
    // units) or 0 turns it off.
    mFlags.Set(eWordWrap, mWrapWidth > 10.0f);
    mbDirty = true;
}

void RenderObject_Text::SetMinWidth(float width)
{
    mMinWidth = 100.0f * width;
    mbDirty = true;
}

void RenderObject_Text::SetMinHeight(float height)
{
    mMinHeight = 100.0f * height;
    mbDirty = true;
}

void RenderObject_Text::SetExtrudeX(float extrude)
{
    // Negative values count as 0, so the extrusion can enlarge the panel but not shrink it.
    AssignMarkingDirty(mExtrudeX, extrude < 0.0f ? 0.0f : extrude);
}

void RenderObject_Text::SetExtrudeY(float extrude)
{
    AssignMarkingDirty(mExtrudeY, extrude < 0.0f ? 0.0f : extrude);
}

void RenderObject_Text::SetMaxLinesToDisplay(int32_t lines)
{
    // The line limit decides where pages break, so the page starts have to be computed again.
    mMaxLinesToDisplay = lines;
    mbDirty = true;
}

void RenderObject_Text::SetDialogFile(const String& file)
{
    AssignMarkingDirty(mDialogFile, file);
}

void RenderObject_Text::SetDialogTextName(const String& name)
{
    AssignMarkingDirty(mDialogTextName, name);
}

void RenderObject_Text::SetDlgFile(const String& file)
{
    AssignMarkingDirty(mDlgFile, file);
}

void RenderObject_Text::SetDlgNodeName(const String& name)
{
    AssignMarkingDirty(mDlgNodeName, name);
}

// ---- pages and reveal ----

void RenderObject_Text::SetPlaybackController(PlaybackController* controller)
{
    // Without this return, setting the held controller again would still be balanced, but it would
    // release and retake a reference for nothing; the count stays at one per text object.
    if (controller == mpPlaybackController)
        return;
    AnimationSeam& animation = AnimationSeam::Get();
    // The new controller is retained before the old one is released, so that if the old one was
    // what kept the new one alive, the new one does not vanish in between.
    if (controller)
        animation.PlaybackControllerModifyRefCount(controller, 1);
    if (mpPlaybackController)
        animation.PlaybackControllerModifyRefCount(mpPlaybackController, -1);
    mpPlaybackController = controller;
}

// Computes the page starts first if there are none or the layout is dirty, so the call can be made
// before any layout.
int RenderObject_Text::GetNumPages()
{
    if (mPageStarts.IsEmpty() || mbDirty)
        ComputePages();
    // The table holds one entry more than there are pages, so three pages give four entries. The
    // lower limit keeps an empty table from yielding -1.
    return std::max(mPageStarts.GetSize() - 1, 0);
}

void RenderObject_Text::SetCurPage(int32_t page)
{
    // A page out of range is ignored rather than clamped. GetNumPages stands last because it may
    // compute the pages, which the cheaper tests can spare.
    if (page == mCurPage || page < 0 || page >= GetNumPages())
        return;
    mCurPage = page;
    // The layout holds the quads of the current page only, so another page needs a new one.
    mbDirty = true;
}

// Yields the revealed share of the whole text, from 0 to 1. A percent below 1 decides alone;
// otherwise the controller's time does, and with no controller everything is shown.
float RenderObject_Text::GetDisplayFraction() const
{
    // The small bias lets a percent that rounding left just under a page start still count as
    // having reached it. Negative percents end at 0.
    if (mPercentToDisplay < 1.0f)
        return std::clamp(mPercentToDisplay + 0.000001f, 0.0f, 1.0f);
    if (mpPlaybackController) {
        AnimationSeam& animation = AnimationSeam::Get();
        const float length = animation.PlaybackControllerGetLength(mpPlaybackController);
        // The strict comparison also keeps the divisor above zero. With a length of 10 the reveal
        // ends at 9.25, so time 4.625 gives 0.5 and time 9.5 is clamped to 1.
        if (length > kRevealLeadTime)
            return std::clamp(animation.PlaybackControllerGetTime(mpPlaybackController) / (length - kRevealLeadTime),
                              0.0f, 1.0f);
    }
    return 1.0f;
}

// Turns the revealed share into a page index by comparing it with each page start as a share of
// the text's bytes. It only reports the page; mCurPage is left as it is.
int RenderObject_Text::GetDisplayedPage()
{
    if (mPageStarts.IsEmpty())
        ComputePages();
    const int pages = mPageStarts.GetSize() - 1;
    // An empty text has its one page; no share of it to compare.
    if (mText.empty())
        return 0;
    const float fraction = GetDisplayFraction();
    const float length = float(mText.length());
    // Stands for no start lying beyond the fraction, which the limit at the end turns into the
    // last page.
    int found = pages + 1;
    for (int i = 0; i <= pages; ++i) {
        // Looks for the first start that is still ahead; the page before it is the one on show.
        // With starts 0, 6 and 12 of 14 bytes, 0.5 passes 0 and 0.429, stops at 0.857 with index
        // 2, and gives page 1. A fraction exactly on a start already belongs to that page.
        if (fraction < float(mPageStarts[i]) / length) {
            found = i;
            break;
        }
    }
    // A full reveal of three pages leaves found at 3 or 4, and both end at page 2. The lower limit
    // holds the result at 0 if there are no pages.
    return std::max(std::min(pages - 1, found - 1), 0);
}

// Skips to the end of the current page by moving time, not by changing mCurPage; the next page
// appears when GetDisplayedPage reads the new time. Returns false only when there is no controller
// to move.
bool RenderObject_Text::AdvancePage()
{
    if (!mpPlaybackController)
        return false;
    if (mPageStarts.IsEmpty() || mbDirty)
        ComputePages();
    const int pages = mPageStarts.GetSize() - 1;
    const int length = int(mText.length());
    // An empty text has no share to end at: its one page ends with the controller.
    float end = 1.0f;
    // The end of a page is the start of the next one as a share of the text: 6 of 14 bytes for the
    // first page in the example above. The last page keeps 1, the controller's full length.
    if (mCurPage < pages - 1 && length > 0)
        end = float(mPageStarts[mCurPage + 1]) / float(length);
    AnimationSeam& animation = AnimationSeam::Get();
    // The way left on the text's own controller: length 14, page end 6/14 and time 2 give 4. This
    // uses the full length while GetDisplayFraction leaves out the last 0.75, so at time 6 the
    // fraction is 6 / 13.25, about 0.453, already past the page start at 0.429.
    const float delta = animation.PlaybackControllerGetLength(mpPlaybackController) * end -
                        animation.PlaybackControllerGetTime(mpPlaybackController);
    // The step is applied to the root, so that whatever else plays under it moves along with the
    // text. A controller without a parent may be its own root and then receives both flags.
    PlaybackController* root = animation.PlaybackControllerGetRoot(mpPlaybackController);
    if (root) {
        const float rootLength = animation.PlaybackControllerGetLength(root);
        float target = animation.PlaybackControllerGetTime(root) + delta;
        // The root may have less time left than the text asks for: 95 + 12 would be 107, but a
        // root of length 100 stops at 100.
        if (target >= rootLength)
            target = rootLength;
        animation.PlaybackControllerSetTime(root, target);
        animation.PlaybackControllerSetFlags(root, kRootAdvancedFlag);
    }
    // The text's own controller is only flagged; its time is not set here.
    animation.PlaybackControllerSetFlags(mpPlaybackController, kTextAdvancedFlag);
    return true;
}

// Records the current frame as a stamp and touches no text object itself, so any refresh happens
// where the stamp is compared.
void RenderObject_Text::RefreshRenderedText()
{
    sRefreshStamp = GetFrameCounter();
}

int32_t RenderObject_Text::GetFrameCounter()
{
    return int32_t(ObjCacheMgr::GetCurrentFrame());
}

// Lists the members the meta system can reach by name, each with its offset and a function that
// yields its type description. Members left out of the table are unknown to it.
MetaClassDescription* RenderObject_Text::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mFlags", MetaMemberOffset(&RenderObject_Text::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mpAgent", MetaMemberOffset<RenderObject_Text, Ptr<Agent>>(&RenderObject_Text::mpAgent), 0,
         &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mhFont", MetaMemberOffset(&RenderObject_Text::mhFont), 0, &GetMetaClassDescription<Handle<Font>>},
        {"mbDraw", MetaMemberOffset(&RenderObject_Text::mbDraw), 0, &GetMetaClassDescription<bool>},
        {"mText", MetaMemberOffset(&RenderObject_Text::mText), 0, &GetMetaClassDescription<String>},
        {"mScale", MetaMemberOffset(&RenderObject_Text::mScale), 0, &GetMetaClassDescription<float>},
        {"mScaleNonProportional", MetaMemberOffset(&RenderObject_Text::mScaleNonProportional), 0,
         &GetMetaClassDescription<Vector3>},
        {"mColor", MetaMemberOffset(&RenderObject_Text::mColor), 0, &GetMetaClassDescription<Color>},
        {"mShadowColor", MetaMemberOffset(&RenderObject_Text::mShadowColor), 0, &GetMetaClassDescription<Color>},
        {"mbWorldSpaceZ", MetaMemberOffset(&RenderObject_Text::mbWorldSpaceZ), 0, &GetMetaClassDescription<bool>},
        {"mTextAlphaScale", MetaMemberOffset(&RenderObject_Text::mTextAlphaScale), 0, &GetMetaClassDescription<float>},
        {"mBackgroundAlphaScale", MetaMemberOffset(&RenderObject_Text::mBackgroundAlphaScale), 0,
         &GetMetaClassDescription<float>},
    };
    // Static, so the entries outlive this call, while the rows are only local input. Its size
    // follows the rows, so a new member needs just one more row.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<RenderObject_Text>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}
