#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filesys/FileMemory.h"
#include "meta/MetaStream.h"

// A MetaStream over a byte buffer in memory holding the payload alone, without
// magic, version header or block transform: for code that serializes values
// with no file behind them. Size blocks and the version list work as usual.
class MetaStreamMemory : public MetaStream {
public:
    // A write stream collecting into an empty buffer.
    MetaStreamMemory();
    // A read stream over a copy of the bytes.
    MetaStreamMemory(const void* data, size_t size);
    ~MetaStreamMemory() override;

    bool HasDebugStrings() const override { return mbHasDebugStrings; }

    const std::vector<uint8_t>& GetBytes() const;
    // The whole file a plain ("ERTM") stream makes of what was written:
    // magic, version list, then the payload; readable without the key.
    std::vector<uint8_t> GetPlainFileBytes() const;
    size_t GetPosition() const { return size_t(mMemory.GetPosition()); }
    size_t GetRemaining() const { return size_t(mMemory.GetSize() - mMemory.GetPosition()); }
    const MetaVersionEntry* FindVersionInfo(Symbol typeSymbol) const;

    bool mbHasDebugStrings = true;

private:
    mutable FileMemory mMemory;
    mutable std::vector<uint8_t> mBytes;
};
