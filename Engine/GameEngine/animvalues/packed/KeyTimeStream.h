#pragma once

#include <cstdint>

#include "core/codec/BitBuffer.h"

// The key times of a bit-packed curve, decoded one key after the other: a
// 13-bit header (the sizes of the block fields and the scale's table entry),
// then blocks, each a header (delta flag, time width, length, scale) and one
// time step per key. Without the delta flag a block stores the steps between
// keys, with it the changes of the step. The stream keeps the last two times
// decoded, so playing forward decodes each key once; asking for an earlier
// time starts over from the first key. The bits belong to the animation.
class KeyTimeStream {
public:
    static constexpr uint32_t kHeaderBits = 13;

    KeyTimeStream() = default;
    // A copy shares the bits and starts from the same state.
    KeyTimeStream(const KeyTimeStream& other);
    KeyTimeStream& operator=(const KeyTimeStream& other);

    // Points at the stream's bytes (not owned), reads the header, resets and
    // decodes the first key.
    void SetBuffer(uint8_t* data, uint32_t bytes);
    void Reset();
    // The next key of keyCount: the times stay at the last key past the end.
    void DecodeNextKey(int keyCount);
    // The key c (0 .. keyCount - 1) whose interval [t0, t1] holds time, the
    // last when time is past every key (t0 = t1 = the last time).
    int FindKey(float time, int keyCount, float& t0, float& t1);
    // Every key's time plus one millionth, keyCount of them; the stream is
    // left at the end.
    void GetKeyTimes(float* times, int keyCount);
    // Whether keyCount keys decode from the stream's own bits with field
    // widths of at most 32; the stream is left as SetBuffer leaves it.
    bool IsValidFor(int keyCount);

    float GetPreviousTime() const { return mPreviousTime; }
    float GetCurrentTime() const { return mCurrentTime; }
    int32_t GetKeyIndex() const { return mKeyIndex; }
    uint32_t GetBitPosition() const { return mBits.GetPosition(); }
    const BitBuffer& GetBits() const { return mBits; }

private:
    uint32_t Field(uint32_t width);
    void Restart();

    BitBuffer mBits;
    float mPreviousTime = 0.0f;
    float mCurrentTime = 0.0f;
    float mStep = 0.0f;
    int32_t mKeyIndex = -1;
    float mBlockScale = 0.0f;
    uint8_t mTimeWidth = 0;
    uint8_t mKeysLeft = 0;
    bool mbDelta = false;
    // The header, read once.
    uint8_t mWidthFieldSize = 0;
    uint8_t mLengthFieldSize = 1;
    uint8_t mScaleFieldSize = 0;
    uint8_t mScaleIndex = 0;
    // Set by a field wider than 32 bits or one past the stream's end.
    bool mbOutside = false;
};
