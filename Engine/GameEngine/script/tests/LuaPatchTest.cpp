#include <clocale>
#include <cstdlib>
#include <fstream>
#include <locale.h>
#include <string>

#include "lualib.h"

#include "script/tests/ScriptTestSupport.h"

namespace script_test {
namespace {

class LuaPatchTest : public ScriptTest {};

struct Case {
    const char* mpExpression;
    const char* mpExpected;
};

// Numbers are floats, printed with the fewest digits that read back the
// same, laid out as "%.14g" lays them out: plain digits unless the decimal
// exponent is below -4 or at least 14.
const Case kNumberText[] = {
    {"16777217", "16777216"},
    {"0.1", "0.1"},
    {"1/3", "0.33333334"},
    {"100", "100"},
    {"100000", "100000"},
    {"\"score \" .. 200000", "score 200000"},
    {"123456789", "123456790"}, // the float is 123456792: nine digits are enough
    {"1.5e10", "15000000000"},
    {"1e13", "10000000000000"},
    {"1e14", "1e+14"},
    {"-1234.5", "-1234.5"},
    {"-0.5", "-0.5"},
    {"0.0001", "0.0001"},
    {"-0.00025", "-0.00025"},
    {"0.00001", "1e-05"},
    {"1e20", "1e+20"},
    {"3.4028235e38", "3.4028235e+38"},
    {"2^-20", "9.536743e-07"},
    {"0", "0"},
    {"-1/0", "-inf"},
    {"1/0", "inf"},
    {"3.4028235e38 * 10", "inf"},
    {"tonumber(\"0.1\") == 0.1", "true"},
    {"tonumber(\"  2.5  \")", "2.5"},
    {"tonumber(\"0x10\")", "16"},
    {"tonumber(\"1,5\")", "nil"},
    {"tonumber(tostring(1/3)) == 1/3", "true"},
    {"0.1 + 0.2", "0.3"},
    {"16777216 + 1 == 16777216", "true"},
    {"\"n=\" .. 0.25", "n=0.25"},
    {"string.format(\"%.2f|%g|%d\", 1.5, 0.1, 7.9)", "1.50|0.1|7"},
    {"string.format(\"%.14g\", 0.1)", "0.10000000149012"},
};

TEST_F(LuaPatchTest, NumbersAreFloatsWithFewestDigitsInTheirPlainLayout)
{
    for (const Case& c : kNumberText)
        EXPECT_EQ(Eval(c.mpExpression), c.mpExpected) << c.mpExpression;
}

TEST_F(LuaPatchTest, PrintShowsFloatText)
{
    EXPECT_EQ(Run("print(16777217) print(0.1)"), "");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptOutput", "16777216"}, {0, "ScriptOutput", "0.1"}}));
}

// A process locale with a decimal comma, built into a temporary folder from
// a one-category definition, so the test does not rely on installed locales.
class CommaLocale {
public:
    CommaLocale()
    {
        std::ofstream(mDir / "comma") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                         "grouping 3;3\nEND LC_NUMERIC\n";
        const std::string command =
            "localedef -c -i '" + (mDir / "comma") + "' -f ANSI_X3.4-1968 '" + (mDir / "de_DE") + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        setenv("LOCPATH", mDir.path().c_str(), 1);
        mbActive = std::setlocale(LC_NUMERIC, "de_DE") != nullptr;
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    bool IsActive() const { return mbActive && std::localeconv()->decimal_point[0] == ','; }

private:
    velmora_test::TempDir mDir{"velmora-locale"};
    bool mbActive = false;
};

TEST_F(LuaPatchTest, NumberTextIgnoresTheProcessLocale)
{
    std::vector<std::string> plain;
    for (const Case& c : kNumberText)
        plain.push_back(Eval(c.mpExpression));
    CommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(Eval(kNumberText[i].mpExpression), plain[i]) << kNumberText[i].mpExpression;
    // Source text too: the lexer reads "2.5" as two and a half.
    EXPECT_EQ(Eval("2.5 * 2"), "5");
}

TEST_F(LuaPatchTest, TableFindAndContains)
{
    const Case cases[] = {
        {"table.find({10, 20, 20}, 20)", "2"},      {"table.find({}, 1)", "nil"},
        {"table.contains({}, 1)", "false"},         {"table.contains({a = 1}, \"a\")", "false"},
        {"table.contains({a = 1}, 1)", "true"},     {"table.find({a = \"x\"}, \"x\")", "a"},
        {"table.find({1, 2}, nil)", "nil"},         {"table.find({1, 2})", "nil"},
        {"select(\"#\", table.find({1}, 5))", "1"}, {"select(\"#\", table.contains({1}, 1))", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.mpExpression), c.mpExpected) << c.mpExpression;
    EXPECT_NE(Run("table.find(\"abc\", 1)").find("bad argument #1 to 'find' (table expected, got string)"),
              std::string::npos);
}

TEST_F(LuaPatchTest, TableSearchUsesEqMetamethods)
{
    EXPECT_EQ(Run("local mt = {__eq = function(a, b) return true end}\n"
                  "a = setmetatable({}, mt) b = setmetatable({}, mt)\n"
                  "found = table.find({5, b}, a) mixed = table.find({5, \"s\"}, a)"),
              "");
    EXPECT_EQ(Eval("found"), "1"); // a == 5 asks a's __eq, which says yes
    EXPECT_EQ(Eval("mixed"), "1");
}

TEST_F(LuaPatchTest, MixedTypeEqualityAsksTheLeftTablesEq)
{
    EXPECT_EQ(Run("calls = 0\n"
                  "t = setmetatable({}, {__eq = function(a, b) calls = calls + 1 return b == \"hello\" end})"),
              "");
    const Case cases[] = {
        {"t == \"hello\"", "true"},
        {"t == \"other\"", "false"},
        {"t ~= \"hello\"", "false"},
        {"\"hello\" == t", "false"}, // a string on the left never asks
        {"t == nil", "false"},
        {"{} == \"hello\"", "false"}, // no metatable
        {"setmetatable({}, {}) == 1", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.mpExpression), c.mpExpected) << c.mpExpression;
    EXPECT_EQ(Eval("calls"), "4");
    // lua_equal follows the same rule.
    lua_getfield(L(), LUA_GLOBALSINDEX, "t");
    lua_pushstring(L(), "hello");
    EXPECT_TRUE(lua_equal(L(), -2, -1));
    EXPECT_FALSE(lua_equal(L(), -1, -2));
    lua_settop(L(), 0);
}

TEST_F(LuaPatchTest, PrecompiledChunksAreRefused)
{
    EXPECT_EQ(Run("f, err = loadstring(string.dump(function() return 1 end))"), "");
    EXPECT_EQ(Eval("f"), "nil");
    EXPECT_NE(Eval("err").find("precompiled chunks are not accepted"), std::string::npos);
    EXPECT_EQ(luaL_loadbuffer(L(), "\033Lua", 4, "=blob"), LUA_ERRSYNTAX);
    EXPECT_STREQ(lua_tostring(L(), -1), "blob: precompiled chunks are not accepted");
    lua_settop(L(), 0);
}

// The collector goes over a suspended thread's stack once a cycle and then
// leaves it alone: whatever reaches the stack afterwards must still be kept.
// Each way in is tried after every number of collector steps into a cycle,
// the cycle finished and its garbage reused before the thread reads it back.
struct SuspendedWrite {
    const char* mpWay;
    const char* mpStart; // makes `co` and leaves it suspended
    const char* mpStore; // gives it a new table holding `mark`
};

const SuspendedWrite kSuspendedWrites[] = {
    {"resumed with it",
     "co = coroutine.create(function() local t = coroutine.yield() coroutine.yield() return t[1] end) "
     "coroutine.resume(co)",
     "coroutine.resume(co, {mark})"},
    {"debug.setlocal",
     "co = coroutine.create(function() local t = false coroutine.yield() return t[1] end) coroutine.resume(co)",
     "for level = 0, 3 do local ok, name = pcall(debug.getlocal, co, level, 1) "
     "if ok and name == 't' then debug.setlocal(co, level, 1, {mark}) break end end"},
    {"an upvalue shared with it",
     "co = coroutine.create(function() local t = false set = function(v) t = v end coroutine.yield() "
     "return t[1] end) coroutine.resume(co)",
     "set({mark})"},
    {"the C API", "co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co)", nullptr},
};

// Runs `chunk` on L; the error text, or "" when it ran.
std::string RunOn(lua_State* L, const char* chunk)
{
    if (luaL_dostring(L, chunk) == 0)
        return "";
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
}

TEST_F(LuaPatchTest, ValuesGivenToASuspendedThreadSurviveTheCycle)
{
    for (const SuspendedWrite& way : kSuspendedWrites) {
        bool cycleEnded = false;
        for (int steps = 0; !cycleEnded && steps < 2000; ++steps) {
            lua_State* L = luaL_newstate();
            luaL_openlibs(L);
            // Enough live objects and threads for a cycle of many steps.
            ASSERT_EQ(RunOn(L, "keep = {} for i = 1, 300 do keep[i] = {tostring(i)} "
                               "keep[-i] = coroutine.create(function() local x = {i} coroutine.yield() end) "
                               "coroutine.resume(keep[-i]) end"),
                      "");
            ASSERT_EQ(RunOn(L, way.mpStart), "") << way.mpWay;
            lua_getfield(L, LUA_GLOBALSINDEX, "co");
            lua_State* co = lua_tothread(L, -1);
            lua_pop(L, 1);
            lua_gc(L, LUA_GCCOLLECT, 0);
            lua_gc(L, LUA_GCSTOP, 0);
            for (int i = 0; i < steps && !cycleEnded; ++i)
                cycleEnded = lua_gc(L, LUA_GCSTEP, 0) == 1;
            const std::string mark = "kept " + std::to_string(steps);
            if (way.mpStore) {
                lua_pushstring(L, mark.c_str());
                lua_setfield(L, LUA_GLOBALSINDEX, "mark");
                ASSERT_EQ(RunOn(L, way.mpStore), "") << way.mpWay;
                lua_pushnil(L);
                lua_setfield(L, LUA_GLOBALSINDEX, "mark");
            } else {
                lua_newtable(co);
                lua_pushstring(co, mark.c_str());
                lua_rawseti(co, -2, 1);
            }
            for (int i = 0; i < 100000 && lua_gc(L, LUA_GCSTEP, 0) == 0; ++i) {
            }
            ASSERT_EQ(RunOn(L, "for i = 1, 2000 do local garbage = {tostring(-i)} end"), "");
            std::string read;
            if (way.mpStore) {
                lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");
                lua_getfield(L, -1, "resume");
                lua_getfield(L, LUA_GLOBALSINDEX, "co");
                ASSERT_EQ(lua_pcall(L, 1, 2, 0), 0) << way.mpWay;
                EXPECT_TRUE(lua_toboolean(L, -2)) << way.mpWay;
                read = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no text)";
                lua_pop(L, 3);
            } else {
                ASSERT_TRUE(lua_istable(co, -1));
                lua_rawgeti(co, -1, 1);
                read = lua_isstring(co, -1) ? lua_tostring(co, -1) : "(no text)";
                lua_pop(co, 2);
            }
            EXPECT_EQ(read, mark) << way.mpWay << " after " << steps << " steps";
            lua_close(L);
        }
        EXPECT_TRUE(cycleEnded) << way.mpWay;
    }
}

} // namespace
} // namespace script_test
