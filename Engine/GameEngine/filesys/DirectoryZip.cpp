/*
 * Walks a zip's central directory once in Open and keeps two lower-cased indexes: file names with
 * their entry positions, and folder paths. Lookups and searches use these and do not walk the zip
 * again; OpenFile hands the stored position and the shared read pool to a FileZip, which does the
 * reading. Until Open succeeds both indexes are empty, so no entry is found. FindFirstFile and
 * FindNextFile share one cursor, so a directory runs one search at a time.
 */
#include "filesys/DirectoryZip.h"

#include <climits>

#include "core/console/ConsoleBase.h"
#include "filesys/FileZip.h"
#include "filesys/SystemPath.h"
#include "filesys/ZipReadPool.h"

namespace {

constexpr int kNameBufferSize = 1024;

// Folder keys use the engine's separator whatever the zip stored.
String FolderKey(const String& folder)
{
    // "Data/Maps/" becomes "data\maps\", so a lookup matches whichever case and separator the zip
    // or the caller used.
    String key = LowerCopy(folder);
    key.ToBackslashes();
    return key;
}

} // namespace

// Starting at the end makes FindNextFile answer empty when no search was begun. This relies on
// mEntries being declared before mSearchCursor, since members are built in declaration order.
DirectoryZip::DirectoryZip(FileSys_Directory* holder) : mpHolder(holder), mSearchCursor(mEntries.end()) {}

DirectoryZip::~DirectoryZip()
{
    if (mpReadPool)
        mpReadPool->CloseAll();
    if (mScanHandle)
        unzClose(mScanHandle);
}

FileSys_Directory* DirectoryZip::Mount(FileSys_Directory* parent, const String& name, uint32_t flags)
{
    auto* zip = new DirectoryZip(parent);
    zip->SetFlags(flags);
    // The answer is not passed on: an unreadable zip still gives the caller a directory, one
    // without entries.
    zip->Open(name);
    return zip;
}

bool DirectoryZip::Open(const String& zipName)
{
    if (mpReadPool)
        mpReadPool->CloseAll();
    if (mScanHandle)
        unzClose(mScanHandle);
    mScanHandle = nullptr;
    mEntries.clear();
    mFolders.clear();
    // Clearing the map invalidates a cursor left on an entry by an earlier search; end() stays
    // valid while Scan inserts.
    mSearchCursor = mEntries.end();
    SetPath(zipName + "\\");
    mpReadPool = std::make_shared<ZipReadPool>(zipName, mpHolder);

    mScanHandle = ZipReadPool::OpenZip(zipName, mpHolder);
    if (!mScanHandle) {
        ConsolePrintf(0, "FileSystem", "Cannot read zip file \"%s\"\n", SystemPath(zipName).c_str());
        return false;
    }
    if (!Scan(zipName)) {
        // Scan can fail after storing some entries; dropping them keeps a damaged zip from being
        // half visible.
        mEntries.clear();
        mFolders.clear();
        ConsolePrintf(0, "FileSystem", "Zip file \"%s\" is damaged: its entry list cannot be read\n",
                      SystemPath(zipName).c_str());
        return false;
    }
    return true;
}

bool DirectoryZip::Scan(const String& zipName)
{
    const String zipFolder = zipName.Directory();
    int result = unzGoToFirstFile(mScanHandle);
    if (result == UNZ_END_OF_LIST_OF_FILE)
        return true;
    while (result == UNZ_OK) {
        unz64_file_pos position;
        unz_file_info64 info;
        char nameBuffer[kNameBufferSize];
        if (unzGetFilePos64(mScanHandle, &position) != UNZ_OK ||
            unzGetCurrentFileInfo64(mScanHandle, &info, nameBuffer, kNameBufferSize - 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK)
            return false;
        // A name that fills the buffer comes back without its terminator.
        const size_t length = info.size_filename < kNameBufferSize - 1 ? info.size_filename : kNameBufferSize - 1;
        const String name(std::string(nameBuffer, length));

        // The zip's own folder is put in front, so an entry's folder is found as if the zip were
        // unpacked where it lies. It is recorded before the size test below, so a folder is known
        // even when its files are left out.
        const String folder = FolderKey(zipFolder + name.Directory());
        if (!folder.empty())
            mFolders.insert(folder);
        const String key = LowerCopy(name.FileName());
        // Folder entries have no file part; sizes past 2 GB cannot be read through an int.
        if (!key.empty() && info.uncompressed_size <= uint64_t(INT_MAX))
            mEntries[key] =
                zipFileInfo{position.pos_in_zip_directory, position.num_of_file, uint32_t(info.uncompressed_size)};
        result = unzGoToNextFile(mScanHandle);
    }
    return result == UNZ_END_OF_LIST_OF_FILE;
}

FileSys_Directory* DirectoryZip::FindDirectoryByPath(const String& path)
{
    if (IsDisabled() || path.empty())
        return nullptr;
    return mFolders.count(FolderKey(path)) ? this : nullptr;
}

FileInterface* DirectoryZip::OpenFile(const String& name, int mode)
{
    if (mode != FileInterface::eModeRead || !mpReadPool)
        return nullptr;
    // The whole name is matched against bare file names, so a name with a folder part is not
    // found.
    auto it = mEntries.find(LowerCopy(name));
    if (it == mEntries.end())
        return nullptr;
    auto* file = new FileZip(mpReadPool, it->second);
    file->SetName(name);
    file->SetDirectory(this);
    if (!file->OpenEntry()) {
        ConsolePrintf(0, "FileSystem", "Cannot open \"%s\" in zip file \"%s\"\n", SystemPath(name).c_str(),
                      SystemPath(mPath).c_str());
        delete file;
        return nullptr;
    }
    return file;
}

String DirectoryZip::FindFirstFile(const String& pattern)
{
    mSearchCursor = mEntries.begin();
    return FindNextFile(pattern);
}

String DirectoryZip::FindNextFile(const String& pattern)
{
    const String lowered = LowerCopy(pattern);
    while (mSearchCursor != mEntries.end()) {
        const String& key = (mSearchCursor++)->first;
        if (lowered.MatchesWildcard(std::string_view(key)))
            return key;
    }
    return String();
}

void DirectoryZip::GetFiles(std::set<String>& out, const String& pattern)
{
    if (IsDisabled())
        return;
    const String lowered = LowerCopy(pattern);
    for (const auto& entry : mEntries)
        if (lowered.MatchesWildcard(std::string_view(entry.first)))
            out.insert(entry.first);
}

FileSys_Directory* DirectoryZip::FindDirectoryContaining(const String& name)
{
    if (IsDisabled())
        return nullptr;
    // This directory's own entries win over a file of the same name in a child.
    if (mEntries.count(LowerCopy(name)))
        return this;
    for (FileSys_Directory* child : mChildren)
        if (FileSys_Directory* found = child->FindDirectoryContaining(name))
            return found;
    return nullptr;
}
