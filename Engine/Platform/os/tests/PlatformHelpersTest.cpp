/*
 * Tests the small platform helpers: base folders, system files, process starting and the message
 * box. These depend on the environment, a shared root folder or other programs, so each test sets
 * up what it needs through ScopedEnv, TempDir or RootReset before calling the helper. Results that
 * differ between machines, such as the host name, are checked just for their form or for not being
 * empty.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Platform/os/PosixFileSystem.h"
#include "Platform/os/ProcessSpawn.h"
#include "Platform/os/SystemFiles.h"
#include "Platform/os/SystemMessageBox.h"
#include "Platform/os/XdgFolders.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using velmora_test::ScopedEnv;
using velmora_test::TempDir;

namespace {

// Takes the root away at the end of the scope, also when an ASSERT leaves the test early. The root
// is global and would otherwise redirect reads in later tests of the same process.
struct RootReset {
    ~RootReset() { SystemFiles::SetRoot(std::string()); }
};

bool WaitForFile(const std::string& path)
{
    // A detached program runs at its own pace, so its file may appear after the call returns. This
    // looks up to 500 times, 10 ms apart, which gives up after about 5 seconds.
    for (int i = 0; i < 500; ++i) {
        if (PosixFileSystem::Exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(XdgFoldersTest, VariablesWinWhenAbsoluteAndTheHomeFolderOtherwise)
{
    ScopedEnv env;
    env.Set("HOME", "/home/player");
    env.Set("XDG_DATA_HOME", "/data/here");
    env.Set("XDG_CONFIG_HOME", "/config/here/");
    EXPECT_EQ(XdgFolders::DataHome(), "/data/here/");
    EXPECT_EQ(XdgFolders::ConfigHome(), "/config/here/");

    // Relative or empty values are not valid XDG folders.
    env.Set("XDG_DATA_HOME", "relative/data");
    env.Set("XDG_CONFIG_HOME", "");
    // Both variables are set but unusable, so each folder must come from HOME, which also gets its
    // missing slash.
    EXPECT_EQ(XdgFolders::DataHome(), "/home/player/.local/share/");
    EXPECT_EQ(XdgFolders::ConfigHome(), "/home/player/.config/");

    env.Set("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(XdgFolders::RuntimeDir(), "/run/user/7/");
    env.Set("XDG_RUNTIME_DIR", nullptr);
    env.Set("TMPDIR", "/scratch");
    EXPECT_EQ(XdgFolders::RuntimeDir(), "/scratch/");
    env.Set("TMPDIR", nullptr);
    EXPECT_EQ(XdgFolders::RuntimeDir(), "/tmp/");
}

TEST(XdgFoldersTest, WithoutHomeTheUserDatabaseGivesTheHomeFolder)
{
    ScopedEnv env;
    env.Set("HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    const std::string home = XdgFolders::Home();
    // Whatever the account's entry is, it is an absolute folder or nothing.
    if (!home.empty()) {
        EXPECT_EQ(home.front(), '/');
        EXPECT_EQ(home.back(), '/');
        EXPECT_EQ(XdgFolders::DataHome(), home + ".local/share/");
    }
}

TEST(SystemFilesTest, ReadsBelowTheRootAndRefusesRelativePaths)
{
    TempDir root;
    // Declared after root and so destroyed before it: the global root stops naming the folder
    // while root still exists.
    RootReset reset;
    root.WriteFile("etc/machine-id", "0123456789abcdef\n");
    SystemFiles::SetRoot(root.path());
    std::string text;
    ASSERT_TRUE(SystemFiles::ReadText("/etc/machine-id", text));
    EXPECT_EQ(text, "0123456789abcdef\n");
    // Stopping at 4 of the file's 17 bytes is a success; a caller can't tell a cut text from the
    // result alone.
    EXPECT_TRUE(SystemFiles::ReadText("/etc/machine-id", text, 4));
    EXPECT_EQ(text, "0123");
    EXPECT_FALSE(SystemFiles::ReadText("/etc/missing", text));
    // text held "0123" from the read before, so this shows that a failed call empties it.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(SystemFiles::ReadText("etc/machine-id", text));
}

TEST(SystemFilesTest, ProcessIdentity)
{
    const std::string exe = SystemFiles::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    EXPECT_TRUE(PosixFileSystem::Exists(exe));
    EXPECT_FALSE(SystemFiles::HostName().empty());
    EXPECT_FALSE(SystemFiles::KernelRelease().empty());
    EXPECT_FALSE(SystemFiles::MachineName().empty());
}

TEST(ProcessSpawnTest, ArgumentsReachTheProgramWhole)
{
    TempDir dir;
    // A shell would run the part after ';' and make "second" too.
    const std::string name = dir / "first;touch second";
    ASSERT_TRUE(ProcessSpawn::SpawnDetached({"touch", name}));
    ASSERT_TRUE(WaitForFile(name));
    EXPECT_FALSE(PosixFileSystem::Exists(dir / "first"));
    // This relative name is looked up in the working folder, where a shell's second command would
    // have made its file.
    EXPECT_FALSE(PosixFileSystem::Exists("second"));
}

TEST(ProcessSpawnTest, MissingProgramsAndEmptyArgumentListsFail)
{
    EXPECT_FALSE(ProcessSpawn::SpawnDetached({}));
    EXPECT_FALSE(ProcessSpawn::SpawnDetached({""}));
    EXPECT_FALSE(ProcessSpawn::SpawnDetached({"velmora-no-such-program-anywhere"}));
}

TEST(SystemMessageBoxTest, WithoutADisplayTheTextGoesToTheFallbackStream)
{
    ScopedEnv env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(SystemMessageBox::HasDisplay());
    TempDir dir;
    const std::string path = dir / "out.txt";
    FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // This text brings its own line feed and must not get another; the next one has none and gets
    // one.
    EXPECT_FALSE(SystemMessageBox::Show("Error", "Line one.\n", SystemMessageBox::Icon::Error, out));
    EXPECT_FALSE(SystemMessageBox::Show("Corvane Games", "No line feed", SystemMessageBox::Icon::Warning, out));
    std::fclose(out);
    EXPECT_EQ(TempDir::ReadFile(path), "Error: Line one.\nCorvane Games: No line feed\n");
}

TEST(SystemMessageBoxTest, HeadlessVideoDriversNeverShowABox)
{
    ScopedEnv env;
    // A display is named throughout, so the driver variable alone decides the first two answers.
    env.Set("DISPLAY", ":0");
    env.Set("SDL_VIDEODRIVER", "dummy");
    EXPECT_FALSE(SystemMessageBox::HasDisplay());
    env.Set("SDL_VIDEODRIVER", "offscreen");
    EXPECT_FALSE(SystemMessageBox::HasDisplay());
    env.Set("SDL_VIDEODRIVER", nullptr);
    // HasDisplay looks just at the SDL hint and the environment, so this passes without a real
    // display and opens no box.
    EXPECT_TRUE(SystemMessageBox::HasDisplay());
}
