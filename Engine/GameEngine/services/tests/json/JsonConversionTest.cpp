/*
 * Checks the two directions between JSON text and Lua values: JsonToLua parses text onto the Lua
 * stack, and LuaToJson writes the value at a stack index as text. The fixture wraps each direction
 * in a helper that goes through a Lua global, so the tests can state inputs and results as Lua
 * expressions. Several tests feed the written text back to the parser, because the two are not
 * exact inverses: nulls vanish on reading, and digit keys turn into numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "lua.h"
#include "script/objects/ScriptObject.h"
#include "script/tests/ScriptTestSupport.h"
#include "script/values/PushToLua.h"
#include "services/json/JsonToLua.h"
#include "services/json/LuaToJson.h"

namespace {

class JsonConversionTest : public script_test::ScriptTest {
protected:
    // Parses the text into the global `v`; false with the error kept.
    bool ParseToGlobal(const std::string& text)
    {
        JsonToLua parser(L());
        // The height is taken before the parse so that both outcomes can be measured against it
        // and the stack restored to it.
        const int top = lua_gettop(L());
        const bool ok = parser.Parse(String(text.c_str(), text.size()));
        mError = parser.GetError().c_str();
        // A successful parse leaves exactly one value on the stack, a nil for a root null, and
        // lua_setfield pops it. After a failure `v` still holds the value of the last parse that
        // worked.
        if (ok) {
            EXPECT_EQ(lua_gettop(L()), top + 1);
            lua_setfield(L(), LUA_GLOBALSINDEX, "v");
        }
        // Drops whatever a failed parse may have left, so that one test can parse many texts in a
        // row.
        lua_settop(L(), top);
        return ok;
    }

    // The JSON of a Lua expression's value.
    std::string Write(const std::string& expression)
    {
        EXPECT_EQ(Run("__value = " + expression), "");
        lua_getfield(L(), LUA_GLOBALSINDEX, "__value");
        LuaToJson writer;
        const String text = writer.ToJson(L(), -1);
        // The text is already held in a String of its own, so the Lua value can go. This empties
        // the whole stack, so a caller must keep nothing on it across a Write.
        lua_settop(L(), 0);
        return std::string(text.c_str(), text.size());
    }

    std::string mError;
};

} // namespace

TEST_F(JsonConversionTest, ObjectKeysOfDigitsBecomeNumberKeys)
{
    ASSERT_TRUE(ParseToGlobal(R"({"a": 1, "10": true, "b": {"c": "text"}})"));
    EXPECT_EQ(Eval("v.a"), "1");
    EXPECT_EQ(Eval("v[10]"), "true");
    // Lua keeps the number 10 and the string '10' as different keys, and just the number is set.
    EXPECT_EQ(Eval("v['10']"), "nil");
    EXPECT_EQ(Eval("v.b.c"), "text");
}

TEST_F(JsonConversionTest, NullsAddNoEntryAndLaterElementsMoveUp)
{
    // The five elements become four: 1, 3, an empty table for [null] and an empty table for the
    // object. The 3 therefore sits at index 2, and an index in the JSON array is not the index in
    // Lua.
    ASSERT_TRUE(ParseToGlobal("[1, null, 3, [null], {\"k\": null}]"));
    EXPECT_EQ(Eval("#v"), "4");
    EXPECT_EQ(Eval("v[2]"), "3");
    EXPECT_EQ(Eval("#v[3]"), "0");
    EXPECT_EQ(Eval("next(v[4])"), "nil");
}

TEST_F(JsonConversionTest, ValuesAtTheRootAndNumbers)
{
    ASSERT_TRUE(ParseToGlobal("2.5"));
    EXPECT_EQ(Eval("v"), "2.5");
    ASSERT_TRUE(ParseToGlobal("\"plain\""));
    EXPECT_EQ(Eval("v"), "plain");
    // A null at the root is a successful parse whose value is nil, so it also wipes the "plain"
    // left in `v`.
    ASSERT_TRUE(ParseToGlobal("null"));
    EXPECT_EQ(Eval("v"), "nil");
    ASSERT_TRUE(ParseToGlobal("/* comments are allowed */ [-1e2, 0.125] // here too\n"));
    EXPECT_EQ(Eval("v[1] + v[2]"), "-99.875");
}

TEST_F(JsonConversionTest, SymbolTextsBecomeSymbols)
{
    ASSERT_TRUE(
        ParseToGlobal(R"(["#symbol:00000000DEADbeef", "#symbol:", "#symbol:12G", "#symbol:1122334455667788AA"])"));
    lua_getfield(L(), LUA_GLOBALSINDEX, "v");
    // Digits of either case are read and none at all gives 0. Of the 18 digits in the last text
    // the leading 11 is shifted out and the low 64 bits stay. The third entry only fills the place
    // of the text that is no symbol, which the loop skips.
    const uint64_t expected[] = {0xDEADBEEFull, 0ull, 0, 0x22334455667788AAull};
    for (int i : {1, 2, 4}) {
        lua_rawgeti(L(), -1, i);
        Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L(), lua_gettop(L()), true);
        ASSERT_TRUE(object) << i;
        EXPECT_EQ(object->GetKind(), ScriptObject::eKindSymbol);
        EXPECT_EQ(object->GetSymbol().mCrc64, expected[i - 1]) << i;
        lua_pop(L(), 1);
    }
    lua_settop(L(), 0);
    // Letters beyond F keep the text.
    EXPECT_EQ(Eval("v[3]"), "#symbol:12G");
}

TEST_F(JsonConversionTest, InvalidTextFailsWithTheParsersText)
{
    // In order: a missing value, an array left open, no text at all, a second token after the
    // root, and bytes that are not valid UTF-8.
    const char* cases[] = {"{\"a\": }", "[1, 2", "", "{} trailing", "\"\xff\xfe\""};
    for (const char* text : cases) {
        EXPECT_FALSE(ParseToGlobal(text)) << text;
        EXPECT_FALSE(mError.empty()) << text;
    }
    EXPECT_FALSE(ParseToGlobal("[1, }"));
    EXPECT_NE(mError.find("(right here)"), std::string::npos) << mError;
}

TEST_F(JsonConversionTest, DeepNestingFailsWithoutACrash)
{
    EXPECT_FALSE(ParseToGlobal(std::string(10000, '[') + std::string(10000, ']')));
    EXPECT_FALSE(mError.empty());
    // A second brace cannot start a key, so this text is malformed as well as deep; the brackets
    // above are well formed and fail on depth alone.
    EXPECT_FALSE(ParseToGlobal(std::string(5000, '{')));
    // The limit itself still parses.
    const int depth = JsonToLua::kMaxNesting;
    EXPECT_TRUE(ParseToGlobal(std::string(depth, '[') + std::string(depth, ']')));
}

TEST_F(JsonConversionTest, WritesValuesPrettyPrintedWithTabs)
{
    EXPECT_EQ(Write("{ a = 1.5 }"), "{\n\t\"a\": 1.5\n}\n");
    EXPECT_EQ(Write("{ 1, 'two', true }"), "[\n\t1,\n\t\"two\",\n\ttrue\n]\n");
    // An empty table has no keys to tell a list from a map, and it is written as an array.
    EXPECT_EQ(Write("{}"), "[\n\n]\n");
    EXPECT_EQ(Write("'a\"b'"), "\"a\\\"b\"\n");
    EXPECT_EQ(Write("nil"), "null\n");
    EXPECT_EQ(Write("print"), "null\n");
    // Numbers keep six significant digits, so 123456789 reads back as 123457000.
    EXPECT_EQ(Write("1/3"), "0.333333\n");
    EXPECT_EQ(Write("123456789"), "1.23457e+08\n");
}

TEST_F(JsonConversionTest, AHoleMakesAnObjectWithNumberKeysAsText)
{
    // Keys 1, 2 and 4 do not run without a gap, so the table cannot be an array without moving 'd'
    // or inventing an entry.
    const std::string text = Write("{ [1] = 'a', [2] = 'b', [4] = 'd' }");
    EXPECT_EQ(text.front(), '{');
    EXPECT_NE(text.find("\"4\": \"d\""), std::string::npos) << text;
    // And back: the keys are numbers again.
    ASSERT_TRUE(ParseToGlobal(text));
    EXPECT_EQ(Eval("v[4]"), "d");
}

TEST_F(JsonConversionTest, ACycleIsNullAndASharedTableIsWrittenTwice)
{
    ASSERT_EQ(Run("cyclic = { name = 'c' }; cyclic.self = cyclic"), "");
    const std::string cyclic = Write("cyclic");
    EXPECT_NE(cyclic.find("\"self\": null"), std::string::npos) << cyclic;

    // Only a table met again inside itself becomes null. Here the first copy is closed before the
    // second begins, so both are written in full.
    const std::string shared = Write("(function() local s = { 7 }; return { s, s } end)()");
    EXPECT_EQ(shared, "[\n\t[\n\t\t7\n\t],\n\t[\n\t\t7\n\t]\n]\n");
}

TEST_F(JsonConversionTest, ScriptObjectsAreWrittenAsMarkedText)
{
    lua_checkstack(L(), 4);
    PushSymbolToLua(L(), Symbol(0x0123456789ABCDEFull));
    LuaToJson writer;
    const String symbolText = writer.ToJson(L(), -1);
    // All sixteen digits are written, in upper case and with the leading zero.
    EXPECT_EQ(std::string(symbolText.c_str()), "\"#symbol:0123456789ABCDEF\"\n");
    lua_settop(L(), 0);

    ASSERT_TRUE(ParseToGlobal(symbolText.c_str()));
    lua_getfield(L(), LUA_GLOBALSINDEX, "v");
    Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L(), 1, true);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetSymbol(), Symbol(0x0123456789ABCDEFull));
    lua_settop(L(), 0);
}

TEST_F(JsonConversionTest, DeepLuaTablesAreCutNotOverflowed)
{
    ASSERT_EQ(Run("deep = {}; local t = deep; for i = 1, 10000 do t[1] = {}; t = t[1] end"), "");
    // The writer stops partway down the 10000 levels and puts a null where the rest would be, so
    // the text is valid but incomplete.
    const std::string text = Write("deep");
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.find("null"), std::string::npos);
}

// JSON holds no NaN or infinity: such a number is written as null, in its
// own place, so every other key keeps its own value and the text parses.
TEST_F(JsonConversionTest, NumbersJsonCannotHoldAreNullInTheirOwnPlace)
{
    struct Case {
        const char* value;
        const char* json;
    };
    const Case cases[] = {
        {"0/0", "null\n"},
        {"1/0", "null\n"},
        {"-1/0", "null\n"},
        {"{ a = 0/0 }", "{\n\t\"a\": null\n}\n"},
        {"{ a = 1/0 }", "{\n\t\"a\": null\n}\n"},
        {"{ 1, -1/0, 3 }", "[\n\t1,\n\tnull,\n\t3\n]\n"},
        {"{ { 0/0 } }", "[\n\t[\n\t\tnull\n\t]\n]\n"},
    };
    for (const Case& c : cases) {
        const std::string text = Write(c.value);
        EXPECT_EQ(text, c.json) << c.value;
        EXPECT_TRUE(ParseToGlobal(text)) << c.value << ": " << mError;
    }
}

TEST_F(JsonConversionTest, ValuesBesideNumbersJsonCannotHoldKeepTheirKeys)
{
    ASSERT_EQ(Run("mixed = { a = 0/0, b = 'x', c = 'y', d = 1/0, e = -1/0, f = 2.5, g = true,\n"
                  "          inner = { p = 0/0, q = 'kept', list = { 1/0, 7, -1/0, 8 } },\n"
                  "          list = { 'one', 0/0, 'three' } }"),
              "");
    // The nulls are in the text but not in the table read back. Under a name only that key is
    // missing, while in a list the later elements move up: { 1/0, 7, -1/0, 8 } is written as null,
    // 7, null, 8 and read as { 7, 8 }.
    const std::string text = Write("mixed");
    ASSERT_TRUE(ParseToGlobal(text)) << text << mError;
    struct Check {
        const char* expression;
        const char* value;
    };
    const Check checks[] = {
        {"v.a", "nil"},
        {"v.b", "x"},
        {"v.c", "y"},
        {"v.d", "nil"},
        {"v.e", "nil"},
        {"v.f", "2.5"},
        {"v.g", "true"},
        {"v.inner.p", "nil"},
        {"v.inner.q", "kept"},
        {"#v.inner.list", "2"},
        {"v.inner.list[1]", "7"},
        {"v.inner.list[2]", "8"},
        {"#v.list", "2"},
        {"v.list[1]", "one"},
        {"v.list[2]", "three"},
    };
    for (const Check& check : checks)
        EXPECT_EQ(Eval(check.expression), check.value) << check.expression << " in " << text;
}
