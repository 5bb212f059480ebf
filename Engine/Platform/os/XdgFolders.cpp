/*
 * Works out the user's base folders from environment variables, with the home folder or /tmp
 * behind them. FromEnvironment drops values that don't start with '/', and AsFolder ends the rest
 * with one, so names can be appended directly.
 */
#include "Platform/os/XdgFolders.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

std::string AsFolder(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// An absolute folder from the environment, or empty.
std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::string();
    return AsFolder(value);
}

std::string UnderHome(const char* relative)
{
    const std::string home = XdgFolders::Home();
    // An empty home has to stay empty, or the result would be a relative path such as ".config/".
    return home.empty() ? std::string() : home + relative;
}

} // namespace

namespace XdgFolders {

std::string Home()
{
    std::string home = FromEnvironment("HOME");
    if (!home.empty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when there is no fixed limit, hence the size of our own.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also gives 0, so found must be checked too.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return AsFolder(found->pw_dir);
    return std::string();
}

std::string DataHome()
{
    std::string path = FromEnvironment("XDG_DATA_HOME");
    return path.empty() ? UnderHome(".local/share/") : path;
}

std::string ConfigHome()
{
    std::string path = FromEnvironment("XDG_CONFIG_HOME");
    return path.empty() ? UnderHome(".config/") : path;
}

std::string RuntimeDir()
{
    std::string path = FromEnvironment("XDG_RUNTIME_DIR");
    if (path.empty())
        path = FromEnvironment("TMPDIR");
    return path.empty() ? std::string("/tmp/") : path;
}

} // namespace XdgFolders
