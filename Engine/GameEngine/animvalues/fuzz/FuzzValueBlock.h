#pragma once

// What the animated-value fuzz targets share: an input is a class byte, an
// arena declaration (u16; bit 15 set: an arena of the low 15 bits' size,
// clear: none, as the older formats) and the stored value; the value block
// that reads it; the seed files and the start-up that writes them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "animvalues/AnimationValueSerializeContext.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStreamMemory.h"

namespace fuzz_value_block {

// The value block of one animation: the stream and its arena.
struct Block {
    Block(const uint8_t* data, size_t size, bool withArena, int32_t arenaSize)
        : mStream(data, size), mArena(static_cast<size_t>(arenaSize))
    {
        mContext.mpStream = &mStream;
        mContext.mpArena = withArena ? mArena.data() : nullptr;
        mContext.mArenaSize = withArena ? arenaSize : 0;
    }
    MetaStreamMemory mStream;
    std::vector<uint8_t> mArena;
    AnimationValueSerializeContext mContext;
};

// The input's block after its three leading bytes; false when it has none
// or is too large to be worth reading.
inline bool Split(const uint8_t* data, size_t size, uint8_t& type, bool& withArena, int32_t& arenaSize)
{
    if (size < 3 || size > (1u << 20))
        return false;
    type = data[0];
    const uint16_t declared = uint16_t(data[1] | (data[2] << 8));
    withArena = (declared & 0x8000) != 0;
    arenaSize = declared & 0x7FFF;
    return true;
}

inline void WriteSeed(const std::string& folder, const char* name, uint8_t type, uint16_t arena,
                      const std::vector<uint8_t>& stream)
{
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file.put(char(type));
    file.put(char(arena & 0xFF));
    file.put(char(arena >> 8));
    file.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
}

// The targets' start: the common types registered; with VELMORA_FUZZ_SEEDS
// naming a folder the seeds are written there and the program ends.
inline void Initialize(void (*writeSeeds)(const std::string& folder))
{
    MetaClassDescription::RegisterAll();
    if (const char* folder = std::getenv("VELMORA_FUZZ_SEEDS")) {
        writeSeeds(folder);
        std::exit(0);
    }
}

} // namespace fuzz_value_block
