#include "Platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "Platform/XdgFolders.h"

namespace InstanceLock {

std::string PathFor(const std::string& fileName)
{
    std::string name = fileName;
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return XdgFolders::RuntimeDir() + name + ".lock";
}

Result Acquire(const std::string& fileName)
{
    // Descriptors this process holds, by path; never closed.
    static std::map<std::string, int> sHeld;
    const std::string path = PathFor(fileName);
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
