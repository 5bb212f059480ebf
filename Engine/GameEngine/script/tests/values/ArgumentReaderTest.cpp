/*
 * Covers the functions that turn Lua arguments into engine values: math types, dialog ids or
 * names, text and handles. Values are filled with a marker before a reader is called, so the tests
 * can tell a component that was set to 0 from one that was left alone. The checks share three
 * points: what comes back, that the stack is as it was, and which script errors were captured.
 * Tests push their values in order, so an index in a call is the position of the matching push,
 * and one past the last push stands for an absent argument.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "meta/MathTypeDescriptions.h"
#include "script/tests/ValueBridgeTestSupport.h"
#include "script/values/HandleFromLuaArg.h"

namespace script_test {
namespace {

// Reads the argument at index into a pre-filled value; its text.
using Reader = std::function<std::string(lua_State*, int)>;

// Wraps a reader for one type so that readers of different types fit into one table. The start
// value is captured by copy and each call begins with a fresh one, so no result carries over
// between cases.
template <class T, void (*Read)(lua_State*, int, T&)>
Reader Filled(T start)
{
    return [start](lua_State* L, int index) {
        T value = start;
        Read(L, index, value);
        return Text(value);
    };
}

const Reader kColor = Filled<Color, &ScriptManager::GetColorParam>(Color(9, 9, 9, 9));
const Reader kVector2 = Filled<Vector2, &ScriptManager::GetVector2Param>(Vector2(9, 9));
const Reader kVector3 = Filled<Vector3, &ScriptManager::GetVector3Param>(Vector3(9, 9, 9));
const Reader kQuaternion = Filled<Quaternion, &ScriptManager::GetQuaternionParam>(Quaternion(9, 9, 9, 9));
const Reader kPolar = Filled<Polar, &ScriptManager::GetPolarParam>(Polar(9, 9, 9));
const Reader kRange = Filled<TRange<float>, &ScriptManager::GetRangeParam>(TRange<float>{9, 9});

// Gives the expected text by running the vector's own parser on the same start value of 9s. The
// cases thus demand that the reader agrees with FromString without fixing what that makes of a
// text such as "5".
std::string FromText(const char* text)
{
    Vector3 v(9, 9, 9);
    v.FromString(String(text));
    return Text(v);
}

using ArgumentReaderTest = ValueBridgeTest;

TEST_F(ArgumentReaderTest, MathReadersTakeTheirTablesAndReportTheRest)
{
    const struct {
        const char* mpValue; // null: the argument is absent
        const Reader* mpReader;
        std::string mExpected;
        const char* mpMessage;
    } cases[] = {
        {"{r = 1}", &kColor, "1 0 0 0", nullptr},
        {"{r = 1, g = '0.5', b = 'junk', a = {}}", &kColor, "1 0.5 0 0", nullptr},
        // Entries come through metamethods.
        {"setmetatable({}, {__index = function(t, k) return k == 'g' and 2 or nil end})", &kColor, "0 2 0 0", nullptr},
        {"nil", &kColor, "9 9 9 9", " Color parameter is not a lua table!"},
        {nullptr, &kColor, "9 9 9 9", " Color parameter is not a lua table!"},
        {"{x = 1, y = -2}", &kVector2, "1 -2", nullptr},
        {"'1,2'", &kVector2, "9 9", " Vector2 parameter is not a lua table!"},
        {"{x = 1, y = 2, z = 3}", &kVector3, "1 2 3", nullptr},
        {"'1,2,3'", &kVector3, FromText("1,2,3"), nullptr},
        {"5", &kVector3, FromText("5"), nullptr},
        {"true", &kVector3, "9 9 9", " Vector3 parameter is not a string or lua table!"},
        {"{x = 1, y = 2, z = 3, w = 4}", &kQuaternion, "1 2 3 4", nullptr},
        {"print", &kQuaternion, "9 9 9 9", " Quaternion parameter is not a string or lua table!"},
        {"{r = 2, yaw = 0.5, pitch = -1}", &kPolar, "2 0.5 -1", nullptr},
        {"{mR = 2, mTheta = 1}", &kPolar, "0 0 0", nullptr},
        {"7", &kPolar, "9 9 9", " Polar parameter is not a lua table!"},
        {"{min = 1, max = 3}", &kRange, "1 3", nullptr},
        {"{}", &kRange, "0 0", nullptr},
        {"'x'", &kRange, "9 9", " Range parameter is not a lua table!"},
    };
    for (const auto& c : cases) {
        const std::string name = c.mpValue ? c.mpValue : "(absent)";
        lua_settop(L(), 0);
        if (c.mpValue)
            PushValue(c.mpValue);
        mCapture.Clear();
        // Zero or one, depending on whether the case has an argument; the reader has to leave
        // exactly that many values.
        const int top = lua_gettop(L());
        EXPECT_EQ((*c.mpReader)(L(), 1), c.mExpected) << name;
        EXPECT_EQ(lua_gettop(L()), top) << name;
        // A reported case also keeps its 9s, so a wrong argument leaves the caller's default in
        // place.
        const Lines expected = c.mpMessage ? Lines{{0, "ScriptError", c.mpMessage}} : Lines{};
        EXPECT_EQ(mCapture.Lines(), expected) << name;
    }
    lua_settop(L(), 0);
}

TEST_F(ArgumentReaderTest, ReadersWorkOnScriptThreadsAndRelativeIndices)
{
    // The new thread sits on the main stack, which protects it from the collector until the stack
    // is cleared at the end.
    lua_State* thread = lua_newthread(L());
    lua_pushstring(thread, "ignored");
    lua_createtable(thread, 0, 0);
    lua_pushnumber(thread, 4);
    lua_setfield(thread, -2, "z");
    lua_pushnil(thread);
    Vector3 v;
    // Index -2 is the table, with the nil above it. Fetching fields pushes values, which would
    // shift what -2 refers to, so the reader has to cope with relative indices.
    ScriptManager::GetVector3Param(thread, -2, v);
    EXPECT_EQ(Text(v), "0 0 4");
    EXPECT_EQ(lua_gettop(thread), 3);
    lua_settop(L(), 0);
}

TEST_F(ArgumentReaderTest, DialogIdsAndNames)
{
    const DlgObjID untouchedId;
    const Symbol untouchedName("untouched");
    const struct {
        const char* mpValue;
        bool mbId;
        uint64_t mId;
        Symbol mName;
    } cases[] = {
        {"'dlg_id: 42'", true, 42, {}},
        {"'dlg_id: 0'", true, 0, {}},
        {"'dlg_id:  7x9'", true, 7, {}},
        {"'dlg_id: 1dlg_id: 2'", true, 12, {}},
        {"'dlg_id: 18446744073709551615'", true, std::numeric_limits<uint64_t>::max(), {}},
        {"'dlg_id: 99999999999999999999999'", true, std::numeric_limits<uint64_t>::max(), {}},
        {"'dlg_id: -5'", true, 0, {}},
        {"'dlg_id:42'", false, 0, Symbol("dlg_id:42")},
        {"'Choice One'", false, 0, Symbol("Choice One")},
        {"12", false, 0, Symbol("12")},
        {"{}", false, 0, Symbol("")},
        {"nil", false, 0, Symbol("")},
    };
    for (const auto& c : cases) {
        lua_settop(L(), 0);
        PushValue(c.mpValue);
        // Lua turns a number into a string in place when its text is asked for. The type is
        // compared afterwards to make sure that the caller's 12 is still a number.
        const int type = lua_type(L(), 1);
        DlgObjID id = untouchedId;
        Symbol name = untouchedName;
        ScriptManager::GetDlgObjIDParam(L(), 1, id, name);
        // One of the two outputs is written and the other keeps its old value, which is how a
        // caller can tell an id from a name.
        if (c.mbId) {
            EXPECT_EQ(id.GetID(), c.mId) << c.mpValue;
            EXPECT_EQ(name, untouchedName) << c.mpValue;
        } else {
            EXPECT_EQ(id, untouchedId) << c.mpValue;
            EXPECT_EQ(name, c.mName) << c.mpValue;
        }
        EXPECT_EQ(lua_gettop(L()), 1) << c.mpValue;
        EXPECT_EQ(lua_type(L(), 1), type) << c.mpValue;
    }
    EXPECT_EQ(mCapture.Lines(), Lines{});
    lua_settop(L(), 0);
}

TEST_F(ArgumentReaderTest, TextReaders)
{
    PushValue("'abc'");
    PushValue("2.5");
    PushValue("{}");
    EXPECT_TRUE(ScriptManager::IsStringParam(L(), 1));
    // Numbers count as text, as they do in Lua; a table and an absent argument do not.
    EXPECT_TRUE(ScriptManager::IsStringParam(L(), 2));
    EXPECT_FALSE(ScriptManager::IsStringParam(L(), 3));
    EXPECT_FALSE(ScriptManager::IsStringParam(L(), 4));
    EXPECT_STREQ(ScriptManager::GetStringParam(L(), 1), "abc");
    EXPECT_STREQ(ScriptManager::GetStringParam(L(), 2), "2.5");
    EXPECT_EQ(ScriptManager::GetStringParam(L(), 3), nullptr);
    EXPECT_EQ(ScriptManager::GetStringParam(L(), 4), nullptr);
    EXPECT_EQ(lua_gettop(L()), 3);
    EXPECT_EQ(mCapture.Lines(), Lines{});
    lua_settop(L(), 0);
}

TEST_F(ArgumentReaderTest, HandleReadersAskTheCacheByName)
{
    ObjCacheMgr& cache = mpEngine->mObjCache;
    MetaClassDescription* setType = GetMetaClassDescription<PropertySet>();
    PropertySet& set = NewSet("chars.prop");
    const Handle<PropertySet> setHandle = set.GetHandle();
    ASSERT_NE(ScriptManager::PushHandle(L(), setHandle), 0); // 1
    PushValue("'Hero.lua'");                                 // 2
    PushValue("'chars.prop'");                               // 3
    PushValue("'notes'");                                    // 4
    PushValue("{}");                                         // 5
    PushValue("7");                                          // 6

    // Forced to the type's own extension, or to the one asked for, or left.
    EXPECT_EQ(GetHandleFromLuaArg<PropertySet>(L(), 2).GetObjectName(),
              "hero.prop"); // the cache keeps names lower-cased
    // The test made no such object, so the entry was created by asking for the name.
    EXPECT_NE(cache.FindObject("hero.prop"), nullptr);
    // A null or empty extension leaves the name's own extension alone, while no argument at all
    // means that of the type.
    EXPECT_EQ(GetHandleFromLuaArg<PropertySet>(L(), 2, nullptr).GetObjectName(), "hero.lua");
    EXPECT_EQ(GetHandleFromLuaArg<PropertySet>(L(), 2, "").GetObjectName(), "hero.lua");
    EXPECT_EQ(GetHandleFromLuaArg<PropertySet>(L(), 4, "txt").GetObjectName(), "notes.txt");
    EXPECT_EQ(GetHandleFromLuaArg<PropertySet>(L(), 6).GetObjectName(), "7.prop");
    EXPECT_EQ(GetHandleFromLuaArg<PropertySet>(L(), 1).GetHandleObjectInfo(), setHandle.GetHandleObjectInfo());
    // The name's own extension picks the type; a handle object is taken as is.
    const HandleBase any = GetAnyHandleFromLuaArg(L(), 3);
    EXPECT_EQ(any.GetHandleObjectInfo(), setHandle.GetHandleObjectInfo());
    EXPECT_EQ(GetAnyHandleFromLuaArg(L(), 1).GetHandleObjectInfo(), setHandle.GetHandleObjectInfo());
    EXPECT_EQ(ScriptManager::GetHandleObjectInfoFromLuaArg(L(), 1).get(), setHandle.GetHandleObjectInfo());
    // Without an extension there is nothing to derive a type from, so the handle stays untyped.
    EXPECT_EQ(GetAnyHandleFromLuaArg(L(), 4).GetTypeDescription(), nullptr);
    EXPECT_EQ(ScriptManager::GetHandleByName("other.prop", setType).GetTypeDescription(), setType);
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // Anything else is empty, after the object reader's line.
    EXPECT_FALSE(GetHandleFromLuaArg<PropertySet>(L(), 5).GetHandleObjectInfo());
    EXPECT_FALSE(GetAnyHandleFromLuaArg(L(), 5).GetHandleObjectInfo());
    EXPECT_FALSE(ScriptManager::GetHandleObjectInfoFromLuaArg(L(), 7));
    // One line for each of the three calls. The table at 5 lacks a script object, whereas index 7
    // lies above the six values and is no table at all.
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ": Parameter at index 5 is not a valid Z6 object! (no script object)"},
                     {0, "ScriptError", ": Parameter at index 5 is not a valid Z6 object! (no script object)"},
                     {0, "ScriptError", ": Parameter at index 7 is not a valid Z6 object! (no table)"}}));
    EXPECT_EQ(lua_gettop(L()), 6);
    lua_settop(L(), 0);
}

TEST_F(ArgumentReaderTest, TypedHandleReaderRefusesHandlesOfOtherTypes)
{
    TestObject& object = MakeObject();
    const Handle<PropertySet> setHandle = NewSet("a.prop").GetHandle();
    ScriptManager::PushHandle(L(), setHandle);
    ScriptManager::GetOrCreateScriptObject(&object, GetMetaClassDescription<TestObject>())->PushToLua(L(), false);
    // The first value is a real handle of another type and the second a real object that is no
    // handle. Both are refused with an empty result and without a report, unlike arguments that
    // are no script objects.
    EXPECT_FALSE(
        GetTypedHandleFromLuaArg(L(), 1, GetMetaClassDescription<TestObject>(), nullptr).GetHandleObjectInfo());
    EXPECT_FALSE(GetHandleFromLuaArg<PropertySet>(L(), 2).GetHandleObjectInfo());
    EXPECT_FALSE(GetAnyHandleFromLuaArg(L(), 2).GetHandleObjectInfo());
    EXPECT_EQ(mCapture.Lines(), Lines{});
    lua_settop(L(), 0);
}

} // namespace
} // namespace script_test
