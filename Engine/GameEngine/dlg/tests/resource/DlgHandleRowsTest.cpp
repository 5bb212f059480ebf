/*
 * Checks how a dialog handle behaves in the places that use it: type descriptions found by name,
 * keyframe samples, script arguments and the text module's property file. Each test stands alone
 * and asks the type registry, the Lua reader or the property reader directly. ReadTextModule is
 * the one shared helper. The last test calls it once before and once after an engine install
 * object exists, and compares the two property sets, so the order of those three steps is what it
 * tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/singles/SingleValue.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "lauxlib.h"
#include "lua.h"
#include "meta/MetaOperationId.h"
#include "meta/MetaSerialize.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "resource/tests/MountedCacheTest.h"
#include "script/values/HandleFromLuaArg.h"

namespace dlg_test {
namespace {

class DlgHandleRowsTest : public MountedCacheTest<EngineLibrary::eDlg> {
protected:
    // The text module's file as the schema writer leaves it.
    bool ReadTextModule(PropertySet& set)
    {
        // Runs ahead of every open, so both reads in the last test start from a fresh call and do
        // not reuse the earlier file handle or stream.
        RenderObject_Text::CreateModuleProps();
        MetaStream stream;
        if (!stream.Open(FolderFile("Properties\\Modules\\module_text.prop"), MetaStream::eMetaStream_Read))
            return false;
        // Any result other than eMetaOp_Fail counts as a read. The answer is kept in a local so
        // that the stream is closed on both outcomes.
        const bool read = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                               &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
        stream.Close();
        return read;
    }
};

// What the dialog's type registration builds for its handle, found by name
// as a stream's header or a property set would look it up.
TEST_F(DlgHandleRowsTest, TheHandleIsMixedKeyedAndComputedLikeOtherResourceHandles)
{
    struct Case {
        const char* typeName;
        // An empty list still tests something: CompressedKeys<Handle<Dlg>> has no operation to
        // check, but its name must resolve.
        std::vector<int> operations;
    };
    const Case cases[] = {
        {"Handle<Dlg>", {eMetaOpCreateAnimationMixer, eMetaOpCreateComputedValue}},
        {"KeyframedValue<Handle<Dlg>>", {eMetaOpSerialize}},
        {"CompressedKeys<Handle<Dlg>>", {}},
        {"SingleValue<Handle<Dlg>>", {eMetaOpSerialize}},
        {"DCArray<KeyframedValue<Handle<Dlg>>::Sample>",
         {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence, eMetaOpFromString, eMetaOpToString}},
    };
    for (const Case& c : cases) {
        MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(c.typeName));
        // A missing type ends the test here, because the loop below calls through the pointer. A
        // missing operation is only recorded, so one run reports each gap of a type.
        ASSERT_NE(type, nullptr) << c.typeName;
        for (int op : c.operations)
            EXPECT_NE(type->GetOperation(op), nullptr) << c.typeName << ", operation " << op;
    }
    // Pointers are compared: the name and the template must lead to the same description object,
    // not to two with equal contents.
    EXPECT_EQ(MetaClassDescription::FindByTypeName(String("DCArray<KeyframedValue<Handle<Dlg>>::Sample>")),
              (GetMetaClassDescription<DCArray<KeyframedValue<Handle<Dlg>>::Sample>>()));
}

// The keys' array: the plain array with its element's description, and a key
// holds its dialog by the handle's binding.
TEST_F(DlgHandleRowsTest, TheKeyArrayDescribesItsSamplesAndAKeyCopiesItsBinding)
{
    MetaClassDescription* array = GetMetaClassDescription<DCArray<KeyframedValue<Handle<Dlg>>::Sample>>();
    std::vector<std::string> members;
    for (MetaMemberDescription* m = array->mFirstMember; m; m = m->mNext)
        members.push_back(m->mName);
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_EQ(members, (std::vector<std::string>{"Baseclass_ContainerInterface", "mSize", "mCapacity"}));
    EXPECT_EQ(array->mFlags & 0x100, 0x100u);

    KeyframedValue<Handle<Dlg>>::Sample key;
    EXPECT_TRUE(key.mValue.GetObjectName().empty());
    key.mValue = Handle<Dlg>("scene_a.dlog");
    DCArray<KeyframedValue<Handle<Dlg>>::Sample> keys;
    keys.Add(key);
    keys.Add(key);
    // Equal info pointers show that the copied sample is bound to the same entry as the original,
    // beyond merely carrying an equal name.
    EXPECT_EQ(keys[1].mValue.GetHandleObjectInfo(), key.mValue.GetHandleObjectInfo());
    EXPECT_EQ(keys[1].mValue.GetObjectName(), "scene_a.dlog");
}

// The script reader forces "dlog" onto a name and refuses anything else.
TEST_F(DlgHandleRowsTest, AScriptNameReadsAsTheDialogOfThatName)
{
    {
        // This dialog is destroyed at the end of the block, so the object the handle yields later
        // cannot be this one.
        Dlg dlg;
        dlg.mName = "scene_a.dlog";
        DlgGraphBuilder(dlg).EveryKind();
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("scene_a.dlog"), &dlg, GetMetaClassDescription<Dlg>()));
    }
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushstring(L, "scene_a.lua"); // 1
    lua_pushstring(L, "scene_a");     // 2
    lua_newtable(L);                  // 3
    lua_pushnil(L);                   // 4
    const Handle<Dlg> byName = GetHandleFromLuaArg<Dlg>(L, 1);
    // The extension is replaced, not appended: "scene_a.lua" becomes "scene_a.dlog". The bare
    // "scene_a" at index 2 must end at the same binding.
    EXPECT_EQ(byName.GetObjectName(), "scene_a.dlog");
    ASSERT_NE(byName.GetObject(), nullptr);
    EXPECT_EQ(byName.GetObject()->mName, "scene_a.dlog");
    EXPECT_EQ(GetHandleFromLuaArg<Dlg>(L, 2).GetHandleObjectInfo(), byName.GetHandleObjectInfo());
    // A table and a nil both give a handle with no binding at all, which differs from a handle
    // bound to an empty name.
    EXPECT_EQ(GetHandleFromLuaArg<Dlg>(L, 3).GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(GetHandleFromLuaArg<Dlg>(L, 4).GetHandleObjectInfo(), nullptr);
    // Four values were pushed and four must remain: the reader may not pop its argument or leave
    // extras behind.
    EXPECT_EQ(lua_gettop(L), 4);
    lua_close(L);
}

// The dialogs give the text module its dialog file key, an empty handle.
TEST_F(DlgHandleRowsTest, TheTextModuleFileHoldsTheDialogFileKeyOnceTheDialogsAreInstalled)
{
    const Symbol key("Text Dialog 2.0 File");
    PropertySet before;
    ASSERT_TRUE(ReadTextModule(before));
    EXPECT_FALSE(before.ExistKey(key, false));

    EngineInstallWithTypes<EngineLibrary::eDlg> engine;
    PropertySet after;
    ASSERT_TRUE(ReadTextModule(after));
    // Exactly one key more, so the install adds the dialog file key and no other.
    EXPECT_EQ(after.GetNumKeys(false), before.GetNumKeys(false) + 1);
    // Starts out bound to a name, so the null info checked below can only come from the value read
    // out of the set.
    Handle<Dlg> file("stale.dlog");
    ASSERT_TRUE(after.GetKeyValue<Handle<Dlg>>(key, file, 0));
    EXPECT_EQ(file.GetHandleObjectInfo(), nullptr);
}

} // namespace
} // namespace dlg_test
