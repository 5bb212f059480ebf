/*
 * Hashes a file block by block, so memory use stays the same whatever its size.
 */
#include "services/syncfs/SyncFsFileMd5.h"

#include <memory>

#include "core/checksum/MD5.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"

namespace SyncFs {

String FileMd5Hex(FileSys_Directory* directory, const String& fileName)
{
    if (!directory)
        return String();
    FileInterface* file = directory->OpenFile(fileName, FileInterface::eModeRead);
    if (!file)
        return String();
    // Large reads: hashing runs at disk or MD5 speed, not at the call rate.
    constexpr int kBlock = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kBlock]);
    MD5Context context;
    MD5Init(&context);
    for (;;) {
        const int got = file->Read(buffer.get(), kBlock);
        if (got > 0)
            MD5Update(&context, buffer.get(), size_t(got));
        // A short read ends the loop, as does zero or a negative result: 100 KiB arrives as 65536
        // bytes, then 36864, then stops. An empty file still yields a digest.
        if (got < kBlock)
            break;
    }
    directory->CloseFile(file);
    unsigned char digest[16];
    MD5Final(&context, digest);
    // 32 digits and the terminator.
    char text[33];
    MD5ToHex(digest, text, sizeof text);
    return String(text);
}

} // namespace SyncFs
