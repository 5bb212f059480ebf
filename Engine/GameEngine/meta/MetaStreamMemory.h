#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "meta/MetaStream.h"

// A MetaStream over a byte buffer in memory, without header or blocks: what
// the type operations see of a stream, for code that has no file behind it.
class MetaStreamMemory : public MetaStream {
public:
    // A write stream collecting into an empty buffer.
    MetaStreamMemory();
    // A read stream over a copy of the bytes.
    MetaStreamMemory(const void* data, size_t size);

    int ReadData(void* buffer, int n) override;
    int WriteData(const void* buffer, int n) override;
    void SerializeString(String& text) override;
    void AddVersionInfo(SerializedVersionInfo* info) override;
    bool HasDebugStrings() const override { return mbHasDebugStrings; }

    const std::vector<uint8_t>& GetBytes() const { return mBytes; }
    size_t GetPosition() const { return mPosition; }
    size_t GetRemaining() const { return mBytes.size() - mPosition; }
    const std::vector<MetaVersionEntry>& GetVersionList() const { return mVersions; }
    const MetaVersionEntry* FindVersionInfo(Symbol typeSymbol) const;

    bool mbHasDebugStrings = true;

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
    std::vector<MetaVersionEntry> mVersions;
};
