#pragma once

#include <string>

// The calling thread's last file error, kept as the Windows error number the
// engine's retry rules and messages are written against (2 file not found,
// 3 path not found, 5 access denied, 13 invalid data (a replacing write that did
// not read back as meant), 32 sharing violation, 112 disk full, ...).
namespace PosixError {

// Maps an errno value to its Windows error number.
int FromErrno(int err);
// Records a Windows error number (or an errno through FromErrno) for the thread.
void SetLast(int windowsError);
void SetLastFromErrno(int err);
// The same with the number chosen by the caller (a missing folder on the
// way is "path not found", say); the description stays the system's.
void SetLastFromErrno(int err, int windowsError);
int GetLast();
// A short description of a Windows error number as recorded here.
std::string Describe(int windowsError);
// The thread's last error in the platform's own words when it came from the
// system (errno), else Describe of its number.
std::string DescribeLast();

} // namespace PosixError

// Writes "WINDOWS ERROR: (code)" and the description of the thread's last error
// (DescribeLast) as a console line (level 0, no channel).
void FormatWindowsError();
