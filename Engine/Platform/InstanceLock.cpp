#include "Platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "Platform/XdgFolders.h"

namespace InstanceLock {
namespace {

// A folder of this user's alone: made when missing, and refused unless it is
// a real folder this user owns that no one else may enter.
bool IsPrivateFolder(const std::string& folder)
{
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::string LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return XdgFolders::RuntimeDir();
    // In a shared temporary folder another user could hold a lock of this
    // name and keep the game from starting: a folder of this user's instead.
    const std::string folder = XdgFolders::RuntimeDir() + "velmora-" + std::to_string(::getuid()) + "/";
    return IsPrivateFolder(folder) ? folder : std::string();
}

std::string PathFor(const std::string& fileName)
{
    const std::string folder = LockFolder();
    if (folder.empty())
        return std::string();
    std::string name = fileName;
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return folder + name + ".lock";
}

Result Acquire(const std::string& fileName)
{
    // Descriptors this process holds, by path; never closed.
    static std::map<std::string, int> sHeld;
    const std::string path = PathFor(fileName);
    if (path.empty())
        return Result::eUnavailable;
    if (sHeld.count(path))
        return Result::eAcquired;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::eUnavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::eHeldElsewhere : Result::eUnavailable;
    }
    sHeld[path] = fd;
    return Result::eAcquired;
}

} // namespace InstanceLock
