#include <clocale>
#include <cstdlib>
#include <fstream>
#include <locale.h>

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

} // namespace
} // namespace script_test
