/*
 * Gives the start-up tests a process they can start, fail and end repeatedly without touching the
 * user's own files. The fixture redirects the home and settings folders to a temporary directory,
 * writes the pack preferences a start needs, and routes exits and message boxes into two global
 * lists. Its helpers read back what a run left: the start-up mark from the settings, values from
 * the user's preferences file, and positions in the call log. State that is static in the engine
 * is reset in both SetUp and TearDown, since it would otherwise leak from one test into the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/codec/EngineKey.h"
#include "Platform/os/PosixFileSystem.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/SettingsStore.h"
#include "shell/startup/StartupNames.h"
#include "shell/testing/RecordingSeams.h"
#include "shell/tests/EngineWordsGuard.h"
#include "shell/tests/prefs/PrefsTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace startup_test {

// The preference file helpers of the preference tests.
struct PrefsFiles : prefs_test::PrefsTest {
    using prefs_test::PrefsTest::ReadSetFile;
    using prefs_test::PrefsTest::WriteKeys;
};

// The platform of this system, without a resource folder.
class NoResourcePlatform : public Platform_Linux {
public:
    // The null pointer is what makes the start-up stop before it creates a window.
    Ptr<FileSys_Directory> GetResourceFolder() override { return Ptr<FileSys_Directory>(); }
};

struct Box {
    std::string caption;
    std::string text;
};

// These are globals because the recorders below are static functions with no fixture to write to.
// They outlive a test, so SetUp empties them.
inline std::vector<Box> gBoxes;
inline std::vector<int> gExitCodes;

// A game folder with a pack folder holding the usage keys, user and settings
// folders below a temporary home, and the process's exit and boxes recorded.
class StartupTest : public ::testing::Test {
protected:
    // First, so it puts the engine's words back after everything else.
    shell_test::EngineWordsGuard mWords;

    void SetUp() override
    {
        mEnv.Set("HOME", (mDir / "home").c_str());
        mEnv.Set("XDG_DATA_HOME", (mDir / "data").c_str());
        mEnv.Set("XDG_CONFIG_HOME", (mDir / "config").c_str());
        mEnv.Set("XDG_RUNTIME_DIR", (mDir / "run").c_str());
        // The settings file is found again under this test's folder.
        SettingsStore::ResetProcessStore();
        mEnv.Set("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key");
        EngineKey::Reset();
        PosixFileSystem::CreateFolders(mDir / "game/Pack");
        PrefsFiles::WriteKeys<int>(mDir / "game/Pack/prefs_gamewindow.prop", {{"Window Area", 1}});
        PrefsFiles::WriteKeys<int>(mDir / "game/Pack/prefs_general.prop",
                                   {{"Usage Launch Count", 0}, {"Usage Shutdown Count", 0}});
        Platform_Linux::SetWorkingDirectoryOverride(String(mDir / "game"));
        GameEngine::SetExecutablePath((mDir / "game/Velmora").c_str());
        gBoxes.clear();
        gExitCodes.clear();
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion can leave the engine running, so it is shut down
        // here before the static state it uses is reset.
        if (GameEngine::GetEngine())
            GameEngine::Shutdown();
        SettingsStore::ResetProcessStore();
        Platform_Linux::ResetFatalState();
        Platform_Linux::SetWorkingDirectoryOverride(String());
        GameEngine::SetWindowedStart(false);
        GameEngine::ClearRestart();
        EngineKey::Reset();
    }

    static void RecordExit(int code) { gExitCodes.push_back(code); }
    static void RecordBox(const char* caption, const char* text, SystemMessageBox::Icon)
    {
        gBoxes.push_back({caption, text});
    }

    static std::string InitializationInProgress()
    {
        String value;
        RegistryReadString(String(SettingsStore::kRootKey) + "\\" + StartupNames::kSection,
                           StartupNames::kInitializationInProgress, value);
        return value.ToStdString();
    }

    std::string UserFile(const std::string& name) const { return mDir / ("data/Corvane Games/game/" + name); }

    // Reads the file on disk, not the live preferences. A missing file gives T{}, so an expected
    // value of 0 or false would not prove that the key was stored.
    template <class T>
    T UserKey(const char* key)
    {
        std::unique_ptr<PropertySet> set = PrefsFiles::ReadSetFile(UserFile("prefs.prop"));
        T value{};
        if (set)
            set->GetKeyValue<T>(Symbol(key), value, 1);
        return value;
    }

    static size_t IndexOf(const std::vector<std::string>& calls, const std::string& call)
    {
        return size_t(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    // Members are destroyed in reverse order: the environment is restored first and the temporary
    // folder goes after the seams and the engine installation that work on it.
    velmora_test::TempDir mDir{"startup"};
    shell_test::ShellInstall mEngine;
    RecordingSeams mSeams;
    shell_test::TestEffects mEffects{&RecordExit, &RecordBox, nullptr};
    velmora_test::ScopedEnv mEnv;
};

} // namespace startup_test
