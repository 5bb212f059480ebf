/*
 * Checks what a script can reach outside the engine. Process and native-library calls must fail
 * with a captured report instead of acting, file loading must find the scripts put down by
 * WriteScript, and the other os and io functions tried here must still work. Run executes a chunk
 * and returns its error text, empty on success, while Eval returns the value of an expression as
 * text.
 */
#include <fstream>

#include "script/tests/ScriptTestSupport.h"

namespace script_test {
namespace {

class ScriptSandboxTest : public ScriptTest {};

TEST_F(ScriptSandboxTest, ProgramsAndNativeLibrariesAreInert)
{
    // Either touch command would create this file if a shell ran it, so its absence afterwards
    // shows that both calls did nothing.
    const std::string marker = mDir / "ran";
    EXPECT_EQ(Run("status = os.execute(\"touch '" + marker +
                  "'\")\n"
                  "shell = os.execute()\n"
                  "pipe, pipeError = io.popen(\"touch '" +
                  marker +
                  "'\")\n"
                  "lib, libError, where = package.loadlib(\"libc.so.6\", \"puts\")"),
              "");
    EXPECT_FALSE(std::ifstream(marker).good());
    EXPECT_EQ(Eval("status"), "-1");
    // Without a command os.execute asks whether a shell exists, and 0 means there is none. A call
    // with a command gets -1 instead.
    EXPECT_EQ(Eval("shell"), "0");
    EXPECT_EQ(Eval("pipe"), "nil");
    EXPECT_EQ(Eval("pipeError"), "io.popen is not available to scripts");
    EXPECT_EQ(Eval("lib"), "nil");
    EXPECT_EQ(Eval("where"), "absent");
    // One report per call, so the bare os.execute() adds its own line.
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "os.execute is not available to scripts."},
                                       {0, "ScriptError", "os.execute is not available to scripts."},
                                       {0, "ScriptError", "io.popen is not available to scripts."},
                                       {0, "ScriptError", "package.loadlib is not available to scripts."}}));
}

TEST_F(ScriptSandboxTest, TheRestOfIoAndOsStays)
{
    EXPECT_EQ(Eval("type(os.time())"), "number");
    EXPECT_EQ(Eval("type(io.open)"), "function");
    EXPECT_EQ(Eval("os.getenv(\"TZ\")"), "UTC");
}

TEST_F(ScriptSandboxTest, DofileLoadfileAndRequireReadThroughTheEngine)
{
    WriteScript("helper.lua", "return 40 + 2");
    WriteScript("mod.lua", "local m = {} m.name = ... return m");
    EXPECT_EQ(Eval("dofile(\"helper.lua\")"), "42");
    EXPECT_EQ(Eval("loadfile(\"helper.lua\")()"), "42");
    EXPECT_EQ(Eval("require(\"helper\")"), "42");
    // require hands the module name to the chunk as its vararg, which mod.lua stores in m.name.
    EXPECT_EQ(Eval("require(\"mod\").name"), "mod");
    EXPECT_EQ(Eval("require(\"mod\") == require(\"mod\")"), "true");
    // The dot in a module name becomes a slash before the script is looked up.
    EXPECT_NE(Run("require(\"lib.mod\")").find("no script 'lib/mod.lua'"), std::string::npos);
    const std::string missing = Run("require(\"nowhere\")");
    EXPECT_NE(missing.find("module 'nowhere' not found:"), std::string::npos) << missing;
    EXPECT_NE(missing.find("no script 'nowhere.lua'"), std::string::npos) << missing;
    EXPECT_EQ(missing.find(".so'"), std::string::npos) << "no native searchers: " << missing;
}

TEST_F(ScriptSandboxTest, LoaderErrorsNameThePlainScript)
{
    WriteScript("syntax.lua", "x = = 1");
    // ESC and "Lua" are the signature that marks a precompiled chunk, so the loader must refuse
    // this by content, whatever the extension.
    WriteScript("blob.lua", std::string("\033Lua\x51", 5));
    EXPECT_EQ(Eval("select(2, loadfile(\"syntax.lua\"))"), "[string \"syntax.lua\"]:1: unexpected symbol near '='");
    EXPECT_EQ(Eval("select(2, loadfile(\"missing.lua\"))"), "cannot read missing.lua: No such file or directory");
    EXPECT_EQ(Eval("select(2, loadfile(\"blob.lua\"))"), "[string \"blob.lua\"]: precompiled chunks are not accepted");
    EXPECT_EQ(Eval("select(2, loadfile())"), "cannot read stdin: Bad file descriptor");
    EXPECT_EQ(lua_gettop(L()), 0);
}

} // namespace
} // namespace script_test
