/*
 * Builds the directory objects for user data, pack, resources and working folder. Paths are kept
 * in engine form, with backslashes and a trailing one on folders, and are turned into POSIX form
 * only for disk checks and folder creation. GetPackFolder can move mResourcePath into the "Pack\"
 * folder, so GetResourceFolder gives a different folder before and after that call.
 * InstallFolderName strips the "Pack\" ending again, which keeps the default save folder name the
 * same in both states.
 */
#include "core/console/ConsoleBase.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFileSystem.h"
#include "Platform/os/XdgFolders.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/SettingsStore.h"

namespace {

// A new folder directory on an engine path.
Ptr<FileSys_Directory> MakeDirectory(const String& path, bool rescan, uint32_t flags)
{
    auto* directory = new DirectoryPosix;
    directory->Init(path, rescan, flags);
    return Ptr<FileSys_Directory>(directory);
}

// The disk folder behind an absolute engine path, found ignoring case.
std::string DiskFolder(const String& enginePath)
{
    const std::string posix = PosixFileSystem::ToPosix(std::string_view(enginePath.data(), enginePath.size()));
    // A path that is not absolute is looked up from the process's current directory.
    if (posix.empty() || posix[0] != '/')
        return PosixFileSystem::ResolvePosix("./", posix);
    // The root is passed separately, so the leading slash is cut off to leave a relative
    // remainder.
    return PosixFileSystem::ResolvePosix("/", std::string_view(posix).substr(1));
}

bool FolderExists(const String& enginePath)
{
    return PosixFileSystem::IsFolder(DiskFolder(enginePath));
}

// The installation folder's own name: the folder above "Pack\" when the path
// ends there, else the last folder of the path.
String InstallFolderName(const String& resourcePath)
{
    // With "\Games\Foo\Pack\" the match is at 10, the path shrinks to "\Games\Foo" and the result
    // is "Foo"; "\Games\Foo\" loses its last backslash and gives "Foo" too.
    String path = resourcePath;
    const size_t pack = path.rfind("\\Pack\\");
    if (path.EndsWith("Pack\\") && pack != String::npos)
        path.resize(pack);
    else if (!path.empty() && path.back() == '\\')
        path.pop_back();
    const size_t cut = path.rfind('\\');
    return cut == String::npos ? path : String(path.substr(cut + 1));
}

// A folder name from the settings must be one plain component.
bool IsPlainFolderName(const String& name)
{
    // The name is appended to both an engine path and a disk path, so a separator or ".." would
    // lead out of the company folder.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == String::npos &&
           PosixFileSystem::IsContainedName(std::string_view(name.data(), name.size()));
}

} // namespace

Ptr<FileSys_Directory> Platform_Linux::GetUserDataFolder()
{
    if (GameEngine::GetExecutableFileName() == kAutorunName)
        return MakeDirectory(mResourcePath, false, 4);

    std::string base = XdgFolders::DataHome();
    // Without any home folder the installation directory is the one writable
    // place the engine knows.
    if (base.empty())
        return MakeDirectory(mResourcePath, false, 4);
    // No slash is put in between, so DataHome must return a path that ends in one.
    base += std::string(kCompanyName) + "/";
    PosixFileSystem::CreateFolders(base);

    // The installation folder's name is the default; a missing or refused setting leaves it in
    // place.
    String folderName = InstallFolderName(mResourcePath);
    String configured;
    if (RegistryReadString(GetInstallerKeyPath(), "SaveGameFolderName", configured)) {
        if (IsPlainFolderName(configured))
            folderName = configured;
        else
            ConsolePrintf(0, "FileSystem", "SaveGameFolderName \"%s\" is not a plain folder name; using \"%s\".\n",
                          configured.c_str(), folderName.c_str());
    }
    String path = PosixFileSystem::ToEngineFolder(base);
    // With no name at all, the data goes directly into the company folder.
    if (!folderName.empty()) {
        path += folderName + "\\";
        PosixFileSystem::CreateFolder(base +
                                      PosixFileSystem::ToPosix(std::string_view(folderName.data(), folderName.size())));
    }
    return MakeDirectory(path, false, 4);
}

Ptr<FileSys_Directory> Platform_Linux::GetPackFolder()
{
    // mResourcePath must still be the installation folder here: once a choice has moved it,
    // another call would look for "Pack\Pack\".
    const String packPath = mResourcePath + "Pack\\";
    if (!FolderExists(packPath))
        return Ptr<FileSys_Directory>();

    // Stays the pack folder itself, with mResourcePath unchanged, when there is no "default\"
    // folder or the number matches no entry.
    String chosen = packPath;
    const int subProject = int(GameEngine::GetResetFlags() & GameEngine::kSubProjectMask);
    if (subProject == 0) {
        const String candidate = packPath + "default\\";
        if (FolderExists(candidate)) {
            mResourcePath = packPath;
            chosen = candidate;
        }
    } else {
        // Counted through the content-sync folder first, then the pack folder,
        // as the sub-project choice numbered them.
        int index = 0;
        // Both walks share index, so the numbering runs on. With two entries in the sync folder,
        // sub-project 3 is the first entry of the pack folder.
        auto walk = [&](FileSys_Directory* directory) {
            for (String entry = directory->FindFirstEntry("*"); !entry.empty(); entry = directory->FindNextEntry("*")) {
                if (++index == subProject) {
                    chosen = entry;
                    mResourcePath = packPath;
                    break;
                }
            }
            directory->EndSearch();
        };
        if (FileSys_Directory* sync =
                FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eSyncFsLocation) : nullptr)
            walk(sync);
        // An index equal to subProject means the sync folder already supplied the choice.
        if (index < subProject) {
            DirectoryPosix pack;
            pack.Init(packPath, false, 0);
            walk(&pack);
        }
    }
    // Set whenever the pack folder exists, even if no sub-project was matched.
    mbRunningFromPack = true;
    return MakeDirectory(chosen, true, 2);
}

Ptr<FileSys_Directory> Platform_Linux::GetResourceFolder()
{
    return MakeDirectory(mResourcePath, false, 0);
}

Ptr<FileSys_Directory> Platform_Linux::GetWorkingFolder()
{
    return MakeDirectory(sWorkingDirectory, false, 0);
}
