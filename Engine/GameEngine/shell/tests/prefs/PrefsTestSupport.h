#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "filesys/FilePosix.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "Platform/os/PosixFileSystem.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"
#include "shell/platform/SettingsStore.h"
#include "shell/tests/ShellTestSupport.h"
#include "support/ConsoleCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace prefs_test {

// A platform whose folders are folders of a temporary directory (an empty
// path: the platform has no such folder), with the calls the engine makes
// recorded.
class FolderPlatform : public shell_test::FakePlatform {
public:
    Ptr<FileSys_Directory> GetUserDataFolder() override { return Folder(mUser, false, 4); }
    Ptr<FileSys_Directory> GetPackFolder() override { return Folder(mPack, true, 2); }
    Ptr<FileSys_Directory> GetResourceFolder() override { return Folder(mResource, false, 0); }
    Ptr<FileSys_Directory> GetWorkingFolder() override { return Folder(mWorking, false, 0); }
    String GetLanguageSetting() override { return mLanguage; }
    bool IsRunningFromPack() override { return mbRunningFromPack; }
    void ShowFatalError(int code) override { mFatalCodes.push_back(code); }
    void OnSavePreferences(PropertySet* preferences) override { mSavedSets.push_back(preferences); }

    std::string mUser, mPack, mResource, mWorking;
    String mLanguage;
    bool mbRunningFromPack = false;
    std::vector<int> mFatalCodes;
    std::vector<PropertySet*> mSavedSets;

private:
    static Ptr<FileSys_Directory> Folder(const std::string& posix, bool rescan, uint32_t flags)
    {
        if (posix.empty())
            return Ptr<FileSys_Directory>();
        PosixFileSystem::CreateFolders(posix);
        auto* folder = new DirectoryPosix;
        folder->Init(PosixFileSystem::ToEngineFolder(posix), rescan, flags);
        return Ptr<FileSys_Directory>(folder);
    }
};

// An engine as the start-up makes it (a file system, the run-time set
// "prefs.prop" locked, kept and refusing to be written) beside a platform
// whose user, pack, working and resource folders lie in a temporary folder.
// The installer's settings are the test's own.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEnv.Set("XDG_CONFIG_HOME", (mDir / "config").c_str());
        SettingsStore::ResetProcessStore();
        mSavedExecutable = GameEngine::GetExecutablePath();
        GameEngine::SetExecutablePath("/opt/games/Velmora");
        mPlatform.mUser = mDir / "user";
        mPlatform.mPack = mDir / "pack";
        mPlatform.mWorking = mDir / "work";
        mPlatform.mResource = mDir / "res";
        StartEngine();
    }

    void TearDown() override
    {
        StopEngine();
        GameEngine::SetWindowedStart(false);
        GameEngine::SetSubProjectIndex(0);
        GameEngine::SetExecutablePath(mSavedExecutable.c_str());
        SettingsStore::ResetProcessStore();
        for (int level = 0; level < GameEngine::eAudioLevelCount; ++level)
            GameEngine::SetAudioLevel(GameEngine::AudioLevel(level), 1.0f);
        GameEngine::SetLangRespectVolumeContribution(false);
    }

    void StartEngine()
    {
        mpEngine = std::make_unique<GameEngine>();
        mpEngine->mpFileSys = new FileSysBase;
        auto* prefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mhPrefs = mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", prefs);
        mpEngine->mhPrefs.GetHandleObjectInfo()->SetNonPurgeable(true);
        prefs->mPropertyFlags.Set(PropertySet::eNoSerialize);
    }

    void StopEngine()
    {
        PropertySet::UpdateAllPendingCallbacks();
        mpEngine.reset();
    }

    // The area file the others are found beside.
    void ShipGameWindowPrefs() { WriteKeys<int>(mPlatform.mPack + "/prefs_gamewindow.prop", {{"Window Area", 1}}); }

    // The folders in start-up order: working, user data, pack (localization), resources.
    void MountFolders()
    {
        ASSERT_TRUE(GameEngine::MountWorkingFolder(String()));
        ASSERT_TRUE(GameEngine::MountUserDataFolder(String()));
        ASSERT_TRUE(GameEngine::InitLocalization(String()));
        ASSERT_TRUE(GameEngine::MountResourceFolder(String()));
    }

    PropertySet& Prefs() { return *GameEngine::GetLoadedPrefs(); }
    PropertySet* GamePrefs() { return GameEngine::GetGamePrefsHandle().GetObject(); }

    // A set written as a ".prop" file at a disk path, through the engine's stream.
    static void WriteSetFile(const std::string& path, PropertySet& set)
    {
        PosixFileSystem::CreateFolders(path.substr(0, path.rfind('/')));
        FilePosix file;
        ASSERT_TRUE(file.Open(String(path), FileInterface::eModeWrite, 0));
        MetaStream stream;
        ASSERT_TRUE(stream.Open(&file, MetaStream::eMetaStream_Write));
        PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        ASSERT_TRUE(stream.Close());
        ASSERT_TRUE(file.Close());
    }

    // The set a ".prop" file at a disk path holds; null when it does not read.
    static std::unique_ptr<PropertySet> ReadSetFile(const std::string& path)
    {
        FilePosix file;
        if (!file.Open(String(path), FileInterface::eModeRead, 0))
            return nullptr;
        MetaStream stream;
        auto set = std::make_unique<PropertySet>();
        if (!stream.Open(&file, MetaStream::eMetaStream_Read))
            return nullptr;
        PerformMetaOperation(set.get(), GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        if (stream.HasFailed())
            return nullptr;
        return set;
    }

    // A ".prop" file with some keys; `values` are (key, value) pairs.
    template <class T>
    static void WriteKeys(const std::string& path, std::initializer_list<std::pair<const char*, T>> values)
    {
        PropertySet set;
        for (const auto& [key, value] : values)
            set.SetKeyValue<T>(Symbol(key), value, true);
        WriteSetFile(path, set);
    }

    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            count += line.text == text;
        return count;
    }

    shell_test::ShellInstall mEngineInstall;
    velmora_test::TempDir mDir{"prefs"};
    velmora_test::ConsoleCapture mCapture;
    FolderPlatform mPlatform;
    std::unique_ptr<GameEngine> mpEngine;
    String mSavedExecutable;
    // Put back when the fixture goes; the settings store reads it only when next used.
    velmora_test::ScopedEnv mEnv;
};

} // namespace prefs_test
