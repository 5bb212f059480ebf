/*
 * Tests loading script files: finding the enciphered form of a name, deciphering it, compiling and
 * running it, and reporting each kind of failure. Scripts are stored with the extension .lenc and
 * enciphered in whole 8-byte blocks, with a shorter tail left as it is. Files are written to the
 * fixture's folder and loaded by their script name, and the tests then look at the Lua globals,
 * the captured lines and the stack. The shared scratch heap is used for reading and must be left
 * as it was found.
 */
#include <string>

#include "core/codec/Blowfish.h"
#include "core/memory/TempHeap.h"
#include "filesys/DummyFile.h"
#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptTestSupport.h"

namespace script_test {
namespace {

using ScriptLoaderTest = ScriptTest;

// Only a dot after the last slash or backslash starts an extension, so "a.b/x" gains one instead
// of losing ".b/x". With several dots the last part is replaced, and a bare dot at the end counts
// as an empty extension.
TEST(ScriptCipherTest, TheStoredNameReplacesTheExtension)
{
    const struct {
        const char* mpName;
        const char* mpStored;
    } cases[] = {
        {"_boot.lua", "_boot.lenc"},   {"x", "x.lenc"},
        {"x.lenc", "x.lenc"},          {"x.", "x.lenc"},
        {"a.b/x", "a.b/x.lenc"},       {"a.b\\x", "a.b\\x.lenc"},
        {"a.b\\x.lua", "a.b\\x.lenc"}, {"menu.old.lua", "menu.old.lenc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptCipher::EncipheredName(c.mpName), c.mpStored) << c.mpName;
}

TEST(ScriptCipherTest, OnlyWholeBlocksAreEnciphered)
{
    const std::string text = "x = 12345 --ab"; // 14 bytes: one block and a tail of 6
    std::string stored = text;
    // Works in place and keeps the length, so no padding is added: the first 8 of the 14 bytes
    // change and the last 6 do not.
    ASSERT_TRUE(ScriptCipher::Encipher(stored.data(), stored.size()));
    EXPECT_NE(stored.substr(0, 8), text.substr(0, 8));
    EXPECT_EQ(stored.substr(8), text.substr(8));
    ASSERT_TRUE(ScriptCipher::Decipher(stored.data(), stored.size()));
    EXPECT_EQ(stored, text);
}

TEST_F(ScriptLoaderTest, TheEncipheredFormWinsAndAPlainScriptIsTheFallback)
{
    WriteEncipheredScript("x.lua", "which = 'enciphered'");
    WriteScript("x.lua", "which = 'plain'");
    WriteScript("plain.lua", "which = 'plain only'");
    const struct {
        const char* mpLoad;
        const char* mpWhich;
    } cases[] = {{"x.lua", "enciphered"}, {"x", "enciphered"}, {"x.lenc", "enciphered"}, {"plain.lua", "plain only"}};
    // Three spellings of the name lead to the same enciphered file, while the plain file is used
    // only when no enciphered one exists. The current script name is kept as it was asked for, not
    // as stored.
    for (const auto& c : cases) {
        ASSERT_EQ(Run("which = nil"), "");
        EXPECT_TRUE(ScriptManager::DoLoad(c.mpLoad)) << c.mpLoad;
        EXPECT_EQ(Eval("which"), c.mpWhich) << c.mpLoad;
        EXPECT_EQ(ScriptManager::GetCurrentScriptName(), c.mpLoad);
    }
    EXPECT_TRUE(mCapture.Lines().empty());
    // Only the stored form counts as present.
    EXPECT_TRUE(ScriptManager::ScriptExists("x.lua"));
    EXPECT_TRUE(ScriptManager::ScriptExists("x"));
    EXPECT_FALSE(ScriptManager::ScriptExists("plain.lua"));
    EXPECT_FALSE(ScriptManager::ScriptExists("nope.lua"));
}

// The loader's rule built by hand: a 13-byte file has its first 8 bytes
// enciphered and the last 5 stored as they are.
TEST_F(ScriptLoaderTest, ATailShorterThanABlockIsReadAsStored)
{
    const std::string text = "v = 1234 + 99";
    ASSERT_EQ(text.size(), 13u);
    std::string stored = text;
    Blowfish cipher;
    ASSERT_TRUE(cipher.Initialize());
    // Only "v = 1234" is enciphered, and " + 99" stays readable. A loader that deciphered the tail
    // as well would spoil the sum, which should be 1333.
    cipher.EncryptBuffer(stored.data(), 8);
    mDir.WriteFile("tail.lenc", stored);
    EXPECT_TRUE(ScriptManager::DoLoad("tail.lua"));
    EXPECT_EQ(Eval("v"), "1333");
}

TEST_F(ScriptLoaderTest, DoLoadReportsRunTimeAndLoadFailures)
{
    // The error is on the second line, so x is already 1 when the run fails; what a script did
    // before its error is not undone.
    WriteEncipheredScript("run.lua", "x = 1\nlocal t = nil t.y = 2\n");
    WriteEncipheredScript("syntax.lua", "x = = 1");
    mDir.WriteFile("garbage.lenc", std::string("\x93\x11\xfe\x02garbage that no key makes text", 34));
    const String lastLoaded = ScriptManager::GetCurrentScriptName();
    EXPECT_FALSE(ScriptManager::DoLoad("run.lua"));
    EXPECT_FALSE(ScriptManager::DoLoad("missing.lua"));
    EXPECT_FALSE(ScriptManager::DoLoad("syntax.lua"));
    EXPECT_FALSE(ScriptManager::DoLoad("garbage.lua"));
    // A script that compiles but fails while running gives two lines, first the Lua error and then
    // the general message. A file that cannot be read or compiled gives only the second.
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "",
                      "ScriptManager::DoLoad( run.lua ) Error: [string \"run.lua\"]:2: attempt to index local "
                      "'t' (a nil value)"},
                     {0, "ScriptOutput", "ScriptManager::DoLoad:\"run.lua\" failed to load."},
                     {0, "ScriptOutput", "ScriptManager::DoLoad:\"missing.lua\" failed to load."},
                     {0, "ScriptOutput", "ScriptManager::DoLoad:\"syntax.lua\" failed to load."},
                     {0, "ScriptOutput", "ScriptManager::DoLoad:\"garbage.lua\" failed to load."}}));
    // Every load, failed or not, adds an agent set-up entry; the state goes on.
    EXPECT_EQ(ScriptManagerInternals::Runtime().mAgentSetupRefs.GetSize(), 4);
    // A script that sets up no agent still takes a place in the list, holding the reference that
    // luaL_ref gives for nil.
    EXPECT_EQ(ScriptManagerInternals::Runtime().mAgentSetupRefs[0], LUA_REFNIL);
    EXPECT_EQ(Eval("x"), "1");
    EXPECT_EQ(ScriptManager::GetCurrentScriptName(), lastLoaded);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptLoaderTest, LoadFileErrorsNameTheScript)
{
    WriteEncipheredScript("syntax.lua", "x = = 1");
    const struct {
        const char* mpName;
        int mStatus;
        const char* mpError;
    } cases[] = {
        {"nope.lua", LUA_ERRFILE, "cannot read nope.lua: No such file or directory"},
        {"syntax.lua", LUA_ERRSYNTAX, "[string \"syntax.lua\"]:1: unexpected symbol near '='"},
    };
    // Both errors use the name that was asked for, not the stored .lenc name. Exactly one message
    // is left above the value that was already on the stack.
    for (const auto& c : cases) {
        lua_pushliteral(L(), "below");
        EXPECT_EQ(luaL_loadfile(L(), c.mpName), c.mStatus);
        ASSERT_EQ(lua_gettop(L()), 2);
        EXPECT_STREQ(lua_tostring(L(), 2), c.mpError);
        lua_settop(L(), 0);
    }
    // dofile and require read through the same loader.
    WriteEncipheredScript("module.lua", "return 'from module'");
    EXPECT_EQ(Eval("dofile('module.lua')"), "from module");
}

// A file whose size cannot be had.
class SizelessFile : public DummyFile {
public:
    int GetSize() override { return -1; }
};

class SizelessFolder : public DirectoryPosix {
public:
    // Only names containing "sizeless" get the broken file; all others open as usual.
    FileInterface* OpenFile(const String& name, int mode) override
    {
        if (name.find("sizeless") != String::npos)
            return new SizelessFile;
        return DirectoryPosix::OpenFile(name, mode);
    }
};

TEST_F(ScriptLoaderTest, AFailedSizeIsAFailedRead)
{
    // The content is valid Lua, so the load can fail only because the size is not available.
    mDir.WriteFile("sizeless.lenc", "x = 1");
    SizelessFolder folder;
    folder.Init(EnginePath(mDir.path()), false, 0);
    mFileSys.AddDirectory(&folder, true);
    lua_pushliteral(L(), "below");
    EXPECT_EQ(luaL_loadfile(L(), "sizeless.lua"), LUA_ERRFILE);
    EXPECT_EQ(lua_gettop(L()), 2);
    // Checks only how the message starts, since the reason after the colon comes from the system.
    EXPECT_EQ(std::string(lua_tostring(L(), 2)).rfind("cannot read sizeless.lua: ", 0), 0u);
    lua_settop(L(), 0);
    // The folder is a local object, so it must be taken out of the file system before the test
    // returns.
    mFileSys.RemoveDirectory(&folder);
    EXPECT_FALSE(TempHeap::IsLocked());
}

// The file is read into the scratch block when it is free; while someone
// else holds it the main heap serves, and either way the block is free after.
TEST_F(ScriptLoaderTest, TheScratchBlockIsLentOnlyForTheLoad)
{
    WriteEncipheredScript("s.lua", "s = (s or 0) + 1");
    EXPECT_TRUE(ScriptManager::DoLoad("s.lua"));
    EXPECT_FALSE(TempHeap::IsLocked());
    // The test now holds the block itself. The second load has to work without it and must not
    // unlock it, since the lock is not the loader's.
    ASSERT_NE(TempHeap::LockRemaining(), nullptr);
    EXPECT_TRUE(ScriptManager::DoLoad("s.lua"));
    EXPECT_TRUE(TempHeap::IsLocked());
    TempHeap::Unlock();
    // The script adds one on each run, so 2 shows that both loads really ran.
    EXPECT_EQ(Eval("s"), "2");
}

} // namespace
} // namespace script_test
