/*
 * Decodes key times step by step into a window of two times, the previous and the current one.
 * SetBuffer reads the header and restarts on the first key; FindKey then slides the window
 * forward, or restarts when asked for a time before it. Bit reads go through Field, whose flag
 * tells IsValidFor whether the stream holds the keys.
 */
#include "animvalues/packed/KeyTimeStream.h"

#include <bit>

#include "animvalues/packed/PackedKeyQuantization.h"

using namespace PackedKeyQuantization;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

} // namespace

KeyTimeStream::KeyTimeStream(const KeyTimeStream& other)
{
    *this = other;
}

KeyTimeStream& KeyTimeStream::operator=(const KeyTimeStream& other)
{
    if (this == &other)
        return *this;
    mBits.SetBuffer(const_cast<uint8_t*>(other.mBits.GetData()), other.mBits.GetSize() / 8);
    mBits.SetPosition(other.mBits.GetPosition());
    mPreviousTime = other.mPreviousTime;
    mCurrentTime = other.mCurrentTime;
    mStep = other.mStep;
    mKeyIndex = other.mKeyIndex;
    mBlockScale = other.mBlockScale;
    mTimeWidth = other.mTimeWidth;
    mKeysLeft = other.mKeysLeft;
    mbDelta = other.mbDelta;
    mWidthFieldSize = other.mWidthFieldSize;
    mLengthFieldSize = other.mLengthFieldSize;
    mScaleFieldSize = other.mScaleFieldSize;
    mScaleIndex = other.mScaleIndex;
    mbOutside = other.mbOutside;
    return *this;
}

uint32_t KeyTimeStream::Field(uint32_t width)
{
    if (width > kMaxFieldWidth)
        mbOutside = true;
    const uint32_t value = mBits.Read(width);
    if (mBits.IsPastEnd())
        mbOutside = true;
    return value;
}

void KeyTimeStream::SetBuffer(uint8_t* data, uint32_t bytes)
{
    mBits.SetBuffer(data, bytes);
    mbOutside = false;
    mBits.SetPosition(0);
    mWidthFieldSize = uint8_t(Field(3));
    mLengthFieldSize = uint8_t(Field(3) + 1);
    mScaleFieldSize = uint8_t(Field(4));
    mScaleIndex = uint8_t(Field(3));
    Restart();
}

void KeyTimeStream::Reset()
{
    // Starting one frame before zero lets a first step of 1/30 put the first key at 0. The count
    // of 1 below makes the next decode read a block header.
    mStep = kFrame;
    mPreviousTime = -kFrame;
    mCurrentTime = -kFrame;
    mKeyIndex = -1;
    mBits.SetPosition(kHeaderBits);
    mKeysLeft = 1;
}

void KeyTimeStream::Restart()
{
    Reset();
    DecodeNextKey(1);
    mPreviousTime = mCurrentTime;
}

void KeyTimeStream::DecodeNextKey(int keyCount)
{
    ++mKeyIndex;
    if (mKeyIndex >= keyCount)
        return;
    // The length includes the key that reads the header: a length of 3 serves that key and two
    // more.
    if (--mKeysLeft == 0) {
        mbDelta = Field(1) != 0;
        mTimeWidth = uint8_t(Field(mWidthFieldSize));
        mKeysLeft = uint8_t(Field(mLengthFieldSize));
        // A width of 0 has no scale stored, and TimeStep gives 0: a delta block then keeps its
        // last step, so evenly spaced keys need no bits of their own.
        if (mTimeWidth != 0)
            mBlockScale = mScaleIndex == kTimeScaleEscape
                              ? std::bit_cast<float>(Field(32))
                              : Unit(Field(mScaleFieldSize), mScaleFieldSize, kTimeScales[mScaleIndex]);
    }
    const float d = TimeStep(Field(mTimeWidth), mTimeWidth, mBlockScale, mbDelta);
    mStep = mbDelta ? mStep + d : d;
    mCurrentTime = mCurrentTime + mStep;
}

int KeyTimeStream::FindKey(float time, int keyCount, float& t0, float& t1)
{
    if (mPreviousTime > time) {
        if (mKeyIndex > 0)
            Restart();
        // After a restart the window is the first key alone, so a time at or before it gives key 0
        // with t0 equal to t1.
        if (!(time > mPreviousTime)) {
            t0 = mPreviousTime;
            t1 = mCurrentTime;
            return 0;
        }
    }
    while (mKeyIndex < keyCount && !(time >= mPreviousTime && time <= mCurrentTime)) {
        mPreviousTime = mCurrentTime;
        DecodeNextKey(keyCount);
    }
    t0 = mPreviousTime;
    t1 = mCurrentTime;
    // mKeyIndex is the window's end, so its start is one less: with keys at 0, 1/30 and 2/30, time
    // 0.05 stops at index 2 and returns 1.
    return mKeyIndex > 1 ? mKeyIndex - 1 : 0;
}

void KeyTimeStream::GetKeyTimes(float* times, int keyCount)
{
    Restart();
    for (int i = 0; i < keyCount; ++i) {
        times[i] = mCurrentTime + 0.000001f;
        mPreviousTime = mCurrentTime;
        DecodeNextKey(keyCount);
    }
}

bool KeyTimeStream::IsValidFor(int keyCount)
{
    Restart();
    // The flag already covers the header and the first key, so the loop starts at key 1.
    bool valid = !mbOutside;
    for (int i = 1; valid && i < keyCount; ++i) {
        DecodeNextKey(keyCount);
        valid = !mbOutside;
    }
    mbOutside = false;
    Restart();
    return valid;
}
