/*
 * Answers questions about the running program: its file name, its full path and its version. The
 * file name and the version check go by the path stored with SetExecutablePath, while the module
 * path comes from the system, so the two can differ. ReadFileVersion writes a fallback first, so
 * its early return still leaves a valid version.
 */
#include <charconv>
#include <cstring>

#include "Platform/os/PosixFileSystem.h"
#include "Platform/os/SystemFiles.h"
#include "shell/GameEngine.h"

#ifndef VELMORA_PRODUCT_VERSION
#define VELMORA_PRODUCT_VERSION "1.0.0.0"
#endif

namespace {

constexpr size_t kModulePathSize = 1024;

// Four decimal numbers of at most 16 bits each, joined by full stops.
bool IsVersionText(const char* text)
{
    const char* at = text;
    const char* end = text + std::strlen(text);
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        // from_chars takes no sign, space or empty part for an unsigned value, so "1..0.0" fails
        // here; "1.0.0.65536" fails the range check.
        const auto result = std::from_chars(at, end, value);
        if (result.ec != std::errc() || value > 0xFFFF)
            return false;
        at = result.ptr;
        if (part < 3) {
            if (at == end || *at != '.')
                return false;
            ++at;
        }
    }
    return at == end;
}

} // namespace

String GameEngine::GetExecutableFileName()
{
    const String& path = sExecutablePath;
    const size_t cut = path.find_last_of("\\/");
    return cut == String::npos ? path : String(path.substr(cut + 1));
}

const char* GameEngine::GetEngineModulePath()
{
    static char sBuffer[kModulePathSize];
    const std::string path = SystemFiles::ExecutablePath();
    // A longer path is cut to 1023 bytes to leave room for the zero.
    const size_t length = std::min(path.size(), kModulePathSize - 1);
    std::memcpy(sBuffer, path.data(), length);
    sBuffer[length] = '\0';
    return sBuffer;
}

void GameEngine::ReadFileVersion(String& out)
{
    out = "1.0.0.0";
    const std::string path = PosixFileSystem::ToPosix(std::string_view(sExecutablePath.data(), sExecutablePath.size()));
    if (path.empty() || !PosixFileSystem::Exists(path) || !IsVersionText(VELMORA_PRODUCT_VERSION))
        return;
    out = VELMORA_PRODUCT_VERSION;
}
