/*
 * Puts the engine's file interface on top of a DiskFile, which does the disk work, and keeps a
 * copy of the position beside it. Opening drops whatever the object held before, resolves the
 * engine path and may try again after a media error. A commit check can be set only between
 * opening and closing a replacing write; closing hands the written file to it through a read-only
 * adapter.
 */
#include "filesys/FilePosix.h"

#include <climits>

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "Platform/os/PosixError.h"
#include "Platform/os/PosixFileSystem.h"

namespace {

// Matches an absolute path from "/" with its leading slash cut off, and any other path from "./".
std::string ResolvedPath(const String& name)
{
    const std::string posix = PosixFileSystem::ToPosix(std::string_view(name.data(), name.size()));
    if (!posix.empty() && posix[0] == '/')
        return PosixFileSystem::ResolvePosix("/", std::string_view(posix).substr(1));
    return PosixFileSystem::ResolvePosix("./", posix);
}

// The temporary file of a replacing write as the engine's readers see a file.
class ReadBackFile : public FileInterface {
public:
    // Borrows the DiskFile, so it must not outlive the close that passes it in; its own Close
    // therefore leaves the file open.
    ReadBackFile(DiskFile& file, const String& name) : mFile(file)
    {
        mName = name;
        mFlags = eCanRead;
    }
    bool Open(const String&, int, uint32_t) override { return false; }
    bool Close() override { return true; }
    int Seek(int offset, int origin) override
    {
        const int64_t at = mFile.Seek(offset, origin == 1 || origin == 2 ? origin : 0);
        // A position that does not fit an int is reported as -1, not cut short.
        return at < 0 || at > INT_MAX ? -1 : int(at);
    }
    int GetPosition() override { return Seek(0, 1); }
    int GetSize() override
    {
        const int64_t size = mFile.GetSize();
        return size < 0 ? -1 : size > INT_MAX ? INT_MAX : int(size);
    }
    int Read(void* buffer, int size) override { return size > 0 ? int(mFile.Read(buffer, size)) : 0; }
    int Write(const void*, int) override { return 0; }

private:
    DiskFile& mFile;
};

} // namespace

FilePosix::~FilePosix()
{
    // Files are closed before they are deleted; an unclosed replacing write is dropped.
    mFile.Abandon();
}

bool FilePosix::Open(const String& name, int mode, uint32_t flags)
{
    // Reopening without Close drops an unfinished replacing write, and the old commit check must
    // not carry over to the new file.
    mFile.Abandon();
    mCommitCheck = nullptr;
    mPosition = 0;
    mName = name;
    mFlags = flags;
    if (mode == eModeRead)
        mFlags |= eCanRead;
    else if (mode == eModeWrite || mode == eModeAppend)
        mFlags |= eCanWrite;

    bool opened = false;
    if (mode == eModeRead || mode == eModeWrite || mode == eModeAppend) {
        const std::string path = ResolvedPath(name);
        for (int attempt = 0;; ++attempt) {
            opened = mFile.Open(path, mode);
            if (opened)
                break;
            // ShouldRetryOpen judges the error recorded for this thread, so the record has to be
            // made before it is asked.
            if (FileSysBase::GetRoot())
                FileSysBase::GetRoot()->RecordLastError(0);
            // Bounded: a lasting error must not hang the caller.
            if (attempt >= kMaxOpenRetries || !ShouldRetryOpen())
                break;
            SleepMs(20);
        }
    } else {
        // No system call ran for an unknown mode, so the error is set by hand before the failure
        // is reported.
        PosixError::SetLast(87);
    }

    if (!opened) {
        ConsolePrintf(0, nullptr, "FileWin32::Open\n");
        FormatWindowsError();
        ConsolePrintf(0, "FileSystem", "FileWin32::Open:Failed to open \"%s\"\n", SystemPath(name).c_str());
        return false;
    }
    // The kept position is still 0 here; seeking to the end brings it in line with the file.
    if (mode == eModeAppend)
        Seek(0, 2);
    return true;
}

bool FilePosix::OpenScratch(const String& folder)
{
    mFile.Abandon();
    mCommitCheck = nullptr;
    mPosition = 0;
    mName = folder;
    mFlags = eCanRead | eCanWrite;
    const std::string posix = PosixFileSystem::ToPosix(std::string_view(folder.data(), folder.size()));
    if (mFile.OpenScratch(posix.empty() ? std::string(".") : posix))
        return true;
    ConsolePrintf(0, "FileSystem", "FilePosix::OpenScratch: cannot make a scratch file in \"%s\"\n",
                  SystemPath(folder).c_str());
    return false;
}

bool FilePosix::SetCommitCheck(CommitCheck check)
{
    // Refused unless a replacing write is open, so it has to follow Open, which clears any earlier
    // check.
    if (!mFile.IsOpen() || !mFile.IsReplacing())
        return false;
    mCommitCheck = std::move(check);
    return true;
}

bool FilePosix::Close()
{
    if (!mFile.IsOpen())
        return false;
    // Taken out of the member before closing, so the check serves this one close whatever the
    // result.
    CommitCheck check = std::move(mCommitCheck);
    mCommitCheck = nullptr;
    bool ok;
    if (check) {
        ok = mFile.Close([&](DiskFile& written) {
            ReadBackFile file(written, mName);
            return check(file);
        });
    } else {
        ok = mFile.Close();
    }
    mPosition = 0;
    return ok;
}

int FilePosix::Seek(int offset, int origin)
{
    if (!mFile.IsOpen())
        return 0;
    // Only an absolute seek can be skipped. A failed seek leaves -1 as the position, so the next
    // seek to 0 or beyond goes to the system again.
    if (origin == 0 && offset == mPosition)
        return mPosition;
    ++mSystemSeeks;
    const int64_t result = mFile.Seek(offset, origin == 1 || origin == 2 ? origin : 0);
    mPosition = (result < 0 || result > INT_MAX) ? -1 : int(result);
    return mPosition;
}

int FilePosix::GetSize()
{
    const int64_t size = mFile.GetSize();
    if (size < 0)
        return -1;
    return size > INT_MAX ? INT_MAX : int(size);
}

int FilePosix::Read(void* buffer, int size)
{
    if (!mFile.IsOpen() || size <= 0)
        return 0;
    const int64_t n = mFile.Read(buffer, size);
    // The kept position must follow each transfer, or Seek would skip a seek that is needed.
    mPosition += int(n);
    return int(n);
}

int FilePosix::Write(const void* buffer, int size)
{
    if (!mFile.IsOpen() || size <= 0)
        return 0;
    const int64_t n = mFile.Write(buffer, size);
    mPosition += int(n);
    return int(n);
}

bool FilePosix::ShouldRetryOpen()
{
    return RetriesOnMediaErrors() && FileSysBase::GetRoot() && FileSysBase::GetRoot()->IsRetryableError();
}
