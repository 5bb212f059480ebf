/*
 * Converts an engine path to the system's spelling by passing its characters through
 * PosixFileSystem::ToPosix.
 */
#include "filesys/SystemPath.h"

#include <string_view>

#include "Platform/PosixFileSystem.h"

String SystemPath(const String& enginePath)
{
    const std::string posix = PosixFileSystem::ToPosix(std::string_view(enginePath.data(), enginePath.size()));
    return String(posix.data(), posix.size());
}
