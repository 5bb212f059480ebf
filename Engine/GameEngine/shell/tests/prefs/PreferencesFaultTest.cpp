// The player's preferences under faults: resets that do not finish, files
// that do not read (or only in part), copies that cannot be made, and a file
// that a write could not put in the user's own folder.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "meta/MetaStreamMemory.h"
#include "PrefsTestSupport.h"

using prefs_test::PrefsTest;
using velmora_test::TempDir;

namespace {

const Symbol kVolumeMusic("Volume Music");
const Symbol kVolumeVoice("Volume Voice");

// A plain ".prop" file whose "Level" key has a value type no description
// has, so a read stops there: the keys read before it stay.
std::string PartlyReadableFile()
{
    PropertySet set;
    set.SetKeyValue<float>(kVolumeMusic, 0.25f, true);
    set.SetKeyValue<int>(Symbol("Level"), 3, true);
    MetaStreamMemory payload;
    PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &payload);
    const std::vector<uint8_t> file = payload.GetPlainFileBytes();
    std::string bytes(file.begin(), file.end());
    const size_t header = bytes.size() - payload.GetBytes().size();
    const uint64_t intSymbol = GetMetaClassDescription<int>()->GetTypeSymbol().mCrc64;
    const uint64_t noSuchType = 0x1122334455667788ull;
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&intSymbol), 8), header);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        std::memcpy(&bytes[at], &noSuchType, 8);
    return bytes;
}

} // namespace

class PrefsFaultTest : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        ShipGameWindowPrefs();
        WriteKeys<float>(mPlatform.mPack + "/prefs_general.prop", {{"Volume Music", 1.0f}, {"Volume Voice", 1.0f}});
    }

    std::string UserFile(const char* name = "prefs.prop") const { return mPlatform.mUser + "/" + name; }

    // A start's preference steps, with a fresh engine.
    void Load(bool windowed)
    {
        StopEngine();
        StartEngine();
        GameEngine::SetWindowedStart(windowed);
        MountFolders();
        ASSERT_TRUE(GameEngine::LoadPreferences());
    }

    static float FileValue(const std::string& path, const Symbol& key)
    {
        auto file = ReadSetFile(path);
        float value = -1.0f;
        if (file)
            file->GetKeyValue<float>(key, value, 0);
        return value;
    }
};

TEST_F(PrefsFaultTest, ResetsKeepThePlayersFileUntilThePlayerSaves)
{
    WriteKeys<float>(UserFile(), {{"Volume Music", 0.25f}});
    const std::string players = TempDir::ReadFile(UserFile());
    // Two resets, and the engine's own saves between them: the backup stays
    // the player's.
    Load(true);
    {
        GameEngine::OwnPreferencesSave own;
        ASSERT_TRUE(GameEngine::SavePreferences());
    }
    Load(true);
    EXPECT_EQ(TempDir::ReadFile(UserFile("prefs.prop.bak")), players);
    EXPECT_NE(TempDir::ReadFile(UserFile()), players);
    EXPECT_TRUE(PosixFileSystem::Exists(UserFile("prefs.prop.reset")));
    // The player's own save makes the file theirs again; the next reset keeps it.
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.5f, true);
    ASSERT_TRUE(GameEngine::SavePreferences());
    EXPECT_FALSE(PosixFileSystem::Exists(UserFile("prefs.prop.reset")));
    const std::string afterwards = TempDir::ReadFile(UserFile());
    Load(true);
    EXPECT_EQ(TempDir::ReadFile(UserFile("prefs.prop.bak")), afterwards);
    EXPECT_TRUE(PosixFileSystem::Exists(UserFile("prefs.prop.reset")));
}

TEST_F(PrefsFaultTest, AnUnreadableFileThatCannotBeCopiedIsNeverSavedOver)
{
    mDir.WriteFile("user/prefs.prop", "damaged preferences");
    // No copy can take the place of a folder.
    std::filesystem::create_directory(UserFile("prefs.prop.bak"));
    Load(false);
    EXPECT_EQ(CountLines("Preferences \"prefs.prop\" cannot be copied to \"prefs.prop.bak\"; they are not saved "
                         "until the file is moved away."),
              1)
        << mCapture.Text();
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.5f, true);
    mCapture.Clear();
    EXPECT_FALSE(mpEngine->mhPrefs.QuickSave());
    EXPECT_EQ(TempDir::ReadFile(UserFile()), "damaged preferences");
    // The cache's quick save says what happened.
    for (const velmora_test::ConsoleLine& line : mCapture.Lines())
        EXPECT_EQ(line.text.find("Saved to"), std::string::npos) << line.text;
    EXPECT_EQ(CountLines("Preferences not saved: \"prefs.prop\" is kept as it is."), 1) << mCapture.Text();
}

TEST_F(PrefsFaultTest, APartlyReadFileIsKeptAsTheBackupAndSavedAfresh)
{
    const std::string partial = PartlyReadableFile();
    mDir.WriteFile("user/prefs.prop", partial);
    Load(false);
    EXPECT_EQ(CountLines("Preferences \"prefs.prop\" were read only in part; the file is kept as \"prefs.prop.bak\"."),
              1)
        << mCapture.Text();
    EXPECT_EQ(TempDir::ReadFile(UserFile("prefs.prop.bak")), partial);
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.5f, true);
    mCapture.Clear();
    ASSERT_TRUE(mpEngine->mhPrefs.QuickSave());
    EXPECT_EQ(FileValue(UserFile(), kVolumeVoice), 0.5f);
    EXPECT_EQ(CountLines("HandleObjectInfo::QuickSave: Saved to \"" + UserFile() + "\"."), 1) << mCapture.Text();
}

TEST_F(PrefsFaultTest, AFileLeftElsewhereBecomesTheUsersOwnOnce)
{
    // What the meta stream's fallback left in the game's folder when the
    // user data folder could not be written.
    WriteKeys<float>(mPlatform.mPack + "/prefs.prop", {{"Volume Voice", 0.5f}});
    const std::string stray = TempDir::ReadFile(mPlatform.mPack + "/prefs.prop");
    Load(false);
    EXPECT_EQ(CountLines("Creating preferences!"), 0);
    // Spelled as the system spells paths.
    EXPECT_EQ(CountLines("Preferences \"" + mPlatform.mPack + "/prefs.prop\" are kept in \"" + UserFile() +
                         "\" from now on."),
              1)
        << mCapture.Text();
    EXPECT_EQ(FileValue(UserFile(), kVolumeVoice), 0.5f);
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.75f, true);
    String written;
    ASSERT_TRUE(GameEngine::SavePreferences(&written));
    EXPECT_EQ(written, FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eUserLocation) + "prefs.prop");
    EXPECT_EQ(FileValue(UserFile(), kVolumeVoice), 0.75f);
    EXPECT_EQ(TempDir::ReadFile(mPlatform.mPack + "/prefs.prop"), stray);
    // The next start reads the user's file, not the installation's.
    Load(false);
    float voice = 0.0f;
    ASSERT_TRUE(Prefs().GetKeyValue<float>(kVolumeVoice, voice, 1));
    EXPECT_EQ(voice, 0.75f);
}
