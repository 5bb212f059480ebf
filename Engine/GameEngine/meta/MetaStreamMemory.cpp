/*
 * Serializes to or from a byte buffer by handing an in-memory file to the payload layer of the
 * base stream. The constructor fixes the direction: without arguments the stream writes, with a
 * byte range it reads. What was collected can be copied out bare or behind a plain header.
 */
#include "meta/MetaStreamMemory.h"

MetaStreamMemory::MetaStreamMemory()
{
    OpenPayload(&mMemory, eMetaStream_Write);
}

MetaStreamMemory::MetaStreamMemory(const void* data, size_t size)
{
    if (data && size)
        mMemory.Write(data, int(size));
    // The write above left the cursor at the end; reading has to start at the first byte.
    mMemory.Seek(0, 0);
    OpenPayload(&mMemory, eMetaStream_Read);
}

MetaStreamMemory::~MetaStreamMemory()
{
    // The base stream works on mMemory, which is destroyed before the base is, so the stream must
    // be closed here.
    Close();
}

// The reference is to a member buffer that the next call refills, so copy the bytes to keep them.
const std::vector<uint8_t>& MetaStreamMemory::GetBytes() const
{
    // Reading the bytes out moves the one cursor of mMemory. It is put back below, so a write
    // stream can go on where it stopped.
    const int position = mMemory.GetPosition();
    mBytes.assign(size_t(mMemory.GetSize()), 0);
    mMemory.Seek(0, 0);
    if (!mBytes.empty())
        mMemory.Read(mBytes.data(), int(mBytes.size()));
    mMemory.Seek(position, 0);
    return mBytes;
}

const MetaVersionEntry* MetaStreamMemory::FindVersionInfo(Symbol typeSymbol) const
{
    for (const MetaVersionEntry& entry : GetVersionList())
        if (entry.mTypeSymbol == typeSymbol)
            return &entry;
    return nullptr;
}

std::vector<uint8_t> MetaStreamMemory::GetPlainFileBytes() const
{
    std::vector<uint8_t> out;
    auto put = [&out](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    const uint32_t magic = eMagic_ERTM;
    put(&magic, 4);
    const uint32_t count = uint32_t(GetVersionList().size());
    put(&count, 4);
    for (const MetaVersionEntry& entry : GetVersionList()) {
        put(&entry.mTypeSymbol.mCrc64, 8);
        put(&entry.mVersionCrc, 4);
    }
    const std::vector<uint8_t>& body = GetBytes();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
