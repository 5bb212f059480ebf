/*
 * Checks the conversion between Lua values and the typed keys of a property set, in both
 * directions. The fixture builds two sets with known keys; a test puts a Lua value on the stack,
 * calls a ScriptManager function on a set or a handle, then compares the stored key, the stack
 * height and the captured log lines. The last test goes through script syntax instead, where
 * reading or writing a field of a handle's table ends in the same keys. The log capture is shared
 * by all steps of a test, so it is cleared wherever earlier lines would mix with the ones
 * compared.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "containers/DCArray.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "script/tests/ValueBridgeTestSupport.h"

namespace script_test {
namespace {

// An engine object with a text form, as an agent has.
using Named = WithTextForm<"ScriptTest::Named", "Guybrush">;

// "<type> <value>" of the key as the set holds it (parents searched).
std::string Stored(PropertySet& set, const char* key)
{
    // The value comes back as an untyped pointer, so each cast below is made only after the key's
    // description has matched. A key that changed its type is therefore printed under its new
    // type, which lets the tests see the change.
    MetaClassDescription* type = set.GetKeyMetaClassDescription(Symbol(key));
    void* value = set.GetBlindKeyValue(Symbol(key), true);
    // This must come before any use of the value pointer: a key without a type has nothing to
    // read.
    if (!type)
        return "(none)";
    const std::string name = type->GetTypeName().ToStdString();
    char buffer[32];
    // Descriptions are compared by address, one per type. %g drops trailing zeros, so 3.5f gives
    // "float 3.5" and 1.0f gives "float 1".
    if (type == GetMetaClassDescription<float>()) {
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(*static_cast<float*>(value)));
        return name + " " + buffer;
    }
    if (type == GetMetaClassDescription<int>())
        return name + " " + std::to_string(*static_cast<int*>(value));
    if (type == GetMetaClassDescription<bool>())
        return name + (*static_cast<bool*>(value) ? " true" : " false");
    if (type == GetMetaClassDescription<String>())
        return name + " " + static_cast<String*>(value)->ToStdString();
    if (type == GetMetaClassDescription<Vector3>())
        return name + " " + Text(*static_cast<Vector3*>(value));
    if (type == GetMetaClassDescription<Quaternion>())
        return name + " " + Text(*static_cast<Quaternion*>(value));
    if (type == GetMetaClassDescription<Color>())
        return name + " " + Text(*static_cast<Color*>(value));
    // Handles are recognised by a flag and not by one description, so this branch serves a handle
    // to any type. An empty handle leaves the type name and the space, as in the expected text
    // "Handle<PropertySet> ".
    if (type->mFlags & eMetaClass_Handle)
        return name + " " + static_cast<HandleBase*>(value)->GetObjectName().ToStdString();
    return name;
}

// Fixture with one set that has a key for each tested type, and a second set that serves as a
// handle value and as a target for script arithmetic.
class PropertyValueTest : public ValueBridgeTest {
protected:
    void SetUp() override
    {
        ValueBridgeTest::SetUp();
        mpSet = &NewSet("test.prop");
        mpOther = &NewSet("other.prop");
        mpOther->SetKeyValue(Symbol("score"), 10, true);
        ResetKeys();
        // The cache notes the sets' first changes; those lines are not ours.
        mCapture.Clear();
    }

    // Puts each key back to its start value. The conversion test calls it before every row,
    // because rows share keys: "f" holds 3 after the row with '3', and the later nil row can
    // expect "float 1" only because of the reset.
    void ResetKeys()
    {
        PropertySet& set = *mpSet;
        set.SetKeyValue(Symbol("f"), 1.0f, true);
        set.SetKeyValue(Symbol("i"), 1, true);
        set.SetKeyValue(Symbol("s"), String("x"), true);
        set.SetKeyValue(Symbol("b"), false, true);
        set.SetKeyValue(Symbol("q"), Quaternion(0, 0, 0, 1), true);
        set.SetKeyValue(Symbol("v"), Vector3(), true);
        set.SetKeyValue(Symbol("c"), Color(), true);
        set.SetKeyValue(Symbol("h"), Handle<PropertySet>(), true);
        // Delivers the changes made above at once, so that they are not still pending when a test
        // adds a key callback and lists what it receives.
        PropertySet::UpdateAllPendingCallbacks();
    }

    PropertySet* mpSet = nullptr;
    PropertySet* mpOther = nullptr;
    // Held by the fixture, so it outlives the twin scripts get of it: the
    // script objects go at tear-down, before the fixture's members.
    Named mNamed;
};

// Runs a table of writes. Each row names a key, a Lua expression, the text Stored must give
// afterwards and the error line, if one is due.
TEST_F(PropertyValueTest, WritesConvertToTheKeysType)
{
    ScriptManager::GetOrCreateScriptObject(&mNamed, GetMetaClassDescription<Named>())->PushToLua(L(), false);
    SetGlobal("named");
    ScriptManager::PushHandle(L(), mpOther->GetHandle());
    SetGlobal("other");
    // The expected quaternion is made with the type's own FromString instead of being written out,
    // so the row asks only that text from a script ends in the same value as that call.
    Quaternion fromText(0, 0, 0, 1);
    fromText.FromString(String("1,2,3,4"));
    const std::string unsupported = " Property value not a supported type!";

    // Numbers written to an int lose their fraction toward zero (-2.7 gives -2) and stop at the
    // int limit (1e10 gives 2147483647). A boolean turns the int key into a bool key. A bool key
    // takes 'true' as true but '3' as false. Nil, a function and a coroutine leave the float at 1
    // without a message, while a table the type cannot take leaves the value and logs an error.
    const struct {
        const char* mpKey;
        const char* mpValue;
        std::string mStored;
        const char* mpError; // on "ScriptError"
    } cases[] = {
        {"f", "3.5", "float 3.5", nullptr},
        {"i", "-2.7", "int -2", nullptr},
        {"i", "1e10", "int 2147483647", nullptr},
        {"s", "12", "String 12", nullptr},
        {"f", "'3'", "float 3", nullptr},
        {"i", "' 7 '", "int 7", nullptr},
        {"b", "'3'", "bool false", nullptr},
        {"b", "'true'", "bool true", nullptr},
        {"i", "true", "bool true", nullptr},
        {"v", "12", "Vector3 0 0 0", nullptr},
        {"q", "{x = 1}", "Quaternion 0 0 0 1", unsupported.c_str()},
        {"q", "'1,2,3,4'", "Quaternion " + Text(fromText), nullptr},
        {"v", "{x = 1, y = 2, z = 3}", "Vector3 1 2 3", nullptr},
        {"c", "{r = 1}", "Color 1 0 0 0", nullptr},
        {"s", "{}", "String x", unsupported.c_str()},
        {"s", "named", "String Guybrush", nullptr},
        {"h", "other", "Handle<PropertySet> other.prop", nullptr},
        {"h", "{}", "Handle<PropertySet> ", nullptr},
        {"f", "nil", "float 1", nullptr},
        {"f", "print", "float 1", nullptr},
        {"f", "coroutine.create(function() end)", "float 1", nullptr},
    };
    for (const auto& c : cases) {
        ResetKeys();
        // Starts each row with an empty stack, so the height of 1 checked after the write means
        // that the value is still there and nothing was added.
        lua_settop(L(), 0);
        PushValue(c.mpValue);
        // Cleared after the reset and the push, so only lines from the write itself are compared.
        mCapture.Clear();
        ScriptManager::SetPropertyValueFromLua(L(), mpSet, Symbol(c.mpKey), -1);
        const std::string label = std::string(c.mpKey) + " = " + c.mpValue;
        EXPECT_EQ(Stored(*mpSet, c.mpKey), c.mStored) << label;
        EXPECT_EQ(lua_gettop(L()), 1) << label;
        Lines expected = c.mpError ? Lines{{0, "ScriptError", c.mpError}} : Lines{};
        // The table reader's own line comes first for a plain table on a handle key.
        if (std::string(c.mpKey) == "h" && std::string(c.mpValue) == "{}")
            expected = {{0, "ScriptError", ": Parameter at index 1 is not a valid Z6 object! (no script object)"}};
        EXPECT_EQ(mCapture.Lines(), expected) << label;
    }
    lua_settop(L(), 0);
}

TEST_F(PropertyValueTest, OnlyExistingKeysAreWritten)
{
    // One value at index 1 serves all the writes in this test; the height check at the end shows
    // that none of them removed it.
    PushValue("1");
    ScriptManager::SetPropertyValueFromLua(L(), mpSet, Symbol("missing"), 1);
    EXPECT_FALSE(mpSet->ExistKey(Symbol("missing"), true));
    // A Symbol keeps no text, so the key's name is empty.
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "", "Key \"\" not found in property set \"test.prop\""}}));

    // Quiet when the engine runs a command line.
    mCapture.Clear();
    mpEngine->mpCommandText = "Run";
    ScriptManager::SetPropertyValueFromLua(L(), mpSet, Symbol("missing"), 1);
    // Put back before the next writes, so their silence is due to the missing set and not to the
    // command line.
    mpEngine->mpCommandText = nullptr;
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // No set or no handle object: nothing at all.
    ScriptManager::SetPropertyValueFromLua(L(), nullptr, Symbol("f"), 1);
    ScriptManager::SetPropertyFromLua(L(), Handle<PropertySet>(), Symbol("f"), 1);
    EXPECT_EQ(mCapture.Lines(), Lines{});
    // (The cache reports the set it cannot load.)
    ScriptManager::SetPropertyFromLua(L(), Handle<PropertySet>("absent.prop"), Symbol("f"), 1);
    EXPECT_EQ(lua_gettop(L()), 1);
    lua_settop(L(), 0);
}

TEST_F(PropertyValueTest, InheritedKeysAreReadFromParentsAndWrittenLocally)
{
    PropertySet& parent = NewSet("parent.prop");
    parent.SetKeyValue(Symbol("speed"), 2.0f, true);
    parent.SetKeyValue(Symbol("title"), String("old"), true);
    ASSERT_TRUE(mpSet->AddParent(parent.GetHandle(), false));

    ScriptManager::PushPropertyKeyValue(L(), mpSet, Symbol("speed"), true);
    // The inherited value stays at index 1, which is why the writes below read their new values
    // from index 2 and then index 3.
    EXPECT_EQ(lua_tonumber(L(), 1), 2.0);
    PushValue("5");
    ScriptManager::SetPropertyValueFromLua(L(), mpSet, Symbol("speed"), 2);
    // The write gives the child a key of its own. The parent's 2 must survive, since other sets
    // may inherit it.
    EXPECT_NE(mpSet->FindLocalKey(Symbol("speed")), nullptr);
    EXPECT_EQ(Stored(*mpSet, "speed"), "float 5");
    EXPECT_EQ(Stored(parent, "speed"), "float 2");

    // Text goes through the key's FromString on a local copy.
    PushValue("'new'");
    ScriptManager::SetPropertyValueFromLua(L(), mpSet, Symbol("title"), 3);
    EXPECT_NE(mpSet->FindLocalKey(Symbol("title")), nullptr);
    EXPECT_EQ(Stored(*mpSet, "title"), "String new");
    EXPECT_EQ(Stored(parent, "title"), "String old");
    EXPECT_EQ(lua_gettop(L()), 3);
    lua_settop(L(), 0);
}

TEST_F(PropertyValueTest, ScriptWritesMarkTheSetUnlessItOptsOut)
{
    // Each pair holds the flags before and after a write. Only the set that starts with 0 gains
    // 0x100; with 0x200, 0x10 or 0x80 already present the flags stay as they were.
    const uint32_t cases[][2] = {{0, 0x100}, {0x200, 0x200}, {0x10, 0x10}, {0x80, 0x80}};
    PushValue("4");
    for (const auto& c : cases) {
        // Assigned afresh for each pair, so a mark left by one write cannot decide the next
        // result.
        mpSet->mPropertyFlags.mFlags = c[0];
        ScriptManager::SetPropertyValueFromLua(L(), mpSet, Symbol("f"), 1);
        EXPECT_EQ(mpSet->mPropertyFlags.mFlags, c[1]) << c[0];
    }
    lua_settop(L(), 0);
}

// A global because the callback is a plain function without a context argument. It outlives a
// single test, so the test empties it first.
std::vector<std::string> gSeenTitles;
void NoteTitle(String title)
{
    gSeenTitles.push_back(title.ToStdString());
}

TEST_F(PropertyValueTest, WritesRaiseKeyCallbacksLaterInTheFrame)
{
    gSeenTitles.clear();
    mpSet->AddKeyCallback<String>(Symbol("s"), &NoteTitle);
    PushValue("'through text'");
    PushValue("42");
    ScriptManager::SetPropertyValueFromLua(L(), mpSet, Symbol("s"), 1);
    // The write only queues the notice; the callback runs in UpdateAllPendingCallbacks. Updating
    // after each write gives one entry per write, and the number 42 arrives as the text "42"
    // because the key is a String.
    EXPECT_TRUE(gSeenTitles.empty());
    PropertySet::UpdateAllPendingCallbacks();
    ScriptManager::SetPropertyValueFromLua(L(), mpSet, Symbol("s"), 2);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(gSeenTitles, (std::vector<std::string>{"through text", "42"}));
    lua_settop(L(), 0);
}

TEST_F(PropertyValueTest, ReadsPushByTypeAndWarnOnKeysWithoutValue)
{
    // A key with a null type exists but has no value, which the reads below must tell apart from a
    // key that does not exist.
    mpSet->CreateKey(Symbol("empty"), nullptr);
    ScriptManager::PushPropertyKeyValue(L(), mpSet, Symbol("v"), true);
    ScriptManager::PushPropertyKeyValue(L(), mpSet, Symbol("absent"), true);
    ScriptManager::PushPropertyKeyValue(L(), mpSet, Symbol("empty"), false);
    // Neither the absent key, even with the last argument true, nor the valueless key with it
    // false logs anything.
    EXPECT_EQ(mCapture.Lines(), Lines{});
    ScriptManager::PushPropertyKeyValue(L(), mpSet, Symbol("empty"), true);
    ScriptManager::PushPropertyKeyValue(L(), nullptr, Symbol("f"), true);
    ScriptManager::PushPropertyFromHandle(L(), mpSet->GetHandle(), Symbol("s"), true);
    ScriptManager::PushPropertyFromHandle(L(), Handle<PropertySet>(), Symbol("s"), true);
    // Every read pushes exactly one value, nil if there is none, so the seven calls fill indexes 1
    // to 7 in order. The checks below rely on those positions, hence the assert.
    ASSERT_EQ(lua_gettop(L()), 7);
    EXPECT_EQ(lua_type(L(), 1), LUA_TTABLE);
    for (int nilAt : {2, 3, 4, 5, 7})
        EXPECT_EQ(lua_type(L(), nilAt), LUA_TNIL) << nilAt;
    EXPECT_STREQ(lua_tostring(L(), 6), "x");
    // The single line belongs to the fourth read, the valueless key with the last argument true.
    // The null set and the empty handle give nil silently.
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptOutput", ":Property Value Key \"\" was not found in \"test.prop\"."}}));
    lua_settop(L(), 0);
}

TEST_F(PropertyValueTest, ContainerKeysStayLocalAndKeepTheirSetLoaded)
{
    PropertySet& parent = NewSet("parent.prop");
    DCArray<String> names;
    names.Add(String("one"));
    parent.SetKeyValue(Symbol("names"), names, true);
    ASSERT_TRUE(mpSet->AddParent(parent.GetHandle(), false));
    HandleObjectInfo* parentRecord = parent.GetHandleObjectInfo();
    // Taken before the push, so the difference found later is the one lock that the container's
    // twin adds.
    const int locksBefore = parentRecord->mLockCount;

    ScriptManager::PushPropertyKeyValue(L(), mpSet, Symbol("names"), true);
    ASSERT_EQ(lua_type(L(), 1), LUA_TTABLE);
    const Ptr<ScriptObject> twin = ScriptManager::GetScriptObjectParam(L(), 1);
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->GetObjectDescription(), GetMetaClassDescription<ContainerInterface>());
    // The key is the parent's: it stays there, and the parent stays loaded.
    EXPECT_TRUE(parent.FindLocalKey(Symbol("names"))->mFlags.Test(PropertySet::eKeyScriptReference));
    // The lock is on the set that holds the container, here the parent, and not on the child
    // through which the key was read.
    EXPECT_EQ(twin->mOwnerLock.GetHandleObjectInfo(), parentRecord);
    EXPECT_EQ(parentRecord->mLockCount, locksBefore + 1);
    lua_settop(L(), 0);
}

TEST_F(PropertyValueTest, HandleTablesReadAndWriteKeysAsFields)
{
    ScriptManager::PushHandle(L(), mpSet->GetHandle());
    SetGlobal("props");
    ScriptManager::PushHandle(L(), mpOther->GetHandle());
    SetGlobal("other");

    EXPECT_EQ(Eval("props.s"), "x");
    EXPECT_EQ(Eval("props.S"), "x"); // keys ignore ASCII case
    EXPECT_EQ(Eval("props.f + 1"), "2");
    EXPECT_EQ(Eval("props.absent"), "nil");
    EXPECT_EQ(Eval("props[''] == nil"), "true");
    // The increment of score goes both ways through the handle's table: it reads 10 from the set
    // and writes back 11.
    EXPECT_EQ(Run("props.f = 6.5 props.s = 'y' other.score = other.score + 1"), "");
    EXPECT_EQ(Stored(*mpSet, "f"), "float 6.5");
    EXPECT_EQ(Stored(*mpSet, "s"), "String y");
    EXPECT_EQ(Stored(*mpOther, "score"), "int 11");
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // Only the set's existing keys change; the table itself gets no field.
    EXPECT_EQ(Run("props.newKey = 1"), "");
    // rawget skips the metamethods, so it would show a field that the assignment had put in the
    // table itself.
    EXPECT_EQ(Eval("rawget(props, 'newKey')"), "nil");
    EXPECT_FALSE(mpSet->ExistKey(Symbol("newKey"), true));
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "", "Key \"\" not found in property set \"test.prop\""}}));

    // The metamethods called on something else find no set.
    mCapture.Clear();
    EXPECT_EQ(Eval("getmetatable(props).__index({}, 'f')"), "nil");
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ": Parameter at index 1 is not a valid Z6 object! (no script object)"}}));
    mCapture.Clear();
    EXPECT_EQ(Run("getmetatable(props).__newindex(5, 'f', 1)"), "");
    EXPECT_EQ(Stored(*mpSet, "f"), "float 6.5");
    EXPECT_EQ(lua_gettop(L()), 0);
}

} // namespace
} // namespace script_test
