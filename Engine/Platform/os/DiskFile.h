#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One open disk file with the engine's open modes and share rules:
//   1 write  - a replacing write: bytes go to the temporary file TempPathFor(path)
//              beside the target, which Close flushes, lets the caller's check
//              read back, and renames over the target, so a failure at any point
//              leaves the old file intact;
//   2 read   - the file must exist;
//   4 append - open or create in place, positioned at the end.
// Files share read access only: readers take a shared advisory lock, writers an
// exclusive one, without waiting. Errors go to PosixError's per-thread record
// (32 when another process holds the file or its temporary file).
class DiskFile {
public:
    enum { eModeWrite = 1, eModeRead = 2, eModeAppend = 4 };

    // Reads the finished temporary file of a replacing write (positioned at its
    // start) and answers whether it holds what was meant.
    using CommitCheck = std::function<bool(DiskFile& written)>;

    DiskFile() = default;
    ~DiskFile();
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    bool Open(const std::string& path, int mode);
    // A nameless read-write file in the folder for scratch data: it vanishes
    // when closed or when the process dies, so nothing is left to clean up.
    bool OpenScratch(const std::string& folder);
    // Commits a replacing write; false when the file was not open, when a write
    // failed, when the flush fails, when check answers false (error 13) or when
    // the rename fails. In every such case the target is left as it was and the
    // temporary file is removed.
    bool Close(const CommitCheck& check = {});
    // Closes without committing (a replacing write is dropped).
    void Abandon();
    bool IsOpen() const { return mFd >= 0; }
    bool IsReplacing() const { return mbReplacing; }

    // origin 0 start, 1 current, 2 end (offset added to the size); -1 on failure.
    int64_t Seek(int64_t offset, int origin);
    int64_t GetSize() const;
    // Bytes transferred; fewer at the end of the file or after a failure.
    int64_t Read(void* buffer, int64_t size);
    int64_t Write(const void* buffer, int64_t size);

    const std::string& GetPath() const { return mPath; }
    // A write failed since the file was opened (a replacing write will not commit).
    bool HasFailed() const { return mbFailed; }

    // The one temporary name of a replacing write of path: "." + name + ".tmp" in
    // the same folder. At most one exists per target; an interrupted write's file
    // is reused (and so removed) by the next write of the same target.
    static std::string TempPathFor(const std::string& path);

private:
    void Reset();
    bool OpenTemporary(const std::string& temp, int permissions);
    bool RunCheck(const CommitCheck& check);

    int mFd = -1;
    int mLockFd = -1; // the old target of a replacing write, held locked
    bool mbReplacing = false;
    bool mbFailed = false;
    std::string mPath;
    std::string mTempPath;
};
