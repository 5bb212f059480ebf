#pragma once

#include <cstdint>
#include <memory>

#include "filesys/DirectoryZip.h"
#include "filesys/FileInterface.h"

class ZipReadPool;

// One zip entry opened for reading: a handle from its directory's read pool,
// positioned on the entry, inflating as it is read. Seeking forward skips,
// seeking back opens the entry again and skips.
class FileZip : public FileInterface {
public:
    FileZip(std::shared_ptr<ZipReadPool> pool, const DirectoryZip::zipFileInfo& entry);
    ~FileZip() override;

    // Takes a pool handle and opens the entry's data on it; false when either fails.
    bool OpenEntry();

    // Entries are opened only through their directory.
    bool Open(const String&, int, uint32_t) override { return false; }
    bool Close() override;
    int Seek(int offset, int origin) override;
    int GetPosition() override { return mPosition; }
    int GetSize() override { return int(mEntry.mUncompressedSize); }
    // Bytes delivered, 0 at the end, the reader's negative error on bad data.
    int Read(void* buffer, int size) override;
    int Write(const void*, int) override { return 0; }
    bool ShouldRetryOpen() override { return false; }

private:
    bool Rewind();
    // Reads and drops bytes up to the target; false when the data ends or fails first.
    bool SkipTo(int target);

    std::shared_ptr<ZipReadPool> mpPool;
    DirectoryZip::zipFileInfo mEntry;
    int mSlot = -1;
    int mPosition = 0;
};
