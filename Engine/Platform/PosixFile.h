#pragma once

#include <cstdint>
#include <string>

// One open disk file with the engine's open modes and share rules:
//   1 write  - a replacing write: bytes go to a temporary file in the same folder,
//              which Close flushes and renames over the target, so a failure at
//              any point leaves the old file intact;
//   2 read   - the file must exist;
//   4 append - open or create in place, positioned at the end.
// Files share read access only: readers take a shared advisory lock, writers an
// exclusive one, without waiting. Errors go to PosixError's per-thread record.
class PosixFile {
public:
    enum { eModeWrite = 1, eModeRead = 2, eModeAppend = 4 };

    PosixFile() = default;
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool Open(const std::string& path, int mode);
    // Commits a replacing write; false when the file was not open, when a write
    // failed (the old file is then kept) or when the commit itself fails.
    bool Close();
    // Closes without committing (a replacing write is dropped).
    void Abandon();
    bool IsOpen() const { return mFd >= 0; }

    // origin 0 start, 1 current, 2 end (offset added to the size); -1 on failure.
    int64_t Seek(int64_t offset, int origin);
    int64_t GetSize() const;
    // Bytes transferred; fewer at the end of the file or after a failure.
    int64_t Read(void* buffer, int64_t size);
    int64_t Write(const void* buffer, int64_t size);

    const std::string& GetPath() const { return mPath; }
    // A write failed since the file was opened (a replacing write will not commit).
    bool HasFailed() const { return mbFailed; }

private:
    void Reset();

    int mFd = -1;
    int mLockFd = -1; // the old target of a replacing write, held locked
    bool mbReplacing = false;
    bool mbFailed = false;
    std::string mPath;
    std::string mTempPath;
};
