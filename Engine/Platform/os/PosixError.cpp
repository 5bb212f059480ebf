/*
 * Keeps one error record per thread as a pair: a Windows number for code that branches on it, and
 * the errno it came from for messages. The SetLast functions write both halves together, GetLast
 * returns the number, and DescribeLast prefers the errno's text. FormatWindowsError prints the two
 * side by side, so the text can be more exact than the number.
 */
#include "Platform/os/PosixError.h"

#include <cerrno>
#include <cstring>

#include "core/console/ConsoleBase.h"

namespace PosixError {
namespace {
thread_local int tLastError = 0;
// The errno the last error came from; 0 when it was recorded by number.
thread_local int tLastErrno = 0;
} // namespace

int FromErrno(int err)
{
    // Several errno values fold into one number, so the mapping cannot be reversed; that is why
    // the errno is stored as well. Values not listed become 31.
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EXDEV: return 17;
    case ENOMEDIUM: return 21;
    case EIO: return 30;
    case EWOULDBLOCK: return 32;
    case EEXIST: return 183;
    case ENOSPC:
    case EDQUOT: return 112;
    case ENAMETOOLONG: return 206;
    case EINVAL: return 87;
    default: return 31;
    }
}

void SetLast(int windowsError)
{
    tLastError = windowsError;
    // Clearing the errno matters: otherwise DescribeLast would explain the new number with the
    // text of an older system error.
    tLastErrno = 0;
}

void SetLastFromErrno(int err)
{
    SetLastFromErrno(err, FromErrno(err));
}

void SetLastFromErrno(int err, int windowsError)
{
    tLastError = windowsError;
    tLastErrno = err;
}

int GetLast()
{
    return tLastError;
}

std::string Describe(int windowsError)
{
    switch (windowsError) {
    case 0: return "The operation completed successfully.";
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 5: return "Access is denied.";
    case 6: return "The handle is invalid.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 13: return "The data is invalid.";
    case 17: return "The system cannot move the file to a different disk drive.";
    case 21: return "The device is not ready.";
    case 30: return "The system cannot read from the specified device.";
    case 32: return "The process cannot access the file because it is being used by another process.";
    case 87: return "The parameter is incorrect.";
    case 112: return "There is not enough space on the disk.";
    case 183: return "Cannot create a file when that file already exists.";
    case 206: return "The filename or extension is too long.";
    // Also serves 31, the number FromErrno gives to errno values it does not list.
    default: return "A device attached to the system is not functioning.";
    }
}

std::string DescribeLast()
{
    // Several errno values share one number (EIO for a failed write, say):
    // the system's own text says which it was. strerrordesc_np is English
    // whatever the locale.
    if (tLastErrno != 0)
        if (const char* text = strerrordesc_np(tLastErrno))
            return text;
    // Reached when the error was recorded by number, or when the system has no text for the errno.
    return Describe(tLastError);
}

} // namespace PosixError

void FormatWindowsError()
{
    // The temporary string from DescribeLast lives until the call ends, so its c_str stays valid
    // while the line is formatted.
    ConsolePrintf(0, nullptr, "WINDOWS ERROR: (%d)%s\n", PosixError::GetLast(), PosixError::DescribeLast().c_str());
}
