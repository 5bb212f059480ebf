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
    return Field(1) != 0;
}

bool DecodeVertexKeys(float* out, int32_t vertexCount, uint32_t strideBytes, BitBuffer& bits)
{
    VertexKeyReader reader(bits, 3);
    if (!reader.ReadHeader())
        return false;
    float value[3] = {0.0f, 0.0f, 0.0f};
    int32_t written = 0;
    auto* at = reinterpret_cast<uint8_t*>(out);
    VertexKeyReader::Run run;
    while (written < vertexCount) {
        if (!reader.ReadRun(run))
            return false;
        for (uint32_t k = 0; k < run.mLength && written < vertexCount; ++k, ++written) {
            if (!reader.ReadFlag()) {
                float delta[3];
                if (!reader.ReadDeltas(run, delta))
                    return false;
                value[0] += delta[0];
                value[1] += delta[1];
                value[2] += delta[2];
            }
            if (reader.IsBad())
                return false;
            auto* vertex = reinterpret_cast<float*>(at + int64_t(written) * strideBytes);
            vertex[0] = value[0];
            vertex[1] = value[1];
            vertex[2] = value[2];
        }
    }
    return !reader.IsBad();
}
