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
#include "Install/EngineInstall.h"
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

// One input: its class byte and the block after its three leading bytes.
struct Input {
    uint8_t mType = 0;
    const uint8_t* mpData = nullptr;
    size_t mSize = 0;
    bool mbWithArena = false;
    int32_t mArenaSize = 0;

    // A fresh block over the input's bytes.
    Block MakeBlock() const { return Block(mpData, mSize, mbWithArena, mArenaSize); }
};

// Runs read(input) on an input that holds a block and is not too large to be
// worth reading; the fuzz entry's answer.
template <class Read>
int ReadInput(const uint8_t* data, size_t size, Read read)
{
    if (size < 3 || size > (1u << 20))
        return 0;
    const uint16_t declared = uint16_t(data[1] | (data[2] << 8));
    read(Input{data[0], data + 3, size - 3, (declared & 0x8000) != 0, declared & 0x7FFF});
    return 0;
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
    RegisterEngineTypes<EngineLibrary::eMeta>();
    if (const char* folder = std::getenv("VELMORA_FUZZ_SEEDS")) {
        writeSeeds(folder);
        std::exit(0);
    }
}

} // namespace fuzz_value_block
