/*
 * Gives a test a uniquely named folder, writes and reads files for it, and deletes the whole tree
 * when the object ends. The constructor throws when the folder cannot be made, so a finished
 * object has a path that mkdtemp created.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora_test {

TempDir::TempDir(const char* prefix)
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X's in place, so `pattern`
    // then holds the real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    mPath = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Owner rights come back first: a folder without them cannot be listed or emptied.
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto& entry : std::filesystem::recursive_directory_iterator(mPath, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(mPath, ec);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& bytes) const
{
    std::filesystem::path full = std::filesystem::path(mPath) / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

std::string TempDir::ReadFile(const std::string& fullPath)
{
    std::ifstream in(fullPath, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened gives the empty text, just as an empty file does.
    ss << in.rdbuf();
    return ss.str();
}

} // namespace velmora_test
