/*
 * Supplies the block-wise compare and copy that file types inherit, built on the virtual size,
 * position, seek, read and write calls, so the two sides may be of different kinds. Both put this
 * file's position back before returning, and the compare restores the other file's too.
 */
#include "filesys/FileInterface.h"

#include <cstring>

#include "core/memory/Heap.h"

namespace {
constexpr int kCompareBlock = 8192;
constexpr int kCopyBlock = 65536;
// One reusable work area per thread: comparing never allocates per call or block.
thread_local unsigned char tCompareArea[2 * kCompareBlock];
} // namespace

FileInterface::~FileInterface() = default;

bool FileInterface::Prefetch(int, int, int)
{
    return false;
}

bool FileInterface::ContentsEqual(FileInterface* other)
{
    if (!other)
        return false;
    const int size = GetSize();
    if (size != other->GetSize())
        return false;
    const int position = GetPosition();
    const int otherPosition = other->GetPosition();
    Seek(0, 0);
    other->Seek(0, 0);
    unsigned char* mine = tCompareArea;
    unsigned char* theirs = tCompareArea + kCompareBlock;
    bool equal = true;
    int compared = 0;
    while (compared < size) {
        // A size of 20000 is compared as 8192, 8192 and 3616 bytes; two empty files skip the loop
        // and are equal.
        const int want = size - compared < kCompareBlock ? size - compared : kCompareBlock;
        const int a = Read(mine, want);
        const int b = other->Read(theirs, want);
        // A read that brings nothing before the size is reached ends the test.
        if (a != b || a <= 0 || std::memcmp(mine, theirs, size_t(a)) != 0) {
            equal = false;
            break;
        }
        compared += a;
    }
    Seek(position, 0);
    other->Seek(otherPosition, 0);
    return equal;
}

// Zero answers a null destination, an empty file and a failed allocation alike. Otherwise a result
// below GetSize() means that some bytes were not read or not taken.
int FileInterface::CopyTo(FileInterface* destination)
{
    if (!destination)
        return 0;
    const int size = GetSize();
    if (size <= 0)
        return 0;
    const int position = GetPosition();
    // Copied in blocks rather than through one buffer of the whole size.
    void* block = Heap::Alloc(size < kCopyBlock ? size_t(size) : size_t(kCopyBlock));
    if (!block)
        return 0;
    Seek(0, 0);
    int written = 0;
    int copied = 0;
    while (copied < size) {
        const int want = size - copied < kCopyBlock ? size - copied : kCopyBlock;
        const int got = Read(block, want);
        // Without this stop, a source that ends before GetSize() bytes would keep the loop running
        // forever.
        if (got <= 0)
            break;
        written += destination->Write(block, got);
        copied += got;
    }
    Seek(position, 0);
    Heap::Free(block);
    return written;
}
