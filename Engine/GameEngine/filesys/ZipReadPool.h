#pragma once

#include <mutex>
#include <vector>

#include <unzip.h>

#include "core/text/String.h"

class FileSys_Directory;

// The read handles of one zip directory, each a minizip handle opened on that
// zip, so opening an entry costs no file open. Up to kKeptHandles are kept for
// reuse; when all are busy an extra one is opened and closed again on release.
// Shared with the open entries so that a file outliving its directory fails
// its reads instead of touching freed handles.
class ZipReadPool {
public:
    static constexpr int kKeptHandles = 8;

    ZipReadPool(const String& zipName, FileSys_Directory* holder);
    ~ZipReadPool();
    ZipReadPool(const ZipReadPool&) = delete;
    ZipReadPool& operator=(const ZipReadPool&) = delete;

    // A free handle marked in use, or -1 when the zip cannot be opened again.
    int Acquire();
    // Marks the handle free (an extra one is closed).
    void Release(int slot);
    // Null for a released slot or once the pool is closed.
    unzFile GetHandle(int slot);
    // Closes every handle, busy ones included; later acquires fail.
    void CloseAll();

    // Opens the zip with the engine's file callbacks.
    static unzFile OpenZip(const String& zipName, FileSys_Directory* holder);

private:
    struct Slot {
        unzFile mHandle = nullptr;
        bool mbInUse = false;
    };

    std::mutex mLock;
    std::vector<Slot> mSlots;
    String mZipName;
    FileSys_Directory* mpHolder;
    bool mbClosed = false;
};
