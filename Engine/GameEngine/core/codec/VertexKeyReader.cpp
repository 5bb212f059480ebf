/*
 * Reads the header, runs and deltas of a vertex key in stream order. Header sizes set how wide the
 * run fields are, and run widths set how wide the deltas are, so no step can be skipped or
 * reordered.
 */
#include "core/codec/VertexKeyReader.h"

#include "core/codec/DequantizeBits.h"

VertexKeyReader::VertexKeyReader(BitBuffer& bits, uint32_t axes)
    : mBits(bits), mAxes(axes < 1 ? 1 : (axes > kMaxAxes ? kMaxAxes : axes))
{
}

uint32_t VertexKeyReader::Field(uint32_t width)
{
    if (width > kMaxFieldWidth) {
        mbBad = true;
        return 0;
    }
    return mBits.Read(width);
}

bool VertexKeyReader::ReadHeader()
{
    mScaleBits = Field(4);
    for (uint32_t axis = 0; axis < mAxes; ++axis)
        mWidthBits[axis] = Field(3);
    mRunBits = Field(4);
    mMin = mBits.ReadFloat();
    mMax = mBits.ReadFloat();
    return !IsBad();
}

bool VertexKeyReader::ReadRun(Run& run)
{
    if (IsBad())
        return false;
    run.mScale = Field(1) ? DequantizeBits(Field(mScaleBits), mScaleBits, mMin, mMax) : mBits.ReadFloat();
    for (uint32_t axis = 0; axis < mAxes; ++axis) {
        run.mWidths[axis] = Field(mWidthBits[axis]);
        // Widths that no field can have are outside the format.
        if (run.mWidths[axis] > kMaxFieldWidth)
            mbBad = true;
    }
    run.mLength = Field(mRunBits);
    return !IsBad();
}

bool VertexKeyReader::ReadDeltas(const Run& run, float* deltas)
{
    for (uint32_t axis = 0; axis < mAxes; ++axis)
        deltas[axis] = DequantizeSymmetric(Field(run.mWidths[axis]), run.mWidths[axis], run.mScale);
    return !IsBad();
}

bool VertexKeyReader::ReadFlag()
{
    // Past the end this is false, like a real 0 bit, so callers must also check IsBad.
    return Field(1) != 0;
}
