// Reads one value of a compressed form (a key list of one of the value types,
// or a bit-packed curve) from arbitrary bytes through the key stream reader,
// with a key-data arena of the size the input declares, then samples it
// forwards, backwards and beyond its ends. Input: a class byte, an arena byte
// pair (u16 size; bit 15 clear: no arena, as the older formats), the stream.
//
// With VELMORA_FUZZ_SEEDS set to a folder the target writes its seeds there
// (made by the test encoder) and exits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "animvalues/AnimationValueSerializeContext.h"
#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/fuzz/FuzzValueBlock.h"
#include "animvalues/packed/CompressedPhonemeKeys.h"
#include "animvalues/packed/CompressedQuaternionKeys2.h"
#include "animvalues/packed/CompressedTransformKeys.h"
#include "animvalues/packed/CompressedVector3Keys2.h"
#include "animvalues/PhonemeKey.h"
#include "animvalues/tests/support/PackedKeyEncoder.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaStreamMemory.h"
#include "meta/ScriptEnum.h"
#include "meta/VertexSampleDescriptions.h"

namespace {

using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;

using fuzz_value_block::Block;
using fuzz_value_block::WriteSeed;

// Nothing checks the outcome of Serialize before sampling, so a value left incomplete by short or
// broken bytes is sampled too. T must be the type V computes, as out is handed over by address;
// ReadOne pairs the two.
template <class V, class T>
void ReadAndSample(Block& block)
{
    V value;
    value.Serialize(&block.mContext, 0);
    ComputedValue<T> out;
    const float contribution = 0.5f;
    // One value takes all the times in turn: up to 1e6, back to 0.05, below zero, then 0.7 and
    // back to 0.3. Each sample thus meets whatever state the one before left in the value.
    for (float time : {0.0f, 0.1f, 0.5f, 2.0f, 1e6f, 0.05f, -1.0f, 0.7f, 0.3f})
        value.ComputeValue(&out, time, &contribution);
    // The assignment replaces all flags, so the last sample runs with the additive flag alone. The
    // copy after it runs the copy constructor and a second destructor on keys that came from the
    // input.
    value.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    value.ComputeValue(&out, 0.2f, &contribution);
    const V copy(value);
    (void)copy;
}

void ReadPhonemes(Block& block)
{
    CompressedPhonemeKeys value;
    value.Serialize(&block.mContext, 0);
    // With three null arrays GetKeys only reports the count. That count sizes the arrays the
    // second call fills, so both calls must agree on it.
    const int keys = value.GetKeys(nullptr, nullptr, nullptr);
    std::vector<float> times(static_cast<size_t>(keys));
    std::vector<int> modes(static_cast<size_t>(keys));
    std::vector<PhonemeKey> values(static_cast<size_t>(keys));
    value.GetKeys(times.data(), modes.data(), values.data());
}

// The class byte of each seed must match its case in ReadOne, or the bytes are read as another
// class.
void WriteSeeds(const std::string& folder)
{
    using namespace animvalues_test;
    // A float list of one key (2.0 at 0.5 s, knot) and a text list of two.
    WriteSeed(folder, "float-list", 0, 0x8000 | 12, {0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x01});
    // 0x8000 | 12 is 0x800C, written as 0x0C then 0x80; ReadInput turns it back into an arena of
    // 12 bytes.
    WriteSeed(folder, "text-list", 8, 0x8000 | 12, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 'a',  0x00, 0x00, 0x00, 0x00,
                                                    0x02, 0x00, 0x00, 0x00, 'b',  'c',  0x00, 0x00, 0x80, 0x3F, 0x05});
    std::vector<float> times;
    std::vector<Vector3> vectors;
    std::vector<Quaternion> rotations;
    std::vector<Transform> transforms;
    std::vector<EncodedPhoneme> phonemes;
    // Twelve keys from 0 to 1.1 s. The transform takes the rotation and vector just added, so it
    // has to come after both.
    for (int i = 0; i < 12; ++i) {
        times.push_back(float(i) * 0.1f);
        vectors.push_back(Vector3(float(i), float(i % 3), -1.0f));
        rotations.push_back(Quaternion(Vector3::Up, float(i) * 0.2f));
        transforms.push_back(Transform(rotations.back(), vectors.back()));
        phonemes.push_back({i % 13, 0.1f, 0.2f, 0.1f, 0.5f});
    }
    // The leading numbers of the blocks add up to the twelve keys: 4 + 8 for times, 4 + 1 + 7 for
    // values, 5 + 7 for phonemes. A change of the key count has to reach all three.
    const Bytes timeBits = EncodeTimes(times, {{4, false, 10, 0.2f}, {8, true, 8, 0.05f}});
    const std::vector<ValueBlock> blocks = {
        {4, false, {}, 16.0f, 1}, {1, true, {}, 4.0f, 2, true}, {7, true, {}, 4.0f, 3}};
    WriteSeed(folder, "vector-keys", 12, 0x8000 | 256, PackedValueBytes(EncodeValues(vectors, blocks), timeBits));
    WriteSeed(folder, "rotation-keys", 13, 0x8000 | 256, PackedValueBytes(EncodeValues(rotations, blocks), timeBits));
    WriteSeed(folder, "transform-keys", 14, 0x8000 | 256, PackedValueBytes(EncodeValues(transforms, blocks), timeBits));
    WriteSeed(folder, "phoneme-keys", 15, 0x8000 | 256,
              PackedValueBytes(EncodePhonemes(phonemes, {{5, {8, 8, 8, 8}, 1.0f}, {7, {0, 4, 0, 4}, 0.5f}}), timeBits));
}

void ReadOne(const fuzz_value_block::Input& input)
{
    // The block's context points at the block's own stream, so the block must be built in place: a
    // copy's context would still point at the first one's stream.
    Block block = input.MakeBlock();
    // Class 15 is read twice, for its key list here and for sampling in the default case. Each
    // read has its own block, so neither starts where the other's stream stopped.
    if (input.mType % 16 == 15) {
        Block again = input.MakeBlock();
        ReadPhonemes(again);
    }
    switch (input.mType % 16) {
    case 0: ReadAndSample<CompressedKeys<float>, float>(block); break;
    case 1: ReadAndSample<CompressedKeys<int>, int>(block); break;
    case 2: ReadAndSample<CompressedKeys<bool>, bool>(block); break;
    case 3: ReadAndSample<CompressedKeys<Vector3>, Vector3>(block); break;
    case 4: ReadAndSample<CompressedKeys<Quaternion>, Quaternion>(block); break;
    case 5: ReadAndSample<CompressedKeys<Transform>, Transform>(block); break;
    case 6: ReadAndSample<CompressedKeys<Color>, Color>(block); break;
    case 7: ReadAndSample<CompressedKeys<Polar>, Polar>(block); break;
    case 8: ReadAndSample<CompressedKeys<String>, String>(block); break;
    case 9: ReadAndSample<CompressedKeys<ScriptEnum>, ScriptEnum>(block); break;
    case 10: ReadAndSample<CompressedKeys<PhonemeKey>, PhonemeKey>(block); break;
    case 11: ReadAndSample<CompressedKeys<PositionSample>, PositionSample>(block); break;
    case 12: ReadAndSample<CompressedVector3Keys2, Vector3>(block); break;
    case 13: ReadAndSample<CompressedQuaternionKeys2, Quaternion>(block); break;
    case 14: ReadAndSample<CompressedTransformKeys, Transform>(block); break;
    default: ReadAndSample<CompressedPhonemeKeys, PhonemeKey>(block); break;
    }
}

} // namespace

// libFuzzer calls this once before the first input, so the types are registered before ReadOne
// needs them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_value_block::Initialize(&WriteSeeds);
    return 0;
}

// Inputs under three bytes or over 1 MiB never reach ReadOne; one of exactly three bytes does,
// with an empty stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz_value_block::ReadInput(data, size, [](const fuzz_value_block::Input& input) { ReadOne(input); });
}
