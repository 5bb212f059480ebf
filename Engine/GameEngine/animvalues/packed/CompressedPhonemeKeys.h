#pragma once

#include <cstdint>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/packed/KeyTimeStream.h"
#include "animvalues/PhonemeKey.h"
#include "core/codec/BitBuffer.h"

// The bit-packed form of a lip-sync curve: per key a phoneme (an index into
// the 13 phonemes) and four quantised fields (fade in, hold, fade out,
// target contribution) in blocks that each bring their widths and a scale.
// Keys are stepped: a sample is the key whose interval holds the time.
// Decoding keeps its place between samples as the transform-like curves do;
// loading refuses a curve whose keys leave their streams, whose fields are
// wider than 32 bits or whose phoneme index is outside the table.
class CompressedPhonemeKeys : public AnimationValueInterfaceBase {
public:
    // Key count, four width-field sizes, length size, phoneme-index size.
    static constexpr uint32_t kHeaderBits = 32;

    CompressedPhonemeKeys() = default;
    // A copy shares the bits and starts from the same place.
    CompressedPhonemeKeys(const CompressedPhonemeKeys& other);
    CompressedPhonemeKeys& operator=(const CompressedPhonemeKeys& other);

    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<PhonemeKey>(); }
    // output: a ComputedValue<PhonemeKey>.
    void ComputeValue(void* output, float time, const float* contribution) override;
    MetaOpResult Serialize(AnimationValueSerializeContext* context, int groupWord) override;
    // Every key's time plus one millionth, eTangentFlat for every mode, and
    // every key decoded in turn (values: PhonemeKeys); the key count.
    int GetKeys(float* times, int* tangentModes, void* values) override;
    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<CompressedPhonemeKeys>();
    }

    // Read from the first 14 value bits whenever needed.
    int GetKeyCount() const { return int(mBits.ReadBits(0, 14)); }
    int GetDecodedIndex() const { return mDecodedIndex; }
    uint32_t GetBitPosition() const { return mBits.GetPosition(); }

    static const char* GetMetaTypeName() { return "CompressedPhonemeKeys"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    void Reset();
    void DecodeNextKey();
    void ReadBlockHeader();
    uint32_t Field(uint32_t width);
    // Whether every key decodes inside the stream with valid fields.
    bool IsValid();

    KeyTimeStream mTimes;
    BitBuffer mBits;
    int32_t mDecodedIndex = -1;
    int32_t mKeysInBlock = 0;
    PhonemeKey mKey;
    float mBlockScale = 0.0f;
    uint8_t mWidths[4] = {};
    uint8_t mBlockLength = 1;
    // Set by a field wider than 32 bits or past the stream's end, or a
    // phoneme index outside the table.
    bool mbInvalid = false;
};
