#pragma once

#include <cstddef>
#include <string>

// Small reads of the system's own files (/etc, /proc, /sys) and of the
// process's identity. Tests point the system files at a folder of their own.
namespace SystemFiles {

// Reads at most maxBytes of a system file given by its absolute path (below
// the root when one is set). False when the file cannot be opened or read;
// out then holds nothing.
bool ReadText(const char* absolutePath, std::string& out, size_t maxBytes = 65536);

// Makes every ReadText look below `root` (a folder path) instead of "/";
// empty restores the real files. For tests.
void SetRoot(const std::string& root);

// The running executable's full path (/proc/self/exe), or empty.
std::string ExecutablePath();

// The host name, or empty when it cannot be read.
std::string HostName();

// The kernel's release and machine names (uname), empty when unavailable.
std::string KernelRelease();
std::string MachineName();

// True while another process traces this one (a debugger).
bool IsTraced();

} // namespace SystemFiles
