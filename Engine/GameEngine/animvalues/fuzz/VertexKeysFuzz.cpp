// Reads one bit-packed vertex animation curve (positions or normals) from
// arbitrary bytes with a key-data arena of the size the input declares, then
// samples it forwards, backwards and beyond its ends. Input: a class byte
// (even: positions, odd: normals), an arena byte pair (u16 size; bit 15
// clear: no arena, as the older formats), the stored value.
//
// With VELMORA_FUZZ_SEEDS set to a folder the target writes its seeds there
// (made by the test encoder) and exits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "animvalues/fuzz/FuzzValueBlock.h"
#include "animvalues/packed/CompressedVertexNormalKeys.h"
#include "animvalues/packed/CompressedVertexPositionKeys.h"
#include "animvalues/tests/support/VertexKeyEncoder.h"

namespace {

template <class C>
void ReadAndSample(fuzz_value_block::Block& block)
{
    C curve;
    curve.Serialize(&block.mContext, 0);
    ComputedValue<typename C::Value> out;
    const float contribution = 0.5f;
    for (float time : {0.0f, 0.1f, 0.5f, 2.0f, 1e6f, 0.05f, -1.0f, 0.7f, 0.3f})
        curve.ComputeValue(&out, time, &contribution);
    const C copy(curve);
    (void)copy;
}

void WriteSeed(const std::string& folder, const char* name, uint8_t type, const animvalues_test::Bytes& stored)
{
    fuzz_value_block::WriteSeed(folder, name, type, uint16_t(0x8000 | (stored.size() + 8)), stored);
}

void WriteSeeds(const std::string& folder)
{
    using namespace animvalues_test;
    std::vector<std::vector<Vector3>> keys;
    std::vector<float> times;
    for (int k = 0; k < 6; ++k) {
        times.push_back(float(k) * 0.2f);
        std::vector<Vector3> key;
        for (int i = 0; i < 9; ++i)
            key.push_back(i % 3 == 1 ? key.back() : Vector3(float(i) * 0.1f, float(k) * 0.3f, -1.0f));
        keys.push_back(key);
    }
    const Bytes timeBits = EncodeTimes(times, {{6, false, 10, 0.5f}});
    WriteSeed(folder, "position-keys", 0, VertexKeyValueBytes(EncodePositionKeys(keys, 10), 6, 9, timeBits));
    WriteSeed(folder, "one-key", 0,
              VertexKeyValueBytes(EncodePositionKeys({keys[0]}, 8), 1, 9, EncodeTimes({0.0f}, {{1}})));

    // Normals: a first key from angles, one later key of small deltas.
    BitWriter w;
    VertexKeyHeader h;
    WriteKeyHeader(w, h, 2);
    const uint32_t widths[3] = {6, 6, 6};
    WriteRun(w, h, 0.5f, widths, 4, 2);
    for (int i = 0; i < 4; ++i)
        w.Write(uint32_t(10 * i), 6), w.Write(40, 6);
    WriteKeyHeader(w, h);
    WriteQuantizedRun(w, h, 0, widths, 4);
    for (int i = 0; i < 12; ++i)
        w.Write(uint32_t(30 + i), 6);
    WriteSeed(folder, "normal-keys", 1,
              VertexKeyValueBytes(w.GetBytes(), 2, 4, EncodeTimes({0.0f, 0.5f}, {{2, false, 10, 0.5f}})));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_value_block::Initialize(&WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz_value_block::ReadInput(data, size, [](const fuzz_value_block::Input& input) {
        fuzz_value_block::Block block = input.MakeBlock();
        if (input.mType % 2 == 0)
            ReadAndSample<CompressedVertexPositionKeys>(block);
        else
            ReadAndSample<CompressedVertexNormalKeys>(block);
    });
}
