/*
 * Opens files for reading, appending or replacing, with flock locks that refuse a conflicting open
 * at once instead of waiting. A replacing write fills a locked temporary file beside the target,
 * and only Close puts it in place: sync, optional check, rename, then sync of the folder. Until
 * that rename the target's bytes stay as they were, and a failure or Abandon removes the temporary
 * file. Errors go to PosixError, and PosixFaults can make single steps fail on purpose.
 */
#include "Platform/os/DiskFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/os/PosixError.h"
#include "Platform/os/PosixFaults.h"
#include "Platform/os/PosixFileSystem.h"

namespace {

// Keeps the slash, so "/a" gives "/" and "save/a" gives "save/"; a bare name gives ".".
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// An flock lock belongs to the open file, not to the process, so two opens within one process
// conflict as well. Only an interrupted call is repeated; a lock held elsewhere gives false.
bool FlockNoWait(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// A rename is an entry in the folder, so it lasts through a crash only once the folder is synced
// too. This is best effort: a failure is not reported.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The process's file-creation mask (read each time: the caller may change it):
// a new file gets 0666 less these bits, as a plain create would.
mode_t CreationMask()
{
    // umask() can only be read by setting it, which would change the mask for other threads for a
    // moment; /proc shows it without that.
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof(line), status))
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        if (found)
            return mode_t(value);
    }
    return 022;
}

// Earlier builds named their temporary files ".NAME.tmp-PID-SERIAL" and never
// reclaimed those of interrupted writes; the ones whose process is gone go now.
void SweepOldTemporaries(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // For "save/a.dat" the folder is "save/" and the prefix ".a.dat.tmp-". The current name,
    // ".a.dat.tmp", lacks the last dash and so is not matched.
    const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        // Accepts digits, one dash, digits: "1234-7" passes, while "-7", "1234-", "12a-3" and
        // "1-2-3" do not. At most nine digits before the dash keep the number within a 32-bit pid.
        if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == rest.size() ||
            rest.find_first_not_of("0123456789-") != std::string::npos || rest.find('-', dash + 1) != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::strtol(rest.c_str(), nullptr, 10));
        // Signal 0 only asks whether the process exists. Just ESRCH counts as gone; a process of
        // another user gives EPERM, and its file stays.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink((folder + name).c_str());
    }
    ::closedir(dir);
}

} // namespace

// "save/a.dat" gives "save/.a.dat.tmp". The same folder keeps the rename within one file system,
// and the fixed name makes all writers of a target meet at one lock.
std::string DiskFile::TempPathFor(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + base + ".tmp";
}

// A replacing write that was not closed is dropped here, so leaving early keeps the old file.
DiskFile::~DiskFile()
{
    Abandon();
}

// Only forgets the descriptors; the caller must have closed them, or they leak.
void DiskFile::Reset()
{
    mFd = -1;
    mLockFd = -1;
    mbReplacing = false;
    mbFailed = false;
    mTempPath.clear();
}

bool DiskFile::Open(const std::string& path, int mode)
{
    Abandon();
    mPath = path;
    if (mode != eModeWrite && mode != eModeRead && mode != eModeAppend) {
        PosixError::SetLast(87);
        return false;
    }
    if (mode == eModeRead) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Saved first, since the folder check below may overwrite errno.
            const int err = errno;
            // A missing folder on the way is "path not found", as the retry rules expect.
            PosixError::SetLastFromErrno(
                err, err == ENOENT && !PosixFileSystem::IsFolder(ParentOf(path)) ? 3 : PosixError::FromErrno(err));
            return false;
        }
        // POSIX lets a folder be opened for reading, so it has to be refused here.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            PosixError::SetLast(5);
            return false;
        }
        // Shared, so readers do not refuse each other, but an appender or a replacing writer,
        // which locks exclusively, does refuse them.
        if (!FlockNoWait(fd, LOCK_SH)) {
            ::close(fd);
            PosixError::SetLast(32);
            return false;
        }
        mFd = fd;
        return true;
    }

    PosixFaults::CountStep();
    if (PosixFaults::ConsumeOpenFailure()) {
        PosixError::SetLastFromErrno(EIO);
        return false;
    }
    if (mode == eModeAppend) {
        // Without O_APPEND the end is only the starting position: after a Seek, Write goes to
        // wherever that led.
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
        PosixFileSystem::InvalidateParent(path);
        mFd = fd;
        if (::lseek(mFd, 0, SEEK_END) < 0) {
            PosixError::SetLastFromErrno(errno);
            Abandon();
            return false;
        }
        return true;
    }

    // Replacing write: lock the old file (if any) so readers and writers are
    // refused while it is being replaced, then write a temporary file beside it.
    mode_t permissions = 0666 & ~CreationMask();
    int lockFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFd >= 0) {
        struct stat st {};
        // A rename needs write permission on the folder alone, so the file's own mode bits must be
        // checked by hand.
        if (::fstat(lockFd, &st) != 0 || S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) {
            // A read-only file cannot be replaced, as a create-always open of it fails.
            ::close(lockFd);
            PosixError::SetLast(5);
            return false;
        }
        // The replacement takes over the old file's mode. Only a new file uses the creation mask,
        // such as 0644 for a mask of 022.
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
    SweepOldTemporaries(path);
    const std::string temp = TempPathFor(path);
    if (!OpenTemporary(temp, int(permissions))) {
        if (lockFd >= 0)
            ::close(lockFd);
        return false;
    }
    mLockFd = lockFd;
    mbReplacing = true;
    mTempPath = temp;
    PosixFileSystem::InvalidateParent(path);
    return true;
}

bool DiskFile::OpenTemporary(const std::string& temp, int permissions)
{
    // The temporary file is locked while it is written: a lock that can be had
    // means its writer is gone, and its bytes are dropped and the file reused.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // There is no O_TRUNC, because until the lock is held the bytes may belong to a live
        // writer. O_NOFOLLOW makes a symbolic link fail with ELOOP instead of being written
        // through.
        int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int err = errno;
            // A link planted under the name, or a stranger's leftover: take the name back once.
            if ((err == ELOOP || err == EACCES) && attempt == 0 && ::unlink(temp.c_str()) == 0)
                continue;
            PosixError::SetLastFromErrno(err, err == ENOENT ? 3 : PosixError::FromErrno(err));
            return false;
        }
        if (!FlockNoWait(fd, LOCK_EX)) {
            // Another write of the same target is at work.
            ::close(fd);
            PosixError::SetLast(32);
            return false;
        }
        struct stat held {};
        struct stat named {};
        // Compares the file that was locked with the one now under the name. If they differ, the
        // locked one may already be the finished target, and truncating it would destroy it.
        if (::fstat(fd, &held) != 0 || ::lstat(temp.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev) {
            // Its writer renamed it into place between our open and our lock.
            ::close(fd);
            continue;
        }
        if (!S_ISREG(held.st_mode) || ::ftruncate(fd, 0) != 0) {
            PosixError::SetLastFromErrno(S_ISREG(held.st_mode) ? errno : EISDIR);
            ::close(fd);
            return false;
        }
        ::fchmod(fd, mode_t(permissions));
        mFd = fd;
        return true;
    }
    PosixError::SetLast(32);
    return false;
}

// The file has no name, so it vanishes once its descriptor is closed. mbReplacing stays false, and
// Close therefore neither syncs nor renames.
bool DiskFile::OpenScratch(const std::string& folder)
{
    Abandon();
    mPath = folder;
    PosixFaults::CountStep();
    if (PosixFaults::ConsumeOpenFailure()) {
        PosixError::SetLastFromErrno(EIO);
        return false;
    }
    const std::string where = folder.empty() ? std::string(".") : folder;
    int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EISDIR also comes from kernels that do not know O_TMPFILE and see only an attempt to write
    // to a folder.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without nameless files: a named one, unlinked at once.
        std::string name = where + (where.back() == '/' ? "" : "/") + ".scratch-XXXXXX";
        // mkostemp writes the chosen name over the X's, so it needs the string's own buffer.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0) {
        const int err = errno;
        PosixError::SetLastFromErrno(err, err == ENOENT ? 3 : PosixError::FromErrno(err));
        return false;
    }
    mFd = fd;
    return true;
}

bool DiskFile::RunCheck(const CommitCheck& check)
{
    // In a file of ten bytes the one at offset 5 is inverted; an empty file gains a single zero
    // byte.
    if (PosixFaults::ConsumeReadBackDamage()) {
        // As if the disk handed back other bytes than were written.
        const off_t size = ::lseek(mFd, 0, SEEK_END);
        unsigned char byte = 0;
        if (size > 0 && ::pread(mFd, &byte, 1, size / 2) == 1)
            byte = uint8_t(~byte);
        if (::pwrite(mFd, &byte, 1, size > 0 ? size / 2 : 0) != 1)
            return false;
    }
    DiskFile readBack;
    // The duplicate shares position and lock with mFd, and closing it leaves the lock held. Its
    // mbReplacing is false, so its destructor does not remove the temporary file.
    readBack.mFd = ::dup(mFd);
    readBack.mPath = mTempPath;
    if (readBack.mFd < 0 || ::lseek(readBack.mFd, 0, SEEK_SET) != 0) {
        PosixError::SetLastFromErrno(errno);
        return false;
    }
    if (!check(readBack)) {
        // Replaces any error the check itself may have set.
        PosixError::SetLast(13);
        return false;
    }
    return true;
}

bool DiskFile::Close(const CommitCheck& check)
{
    if (mFd < 0)
        return false;
    bool ok = true;
    if (mbReplacing) {
        // After a failed Write nothing is synced or renamed, so a partial file does not take the
        // target's place.
        ok = !mbFailed;
        if (ok) {
            PosixFaults::CountStep();
            if (PosixFaults::ConsumeFsyncFailure()) {
                PosixError::SetLastFromErrno(EIO);
                ok = false;
            } else if (::fsync(mFd) != 0) {
                PosixError::SetLastFromErrno(errno);
                ok = false;
            }
        }
        // The check sees the temporary file before the rename, so refusing it leaves the old file
        // in place.
        if (ok && check)
            ok = RunCheck(check);
        if (ok) {
            PosixFaults::CountStep();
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
        // Removed while still locked, so that a writer that comes next never
        // loses a temporary file of its own to us.
        if (!ok)
            ::unlink(mTempPath.c_str());
        ::close(mFd);
        PosixFileSystem::InvalidateParent(mPath);
        // Released last: whoever opened the old file is refused until the replacement is finished
        // or dropped.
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

// Does nothing when no file is open, so Open, OpenScratch and the destructor can call it freely.
// Bytes already appended stay; only a replacing write is taken back.
void DiskFile::Abandon()
{
    if (mFd >= 0) {
        if (mbReplacing)
            ::unlink(mTempPath.c_str());
        ::close(mFd);
        if (mbReplacing)
            PosixFileSystem::InvalidateParent(mPath);
    }
    if (mLockFd >= 0)
        ::close(mLockFd);
    Reset();
}

int64_t DiskFile::Seek(int64_t offset, int origin)
{
    if (mFd < 0)
        return -1;
    // 1 counts from the current position, 2 from the end, and any other value from the start.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    const off_t result = ::lseek(mFd, off_t(offset), whence);
    if (result < 0) {
        PosixError::SetLastFromErrno(errno);
        return -1;
    }
    return int64_t(result);
}

int64_t DiskFile::GetSize() const
{
    if (mFd < 0)
        return -1;
    // Asks the descriptor, so the position for Read and Write does not move.
    struct stat st {};
    if (::fstat(mFd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

// Repeats until size bytes are in, since one read may return fewer. A short count means the end of
// the file or an error, and only the error sets PosixError.
int64_t DiskFile::Read(void* buffer, int64_t size)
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

int64_t DiskFile::Write(const void* buffer, int64_t size)
{
    if (mFd < 0 || size <= 0 || !buffer)
        return 0;
    PosixFaults::CountStep();
    int64_t allowed = size;
    int injected = 0;
    // Can lower allowed below size. With 40 of 100 bytes allowed, 40 are really written, and the
    // call then fails with the injected error, or EIO if there is none.
    const bool whole = PosixFaults::ConsumeWrite(size, &allowed, &injected);
    const char* p = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(mFd, p + done, size_t(allowed - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that moves nothing would otherwise be retried for ever.
            PosixError::SetLastFromErrno(n < 0 ? errno : EIO);
            // Remembered for Close, which then discards the replacement even if the caller ignores
            // the short count.
            mbFailed = true;
            return done;
        }
        done += n;
    }
    if (!whole) {
        // A short write without an error is still a failed write.
        PosixError::SetLastFromErrno(injected ? injected : EIO);
        mbFailed = true;
    }
    return done;
}
