#pragma once

#include "filesys/FileInterface.h"
#include "Platform/os/DiskFile.h"

// An open disk file of a mounted folder. Keeps its own copy of the position so
// that seeking to where it already is costs no system call. A write-mode open
// replaces the file only when it is closed after every write succeeded and the
// commit check, when one is set, accepted what it reads back.
class FilePosix : public FileInterface {
public:
    // A failing open is tried again at most this often (removable-media errors only).
    static constexpr int kMaxOpenRetries = 3;

    FilePosix() = default;
    ~FilePosix() override;

    // The name is an engine path ('\' or '/'); every component is matched
    // ignoring case.
    bool Open(const String& name, int mode, uint32_t flags) override;
    // A nameless read-write file for scratch data in the folder (an engine path);
    // it leaves nothing behind when it is closed or the process dies.
    bool OpenScratch(const String& folder);
    bool Close() override;
    bool SetCommitCheck(CommitCheck check) override;
    int Seek(int offset, int origin) override;
    int GetPosition() override { return mFile.IsOpen() ? mPosition : 0; }
    int GetSize() override;
    int Read(void* buffer, int size) override;
    int Write(const void* buffer, int size) override;
    bool ShouldRetryOpen() override;

    bool IsOpen() const { return mFile.IsOpen(); }
    // A write failed since the file was opened.
    bool HasWriteFailed() const { return mFile.HasFailed(); }
    // System seeks made so far (seeking to the kept position makes none).
    int GetSystemSeekCount() const { return mSystemSeeks; }

private:
    DiskFile mFile;
    CommitCheck mCommitCheck;
    int mPosition = 0;
    int mSystemSeeks = 0;
};
