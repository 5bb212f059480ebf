/*
 * Hands out minizip handles on one zip by slot number, so that several entries can be read at
 * once. Acquire reuses the lowest free slot or adds one, GetHandle turns the number into a handle,
 * and Release makes the slot free again. The slot list, its flags and mbClosed are guarded by
 * mLock. Once CloseAll has run, Acquire and GetHandle fail, while Release still accepts slots that
 * were out at the time.
 */
#include "filesys/ZipReadPool.h"

#include "filesys/ZipFileFunctions.h"

// Opens nothing yet: each slot gets its handle in the first Acquire that needs it.
ZipReadPool::ZipReadPool(const String& zipName, FileSys_Directory* holder) : mZipName(zipName), mpHolder(holder) {}

ZipReadPool::~ZipReadPool()
{
    CloseAll();
}

unzFile ZipReadPool::OpenZip(const String& zipName, FileSys_Directory* holder)
{
    zlib_filefunc64_def functions;
    FillZipFileFunctions(&functions, holder);
    return unzOpen2_64(zipName.c_str(), &functions);
}

int ZipReadPool::Acquire()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mbClosed)
        return -1;
    int slot = -1;
    for (size_t i = 0; i < mSlots.size(); ++i) {
        if (!mSlots[i].mbInUse) {
            slot = int(i);
            break;
        }
    }
    if (slot < 0) {
        mSlots.emplace_back();
        slot = int(mSlots.size()) - 1;
    }
    // Taken only after the possible emplace_back, which may move the slots and leave an earlier
    // reference dangling.
    Slot& s = mSlots[size_t(slot)];
    if (!s.mHandle)
        s.mHandle = OpenZip(mZipName, mpHolder);
    if (!s.mHandle) {
        // A slot this high without a handle was added just now, so it is the last one. A lower
        // slot stays, empty and not in use, and a later Acquire tries to open it again.
        if (slot >= kKeptHandles)
            mSlots.pop_back();
        return -1;
    }
    s.mbInUse = true;
    return slot;
}

void ZipReadPool::Release(int slot)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (slot < 0 || size_t(slot) >= mSlots.size() || !mSlots[size_t(slot)].mbInUse)
        return;
    Slot& s = mSlots[size_t(slot)];
    if (s.mHandle)
        unzCloseCurrentFile(s.mHandle);
    s.mbInUse = false;
    // Extra handles go once the slots above them are free too.
    while (int(mSlots.size()) > kKeptHandles && !mSlots.back().mbInUse) {
        // Only the end of the list shrinks, so slot numbers still held keep their meaning. With
        // slots 0 to 9 busy, releasing 8 removes nothing; releasing 9 then removes both.
        if (mSlots.back().mHandle)
            unzClose(mSlots.back().mHandle);
        mSlots.pop_back();
    }
}

unzFile ZipReadPool::GetHandle(int slot)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mbClosed || slot < 0 || size_t(slot) >= mSlots.size() || !mSlots[size_t(slot)].mbInUse)
        return nullptr;
    return mSlots[size_t(slot)].mHandle;
}

void ZipReadPool::CloseAll()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (Slot& s : mSlots) {
        if (s.mHandle) {
            if (s.mbInUse)
                unzCloseCurrentFile(s.mHandle);
            unzClose(s.mHandle);
        }
        // Nulled so that a later Release, or the CloseAll in the destructor, does not close the
        // handle twice.
        s.mHandle = nullptr;
    }
    mbClosed = true;
}
