#pragma once

#include <cstdint>

// Failure-injection seam of the POSIX file layer, for tests of what a failing
// disk (or a process killed part-way) does to the writes that replace a file.
// Everything is off unless a test arms it; the tools arm it from their
// environment (VELMORA_FAULT) so that their exit codes can be tested.
namespace PosixFaults {

// The steps of a write that can be made to fail.
enum Step : int {
    eOpen,       // the next open for writing fails (EIO)
    eShortWrite, // after `bytes` more bytes a write stops early and reports nothing more
    eWriteError, // after `bytes` more bytes writes fail with EIO
    eNoSpace,    // after `bytes` more bytes writes fail with ENOSPC
    eFsync,      // the next flush of a replacing write fails (EIO)
    eReadBack,   // the next replacing write's temporary file is damaged before it is read back
    eRename,     // the next replacing write fails at its final rename (EIO)
    eKill,       // the process is killed (SIGKILL) at the `bytes`-th write-side step from now
};

// Arms one step; `bytes` counts bytes for the write steps and steps for eKill.
void Arm(Step step, int64_t bytes = 0);
// Arms from a text "open", "short-write:N", "write-error:N", "no-space:N",
// "fsync", "read-back", "rename" or "kill:N"; false (nothing armed) for any other text.
bool ArmFromText(const char* text);
// The same two as Arm(eNoSpace, bytes) (a negative count disarms) and Arm(eRename).
void FailWritesAfter(int64_t bytes);
void FailNextRename();
// Disarms everything.
void Reset();
// Bytes written through the file layer by this process so far, so that a test
// can place a byte-counted fault inside the last write of an operation.
int64_t GetBytesWritten();

// Used by the file layer itself. ConsumeWrite answers the bytes that may be
// written and, when the write must then fail, the errno to fail with (0: the
// write stops short without an error).
bool ConsumeWrite(int64_t bytes, int64_t* allowed, int* error);
bool ConsumeOpenFailure();
bool ConsumeFsyncFailure();
bool ConsumeReadBackDamage();
bool ConsumeRenameFailure();
// Called before each write-side step (open, write, flush, rename); kills the
// process when an armed kill count runs out.
void CountStep();

} // namespace PosixFaults
