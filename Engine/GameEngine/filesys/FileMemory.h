#pragma once

#include <vector>

#include "filesys/FileInterface.h"

// A growable file in 64 KB pages, so a growing stream never copies what it
// holds. Open for reading and writing from construction; Close empties it.
class FileMemory : public FileInterface {
public:
    static constexpr int kPageSize = 65536;

    FileMemory();
    ~FileMemory() override;

    bool Open(const String& name, int mode, uint32_t flags) override;
    bool Close() override;
    int Seek(int offset, int origin) override;
    int GetPosition() override { return mPosition; }
    int GetSize() override { return mSize; }
    int Read(void* buffer, int size) override;
    // Answers the bytes stored: fewer than asked only when a page cannot be had
    // or the file would pass 2 GB.
    int Write(const void* buffer, int size) override;
    bool IsMemoryFile() const override { return true; }
    int CopyTo(FileInterface* destination) override;
    bool ShouldRetryOpen() override { return false; }

    int GetPageCount() const { return int(mPages.size()); }

private:
    std::vector<unsigned char*> mPages;
    int mPosition = 0;
    int mSize = 0;
};
