#pragma once

#include "filesys/FileInterface.h"

// A sink that only counts the bytes written to it: measures a table before it
// is built.
class DummyFile : public FileInterface {
public:
    DummyFile() = default;

    bool Open(const String&, int, uint32_t) override { return true; }
    bool Close() override { return true; }
    int Seek(int, int) override { return 0; }
    int GetPosition() override { return mCount; }
    int GetSize() override { return 0; }
    int Read(void*, int) override { return 0; }
    int Write(const void*, int size) override
    {
        mCount += size;
        return size;
    }

private:
    int mCount = 0;
};
