/*
 * Implements a disk file whose replacing writes stay invisible until they are committed. Open
 * picks one of three paths by mode and takes its locks without waiting; a replacing write fills a
 * temporary file while a second descriptor keeps the old target locked. Read and Write loop over
 * partial transfers, and a failed write marks the object so that Close drops the temporary file
 * instead of renaming it. Close and Abandon both end in Reset, after which the object can be
 * opened again.
 */
#include "Platform/PosixFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/PosixError.h"
#include "Platform/PosixFaults.h"
#include "Platform/PosixFileSystem.h"

namespace {

std::atomic<uint32_t> gTempSerial{0};

// The trailing slash stays, so "/x" gives "/" and not an empty string.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The temporary file sits in the target's own folder because rename works only within one file
// system. The process id and the serial keep names apart between processes and between files of
// one process: "a/b.txt" gives a name like "a/.b.txt.tmp-123-1".
std::string TempNameFor(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char suffix[48];
    std::snprintf(suffix, sizeof(suffix), ".tmp-%d-%u", int(::getpid()), unsigned(++gTempSerial));
    return folder + "." + base + suffix;
}

// Only an interrupted call is tried again; a lock held by someone else answers false at once.
bool FlockNoWait(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// A rename is durable only once its folder is flushed too. The result is ignored, since the new
// file already has its name by then.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

PosixFile::~PosixFile()
{
    Abandon();
}

void PosixFile::Reset()
{
    mFd = -1;
    mLockFd = -1;
    mbReplacing = false;
    mbFailed = false;
    mTempPath.clear();
}

bool PosixFile::Open(const std::string& path, int mode)
{
    // Opening again without Close drops a replacing write that is still pending.
    Abandon();
    mPath = path;
    if (mode != eModeWrite && mode != eModeRead && mode != eModeAppend) {
        PosixError::SetLast(87);
        return false;
    }
    if (mode == eModeRead) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            // A missing folder on the way is "path not found", as the retry rules expect.
            PosixError::SetLast(
                err == ENOENT && !PosixFileSystem::IsFolder(ParentOf(path)) ? 3 : PosixError::FromErrno(err));
            return false;
        }
        struct stat st {};
        // open() accepts a folder for reading, so folders have to be turned away here.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            PosixError::SetLast(5);
            return false;
        }
        if (!FlockNoWait(fd, LOCK_SH)) {
            ::close(fd);
            PosixError::SetLast(32);
            return false;
        }
        mFd = fd;
        return true;
    }

    if (mode == eModeAppend) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            PosixError::SetLastFromErrno(errno);
            return false;
        }
        if (!FlockNoWait(fd, LOCK_EX)) {
            ::close(fd);
            PosixError::SetLast(32);
            return false;
        }
        // O_CREAT may just have added a name, so the folder's cached listing is dropped.
        PosixFileSystem::InvalidateParent(path);
        mFd = fd;
        // The file is opened without O_APPEND: the end is sought once, and a later Seek moves
        // where writes land.
        if (::lseek(mFd, 0, SEEK_END) < 0) {
            PosixError::SetLastFromErrno(errno);
            Abandon();
            return false;
        }
        return true;
    }

    // Replacing write: lock the old file (if any) so readers and writers are
    // refused while it is being replaced, then write a temporary file beside it.
    mode_t permissions = 0666;
    int lockFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFd >= 0) {
        struct stat st {};
        if (::fstat(lockFd, &st) != 0 || S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) {
            // A read-only file cannot be replaced, as a create-always open of it fails.
            ::close(lockFd);
            PosixError::SetLast(5);
            return false;
        }
        permissions = st.st_mode & 07777;
        if (!FlockNoWait(lockFd, LOCK_EX)) {
            ::close(lockFd);
            PosixError::SetLast(32);
            return false;
        }
    } else if (errno != ENOENT) {
        PosixError::SetLastFromErrno(errno);
        return false;
    }
    const std::string temp = TempNameFor(path);
    // O_EXCL makes the open fail on a leftover file of this name rather than write into it.
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        if (lockFd >= 0)
            ::close(lockFd);
        // O_CREAT would have made a missing file, so ENOENT here means that the folder is missing.
        PosixError::SetLast(err == ENOENT ? 3 : PosixError::FromErrno(err));
        return false;
    }
    ::fchmod(fd, permissions);
    mFd = fd;
    mLockFd = lockFd;
    mbReplacing = true;
    mTempPath = temp;
    return true;
}

// The order matters: the bytes are flushed before the rename, or a crash could leave the target's
// name on a file without its contents. The lock on the old file is released last, after the
// outcome is settled.
bool PosixFile::Close()
{
    if (mFd < 0)
        return false;
    bool ok = true;
    if (mbReplacing) {
        if (mbFailed) {
            ok = false;
        } else if (::fsync(mFd) != 0) {
            PosixError::SetLastFromErrno(errno);
            ok = false;
        }
        // The descriptor is closed even after a failure, but a close error is recorded only when
        // no earlier one was.
        if (::close(mFd) != 0 && ok) {
            PosixError::SetLastFromErrno(errno);
            ok = false;
        }
        mFd = -1;
        if (ok) {
            if (PosixFaults::ConsumeRenameFailure()) {
                PosixError::SetLastFromErrno(EIO);
                ok = false;
            } else if (::rename(mTempPath.c_str(), mPath.c_str()) != 0) {
                PosixError::SetLastFromErrno(errno);
                ok = false;
            } else {
                SyncFolder(ParentOf(mPath));
            }
        }
        if (!ok)
            ::unlink(mTempPath.c_str());
        PosixFileSystem::InvalidateParent(mPath);
        if (mLockFd >= 0)
            ::close(mLockFd);
    } else {
        if (::close(mFd) != 0) {
            PosixError::SetLastFromErrno(errno);
            ok = false;
        }
    }
    Reset();
    return ok;
}

// Also runs from the destructor and at the start of Open; with nothing open it only resets the
// fields.
void PosixFile::Abandon()
{
    if (mFd >= 0) {
        ::close(mFd);
        if (mbReplacing) {
            ::unlink(mTempPath.c_str());
            PosixFileSystem::InvalidateParent(mPath);
        }
    }
    if (mLockFd >= 0)
        ::close(mLockFd);
    Reset();
}

int64_t PosixFile::Seek(int64_t offset, int origin)
{
    if (mFd < 0)
        return -1;
    // An origin other than 1 or 2 counts as the start.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    const off_t result = ::lseek(mFd, off_t(offset), whence);
    if (result < 0) {
        PosixError::SetLastFromErrno(errno);
        return -1;
    }
    return int64_t(result);
}

int64_t PosixFile::GetSize() const
{
    if (mFd < 0)
        return -1;
    struct stat st {};
    if (::fstat(mFd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

// A short count means the end of the file or an error; an error also leaves a record in
// PosixError.
int64_t PosixFile::Read(void* buffer, int64_t size)
{
    if (mFd < 0 || size <= 0 || !buffer)
        return 0;
    char* p = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(mFd, p + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            PosixError::SetLastFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t PosixFile::Write(const void* buffer, int64_t size)
{
    if (mFd < 0 || size <= 0 || !buffer)
        return 0;
    int64_t allowed = size;
    // On an injected failure the allowed part is really written before ENOSPC is reported, the way
    // a disk fills up in the middle of a write.
    const bool injected = !PosixFaults::ConsumeWrite(size, &allowed);
    const char* p = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(mFd, p + done, size_t(allowed - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            PosixError::SetLastFromErrno(errno);
            // The mark stays until Reset, so later successful writes cannot make Close commit a
            // file with a gap.
            mbFailed = true;
            return done;
        }
        done += n;
    }
    if (injected) {
        PosixError::SetLastFromErrno(ENOSPC);
        mbFailed = true;
    }
    return done;
}
