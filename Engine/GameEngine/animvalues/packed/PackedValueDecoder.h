#pragma once

#include <bit>
#include <cstdint>

#include "animvalues/packed/PackedKeyQuantization.h"
#include "core/codec/BitBuffer.h"

// The key values of a bit-packed transform-like curve, decoded one key
// after the other into a ring of the last four keys, so that the four-point
// rule has every control point at hand. The stream starts with a header
// (key count, the sizes of every block field, the scale's table entry, the
// default tangent code and whether blocks carry their own), then blocks: a
// header (delta flag, a width per number, length, scale, code) and per key
// one field per number. Without the delta flag a block adds each key's
// fields to the previous key; with it, to the running sum of its fields (so
// it stores the changes of the steps). Rotations are normalised after each
// key. Past the last key the last value repeats; before the first, the first.
template <class Layout>
class PackedValueDecoder {
public:
    using Value = typename Layout::Value;
    static constexpr int kComponents = Layout::kComponents;
    // Key count, a width-field size per number, scale size, scale index,
    // length size, default code, per-block code flag.
    static constexpr uint32_t kHeaderBits = 14 + 3 * kComponents + 4 + 4 + 3 + 2 + 1;

    // Points at the bits (not owned) and reads the header; Reset follows.
    void SetBits(uint8_t* data, uint32_t bytes)
    {
        mBits.SetBuffer(data, bytes);
        mBits.SetPosition(0);
        mbOutside = false;
        mKeyCount = uint16_t(Field(14));
        for (int c = 0; c < kComponents; ++c)
            mWidthFieldSizes[c] = uint8_t(Field(3));
        mScaleFieldSize = uint8_t(Field(4));
        mScaleIndex = uint8_t(Field(4));
        mLengthFieldSize = uint8_t(Field(3) + 1);
        mDefaultMode = uint8_t(Field(2));
        mbModePerBlock = Field(1) != 0;
        Reset();
    }
    PackedValueDecoder() = default;
    // A copy shares the bits and keeps the decoding state.
    PackedValueDecoder(const PackedValueDecoder& other) { CopyState(other); }
    PackedValueDecoder& operator=(const PackedValueDecoder& other)
    {
        if (this != &other)
            CopyState(other);
        return *this;
    }

    void Reset()
    {
        mMode = mDefaultMode;
        mDecodedIndex = -1;
        mBits.SetPosition(kHeaderBits);
        mModes = 0;
        for (Value& entry : mRing) {
            entry = Layout::Start();
            mModes = (mModes << 2) | mMode;
        }
        for (float& d : mAccumulated)
            d = 0.0f;
        mBlockLength = 1;
        mKeysInBlock = 0;
        mRingIndex = 0;
    }

    void DecodeNextKey()
    {
        const uint8_t previous = mRingIndex;
        mRingIndex = uint8_t((mRingIndex + 1) & 3);
        mRing[mRingIndex] = mRing[previous];
        const int key = mDecodedIndex + 1;
        mDecodedIndex = int16_t(key);
        mModes <<= 2;
        ++mKeysInBlock;
        if (key >= mKeyCount) {
            mModes |= mMode;
            return;
        }
        if (mKeysInBlock >= mBlockLength)
            ReadBlockHeader();
        float deltas[kComponents];
        for (int c = 0; c < kComponents; ++c) {
            const uint32_t v = Field(mWidths[c]);
            if constexpr (Layout::kUsesReciprocals)
                deltas[c] = PackedKeyQuantization::SymmetricByReciprocal(v, mWidths[c], mBlockScale, mReciprocals[c]);
            else
                deltas[c] = PackedKeyQuantization::Symmetric(v, mWidths[c], mBlockScale);
        }
        for (int c = 0; c < kComponents; ++c)
            mAccumulated[c] = mbDelta ? mAccumulated[c] + deltas[c] : deltas[c];
        Layout::Add(mRing[mRingIndex], mAccumulated);
        Layout::NormalizeRotation(mRing[mRingIndex]);
        mModes |= mMode;
        if (key == 0) {
            for (Value& entry : mRing)
                entry = mRing[mRingIndex];
            for (int i = 0; i < 4; ++i)
                mModes = (mModes << 2) | mMode;
        }
    }

    // Decodes up to key `key` (a reset first when the ring is already past it).
    void DecodeTo(int key)
    {
        if (mDecodedIndex > key)
            Reset();
        while (mDecodedIndex < key)
            DecodeNextKey();
    }

    // Whether every key decodes from the stream's own bits with field widths
    // of at most 32; the decoder is left reset.
    bool IsValid()
    {
        bool valid = !mbOutside;
        Reset();
        while (valid && mDecodedIndex + 1 < mKeyCount) {
            DecodeNextKey();
            valid = !mbOutside;
        }
        mbOutside = false;
        Reset();
        return valid;
    }

    int GetKeyCount() const { return mKeyCount; }
    int GetDecodedIndex() const { return mDecodedIndex; }
    uint32_t GetBitPosition() const { return mBits.GetPosition(); }
    const BitBuffer& GetBits() const { return mBits; }
    // Keys decoded - back (0: the newest), up to 3.
    const Value& Key(int back) const { return mRing[(mRingIndex - back) & 3]; }
    // The tangent code of the key decoded - back, up to 3.
    int Code(int back) const { return int((mModes >> (2 * back)) & 3); }

private:
    void CopyState(const PackedValueDecoder& other)
    {
        for (int i = 0; i < 4; ++i)
            mRing[i] = other.mRing[i];
        for (int c = 0; c < kComponents; ++c) {
            mAccumulated[c] = other.mAccumulated[c];
            mReciprocals[c] = other.mReciprocals[c];
            mWidthFieldSizes[c] = other.mWidthFieldSizes[c];
            mWidths[c] = other.mWidths[c];
        }
        mModes = other.mModes;
        mBlockScale = other.mBlockScale;
        mKeyCount = other.mKeyCount;
        mDecodedIndex = other.mDecodedIndex;
        mScaleFieldSize = other.mScaleFieldSize;
        mScaleIndex = other.mScaleIndex;
        mLengthFieldSize = other.mLengthFieldSize;
        mDefaultMode = other.mDefaultMode;
        mbModePerBlock = other.mbModePerBlock;
        mbDelta = other.mbDelta;
        mBlockLength = other.mBlockLength;
        mMode = other.mMode;
        mKeysInBlock = other.mKeysInBlock;
        mRingIndex = other.mRingIndex;
        mbOutside = other.mbOutside;
        mBits.SetBuffer(const_cast<uint8_t*>(other.mBits.GetData()), other.mBits.GetSize() / 8);
        mBits.SetPosition(other.mBits.GetPosition());
    }

    uint32_t Field(uint32_t width)
    {
        if (width > PackedKeyQuantization::kMaxFieldWidth)
            mbOutside = true;
        const uint32_t value = mBits.Read(width);
        if (mBits.IsPastEnd())
            mbOutside = true;
        return value;
    }

    void ReadBlockHeader()
    {
        mbDelta = Field(1) != 0;
        bool anyWidth = false;
        for (int c = 0; c < kComponents; ++c) {
            mWidths[c] = uint8_t(Field(mWidthFieldSizes[c]));
            anyWidth = anyWidth || mWidths[c] != 0;
        }
        mBlockLength = uint8_t(Field(mLengthFieldSize));
        if (!anyWidth)
            mBlockScale = 0.0f;
        else if (mScaleIndex == PackedKeyQuantization::kValueScaleEscape)
            mBlockScale = std::bit_cast<float>(Field(32));
        else
            mBlockScale =
                PackedKeyQuantization::Unit(Field(mScaleFieldSize), mScaleFieldSize, Layout::kScales[mScaleIndex]);
        if (mbModePerBlock)
            mMode = uint8_t(Field(2));
        mKeysInBlock = 0;
        if constexpr (Layout::kUsesReciprocals) {
            for (int c = 0; c < kComponents; ++c)
                mReciprocals[c] = PackedKeyQuantization::FieldReciprocal(mWidths[c]);
        }
    }

    BitBuffer mBits;
    Value mRing[4];
    float mAccumulated[kComponents] = {};
    float mReciprocals[kComponents] = {};
    uint32_t mModes = 0;
    float mBlockScale = 0.0f;
    uint16_t mKeyCount = 0;
    int16_t mDecodedIndex = -1;
    uint8_t mWidthFieldSizes[kComponents] = {};
    uint8_t mWidths[kComponents] = {};
    uint8_t mScaleFieldSize = 0;
    uint8_t mScaleIndex = 0;
    uint8_t mLengthFieldSize = 1;
    uint8_t mDefaultMode = 0;
    bool mbModePerBlock = false;
    bool mbDelta = false;
    uint8_t mBlockLength = 1;
    uint8_t mMode = 0;
    uint8_t mKeysInBlock = 0;
    uint8_t mRingIndex = 0;
    // Set by a field wider than 32 bits or one past the stream's end.
    bool mbOutside = false;
};
