/*
 * Passes file operations on to the mounted directories: a name is looked up from the head of the
 * search list, and the first directory that answers does the work. Each thread has a record with
 * its current directory and last error, and opening a file changes that directory. The search
 * list, locations and thread records hold plain pointers and do not delete the directories. A
 * directory about to die therefore has to be taken out of the list with RemoveDirectory and out of
 * the rest with ForgetDirectory.
 */
#include "filesys/FileSysBase.h"

#include <vector>

#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysContent.h"
#include "filesys/SystemPath.h"
#include "Platform/os/PosixError.h"

namespace {

// In the order of the Location values 0 to 4; SetLocation indexes it directly.
const char* const kLocationLabels[5] = {
    "User directory is: ",        "Project directory is: ", "Game Data directory is: ",
    "SyncFs Data directory is: ", "Tool directory is: ",
};

} // namespace

// Once this destructor is done, the set and its lock are gone and virtual calls no longer reach
// DestroyValue here.
FileSysBase::ThreadDataSlot::~ThreadDataSlot()
{
    // While this class is alive, so that every record leaves the set.
    DestroyAllValues();
}

void* FileSysBase::ThreadDataSlot::CreateValue()
{
    ThreadData* data = new ThreadData;
    std::lock_guard<std::mutex> lock(mLock);
    mRecords.insert(data);
    return data;
}

// The record leaves the set under the lock before it is deleted, so ForEach cannot meet a freed
// one.
void FileSysBase::ThreadDataSlot::DestroyValue(void* value)
{
    ThreadData* data = static_cast<ThreadData*>(value);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mRecords.erase(data);
    }
    delete data;
}

// The visitor runs with the lock held, so it must not create or destroy a record: the mutex is not
// recursive.
void FileSysBase::ThreadDataSlot::ForEach(void (*visit)(ThreadData*, void*), void* context)
{
    std::lock_guard<std::mutex> lock(mLock);
    for (ThreadData* data : mRecords)
        visit(data, context);
}

FileSysBase::FileSysBase()
{
    spRoot = this;
}

FileSysBase::~FileSysBase()
{
    FreePendingRequests();
    // A root made later has already taken the pointer over and must keep it.
    if (spRoot == this)
        spRoot = nullptr;
}

FileSysBase::ThreadData* FileSysBase::GetThreadData()
{
    return mThreadData.Get();
}

// Clears the directory from all threads' records, not just the caller's. The search list is not
// touched.
void FileSysBase::ForgetDirectory(FileSys_Directory* directory)
{
    for (FileSys_Directory*& location : mLocations)
        if (location == directory)
            location = nullptr;
    // ForEach takes a plain function pointer, so the lambda captures nothing and gets the
    // directory as its context.
    mThreadData.ForEach(
        [](ThreadData* data, void* dying) {
            if (data->mpCurrentDirectory == dying)
                data->mpCurrentDirectory = nullptr;
        },
        directory);
}

void FileSysBase::AddDirectory(FileSys_Directory* directory, bool atFront)
{
    if (!directory)
        return;
    // Linking a listed directory twice would corrupt the list: move it instead.
    if (IsInSearchList(directory))
        mSearchList.Remove(directory);
    if (atFront)
        mSearchList.Insert(mSearchList.GetHead(), directory);
    else
        mSearchList.PushBack(directory);
    // Noted even for a mere move, since the order decides which directory answers for a name.
    FileSysContent::NoteChange();
}

bool FileSysBase::IsInSearchList(const FileSys_Directory* directory) const
{
    for (FileSys_Directory* d = mSearchList.GetHead(); d; d = mSearchList.Next(d))
        if (d == directory)
            return true;
    return false;
}

FileSys_Directory* FileSysBase::GetNextDirectory(FileSys_Directory* directory)
{
    return LinkedList<FileSys_Directory, 0>::Next(directory);
}

void FileSysBase::RemoveDirectory(FileSys_Directory* directory)
{
    if (!directory || !IsInSearchList(directory))
        return;
    ConsolePrintf(1, "FileSystem", "FileSysBase::RemoveDirectoryA: Removing -: %s\n",
                  SystemPath(directory->GetPath()).c_str());
    mSearchList.Remove(directory);
    FileSysContent::NoteChange();
}

bool FileSysBase::SetLocation(int index, FileSys_Directory* directory)
{
    // Valid indexes are 0 to 5, but only 0 to 4 have a label, so 5 is stored without a message. A
    // null directory clears the location.
    if (index < 0 || index >= eLocationCount)
        return false;
    mLocations[index] = directory;
    if (directory && index <= eToolLocation)
        ConsolePrintf(1, nullptr, "%s%s\n", kLocationLabels[index], SystemPath(directory->GetPath()).c_str());
    return true;
}

FileSys_Directory* FileSysBase::GetLocation(int index) const
{
    return (index >= 0 && index < eLocationCount) ? mLocations[index] : nullptr;
}

String FileSysBase::GetLocationPath(int index) const
{
    FileSys_Directory* directory = GetLocation(index);
    return directory ? directory->GetPath() : String();
}

// The thread's record changes only when the directory accepts being made current; on failure the
// old one stays.
bool FileSysBase::SetCurrentDirectory(FileSys_Directory* directory)
{
    if (!directory || !directory->MakeCurrent())
        return false;
    GetThreadData()->mpCurrentDirectory = directory;
    return true;
}

// Sets the record without asking the directory and accepts null, which suits putting back a saved
// value.
void FileSysBase::SetThreadDirectory(FileSys_Directory* directory)
{
    GetThreadData()->mpCurrentDirectory = directory;
}

FileSys_Directory* FileSysBase::GetThreadDirectory()
{
    return GetThreadData()->mpCurrentDirectory;
}

String FileSysBase::GetCurrentDirectoryPath()
{
    FileSys_Directory* directory = GetThreadDirectory();
    return directory ? directory->GetPath() : String();
}

bool FileSysBase::SetCurrentLocation(int index)
{
    FileSys_Directory* directory = GetLocation(index);
    return directory && SetCurrentDirectory(directory);
}

bool FileSysBase::SetCurrentDirectoryByPath(const String& path)
{
    return SetCurrentDirectory(FindDirectoryByPath(path));
}

FileSys_Directory* FileSysBase::FindDirectoryByPath(const String& path)
{
    for (FileSys_Directory* d = mSearchList.GetHead(); d; d = mSearchList.Next(d))
        if (FileSys_Directory* found = d->FindDirectoryByPath(path))
            return found;
    return nullptr;
}

FileSys_Directory* FileSysBase::FindDirectoryContaining(const String& name)
{
    if (name.empty())
        return nullptr;
    for (FileSys_Directory* d = mSearchList.GetHead(); d; d = mSearchList.Next(d))
        if (FileSys_Directory* found = d->FindDirectoryContaining(name))
            return found;
    return nullptr;
}

bool FileSysBase::ExistFile(const String& name)
{
    return !name.empty() && FindDirectoryContaining(name) != nullptr;
}

bool FileSysBase::CompleteName(String& name)
{
    if (name.empty())
        return false;
    const size_t semicolon = name.find(';');
    // Only the part before the first semicolon is searched for a backslash. A name that has one
    // there, or a drive colon as its second character, counts as complete and stays unchanged.
    const String head = semicolon == String::npos ? name : name.substr(0, semicolon);
    if (head.find('\\') != String::npos)
        return true;
    if (name.size() > 2 && name[1] == ':')
        return true;
    for (FileSys_Directory* d = mSearchList.GetHead(); d; d = mSearchList.Next(d))
        if (d->CompleteName(name))
            return true;
    return false;
}

FileInterface* FileSysBase::OpenFile(const String& name, int mode, int)
{
    FileSys_Directory* directory = nullptr;
    if (!name.empty()) {
        if (mode == 1) {
            // Mode 1 chooses by the folder part of the name, without asking whether the file
            // exists. If that folder is not mounted the game data location is tried, and if that
            // fails too the thread's current directory stays in use.
            if (!SetCurrentDirectoryByPath(name.Directory()))
                SetCurrentLocation(eGameDataLocation);
            directory = GetThreadDirectory();
        } else {
            directory = FindDirectoryContaining(name);
        }
    }
    if (directory) {
        if (FileInterface* file = directory->OpenFile(name, mode)) {
            // CloseFile uses this to hand the file back to the directory that opened it.
            file->SetDirectory(directory);
            // A successful open moves the thread's current directory, and with it where
            // FindFirstFile and FindNextFile look.
            SetCurrentDirectory(directory);
            return file;
        }
    }
    ConsolePrintf(0, nullptr, "Failed to open \"%s\"\n", SystemPath(name).c_str());
    return nullptr;
}

bool FileSysBase::CloseFile(FileInterface* file)
{
    if (!file)
        return false;
    if (FileSys_Directory* owner = file->GetDirectory())
        return owner->CloseFile(file);
    // A file without a directory is deleted here, so the result is taken first and the pointer is
    // dead afterwards.
    const bool result = file->Close();
    delete file;
    return result;
}

bool FileSysBase::DeleteFile(const String& name)
{
    // Only the first directory holding the name is affected; a file of the same name further down
    // the list stays and is found next.
    FileSys_Directory* directory = FindDirectoryContaining(name);
    return directory && directory->DeleteFile(name);
}

bool FileSysBase::CopyFile(const String& name, FileSys_Directory* target)
{
    FileSys_Directory* directory = FindDirectoryContaining(name);
    return directory && directory->CopyFile(name, target);
}

int FileSysBase::GetFileAccess(const String& name)
{
    FileSys_Directory* directory = FindDirectoryContaining(name);
    return directory ? directory->GetFileAccess(name) : 0;
}

bool FileSysBase::SetFileAccess(const String& name, int bits)
{
    FileSys_Directory* directory = FindDirectoryContaining(name);
    return directory && directory->SetFileAccess(name, bits);
}

String FileSysBase::FindFirstFile(const String& pattern)
{
    FileSys_Directory* directory = GetThreadDirectory();
    return directory ? directory->FindFirstFile(pattern) : String();
}

// Asks whichever directory is current now, so a search goes astray if the current directory
// changes after FindFirstFile.
String FileSysBase::FindNextFile(const String& pattern)
{
    FileSys_Directory* directory = GetThreadDirectory();
    return directory ? directory->FindNextFile(pattern) : String();
}

// Merges the answers of the whole search list; the set drops names found twice.
void FileSysBase::GetFiles(std::set<String>& out, const String& pattern)
{
    for (FileSys_Directory* d = mSearchList.GetHead(); d; d = mSearchList.Next(d))
        d->GetFiles(out, pattern);
}

void FileSysBase::GetFilesWithExtension(std::set<String>& out, const String& extension)
{
    GetFiles(out, String("*.") + extension);
}

FileSys_Directory* FileSysBase::CreateDirectory(const String& path)
{
    String p = path;
    std::vector<String> missing;
    FileSys_Directory* d = FindDirectoryByPath(p);
    while (!d && p.size() > 1) {
        // Each round cuts the last character, taken to be the separator, then moves one folder
        // name into the missing list.
        p = p.substr(0, p.size() - 1);
        missing.push_back(p.FileName());
        p = p.Directory();
        d = FindDirectoryByPath(p);
    }
    // The names were gathered deepest first, so they are created in reverse: with only "a\"
    // mounted, "a\b\c\" makes b, then c. Without a mounted ancestor nothing is made, and a failed
    // level ends the loop with null.
    for (auto it = missing.rbegin(); d && it != missing.rend(); ++it)
        d = d->CreateSubdirectory(*it);
    return d;
}

// Call it on the thread that failed, before another system call replaces the error.
void FileSysBase::RecordLastError(int detail)
{
    ThreadData* data = GetThreadData();
    data->mLastError = PosixError::GetLast();
    data->mErrorDetail = detail;
}

bool FileSysBase::IsRemovableMediaError(int error)
{
    switch (error) {
    case 3:
    case 6:
    case 20:
    case 21:
    case 30:
    case 34:
    case 110: return true;
    default: return false;
    }
}

bool FileSysBase::IsRetryableError()
{
    // Looks at the recorded error, not the live one, so RecordLastError has to come first.
    return IsRemovableMediaError(GetThreadData()->mLastError);
}

void FileSysBase::Shutdown()
{
    for (FileSys_Directory*& location : mLocations)
        location = nullptr;
    // Clears the calling thread's record only; other threads keep theirs, and the search list
    // stays as it is.
    SetThreadDirectory(nullptr);
    FreePendingRequests();
}
