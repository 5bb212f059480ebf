/*
 * Checks how the engine mounts its working, user data and resource folders, in which order files
 * are then searched, and how the user's archive is found. Each test prepares real folders under
 * the test's temporary directory, calls the GameEngine mount functions with an empty path so that
 * the fake platform's folder is taken, and reads the result back from the file system root. The
 * search order depends on the order of the mount calls, so the tests make them in the sequence
 * working, user, resource.
 */
#include "filesys/KVArchive.h"
#include "filesys/tests/ZipTestData.h"
#include "shell/tests/prefs/PrefsTestSupport.h"

using prefs_test::PrefsTest;

namespace {

// Gives the folder that answers for a file. CompleteName rewrites `path` in place to the full
// name, and cutting off the length of `name` leaves the folder with its trailing separator, the
// form in which the locations report their paths. A file that is not found gives "(none)", which
// equals no folder.
String Holder(const char* name)
{
    String path(name);
    return FileSysBase::GetRoot()->CompleteName(path) ? path.substr(0, path.size() - std::strlen(name))
                                                      : String("(none)");
}

String EngineFolder(const std::string& posix)
{
    return PosixFileSystem::ToEngineFolder(posix);
}

// A small archive made by the engine's own writer.
void BuildArchive(velmora_test::TempDir& dir, const std::string& path)
{
    const std::string source = dir.WriteFile("src/save.txt", "saved");
    DirectoryPosix folder; // the writer opens queued files through their mounted folder
    folder.Init(EngineFolder(dir / "src"), false, 0);
    FileSysBase::GetRoot()->AddDirectory(&folder, false);
    // Declared after `folder`, so it is destroyed first, while the folder it reads through still
    // exists.
    KVArchive writer;
    writer.SetName(String(path));
    writer.SetSaveGameSizeLimit(0);
    ASSERT_TRUE(writer.QueueFile(String(source), String(dir / "src/"), false));
    ASSERT_TRUE(writer.BuildFromQueue(nullptr));
}

// `to` must contain a '/': the part before the last one is created as the folder. A failed ASSERT
// leaves only this helper, and the calling test runs on.
void Copy(const std::string& from, const std::string& to)
{
    PosixFileSystem::CreateFolders(to.substr(0, to.rfind('/')));
    ASSERT_TRUE(PosixFileSystem::CopyFile(from, to));
}

} // namespace

TEST_F(PrefsTest, FoldersTakeTheirLocationsAndTheSearchOrder)
{
    // The same name in all three folders shows which is asked first, working.txt ranks the working
    // folder above the resources, and resources.txt shows that the last one is reached at all.
    for (const char* folder : {"work", "user", "res"})
        mDir.WriteFile(std::string(folder) + "/everywhere.txt", folder);
    mDir.WriteFile("work/working.txt", "");
    mDir.WriteFile("res/working.txt", "");
    mDir.WriteFile("res/resources.txt", "");

    ASSERT_TRUE(GameEngine::MountWorkingFolder(String()));
    // Mounting the working folder also makes it the thread's current directory.
    EXPECT_EQ(FileSysBase::GetRoot()->GetThreadDirectory(),
              FileSysBase::GetRoot()->GetLocation(FileSysBase::eToolLocation));
    ASSERT_TRUE(GameEngine::MountUserDataFolder(String()));
    ASSERT_TRUE(GameEngine::MountResourceFolder(String()));

    EXPECT_EQ(FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eToolLocation), EngineFolder(mPlatform.mWorking));
    EXPECT_EQ(FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eUserLocation), EngineFolder(mPlatform.mUser));
    EXPECT_EQ(FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eProjectLocation),
              EngineFolder(mPlatform.mResource));
    // The user folder was linked to the front last; the resources are asked last.
    EXPECT_EQ(Holder("everywhere.txt"), EngineFolder(mPlatform.mUser));
    EXPECT_EQ(Holder("working.txt"), EngineFolder(mPlatform.mWorking));
    EXPECT_EQ(Holder("resources.txt"), EngineFolder(mPlatform.mResource));
    std::vector<String> order;
    for (FileSys_Directory* d = FileSysBase::GetRoot()->GetFirstDirectory(); d; d = FileSysBase::GetNextDirectory(d))
        order.push_back(d->GetPath());
    EXPECT_EQ(order, (std::vector<String>{EngineFolder(mPlatform.mUser), EngineFolder(mPlatform.mWorking),
                                          EngineFolder(mPlatform.mResource)}));
}

TEST_F(PrefsTest, AResourceFolderOnTheWorkingFoldersPathIsStillAskedLast)
{
    mPlatform.mResource = mPlatform.mWorking;
    mDir.WriteFile("work/shared.txt", "");
    ASSERT_TRUE(GameEngine::MountWorkingFolder(String()));
    ASSERT_TRUE(GameEngine::MountUserDataFolder(String()));
    ASSERT_TRUE(GameEngine::MountResourceFolder(String()));
    // Collects pointers, not paths: two of the folders have the same path here, so comparing paths
    // could not tell them apart.
    std::vector<FileSys_Directory*> order;
    for (FileSys_Directory* d = FileSysBase::GetRoot()->GetFirstDirectory(); d; d = FileSysBase::GetNextDirectory(d))
        order.push_back(d);
    EXPECT_EQ(order,
              (std::vector<FileSys_Directory*>{FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation),
                                               FileSysBase::GetRoot()->GetLocation(FileSysBase::eToolLocation),
                                               FileSysBase::GetRoot()->GetLocation(FileSysBase::eProjectLocation)}));
    // One path, yet two directory objects, one for each location.
    EXPECT_NE(order[1], order[2]);
    EXPECT_EQ(Holder("shared.txt"), EngineFolder(mPlatform.mWorking));
}

TEST_F(PrefsTest, MissingFoldersMountNothingAndOnlyTheResourceFolderIsRequired)
{
    mPlatform.mWorking.clear();
    mPlatform.mUser.clear();
    mPlatform.mResource.clear();
    // With no folder to mount, the working and user calls still report success; only the resource
    // call fails.
    EXPECT_TRUE(GameEngine::MountWorkingFolder(String()));
    EXPECT_TRUE(GameEngine::MountUserDataFolder(String()));
    EXPECT_FALSE(GameEngine::MountResourceFolder(String()));
    EXPECT_EQ(FileSysBase::GetRoot()->GetFirstDirectory(), nullptr);
    EXPECT_EQ(GameEngine::GetUserDirectory(), nullptr);
}

TEST_F(PrefsTest, TheUserArchiveIsTheFirstChildWhenItIsAnArchive)
{
    // An archive alone, then beside a zip, then a zip alone.
    PosixFileSystem::CreateFolders(mPlatform.mUser);
    BuildArchive(mDir, mPlatform.mUser + "/user.kvarch");
    ASSERT_TRUE(GameEngine::MountUserDataFolder(String()));
    FileSys_Directory* user = FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation);
    KVArchive* found = GameEngine::GetUserDirectory();
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsLoaded());
    // The archive goes by the first name in the user folder's listing.
    EXPECT_EQ(found->GetPath(), *user->GetSubdirectoryNames().begin());

    // The folder is read when it is mounted, so a change on disk needs a fresh engine. The files
    // stay between the stages, but directory pointers from the stopped engine must not be used
    // again, which is why `user` is fetched anew.
    StopEngine();
    StartEngine();
    Copy(zip_test::GeneratedDir() + "/mixed.zip", mPlatform.mUser + "/z.zip");
    ASSERT_TRUE(GameEngine::MountUserDataFolder(String()));
    user = FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation);
    EXPECT_EQ(user->GetChildren().size(), 2u);
    EXPECT_NE(GameEngine::GetUserDirectory(), nullptr);

    StopEngine();
    StartEngine();
    ASSERT_TRUE(PosixFileSystem::DeleteFile(mPlatform.mUser + "/user.kvarch"));
    ASSERT_TRUE(GameEngine::MountUserDataFolder(String()));
    EXPECT_EQ(FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation)->GetChildren().size(), 1u);
    // The zip is now the only child, and it is not a KVArchive, so there is no user archive.
    EXPECT_EQ(GameEngine::GetUserDirectory(), nullptr);
}
