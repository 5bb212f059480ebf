// Opens arbitrary bytes as an archive and reads every member it accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filesys/FileInterface.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/KVArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A writable copy, as data is const. It is declared before the archive and so destroyed after
    // it, which keeps the memory behind the archive's file valid to the end.
    std::vector<unsigned char> bytes(data, data + size);
    auto* file = new FileInterface_MemBuffer; // the archive deletes its memory file
    file->SetBuffer(bytes.data(), int(bytes.size()), 0, false);
    file->SetName("fuzz.kvarch");
    KVArchive archive;
    archive.ReadHeader(file);
    std::vector<unsigned char> out;
    for (const auto& entry : archive.GetFileTable()) {
        FileInterface* member = archive.OpenFile(String(entry.first), FileInterface::eModeRead);
        if (!member)
            continue;
        const int length = member->GetSize();
        // One byte more than the member's length, capped at 8 MiB, so that the read below asks
        // past the end: a 100-byte member is asked for 101.
        out.resize(size_t(length > (8 << 20) ? (8 << 20) : length) + 1);
        member->Read(out.data(), int(out.size()));
        member->Seek(length / 2, 0);
        member->Read(out.data(), 17);
        member->Close();
    }
    return 0;
}
