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

} // namespace animvalues_test
