/*
 * Reads small system files into strings and asks the system for the process's path, the host name,
 * kernel details and tracer state. ReadText sends each path through RootedPath, which puts the
 * shared root in front under a mutex, so SetRoot also redirects IsTraced. The calls that don't go
 * through ReadText ignore the root.
 */
#include "Platform/os/SystemFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::mutex gRootLock;
std::string gRoot;

std::string RootedPath(const char* absolutePath)
{
    std::lock_guard<std::mutex> lock(gRootLock);
    if (gRoot.empty())
        return absolutePath;
    std::string path = gRoot;
    // The path brings its own slash: "/tmp/r/" and "/etc/x" give "/tmp/r/etc/x".
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    return path + absolutePath;
}

} // namespace

namespace SystemFiles {

void SetRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(gRootLock);
    gRoot = root;
}

bool ReadText(const char* absolutePath, std::string& out, size_t maxBytes)
{
    out.clear();
    if (!absolutePath || absolutePath[0] != '/')
        return false;
    const std::string path = RootedPath(absolutePath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // /proc and /sys files report no size: read until the end or the limit.
    char buffer[4096];
    bool ok = true;
    while (out.size() < maxBytes) {
        // Asks for no more than what is left, so a file longer than maxBytes is cut and still
        // counts as a success.
        const size_t want = std::min(sizeof(buffer), maxBytes - out.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        out.append(buffer, size_t(got));
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

std::string ExecutablePath()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t got = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (got < 0)
            return std::string();
        // readlink doesn't report truncation, so a completely filled buffer may hold a cut path
        // and is doubled for another try.
        if (size_t(got) < buffer.size())
            return std::string(buffer.data(), size_t(got));
        buffer.resize(buffer.size() * 2);
    }
}

std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The last zero byte is kept out of the call, so name stays terminated even when it is cut.
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

std::string KernelRelease()
{
    utsname info{};
    return ::uname(&info) == 0 ? std::string(info.release) : std::string();
}

std::string MachineName()
{
    utsname info{};
    return ::uname(&info) == 0 ? std::string(info.machine) : std::string();
}

bool IsTraced()
{
    std::string status;
    if (!ReadText("/proc/self/status", status))
        return false;
    const size_t at = status.find("TracerPid:");
    if (at == std::string::npos)
        return false;
    // Skips the 10 characters of "TracerPid:"; a process id of 0 means no tracer.
    return std::strtol(status.c_str() + at + 10, nullptr, 10) != 0;
}

} // namespace SystemFiles
