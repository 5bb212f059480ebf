#pragma once

#include <cstdint>

// Failure-injection seam of the POSIX file layer, for tests of what a failing
// disk does to replacing writes. Everything is off unless a test arms it.
namespace PosixFaults {

// After this many more bytes have been written through PosixFile, every write
// fails with ENOSPC. A negative value disarms.
void FailWritesAfter(int64_t bytes);
// The next replacing write fails at its final rename with EIO.
void FailNextRename();
// Disarms everything.
void Reset();

// Used by the file layer itself.
bool ConsumeWrite(int64_t bytes, int64_t* allowed);
bool ConsumeRenameFailure();

} // namespace PosixFaults
