#include "meta/MetaStreamMemory.h"

#include <cstring>

#include "meta/SerializedVersionInfo.h"

MetaStreamMemory::MetaStreamMemory()
{
    mMode = eMetaStream_Write;
}

MetaStreamMemory::MetaStreamMemory(const void* data, size_t size)
    : mBytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{
    mMode = eMetaStream_Read;
}

int MetaStreamMemory::ReadData(void* buffer, int n)
{
    if (n <= 0 || !buffer)
        return 0;
    size_t count = static_cast<size_t>(n);
    if (count > GetRemaining()) {
        // Reading past the end is bad data, never garbage handed on as success.
        count = GetRemaining();
        SetFailed();
    }
    if (count)
        std::memcpy(buffer, mBytes.data() + mPosition, count);
    mPosition += count;
    return static_cast<int>(count);
}

int MetaStreamMemory::WriteData(const void* buffer, int n)
{
    if (n <= 0 || !buffer)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    mBytes.insert(mBytes.begin() + static_cast<std::ptrdiff_t>(mPosition), bytes, bytes + n);
    mPosition += static_cast<size_t>(n);
    return n;
}

void MetaStreamMemory::SerializeString(String& text)
{
    if (IsWriting()) {
        const uint32_t length = static_cast<uint32_t>(text.size());
        WriteData(&length, sizeof(length));
        WriteData(text.data(), static_cast<int>(length));
        return;
    }
    uint32_t length = 0;
    if (ReadData(&length, sizeof(length)) != sizeof(length))
        return;
    if (length > GetRemaining()) {
        SetFailed();
        return;
    }
    text.assign(reinterpret_cast<const char*>(mBytes.data() + mPosition), length);
    mPosition += length;
}

void MetaStreamMemory::AddVersionInfo(SerializedVersionInfo* info)
{
    if (!info || FindVersionInfo(info->mTypeSymbol))
        return;
    mVersions.push_back(MetaVersionEntry{info->mTypeSymbol, info->mVersionCrc});
}

const MetaVersionEntry* MetaStreamMemory::FindVersionInfo(Symbol typeSymbol) const
{
    for (const MetaVersionEntry& entry : mVersions) {
        if (entry.mTypeSymbol == typeSymbol)
            return &entry;
    }
    return nullptr;
}
