// Parses arbitrary bytes as a content-sync manifest (lines kept, not
// printed), copies and compares the result, and walks its MD5 chains.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filesys/FileInterface_MemBuffer.h"
#include "services/syncfs/SyncFsManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FileInterface_MemBuffer file;
    file.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
    SyncFs::DeferredLines lines;
    SyncFs::Manifest manifest;
    manifest.ParseFile(&file, &lines);
    SyncFs::Manifest copy;
    copy = manifest;
    if (!(copy == manifest))
        __builtin_trap();
    for (const auto& [md5, newest] : manifest.GetByMd5())
        for (const SyncFs::FileInfo* entry = newest; entry; entry = entry->mpNextSameMd5)
            if (SyncFs::FindEntryNamed(entry->mName, newest) == nullptr)
                __builtin_trap();
    return 0;
}
