#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/AnimationValueSerializeContext.h"
#include "meta/MetaStreamMemory.h"

namespace animvalues_test {

using Bytes = std::vector<uint8_t>;

template <class V>
void Put(Bytes& out, V value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(value));
}

inline void PutBytes(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A String as streams store it (and a handle's resource name): u32 length,
// then the bytes.
inline Bytes TextBytes(const char* text)
{
    Bytes out;
    Put<uint32_t>(out, uint32_t(std::strlen(text)));
    out.insert(out.end(), text, text + std::strlen(text));
    return out;
}

// The key stream of a two-key list of texts or names at 0 and 1 s, both keys
// Knot (code 0x05).
inline Bytes TwoTextKeyStream(const char* first, const char* second)
{
    Bytes bytes;
    Put<uint16_t>(bytes, 2);
    PutBytes(bytes, TextBytes(first));
    Put<float>(bytes, 0.0f);
    PutBytes(bytes, TextBytes(second));
    Put<float>(bytes, 1.0f);
    bytes.push_back(0x05);
    return bytes;
}

// An animation's value block being read: the stream over the bytes and a
// key-data arena of the declared size (none for the older formats), with
// guard bytes after it that no take may touch.
struct ValueBlockReader {
    static constexpr size_t kGuard = 16;

    ValueBlockReader(const Bytes& bytes, int32_t arenaSize, bool withArena = true)
        : mStream(bytes.data(), bytes.size()), mArena(size_t(arenaSize > 0 ? arenaSize : 0) + kGuard, 0xCD)
    {
        mContext.mpStream = &mStream;
        mContext.mpArena = withArena ? mArena.data() : nullptr;
        mContext.mArenaSize = withArena ? arenaSize : 0;
    }

    MetaOpResult Read(AnimationValueInterfaceBase& value) { return value.Serialize(&mContext, 0); }
    bool GuardIntact() const
    {
        for (size_t i = mArena.size() - kGuard; i < mArena.size(); ++i)
            if (mArena[i] != 0xCD)
                return false;
        return true;
    }
    size_t Consumed() const { return mStream.GetPosition(); }
    int32_t ArenaUsed() const { return mContext.mArenaUsed; }
    const uint8_t* Arena() const { return mArena.data(); }

    MetaStreamMemory mStream;
    std::vector<uint8_t> mArena;
    AnimationValueSerializeContext mContext;
};

// A curve loaded from its stored bytes; the arena (and so the bits) lives
// as long as the curve.
template <class C>
struct Loaded {
    explicit Loaded(const Bytes& stored, int32_t arenaSize = -1, bool withArena = true)
        : mReader(stored, arenaSize < 0 ? int32_t(stored.size()) + 8 : arenaSize, withArena)
    {
        mResult = mReader.Read(mCurve);
    }
    ValueBlockReader mReader;
    C mCurve;
    MetaOpResult mResult;
};

} // namespace animvalues_test
