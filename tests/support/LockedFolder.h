#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace velmora_test {

// Makes a folder refuse new entries, also to the superuser (through the
// immutable flag, where the file system has one); false when it cannot.
inline bool LockFolder(const std::string& folder, bool locked)
{
    if (::geteuid() != 0)
        return ::chmod(folder.c_str(), locked ? 0500 : 0700) == 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

} // namespace velmora_test
