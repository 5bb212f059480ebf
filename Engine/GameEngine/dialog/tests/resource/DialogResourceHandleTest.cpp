/*
 * Tests a dialog resource as a serialized file, as a handle and as a source of lines for text
 * objects. The cases that need a resource write signs.dlg into the mounted folder with WriteSigns,
 * then reach it by name through a script argument or TextDialogSeam. For the lines themselves
 * FakeLines takes the place of the language database, so a text's language id decides what it
 * reads as. The text module case instead reads one properties file before and after the dialog
 * library is installed. Cache and handle infos are shared between the steps of a case, and
 * TearDown clears them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animvalues/keyframes/KeyframedValue.h"
#include "dialog/resource/DialogResource.h"
#include "lauxlib.h"
#include "lua.h"
#include "meta/MetaOperationId.h"
#include "meta/MetaSerialize.h"
#include "renderobjects/seams/TextDialogSeam.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "resource/HandleObjectInfo.h"
#include "resource/tests/MountedCacheTest.h"
#include "script/values/HandleFromLuaArg.h"
#include "shell/seams/LocalizationSeam.h"

namespace dialog_test {
namespace {

// Lines of a language database: 201 plain, 202 with bracketed sections.
class FakeLines : public LocalizationSeam {
public:
    // Any id but 201 and 202 is refused before the outputs are touched. The text named Blank holds
    // id 7 and so has no line.
    bool GetLanguageResource(int id, String& prefix, String& text, bool& shared) override
    {
        if (id != 201 && id != 202)
            return false;
        prefix = "SIGN";
        // The second line mixes a square section, a curly section in mid-sentence and a trailing
        // space. What must be left of it is "The old hall", with single spaces and none at either
        // end.
        text = id == 201 ? "Keep out" : "[title] The old {aside}hall ";
        shared = false;
        return true;
    }
};

class DialogResourceHandleTest : public MountedCacheTest<EngineLibrary::eDialog> {
protected:
    void TearDown() override
    {
        // The cache is flushed while the base fixture is still set up. Handle infos go last, after
        // the flush and the base teardown have let go of what they held.
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    // Saves three free texts whose language ids cover the three outcomes: 201 a plain line, 202 a
    // line with sections, 7 no line at all. NewText stores a text in the resource's table and
    // returns its id; adding that id to mTexts is what lists it.
    void WriteSigns(const char* name)
    {
        DialogResource resource;
        Ptr<DialogText> sign, plaque, unlisted;
        resource.mTexts.Add(resource.NewText(&sign, "Sign"));
        sign->mLangResProxy.mLangID = 201;
        resource.mTexts.Add(resource.NewText(&plaque, "Plaque"));
        plaque->mLangResProxy.mLangID = 202;
        resource.mTexts.Add(resource.NewText(&unlisted, "Blank"));
        unlisted->mLangResProxy.mLangID = 7;
        // ASSERT_TRUE returns from the enclosing function without a value, so this helper has to
        // stay void.
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile(name), &resource, GetMetaClassDescription<DialogResource>()));
    }

    // The module's properties are created again before each read. Two calls in one case can
    // therefore differ by what was installed between them.
    bool ReadTextModule(PropertySet& set)
    {
        RenderObject_Text::CreateModuleProps();
        MetaStream stream;
        if (!stream.Open(FolderFile("Properties\\Modules\\module_text.prop"), MetaStream::eMetaStream_Read))
            return false;
        // The result is kept rather than returned at once, so that the stream is closed after a
        // failed read too.
        const bool read = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                               &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
        stream.Close();
        return read;
    }
};

TEST_F(DialogResourceHandleTest, TheHandleIsMixedKeyedAndComputedLikeOtherResourceHandles)
{
    struct Case {
        const char* typeName;
        std::vector<int> operations;
    };
    const Case cases[] = {
        {"DialogResource", {eMetaOpSerialize, eMetaOpSetObjectName}},
        {"DialogText", {eMetaOpFour}},
        {"Handle<DialogResource>", {eMetaOpCreateAnimationMixer, eMetaOpCreateComputedValue}},
        {"KeyframedValue<Handle<DialogResource>>", {eMetaOpSerialize}},
        {"DCArray<KeyframedValue<Handle<DialogResource>>::Sample>", {eMetaOpSerialize, eMetaOpObjectState}},
    };
    for (const Case& c : cases) {
        MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(c.typeName));
        // This must stop the case on a null type, because the inner loop dereferences it. A
        // missing operation is merely recorded, and the remaining ones are still checked.
        ASSERT_NE(type, nullptr) << c.typeName;
        for (int op : c.operations)
            EXPECT_NE(type->GetOperation(op), nullptr) << c.typeName << ", operation " << op;
    }
    EXPECT_STREQ(GetMetaClassDescription<DialogResource>()->mExtension, "dlg");
}

// The script reader forces "dlg" onto a name and refuses anything else.
TEST_F(DialogResourceHandleTest, AScriptNameReadsAsTheResourceOfThatName)
{
    WriteSigns("signs.dlg");
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    // Index 1 carries another extension, index 2 has none and index 3 is not a string. The first
    // two must both end at signs.dlg, the table at an empty handle.
    lua_pushstring(L, "signs.lua"); // 1
    lua_pushstring(L, "signs");     // 2
    lua_newtable(L);                // 3
    const Handle<DialogResource> byName = GetHandleFromLuaArg<DialogResource>(L, 1);
    EXPECT_EQ(byName.GetObjectName(), "signs.dlg");
    ASSERT_NE(byName.GetObject(), nullptr);
    EXPECT_EQ(byName.GetObject()->GetResourceName(), "signs.dlg");
    // Comparing the object infos shows that both spellings lead to one shared entry, which equal
    // names alone would not prove.
    EXPECT_EQ(GetHandleFromLuaArg<DialogResource>(L, 2).GetHandleObjectInfo(), byName.GetHandleObjectInfo());
    EXPECT_EQ(GetHandleFromLuaArg<DialogResource>(L, 3).GetHandleObjectInfo(), nullptr);
    // Three values were pushed and three remain, so the reader leaves the script stack balanced.
    EXPECT_EQ(lua_gettop(L), 3);
    lua_close(L);
}

// Acceptance: a text object naming a free text of a loaded resource gets the
// text's line, bracketed sections removed.
TEST_F(DialogResourceHandleTest, ATextObjectTakesAFreeTextsLineWithoutItsBracketedSections)
{
    WriteSigns("signs.dlg");
    EngineInstallWithTypes<EngineLibrary::eDialog> engine;
    FakeLines lines;
    ScopedSeam<LocalizationSeam> localization(&lines);
    TextDialogSeam& dialogs = TextDialogSeam::Get();
    EXPECT_FALSE(dialogs.IsDialogResourceLoaded("missing.dlg"));
    EXPECT_FALSE(dialogs.IsDialogResourceLoaded(String()));
    // Nothing in this case loads signs.dlg beforehand; it was just written to the folder. Asking
    // by name is enough to get a true answer.
    ASSERT_TRUE(dialogs.IsDialogResourceLoaded("signs.dlg"));
    String text = "before";
    // The text was stored as "Plaque", so this lookup also shows that case is ignored.
    ASSERT_TRUE(dialogs.GetDialogText("signs.dlg", "PLAQUE", text));
    EXPECT_EQ(text, "The old hall");
    ASSERT_TRUE(dialogs.GetDialogText("signs.dlg", "sign", text));
    EXPECT_EQ(text, "Keep out");
    // A text whose line the database lacks reads as empty; an unknown name
    // is no text at all.
    ASSERT_TRUE(dialogs.GetDialogText("signs.dlg", "Blank", text));
    // The variable still held "Keep out" from the previous call, so an empty result proves that it
    // was overwritten.
    EXPECT_TRUE(text.empty());
    text = "kept";
    EXPECT_FALSE(dialogs.GetDialogText("signs.dlg", "Door", text));
    EXPECT_EQ(text, "kept");
}

// The classic dialogs give the text module its dialog file key, an empty
// handle.
TEST_F(DialogResourceHandleTest, TheTextModuleFileHoldsTheDialogFileKeyOnceTheDialogsAreInstalled)
{
    const Symbol key("Text Dialog File");
    PropertySet before;
    ASSERT_TRUE(ReadTextModule(before));
    EXPECT_FALSE(before.ExistKey(key, false));

    EngineInstallWithTypes<EngineLibrary::eDialog> engine;
    PropertySet after;
    ASSERT_TRUE(ReadTextModule(after));
    // Starts out naming a resource, so that the null object info below can only come from the
    // value read from the property set.
    Handle<DialogResource> file("stale.dlg");
    ASSERT_TRUE(after.GetKeyValue<Handle<DialogResource>>(key, file, 0));
    EXPECT_EQ(file.GetHandleObjectInfo(), nullptr);
}

} // namespace
} // namespace dialog_test
