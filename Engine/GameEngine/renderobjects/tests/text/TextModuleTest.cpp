/*
 * Checks the text module from the agent's side: the defaults it gets when attached, how each
 * property key changes its fields, where its words come from, and how it is anchored and
 * described. A test makes an agent with the text module, attaches the module through AttachText or
 * the installed row, and then writes keys with SetKey, whose callbacks update the object.
 * Callbacks that affect the shape set mbDirty, while dialog words are only fetched in Layout. The
 * dialog tests install fakes through ScopedSeam, so the words come from fixed strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/MetaOperations.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/seams/TextDialogSeam.h"
#include "renderobjects/seams/TextDlgSeam.h"
#include "renderobjects/tests/objects/RenderObjectTestSupport.h"
#include "renderobjects/tests/text/PointCamera.h"
#include "renderobjects/tests/text/TextTestSupport.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "scene/modules/Selectable.h"
#include "scene/tests/ModuleTestSupport.h"
#include "support/ConsoleCapture.h"

namespace {

using velmora_test::ConsoleLine;

class TextModuleTest : public scene_test::ModuleAgentTest {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eRenderObjects>();
        // The alignment type's description is fetched before the module's properties are created,
        // as the alignment keys hold values of that type.
        GetMetaClassDescription<TextAlignmentType>();
        ModuleAgentTest::SetUp();
        RenderObject_Text::CreateModuleProps();
    }

    RenderObject_Text* AttachText(const Ptr<Agent>& agent)
    {
        // Attaching fills the node's object data and the lookup fetches the result, which is null
        // if nothing was attached. Calling this twice on one agent gives the same object.
        RenderObject_Text::AttachToAgent(agent, ModuleFile(AgentModules::eText));
        return ModuleOf<RenderObject_Text>(*agent);
    }

    RenderObject_Text& NewText()
    {
        Scene& scene = NewScene("Title.scene");
        Ptr<Agent> agent = MakeModuleAgent(scene, "caption", {AgentModules::eText});
        // The member keeps the agent alive after this method returns. The text belongs to the
        // agent's node, so the returned reference is good only as long as the agent is.
        mAgent = agent;
        RenderObject_Text* text = AttachText(agent);
        // The ASSERT macros return without a value and can't be used in a function that returns a
        // reference, so this is an EXPECT.
        EXPECT_NE(text, nullptr);
        return *text;
    }

    renderobjects_test::RealRenderLists mLists;
    Ptr<Agent> mAgent;
};

TEST_F(TextModuleTest, TheModuleFileDefaultsApplyAtOnceWhileTheConstructorKeepsItsOwn)
{
    RenderObject_Text& text = NewText();
    EXPECT_EQ(text.mReferenceScreenSize, Vector2(800.0f, 600.0f));
    EXPECT_EQ(text.mExtrudeX, 2.0f);
    EXPECT_EQ(text.mShadowHeight, 1.0f);
    EXPECT_EQ(text.mMaxLinesToDisplay, 0);
    EXPECT_EQ(text.mPlaybackSpeed, 5.0f);
    EXPECT_EQ(text.mBackgroundColor, Color(70.0f / 255.0f, 114.0f / 255.0f, 215.0f / 255.0f, 1.0f));
    // Centred, shadow on (height 1), nothing else.
    EXPECT_EQ(text.mFlags.mFlags, uint32_t(RenderObject_Text::eCentered | RenderObject_Text::eShadow));
    EXPECT_EQ(text.mpScene, mAgent->GetScene());

    // Made without the module file, an object keeps the constructor's values.
    RenderObject_Text* bare = mAgent->GetNode()->GetObjData<RenderObject_Text>(Symbol("bare"), true);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->mReferenceScreenSize, Vector2(800.0f, 450.0f));
    EXPECT_EQ(bare->mExtrudeX, 20.0f);
    EXPECT_EQ(bare->mShadowHeight, 2.0f);
    EXPECT_EQ(bare->mMaxLinesToDisplay, 2);
    EXPECT_EQ(bare->mPlaybackSpeed, 0.0f);
    EXPECT_EQ(bare->mBackgroundColor, Color(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(bare->mFlags.mFlags, 0u);

    // Attaching again keeps the one object.
    EXPECT_EQ(AttachText(mAgent), &text);
}

TEST_F(TextModuleTest, KeysSetTheirFieldsFlagsAndDirtiness)
{
    RenderObject_Text& text = NewText();
    struct Case {
        const char* mName;
        std::function<void()> mSet;
        std::function<bool()> mExpect;
        // Whether the key has to ask for a new layout. Shadow height, scale, render layer and
        // confine don't, while width, extrusion, minimum size, kerning, background and alignment
        // do.
        bool mDirty;
    };
    // The cases run in order on one text object and build on each other, so moving a row can
    // change its result. The first extrusion goes from the default 2 to 0 and is a change; the
    // second is clamped to 0 again and is none. The vertical bit 0x20 is still set when the
    // horizontal key gets 0x8, which gives 0x28. The vertical key then clears both of these bits
    // and writes 0x2.
    const Case cases[] = {
        {"width 0.1 is exactly 10: no wrap", [&] { SetKey(*mAgent, "Text Width", 0.1f); },
         [&] { return !text.mFlags.Test(RenderObject_Text::eWordWrap) && text.mWrapWidth == 10.0f; }, true},
        {"width 0.11 wraps", [&] { SetKey(*mAgent, "Text Width", 0.11f); },
         [&] { return text.mFlags.Test(RenderObject_Text::eWordWrap); }, true},
        {"shadow height 0.1 is on", [&] { SetKey(*mAgent, "Text Shadow Height", 0.1f); },
         [&] { return text.mFlags.Test(RenderObject_Text::eShadow) && text.mShadowHeight == 0.1f; }, false},
        {"shadow height 0.09 is off", [&] { SetKey(*mAgent, "Text Shadow Height", 0.09f); },
         [&] { return !text.mFlags.Test(RenderObject_Text::eShadow) && text.mShadowHeight == 0.09f; }, false},
        {"a negative extrusion is 0", [&] { SetKey(*mAgent, "Text Extrude X", -3.0f); },
         [&] { return text.mExtrudeX == 0.0f; }, true},
        {"the same extrusion again", [&] { SetKey(*mAgent, "Text Extrude X", -1.0f); },
         [&] { return text.mExtrudeX == 0.0f; }, false},
        {"min width in hundreds", [&] { SetKey(*mAgent, "Text Min Width", 1.5f); },
         [&] { return text.mMinWidth == 150.0f; }, true},
        {"background", [&] { SetKey(*mAgent, "Text Background", true); },
         [&] { return text.mFlags.Test(RenderObject_Text::eBackground); }, true},
        {"confine does not lay out again", [&] { SetKey(*mAgent, "Text Confine", true); },
         [&] { return text.mFlags.Test(RenderObject_Text::eConfine); }, false},
        {"horizontal None", [&] { SetKey(*mAgent, "Text Alignment Horizontal", TextAlignmentType{0}); },
         [&] { return (text.mFlags.mFlags & RenderObject_Text::eHorizontalMask) == 0; }, true},
        {"vertical bottom", [&] { SetKey(*mAgent, "Text Alignment Vertical", TextAlignmentType{0x20}); },
         [&] { return (text.mFlags.mFlags & RenderObject_Text::eVerticalMask) == 0x20; }, true},
        // The value replaces the key's bits whole, even one of the other key's.
        {"horizontal given Top", [&] { SetKey(*mAgent, "Text Alignment Horizontal", TextAlignmentType{0x8}); },
         [&] { return (text.mFlags.mFlags & 0x3F) == 0x28; }, true},
        {"vertical given Centered", [&] { SetKey(*mAgent, "Text Alignment Vertical", TextAlignmentType{0x2}); },
         [&] { return (text.mFlags.mFlags & 0x3F) == 0x2; }, true},
        {"scale", [&] { SetKey(*mAgent, "Text Scale", 3.0f); }, [&] { return text.mScale == 3.0f; }, false},
        {"render layer", [&] { SetKey(*mAgent, "Text Render Layer", int32_t(4)); },
         [&] { return text.mRenderLayer == 4; }, false},
        {"kerning", [&] { SetKey(*mAgent, "Text Kerning", 2.0f); }, [&] { return text.mKerning == 2.0f; }, true},
    };
    for (const Case& c : cases) {
        // Cleared before each key, so that the flag afterwards tells only what this key did.
        text.mbDirty = false;
        c.mSet();
        EXPECT_TRUE(c.mExpect()) << c.mName;
        EXPECT_EQ(text.mbDirty, c.mDirty) << c.mName;
    }
}

TEST_F(TextModuleTest, ANewStringResetsThePageAndTheSameStringDoesNot)
{
    RenderObject_Text& text = NewText();
    SetKey(*mAgent, "Text String", String("one"));
    // Written straight into the field because SetCurPage refuses a page the text doesn't have. The
    // odd value then shows whether the key callback touched the page.
    text.mCurPage = 3;
    text.mbDirty = false;
    SetKey(*mAgent, "Text String", String("one"));
    EXPECT_EQ(text.mCurPage, 3);
    EXPECT_FALSE(text.mbDirty);
    SetKey(*mAgent, "Text String", String("two"));
    EXPECT_EQ(text.mCurPage, 0);
    EXPECT_TRUE(text.mbDirty);
    EXPECT_EQ(text.mText, String("two"));
}

TEST_F(TextModuleTest, AlignmentNamesConvertAndAnUnknownOneKeepsTheValueWithOneLine)
{
    velmora_test::ConsoleCapture capture;
    struct Case {
        const char* mText;
        int32_t mExpected;
    };
    // The values are single bits, with horizontal ones in 1, 2 and 4 and vertical ones in 8, 16
    // and 32, so one of each can be combined in the flags. Names are case sensitive: "centered"
    // isn't known, and its 0 is simply the untouched initial value.
    const Case cases[] = {{"Centered", 2}, {"Left Justified", 1}, {"Right Justified", 4}, {"Top", 8}, {"Middle", 16},
                          {"Bottom", 32},  {"None", 0},           {"centered", 0}};
    for (const Case& c : cases) {
        TextAlignmentType value;
        String name(c.mText);
        // The operation reports success even for the unknown name. A caller that must know whether
        // the name was accepted has to use FromString, which returns false.
        EXPECT_EQ(PerformMetaOperation(&value, GetMetaClassDescription<TextAlignmentType>(), nullptr, eMetaOpFromString,
                                       nullptr, &name),
                  eMetaOp_Succeed)
            << c.mText;
        EXPECT_EQ(value.mAlignmentType, c.mExpected) << c.mText;
    }
    TextAlignmentType kept{TextAlignmentType::eBottom};
    EXPECT_FALSE(kept.FromString("Sideways"));
    EXPECT_EQ(kept.mAlignmentType, TextAlignmentType::eBottom);
    // Only the two unknown names print a line. "None" is a known name and gives 0 silently.
    const std::vector<ConsoleLine> expected = {
        {0, "", "Attempt to set unknown text alignment type \"centered\""},
        {0, "", "Attempt to set unknown text alignment type \"Sideways\""},
    };
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(TextModuleTest, TheInstalledRowAttachesTheModuleAndDestructionDropsTheCallbacks)
{
    Scene& scene = NewScene("Title.scene");
    // The row is installed just for the attach, and AttachModules is called instead of AttachText,
    // so the test goes through the module table. An object already attached outlives the
    // uninstall.
    InstallRenderObjects();
    Ptr<Agent> agent = MakeModuleAgent(scene, "caption", {AgentModules::eText});
    AgentModules::AttachModules(agent);
    UninstallRenderObjects();
    RenderObject_Text* text = ModuleOf<RenderObject_Text>(*agent);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(scene.GetRenderObjects().Contains(text));
    EXPECT_TRUE(GuardedKeyCallback::HasCallbacksGuardedBy(static_cast<KeyCallbackTarget*>(text)));
    // The callbacks are keyed by the address of the KeyCallbackTarget base, which can differ from
    // the object's own address, hence the cast. It is taken before the object is removed and is
    // afterwards only compared, never dereferenced.
    const void* guard = static_cast<KeyCallbackTarget*>(text);
    agent->GetNode()->RemoveObjData<RenderObject_Text>(Symbol());
    EXPECT_FALSE(GuardedKeyCallback::HasCallbacksGuardedBy(guard));
    // A callback left behind would write into the destroyed object here.
    SetKey(*agent, "Text String", String("after"));
}

// The dialogs' handle types live above this library: a property-set handle
// stands in for them, so only a value of that type names a dialog.
MetaClassDescription* StandInDialogHandle()
{
    return GetMetaClassDescription<Handle<PropertySet>>();
}

// A node-graph dialog "hall.dlog" whose text node "greeting" has the words
// below (the dialogs strip the bracketed sections before handing them over).
class FakeDlgTexts : public TextDlgSeam {
public:
    bool GetDlgNodeText(const String& dlgFile, const String& nodeName, String& out) override
    {
        // Both names must match. For anything else the result is false and out is left alone,
        // which lets the caller keep its present text.
        if (dlgFile != String("hall.dlog") || nodeName != String("greeting"))
            return false;
        out = String("Welcome to the hall");
        return true;
    }
    // The module compares the type of the value in the key with this description, and takes the
    // file name only from a handle of that type.
    MetaClassDescription* GetDlgHandleDescription() override { return StandInDialogHandle(); }
};

// A classic dialog "signs.dlg", loaded, with the free text "door".
class FakeDialogTexts : public TextDialogSeam {
public:
    // The classic dialog has to be loaded before its text is used, so this fake answers that
    // question for its one file only.
    bool IsDialogResourceLoaded(const String& dialogFile) override { return dialogFile == String("signs.dlg"); }
    bool GetDialogText(const String& dialogFile, const String& textName, String& out) override
    {
        if (dialogFile != String("signs.dlg") || textName != String("door"))
            return false;
        out = String("Keep out");
        return true;
    }
    MetaClassDescription* GetDialogHandleDescription() override { return StandInDialogHandle(); }
};

class TextDialogSourceTest : public TextModuleTest {
protected:
    RenderObject_Text& NewCaption()
    {
        RenderObject_Text& text = NewText();
        // The caption needs a font, since without one the layout builds no glyph positions for the
        // tests to look at.
        text.SetFont(Handle<Font>(Cache().AddObject<Font>("caption.font", text_test::MakeFont())));
        // Set through the key rather than SetText, so that the property and the object's text both
        // start as "own words" and can be compared later.
        SetKey(*mAgent, "Text String", String("own words"));
        return text;
    }
};

TEST_F(TextDialogSourceTest, TheNodeGraphKeysNameAGreetingWhoseWordsReplaceTheText)
{
    FakeDlgTexts dialogs;
    // The fake is declared before the seam that points to it. Locals are destroyed in reverse
    // order, so the seam is taken out while the fake still exists.
    ScopedSeam<TextDlgSeam> install(&dialogs);
    RenderObject_Text& text = NewCaption();
    text.mbDirty = false;
    SetKey(*mAgent, "Text Dialog 2.0 File", Handle<PropertySet>(String("hall.dlog")));
    EXPECT_EQ(text.mDlgFile, String("hall.dlog"));
    EXPECT_TRUE(text.mbDirty);
    // Cleared again to show that writing the same dialog a second time is no change and asks for
    // no layout.
    text.mbDirty = false;
    SetKey(*mAgent, "Text Dialog 2.0 File", Handle<PropertySet>(String("hall.dlog")));
    EXPECT_FALSE(text.mbDirty) << "the same dialog again";

    // Without a node name the text keeps its own.
    text.Layout();
    EXPECT_EQ(text.mText, String("own words"));
    SetKey(*mAgent, "Text Dialog 2.0 Node Name", String("greeting"));
    EXPECT_TRUE(text.mbDirty);
    // Setting the node name only marks the text dirty. The words are looked up during Layout, so
    // mText still holds the old string until then.
    text.Layout();
    EXPECT_EQ(text.mText, String("Welcome to the hall"));
    EXPECT_GT(text.GetGlyphPositions().size(), 0u);
    // The key keeps what the game set.
    const String* key = mAgent->GetAgentProps()->GetKeyValuePtr<String>(Symbol("Text String"), true);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*key, String("own words"));

    // A node that is not a text node of the dialog leaves the text as it was.
    SetKey(*mAgent, "Text Dialog 2.0 Node Name", String("farewell"));
    text.Layout();
    // The failed lookup falls back to the text last shown, not to the string in the key.
    EXPECT_EQ(text.mText, String("Welcome to the hall"));

    // An empty handle names no dialog.
    SetKey(*mAgent, "Text Dialog 2.0 File", Handle<PropertySet>());
    EXPECT_EQ(text.mDlgFile, String());
}

TEST_F(TextDialogSourceTest, AHandleOfAnotherTypeNamesNoDialog)
{
    FakeDlgTexts dialogs;
    ScopedSeam<TextDlgSeam> install(&dialogs);
    RenderObject_Text& text = NewCaption();
    // The file name is the one the fake knows, so only the handle's type can be the reason that no
    // dialog is named.
    SetKey(*mAgent, "Text Dialog 2.0 File", Handle<Font>(String("hall.dlog")));
    SetKey(*mAgent, "Text Dialog 2.0 Node Name", String("greeting"));
    EXPECT_EQ(text.mDlgFile, String());
    text.Layout();
    EXPECT_EQ(text.mText, String("own words"));
}

// With the stand-ins the dialogs give no handle type and no words.
TEST_F(TextDialogSourceTest, WithTheStandInsTheCaptionKeepsItsOwnText)
{
    // No ScopedSeam is made in this test, so there is no handle type to match and neither file
    // field is filled, even though all four dialog keys are set.
    RenderObject_Text& text = NewCaption();
    SetKey(*mAgent, "Text Dialog 2.0 File", Handle<PropertySet>(String("hall.dlog")));
    SetKey(*mAgent, "Text Dialog 2.0 Node Name", String("greeting"));
    SetKey(*mAgent, "Text Dialog File", Handle<PropertySet>(String("signs.dlg")));
    SetKey(*mAgent, "Text Dialog Text Resource", String("door"));
    EXPECT_EQ(text.mDlgFile, String());
    EXPECT_EQ(text.mDialogFile, String());
    text.Layout();
    EXPECT_EQ(text.mText, String("own words"));
}

// A loaded classic dialog wins over the node graph.
TEST_F(TextDialogSourceTest, TheClassicDialogKeyNamesAFreeTextThatComesFirst)
{
    FakeDlgTexts graph;
    FakeDialogTexts classic;
    ScopedSeam<TextDlgSeam> installGraph(&graph);
    ScopedSeam<TextDialogSeam> installClassic(&classic);
    RenderObject_Text& text = NewCaption();
    // The node-graph source is complete before the classic one is named. Either could supply
    // words, so the final text shows which of them is asked first.
    SetKey(*mAgent, "Text Dialog 2.0 File", Handle<PropertySet>(String("hall.dlog")));
    SetKey(*mAgent, "Text Dialog 2.0 Node Name", String("greeting"));
    text.mbDirty = false;
    SetKey(*mAgent, "Text Dialog File", Handle<PropertySet>(String("signs.dlg")));
    EXPECT_EQ(text.mDialogFile, String("signs.dlg"));
    EXPECT_TRUE(text.mbDirty);
    // The file alone isn't enough: the classic dialog is asked for a free text by this name, and
    // "door" is the one the fake knows.
    SetKey(*mAgent, "Text Dialog Text Resource", String("door"));
    text.Layout();
    EXPECT_EQ(text.mText, String("Keep out"));
}

} // namespace

namespace {

// A camera that keeps the last world point it projected.
class AnchorCamera : public text_test::PointCamera {
public:
    Vector3 WorldToScreen(const Vector3& world) override
    {
        // Records the point and returns the fixed screen position, so the test sees the anchor
        // without any projection maths. Each call overwrites the last, so a test reads it right
        // after BuildDrawItems.
        mAnchor = world;
        return mScreen;
    }
    Vector3 mAnchor;
};

// On a selectable agent the anchor moves to the side of the selection box
// the alignment names; middle and centred text stays at the box's centre.
TEST_F(TextModuleTest, TextOnASelectableAgentIsAnchoredToTheSideOfItsBox)
{
    Scene& scene = NewScene("Title.scene");
    mAgent = MakeModuleAgent(scene, "sign", {AgentModules::eText, AgentModules::eSelectable});
    // The Selectable is attached before the text, and its box is filled in by hand below, so the
    // expected anchors depend on nothing but these numbers.
    Selectable::AttachToAgent(mAgent, ModuleFile(AgentModules::eSelectable));
    RenderObject_Text* text = AttachText(mAgent);
    ASSERT_NE(text, nullptr);
    Selectable* selectable = mAgent->GetNode()->GetObjData<Selectable>(Symbol(), false);
    ASSERT_NE(selectable, nullptr);
    // The box runs from (-2, 1, -1) to (4, 5, 3), so its centre is (1, 3, 1). The sides differ on
    // every axis, so a mixed-up side or axis would show in the result.
    selectable->mBoundingBox = BoundingBox(Vector3(-2.0f, 1.0f, -1.0f), Vector3(4.0f, 5.0f, 3.0f));
    text->SetFont(Handle<Font>(Cache().AddObject<Font>("sign.font", text_test::MakeFont())));
    text->SetText(String("ab"));

    using RO = RenderObject_Text;
    // The vertical bits set only y: 5 for top, 3 for middle, 1 for bottom, and 0 if there is none.
    // Only with eConfine do the horizontal bits count: x becomes -2, 1 or 4 and z the centre's 1,
    // while without it both stay 0. Middle, centred and confined together give the box's centre.
    const struct {
        uint32_t mFlags;
        Vector3 mAnchor;
    } cases[] = {
        {RO::eLeftJustified | RO::eTop, Vector3(0.0f, 5.0f, 0.0f)},
        {RO::eLeftJustified | RO::eMiddle, Vector3(0.0f, 3.0f, 0.0f)},
        {RO::eLeftJustified | RO::eBottom, Vector3(0.0f, 1.0f, 0.0f)},
        {RO::eLeftJustified | RO::eConfine, Vector3(-2.0f, 0.0f, 1.0f)},
        {RO::eCentered | RO::eConfine, Vector3(1.0f, 0.0f, 1.0f)},
        {RO::eRightJustified | RO::eConfine, Vector3(4.0f, 0.0f, 1.0f)},
        {RO::eCentered | RO::eMiddle | RO::eConfine, Vector3(1.0f, 3.0f, 1.0f)},
    };
    AnchorCamera camera;
    for (const auto& c : cases) {
        text->mFlags.mFlags = c.mFlags;
        text->Layout();
        std::vector<TextDrawItem> items;
        text->BuildDrawItems(camera, Rect{0, 0, 800, 600}, items);
        EXPECT_FALSE(items.empty()) << std::hex << c.mFlags;
        EXPECT_EQ(camera.mAnchor, c.mAnchor) << std::hex << c.mFlags;
    }
}

} // namespace

// The description lists the agent second, through the shared pointer
// description, at the object's own agent field.
TEST_F(TextModuleTest, TheDescriptionListsItsTwelveMembersInOrder)
{
    MetaClassDescription* type = GetMetaClassDescription<RenderObject_Text>();
    std::vector<std::string> names;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.emplace_back(m->mName);
    // The order is compared as well as the names, so a member added or moved in the description
    // fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"mFlags", "mpAgent", "mhFont", "mbDraw", "mText", "mScale",
                                               "mScaleNonProportional", "mColor", "mShadowColor", "mbWorldSpaceZ",
                                               "mTextAlphaScale", "mBackgroundAlphaScale"}));
    EXPECT_EQ(type->mExtension, nullptr);
    EXPECT_EQ(type->mFirstOperation, nullptr);
    MetaMemberDescription* agent = type->FindMember(String("mpAgent"));
    ASSERT_NE(agent, nullptr);
    // The member is described as a pointer to the base type, not to Agent, so code that walks the
    // description can't learn the agent's type from it.
    EXPECT_EQ(agent->GetMemberTypeDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    RenderObject_Text& text = NewText();
    // Adding the offset to the object's address must land on its mpAgent field. It is checked on a
    // live object because the description reads and writes members through that same sum.
    EXPECT_EQ(reinterpret_cast<const char*>(&text) + agent->mOffset, reinterpret_cast<const char*>(&text.mpAgent));
}
