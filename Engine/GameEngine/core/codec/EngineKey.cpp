/*
 * Holds one process-wide cipher key, loaded on first demand or supplied by the caller. Get returns
 * the cached key or reads the file through ReadKeyFile; Set fills the same cache, after which Get
 * no longer touches the file. gMutex guards the key and both flags in all three of Get, Set and
 * Reset.
 */
#include "core/codec/EngineKey.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console/ConsoleBase.h"

namespace EngineKey {
namespace {

std::mutex gMutex;
// The key plus a terminator, so that SetKey stops where the key ends (or at an
// earlier zero byte, as the cipher's key rule says).
char gKey[kKeySize + 1];
bool gHaveKey = false;
// Limits the console to one line while Get keeps failing; Reset clears it, so a later failure is
// reported again.
bool gReported = false;

void Report(const std::string& reason)
{
    // Only the reason and the file name; never key bytes.
    ConsolePrintf(0, "FileSystem", "Engine key unavailable: %s\n", reason.c_str());
}

} // namespace

bool ReadKeyFile(const char* path, unsigned char (&out)[kKeySize], std::string& error)
{
    if (!path || !*path) {
        error = "VELMORA_KEY_FILE is not set";
        return false;
    }
    const std::string name = std::string("key file \"") + path + "\"";
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? name + " does not exist" : "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    // Zeroed so that a failed fstat leaves a mode that the message below can still test. Checking
    // the descriptor rather than the path means the file examined is the one read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = name + (S_ISDIR(st.st_mode) ? " is a folder" : " is not a regular file");
        return false;
    }
    if (st.st_size != static_cast<off_t>(kKeySize)) {
        ::close(fd);
        error = st.st_size == 0 ? name + " is empty"
                                : name + " holds " + std::to_string(st.st_size) + " bytes; a key is exactly 55";
        return false;
    }
    size_t got = 0;
    // A read may return fewer bytes than asked, so it continues from what has arrived. An
    // interrupted call is retried; end of file or another error leaves got short, which fails
    // below.
    while (got < kKeySize) {
        ssize_t n = ::read(fd, out + got, kKeySize - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != kKeySize) {
        error = name + " is short";
        return false;
    }
    return true;
}

const char* Get()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gHaveKey)
        return gKey;
    unsigned char bytes[kKeySize];
    std::string error;
    // A failure is not cached: the next Get tries the file again. Reading into a local array keeps
    // a partial key out of gKey.
    if (!ReadKeyFile(std::getenv("VELMORA_KEY_FILE"), bytes, error)) {
        if (!gReported)
            Report(error);
        gReported = true;
        return nullptr;
    }
    std::memcpy(gKey, bytes, kKeySize);
    gKey[kKeySize] = 0;
    gHaveKey = true;
    return gKey;
}

bool Set(const void* bytes, size_t size)
{
    // Bytes after the first 55 are ignored.
    if (!bytes || size < kKeySize)
        return false;
    std::lock_guard<std::mutex> lock(gMutex);
    std::memcpy(gKey, bytes, kKeySize);
    gKey[kKeySize] = 0;
    gHaveKey = true;
    return true;
}

void Reset()
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::memset(gKey, 0, sizeof(gKey));
    gHaveKey = false;
    gReported = false;
}

} // namespace EngineKey
