/*
 * Checks the Lua text that is built to call a script when a scene is opened or added, and the
 * quoting that turns any bytes into a Lua string literal. The first test compares the finished
 * command text for many argument combinations. The second loads quoted text into a real Lua state
 * and compares the bytes that come back, so it holds whatever escapes are used.
 */
#include <gtest/gtest.h>

#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "scriptfunctions/scene/SceneCallbackText.h"

namespace {

// argCount is the number of script arguments with the scene as the first. It tells an absent
// callback (1, null) from one that was given but is no string (2, null).
struct CallbackCase {
    const char* name;
    int argCount;
    const char* callback; // null: absent or no string
    const char* argument;
    const char* open;
    const char* add;
};

TEST(SceneCallbackTextTest, BuildsTheCommandFromTheArguments)
{
    // With one argument or none, opening calls the function named like the scene without its
    // extension, and adding calls nothing. A callback that already has parentheses is used as it
    // stands. In a quoted argument a backslash and a quote each get a backslash, and a newline
    // becomes \010, three digits so that a digit after it stays separate.
    const CallbackCase cases[] = {
        {"adv_town.scene", 1, nullptr, nullptr, "adv_town()", ""},
        {"adv_town.scene", 0, nullptr, nullptr, "adv_town()", ""},
        {"adv_town.scene", 2, "OnOpen", nullptr, "OnOpen()", "OnOpen()"},
        {"adv_town.scene", 3, "OnOpen", "x", "OnOpen(\"x\")", "OnOpen(\"x\")"},
        {"adv_town.scene", 2, "Start(1)", nullptr, "Start(1)", "Start(1)"},
        // Argument 3 that is no string: the bare name is still called.
        {"adv_town.scene", 3, "OnOpen", nullptr, "OnOpen()", "OnOpen()"},
        {"adv_town.scene", 3, "Start(1)", nullptr, "Start(1)", "Start(1)"},
        // Argument 2 given but no string: nothing is called.
        {"adv_town.scene", 2, nullptr, nullptr, "", ""},
        {"adv_town.scene", 3, nullptr, "x", "", ""},
        {"adv_town.scene", 2, "", nullptr, "()", "()"},
        // Argument 3 is data, whatever it holds.
        {"t.scene", 3, "OnOpen", "\") os.exit() --", "OnOpen(\"\\\") os.exit() --\")",
         "OnOpen(\"\\\") os.exit() --\")"},
        {"t.scene", 3, "OnOpen", "a\\\"b", "OnOpen(\"a\\\\\\\"b\")", "OnOpen(\"a\\\\\\\"b\")"},
        {"t.scene", 3, "OnOpen", "line\nnext", "OnOpen(\"line\\010next\")", "OnOpen(\"line\\010next\")"},
        // A scene name that is no Lua name is called by name, never read as code.
        {"x() Evil().scene", 1, nullptr, nullptr, "_G[\"x() Evil()\"]()", ""},
        {"end.scene", 1, nullptr, nullptr, "_G[\"end\"]()", ""},
        {"2nd.scene", 1, nullptr, nullptr, "_G[\"2nd\"]()", ""},
        {"Town_2.scene", 1, nullptr, nullptr, "Town_2()", ""},
    };
    for (const CallbackCase& c : cases) {
        // A std::string must not be made from a null pointer, so null is shown as a word.
        SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.argCount) + " / " +
                     (c.callback ? c.callback : "(null)") + " / " + (c.argument ? c.argument : "(null)"));
        EXPECT_EQ(BuildSceneOpenCallback(String(c.name), c.argCount, c.callback, c.argument), String(c.open));
        EXPECT_EQ(BuildSceneAddCallback(c.argCount, c.callback, c.argument), String(c.add));
    }
}

// Every quoted text reads back in Lua as exactly the bytes it was made from.
TEST(SceneCallbackTextTest, QuotedTextReadsBackUnchanged)
{
    // Some literals are split because the C++ compiler would read the next digit into the escape:
    // \0 would take the 1 and \x7f the 9. The explicit length keeps the zero byte, where a plain C
    // string would end.
    const std::string texts[] = {
        "",
        "plain words",
        "x",
        "\"",
        "\\",
        "\") os.exit() --",
        "]] [[ ]=]",
        std::string("nul\0"
                    "1 after",
                    9),
        "\r\n\t\x01\x1f\x7f"
        "9",
        "\xc3\xa9t\xc3\xa9 \xff",
    };
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    for (const std::string& text : texts) {
        const String quoted = QuoteLuaString(text);
        const std::string chunk = "return " + quoted.ToStdString();
        // Data and size are passed, so a zero byte would not cut the chunk short.
        ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "quoted"), 0) << quoted.ToStdString();
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
        size_t length = 0;
        // The pointer belongs to Lua and is good while the value is on the stack, so the text is
        // compared before the stack is emptied.
        const char* back = lua_tolstring(L, -1, &length);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::string(back, length), text);
        lua_settop(L, 0);
    }
    lua_close(L);
    EXPECT_EQ(QuoteLuaString("plain words"), String("\"plain words\""));
}

} // namespace
