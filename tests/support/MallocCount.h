#pragma once

#include <cstddef>

// Counts the heap allocations of every thread while one is alive. The
// sanitizers' runtimes call a hook for each allocation, so only sanitizer
// builds count: elsewhere CanCountMallocs is false and the count stays 0
// (tests then skip). The hook cannot be taken back; it counts only while a
// MallocCount lives.
namespace velmora_test {

bool CanCountMallocs();

class MallocCount {
public:
    MallocCount();
    ~MallocCount();
    MallocCount(const MallocCount&) = delete;
    MallocCount& operator=(const MallocCount&) = delete;
    // Allocations since this count began.
    int Taken() const;
    // The largest single allocation since this count began, in bytes.
    size_t Largest() const;
};

} // namespace velmora_test
