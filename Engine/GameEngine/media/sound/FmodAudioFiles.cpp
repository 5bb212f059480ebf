// The sound library's file access over the engine's file system. The library
// calls these from its own threads, one at a time under the file lock; each
// clears the calling thread's current directory, which such a thread must
// not keep between calls.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "media/sound/FmodAudio.h"

namespace {

std::mutex sFileLock;

// Clears the thread's current directory when the callback returns.
class FileCallbackScope {
public:
    FileCallbackScope() : mLock(sFileLock) {}
    ~FileCallbackScope()
    {
        if (FileSysBase::GetRoot())
            FileSysBase::GetRoot()->SetThreadDirectory(nullptr);
    }
    FileCallbackScope(const FileCallbackScope&) = delete;
    FileCallbackScope& operator=(const FileCallbackScope&) = delete;

private:
    std::lock_guard<std::mutex> mLock;
};

} // namespace

AudioResult FmodAudio::FileOpen(const char* name, uint32_t* size, void** handle)
{
    FileCallbackScope scope;
    if (handle)
        *handle = nullptr;
    if (!FileSysBase::GetRoot() || !name || !size || !handle)
        return eAudioErrFileNotFound;
    FileInterface* file = FileSysBase::GetRoot()->OpenFile(String(name), FileInterface::eModeRead);
    if (!file)
        return eAudioErrFileNotFound;
    const int bytes = file->GetSize();
    *size = bytes > 0 ? uint32_t(bytes) : 0;
    *handle = file;
    return eAudioOk;
}

AudioResult FmodAudio::FileClose(void* handle)
{
    FileCallbackScope scope;
    if (handle && FileSysBase::GetRoot())
        FileSysBase::GetRoot()->CloseFile(static_cast<FileInterface*>(handle));
    return eAudioOk;
}

AudioResult FmodAudio::FileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead)
{
    FileCallbackScope scope;
    if (bytesRead)
        *bytesRead = 0;
    if (!handle || !buffer || !bytesRead)
        return eAudioErrInvalidParam;
    const int read = static_cast<FileInterface*>(handle)->Read(buffer, int(std::min<uint32_t>(size, INT32_MAX)));
    *bytesRead = read > 0 ? uint32_t(read) : 0;
    return *bytesRead < size ? eAudioErrFileEof : eAudioOk;
}

AudioResult FmodAudio::FileSeek(void* handle, uint32_t position)
{
    FileCallbackScope scope;
    if (!handle)
        return eAudioErrInvalidParam;
    static_cast<FileInterface*>(handle)->Seek(int(std::min<uint32_t>(position, INT32_MAX)), 0);
    return eAudioOk;
}
