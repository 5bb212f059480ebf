#pragma once

#include "filesys/FileInterface.h"

// A file over the caller's buffer (not owned): resources loaded from memory and
// archive tables being built. Set up with SetBuffer; Open is refused.
class FileInterface_MemBuffer : public FileInterface {
public:
    FileInterface_MemBuffer() = default;

    void SetBuffer(void* data, int size, int baseOffset, bool writable);

    bool Open(const String& name, int mode, uint32_t flags) override;
    bool Close() override { return false; }
    // No clamping; reads and writes outside the buffer transfer nothing.
    int Seek(int offset, int origin) override;
    int GetPosition() override { return mPosition; }
    int GetSize() override { return mSize; }
    int Read(void* buffer, int size) override;
    int Write(const void* buffer, int size) override;
    bool IsMemoryFile() const override { return true; }
    bool ShouldRetryOpen() override { return false; }

private:
    // Bytes available at the position, clipped to a request.
    int Available(int size) const;

    unsigned char* mpData = nullptr;
    int mBaseOffset = 0;
    int mSize = 0;
    bool mbWritable = false;
    int mPosition = 0;
};
