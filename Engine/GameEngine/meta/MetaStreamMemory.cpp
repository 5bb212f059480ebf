#include "meta/MetaStreamMemory.h"

MetaStreamMemory::MetaStreamMemory()
{
    OpenPayload(&mMemory, eMetaStream_Write);
}

MetaStreamMemory::MetaStreamMemory(const void* data, size_t size)
{
    if (data && size)
        mMemory.Write(data, int(size));
    mMemory.Seek(0, 0);
    OpenPayload(&mMemory, eMetaStream_Read);
}

MetaStreamMemory::~MetaStreamMemory()
{
    Close();
}

const std::vector<uint8_t>& MetaStreamMemory::GetBytes() const
{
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
