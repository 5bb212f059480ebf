#pragma once

#include <string>

namespace velmora_test {

// A fresh folder under $TMPDIR, removed with everything in it on destruction.
class TempDir {
public:
    explicit TempDir(const char* prefix = "velmora");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }
    // Path of a child: path() + "/" + name.
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    // Writes bytes to a child file (creating parent folders); returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;
    static std::string ReadFile(const std::string& fullPath);

private:
    std::string mPath;
};

} // namespace velmora_test
