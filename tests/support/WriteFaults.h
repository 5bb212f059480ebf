#pragma once

// Tables of the ways a replacing write can fail, for tests that prove the old
// file survives each one. Header-only: only tests that link the platform layer
// include it.
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/os/PosixFaults.h"

namespace velmora_test {

struct WriteFault {
    const char* name;
    PosixFaults::Step step;
    int64_t bytes; // for the write steps: bytes that still get through
};

// Every step of the write path, the byte-counted ones both at the first byte
// and partWay into the write.
inline std::vector<WriteFault> AllWriteFaults(int64_t partWay)
{
    using namespace PosixFaults;
    return {
        {"open", eOpen, 0},
        {"short write", eShortWrite, partWay},
        {"write error", eWriteError, 0},
        {"write error part-way", eWriteError, partWay},
        {"no space", eNoSpace, 0},
        {"no space part-way", eNoSpace, partWay},
        {"fsync", eFsync, 0},
        {"read-back", eReadBack, 0},
        {"rename", eRename, 0},
    };
}

// Arms one fault for a scope; everything is disarmed at its end.
class ScopedWriteFault {
public:
    explicit ScopedWriteFault(const WriteFault& fault) { PosixFaults::Arm(fault.step, fault.bytes); }
    ~ScopedWriteFault() { PosixFaults::Reset(); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

// Every name in a folder, dot names included ("." and ".." left out), sorted:
// what a test compares to find leftover temporary files.
inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace velmora_test
