/*
 * Decodes a lip-sync curve from two bit streams, one of key times and one of key values. Sampling
 * finds the key for a time and steps a forward-only cursor to it; listing the keys and the check
 * at load run the same decoder from the start. The cursor, the block's widths and scale and the
 * current key are shared state, so keys must be decoded in order after a reset.
 */
#include "animvalues/packed/CompressedPhonemeKeys.h"

#include <bit>

#include "animvalues/AnimationValueSerializeContext.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/keyframes/TangentMode.h"
#include "animvalues/packed/PackedKeyQuantization.h"
#include "animvalues/packed/PackedKeyStreams.h"
#include "animvalues/sampling/KeyframeSampler.h"
#include "animvalues/sampling/PhonemeSampling.h"
#include "meta/MetaStream.h"

namespace {

float Fraction(uint32_t v, uint32_t n)
{
    // Maps the n-bit range onto 0 to 1: 5 in 3 bits gives 5/7. Width 32 is split off because
    // shifting a 32-bit 1 by 32 is undefined, and width 0 would divide by zero, so callers handle
    // it first.
    return static_cast<float>(v) / static_cast<float>(n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u);
}

float Scaled(uint32_t v, uint32_t n, float scale)
{
    return scale * static_cast<float>(v) / static_cast<float>(n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u);
}

} // namespace

CompressedPhonemeKeys::CompressedPhonemeKeys(const CompressedPhonemeKeys& other) : AnimationValueInterfaceBase(other)
{
    *this = other;
}

CompressedPhonemeKeys& CompressedPhonemeKeys::operator=(const CompressedPhonemeKeys& other)
{
    if (this == &other)
        return *this;
    AnimationValueInterfaceBase::operator=(other);
    mTimes = other.mTimes;
    // The size is in bits and SetBuffer takes bytes.
    mBits.SetBuffer(const_cast<uint8_t*>(other.mBits.GetData()), other.mBits.GetSize() / 8);
    mBits.SetPosition(other.mBits.GetPosition());
    mDecodedIndex = other.mDecodedIndex;
    mKeysInBlock = other.mKeysInBlock;
    mKey = other.mKey;
    mBlockScale = other.mBlockScale;
    for (int i = 0; i < 4; ++i)
        mWidths[i] = other.mWidths[i];
    mBlockLength = other.mBlockLength;
    mbInvalid = other.mbInvalid;
    return *this;
}

uint32_t CompressedPhonemeKeys::Field(uint32_t width)
{
    if (width > PackedKeyQuantization::kMaxFieldWidth)
        mbInvalid = true;
    const uint32_t value = mBits.Read(width);
    if (mBits.IsPastEnd())
        mbInvalid = true;
    // The mark is sticky: decoding carries on, and IsValid looks at it between keys.
    return value;
}

void CompressedPhonemeKeys::Reset()
{
    mDecodedIndex = -1;
    mBits.SetPosition(kHeaderBits);
    // Zero keys in a block of length one makes the next DecodeNextKey reach the length and read
    // the first block header.
    mKeysInBlock = 0;
    mBlockLength = 1;
}

void CompressedPhonemeKeys::ReadBlockHeader()
{
    // The stream header gives the size of each width field, not the width itself: a 5 there means
    // the block stores that width in 5 bits.
    for (int k = 0; k < 4; ++k)
        mWidths[k] = uint8_t(Field(mBits.ReadBits(14 + 3 * k, 3)));
    // The size is stored less one, so the length field has 1 to 8 bits and its value fits a
    // uint8_t.
    mBlockLength = uint8_t(Field(mBits.ReadBits(26, 3) + 1));
    mBlockScale = std::bit_cast<float>(Field(32));
    // The key that caused this read counts as number 0. With length 3 the count runs 0, 1, 2, and
    // the step to 3 reads the next header.
    mKeysInBlock = 0;
}

void CompressedPhonemeKeys::DecodeNextKey()
{
    ++mDecodedIndex;
    ++mKeysInBlock;
    // A step past the last key moves the index but reads no bits and keeps mKey.
    if (mDecodedIndex >= GetKeyCount())
        return;
    if (mKeysInBlock >= mBlockLength)
        ReadBlockHeader();
    const uint32_t index = Field(mBits.ReadBits(29, 3));
    uint32_t v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = Field(mWidths[k]);
    // Four index bits can also hold 13 to 15, which the 13-entry table lacks.
    if (index < uint32_t(PhonemeKey::kNumPhonemes))
        mKey.mPhoneme = PhonemeKey::sPhonemeSymbols[index];
    else
        mbInvalid = true;
    const float s = mBlockScale;
    // A zero width stores no bits and stands for a constant: the scale for both fades, 0 for the
    // hold, 1 for the contribution. Otherwise a raw 1 in 2 bits with scale 0.6 gives 0.6 * 1 / 3 =
    // 0.2.
    mKey.mFadeInTime = mWidths[0] == 0 ? s : Scaled(v[0], mWidths[0], s);
    mKey.mHoldTime = mWidths[1] == 0 ? 0.0f : Scaled(v[1], mWidths[1], s);
    mKey.mFadeOutTime = mWidths[2] == 0 ? s : Scaled(v[2], mWidths[2], s);
    mKey.mTargetContribution = mWidths[3] == 0 ? 1.0f : Fraction(v[3], mWidths[3]);
}

void CompressedPhonemeKeys::ComputeValue(void* output, float time, const float* contribution)
{
    auto* out = static_cast<ComputedValue<PhonemeKey>*>(output);
    if (!out)
        return;
    const int keys = GetKeyCount();
    if (keys == 0) {
        KeyframeSampler::Output<PhonemeKey>(*this, *out, PhonemeKey::kDefault, false, contribution);
        return;
    }
    float t0 = 0.0f, t1 = 0.0f;
    const int c = mTimes.FindKey(time, keys, t0, t1);
    // A key's bit position depends on the keys before it, so going from key 7 back to key 3
    // decodes 0 to 3 again.
    if (mDecodedIndex > c)
        Reset();
    while (mDecodedIndex < c)
        DecodeNextKey();
    KeyframeSampler::Output<PhonemeKey>(*this, *out, mKey, true, contribution);
}

bool CompressedPhonemeKeys::IsValid()
{
    // With fewer bits than the header takes, no key is tried.
    mbInvalid = mBits.GetSize() < kHeaderBits;
    Reset();
    const int keys = GetKeyCount();
    while (!mbInvalid && mDecodedIndex + 1 < keys)
        DecodeNextKey();
    const bool valid = !mbInvalid;
    mbInvalid = false;
    // The check ran the cursor forward; sampling has to begin before key 0 again.
    Reset();
    mKey = PhonemeKey();
    return valid;
}

MetaOpResult CompressedPhonemeKeys::Serialize(AnimationValueSerializeContext* context, int)
{
    if (!context || !context->mpStream)
        return eMetaOp_Fail;
    if (!context->mpStream->IsReading())
        return PackedKeyStreams::Write(*context, mBits) && PackedKeyStreams::Write(*context, mTimes.GetBits())
                   ? eMetaOp_Succeed
                   : eMetaOp_Fail;
    uint8_t* valueBits = nullptr;
    uint8_t* timeBits = nullptr;
    uint32_t valueBytes = 0, timeBytes = 0;
    const bool read = PackedKeyStreams::Read(*context, GetMetaTypeName(), valueBits, valueBytes) &&
                      PackedKeyStreams::Read(*context, GetMetaTypeName(), timeBits, timeBytes);
    // The buffers are set before the check because the key count and the decoder read from them.
    mBits.SetBuffer(read ? valueBits : nullptr, read ? valueBytes : 0);
    mTimes.SetBuffer(read ? timeBits : nullptr, read ? timeBytes : 0);
    Reset();
    mKey = PhonemeKey();
    if (!read)
        return eMetaOp_Fail;
    const int keys = GetKeyCount();
    if (keys > 0 && (!IsValid() || !mTimes.IsValidFor(keys))) {
        context->Refuse(GetMetaTypeName(), "its keys do not decode within their streams, or name no phoneme");
        mBits.SetBuffer(nullptr, 0);
        mTimes.SetBuffer(nullptr, 0);
        Reset();
        return eMetaOp_Fail;
    }
    return eMetaOp_Succeed;
}

int CompressedPhonemeKeys::GetKeys(float* times, int* tangentModes, void* values)
{
    const int keys = GetKeyCount();
    if (times)
        mTimes.GetKeyTimes(times, keys);
    if (tangentModes) {
        for (int i = 0; i < keys; ++i)
            tangentModes[i] = eTangentFlat;
    }
    if (auto* keyValues = static_cast<PhonemeKey*>(values)) {
        // Leaves the cursor on the last key; a later sample at an earlier time resets it.
        Reset();
        for (int i = 0; i < keys; ++i) {
            DecodeNextKey();
            keyValues[i] = mKey;
        }
    }
    return keys;
}

MetaClassDescription* CompressedPhonemeKeys::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sBase;
    d->mLifecycle = &AnimatedValueLifecycle<CompressedPhonemeKeys>::kTable;
    d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimationValueInterfaceBase>);
    return d;
}
