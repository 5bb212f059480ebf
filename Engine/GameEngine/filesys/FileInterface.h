#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "core/text/String.h"

class FileSys_Directory;
class HuffmanTree;

// The engine's open file. Directories hand them out, the file-system root closes
// them, and every reader and writer works through this interface without
// knowing where the bytes live.
class FileInterface {
public:
    enum Flags : uint32_t {
        eRetryOnMediaErrors = 0x2,
        eFlag04 = 0x4,
        eCanRead = 0x10,
        eCanWrite = 0x20,
        eFlag40 = 0x40,
        eFlag100 = 0x100,
        eFlag200 = 0x200,
    };
    // Open modes.
    enum { eModeWrite = 1, eModeRead = 2, eModeAppend = 4 };

    // Reads the finished bytes of a replacing write back (written is open for
    // reading from its start) and answers whether they hold what was meant.
    using CommitCheck = std::function<bool(FileInterface& written)>;

    FileInterface() = default;
    virtual ~FileInterface();
    FileInterface(const FileInterface&) = delete;
    FileInterface& operator=(const FileInterface&) = delete;

    virtual bool Open(const String& name, int mode, uint32_t flags) = 0;
    virtual bool Close() = 0;
    virtual bool ReservedQueryA() { return false; }
    virtual FileInterface* Clone() { return nullptr; }
    // origin 0 from the start, 1 from the position, 2 from the end; the new position.
    virtual int Seek(int offset, int origin) = 0;
    virtual int GetPosition() = 0;
    virtual int GetSize() = 0;
    virtual bool Prefetch(int position, int size, int priority);
    virtual int Read(void* buffer, int size) = 0;
    virtual int Write(const void* buffer, int size) = 0;
    virtual bool ReservedQueryB() { return false; }
    virtual String GetName() const { return mName; }
    virtual void SetName(const String& name) { mName = name; }
    virtual void SetFlags(uint32_t flags) { mFlags = flags; }
    virtual bool RetriesOnMediaErrors() const { return (mFlags & eRetryOnMediaErrors) != 0; }
    virtual bool IsFlag04Set() const { return (mFlags & eFlag04) != 0; }
    virtual bool IsFlag40Set() const { return (mFlags & eFlag40) != 0; }
    virtual bool IsFlag100Set() const { return (mFlags & eFlag100) != 0; }
    virtual bool IsFlag200Set() const { return (mFlags & eFlag200) != 0; }
    virtual bool IsMemoryFile() const { return false; }
    virtual bool CanRead() const { return (mFlags & eCanRead) != 0; }
    virtual bool CanWrite() const { return (mFlags & eCanWrite) != 0; }
    virtual bool HasDebugStrings() const { return true; }
    virtual bool HasMemberBlocks() const { return true; }
    virtual HuffmanTree* GetSymbolTable() { return nullptr; }
    virtual void Lock() { mLock.lock(); }
    virtual void Unlock() { mLock.unlock(); }
    // Same size and same bytes; both positions are kept.
    virtual bool ContentsEqual(FileInterface* other);
    // Writes the whole file into the destination at its position; this file's
    // position is kept. Answers what the destination's writes took.
    virtual int CopyTo(FileInterface* destination);
    virtual bool ReservedQueryC() { return true; }
    virtual bool ShouldRetryOpen() { return false; }
    // A file open as a replacing write runs the check on its temporary file at
    // Close, before it takes the old file's place; a false answer keeps the old
    // file and Close fails. Answers false for files that replace nothing.
    virtual bool SetCommitCheck(CommitCheck) { return false; }

    uint32_t GetFlags() const { return mFlags; }
    FileSys_Directory* GetDirectory() const { return mpDirectory; }
    void SetDirectory(FileSys_Directory* directory) { mpDirectory = directory; }

protected:
    uint32_t mFlags = 0;
    String mName;
    std::recursive_mutex mLock;
    FileSys_Directory* mpDirectory = nullptr;
};
