/*
 * Declares the file view of one archive member, kept as an int offset, size and position relative
 * to an archive it does not own.
 */
#pragma once

#include "filesys/FileInterface.h"

class KVArchive;

// A read-only open member of an archive; every operation holds the archive's lock.
class KVArchive_File : public FileInterface {
public:
    KVArchive_File() = default;
    ~KVArchive_File() override;

    bool Open(const String& name, int mode, uint32_t flags) override;
    bool Close() override;
    FileInterface* Clone() override;
    int Seek(int offset, int origin) override;
    int GetPosition() override;
    int GetSize() override;
    bool Prefetch(int position, int size, int priority) override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    bool HasDebugStrings() const override;
    bool HasMemberBlocks() const override;
    HuffmanTree* GetSymbolTable() override;
    bool ShouldRetryOpen() override;

    // Needed before the file can deliver data: until then mpArchive is null and both Read and
    // GetSize return 0.
    void Attach(KVArchive* archive, int offset, int size);
    int GetOffset() const { return mOffset; }
    KVArchive* GetArchive() const { return mpArchive; }

private:
    int mOffset = 0;
    int mSize = 0;
    int mPosition = 0;
    // Borrowed: the destructor only clears it, so the archive must outlive its open members.
    KVArchive* mpArchive = nullptr;
};
