#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora_test {

// Builds bytes the way a stored layout is written down: little-endian values
// and size blocks whose 4-byte size counts itself.
class ByteWriter {
public:
    using Bytes = std::vector<uint8_t>;

    ByteWriter& U8(uint8_t v) { return Raw(&v, 1); }
    ByteWriter& U16(uint16_t v) { return Raw(&v, 2); }
    ByteWriter& U32(uint32_t v) { return Raw(&v, 4); }
    ByteWriter& I32(int32_t v) { return Raw(&v, 4); }
    ByteWriter& F32(float v) { return Raw(&v, 4); }
    ByteWriter& Floats(std::initializer_list<float> values)
    {
        for (float v : values)
            F32(v);
        return *this;
    }
    // A Symbol: its key, then a debug string (empty unless given).
    ByteWriter& Sym(uint64_t crc, const std::string& debug = std::string())
    {
        Raw(&crc, 8);
        return Str(debug);
    }
    ByteWriter& Str(const std::string& text)
    {
        U32(uint32_t(text.size()));
        return Raw(text.data(), text.size());
    }
    ByteWriter& Begin()
    {
        mOpen.push_back(mBytes.size());
        return U32(0);
    }
    ByteWriter& End()
    {
        const size_t start = mOpen.back();
        mOpen.pop_back();
        const uint32_t size = uint32_t(mBytes.size() - start);
        std::memcpy(&mBytes[start], &size, 4);
        return *this;
    }
    ByteWriter& Raw(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), p, p + n);
        return *this;
    }
    ByteWriter& Append(const Bytes& bytes) { return Raw(bytes.data(), bytes.size()); }
    const Bytes& Get() const { return mBytes; }

private:
    Bytes mBytes;
    std::vector<size_t> mOpen;
};

} // namespace velmora_test
