#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../support/KeyframeTestCurves.h"
#include "animvalues/PhonemeKey.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/FileMemory.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "support/ConsoleCapture.h"

using namespace animvalues_test;
using velmora_test::ConsoleCapture;

namespace {

using Bytes = std::vector<uint8_t>;

class KeyframedValueSerializeTest : public ::testing::Test {
protected:
    EngineInstallWithTypes<EngineLibrary::eMeta> mEngine;
    ConsoleCapture mCapture;
};

void Append(Bytes& out, const void* data, size_t n)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + n);
}

template <class V>
void Put(Bytes& out, V value)
{
    Append(out, &value, sizeof(value));
}

// What the member-wise default writes for a curve's base part: the two base
// size blocks around mName (its CRC and an empty debug text) and mFlags.
void PutBase(Bytes& out, Symbol name, uint32_t flags)
{
    Put<uint32_t>(out, 24);
    Put<uint32_t>(out, 20);
    Put<uint64_t>(out, name.mCrc64);
    Put<uint32_t>(out, 0);
    Put<uint32_t>(out, flags);
}

template <class T>
MetaClassDescription* CurveType()
{
    return GetMetaClassDescription<KeyframedValue<T>>();
}

template <class T>
MetaOpResult Serialize(KeyframedValue<T>& curve, MetaStream& stream)
{
    return PerformMetaOperation(&curve, CurveType<T>(), nullptr, eMetaOpSerialize, nullptr, &stream);
}

// A payload stream over bytes whose version list names the running layout of
// the curve type, as a file written by this program does: the direct path.
struct DirectReader {
    template <class T>
    DirectReader(const Bytes& bytes, KeyframedValue<T>*) : mStream(bytes.data(), bytes.size())
    {
        mStream.AddVersionInfo(MetaClassDescription::GetSerializedVersionInfo(CurveType<T>()));
        mStream.mFlags |= MetaStream::eMetaStream_VersionsCurrent;
    }
    MetaStreamMemory mStream;
};

template <class T>
Bytes WriteFile(KeyframedValue<T>& curve)
{
    FileMemory target;
    {
        MetaStream stream;
        EXPECT_TRUE(stream.Open(&target, MetaStream::eMetaStream_Write));
        EXPECT_EQ(Serialize(curve, stream), eMetaOp_Succeed);
        EXPECT_TRUE(stream.Close());
    }
    Bytes out(size_t(target.GetSize()));
    target.Seek(0, 0);
    target.Read(out.data(), int(out.size()));
    return out;
}

template <class T>
MetaOpResult ReadFile(const Bytes& file, KeyframedValue<T>& curve, bool* versionsFound = nullptr)
{
    FileInterface_MemBuffer buffer;
    buffer.SetBuffer(const_cast<uint8_t*>(file.data()), int(file.size()), 0, false);
    MetaStream stream;
    EXPECT_TRUE(stream.Open(&buffer, MetaStream::eMetaStream_Read));
    if (versionsFound)
        *versionsFound = stream.GetVersionInfo(CurveType<T>()) != nullptr;
    const MetaOpResult result = Serialize(curve, stream);
    EXPECT_FALSE(stream.HasFailed());
    stream.Close();
    return result;
}

template <class T>
void ExpectSameCurve(KeyframedValue<T>& a, KeyframedValue<T>& b)
{
    EXPECT_EQ(a.mName, b.mName);
    EXPECT_EQ(a.mFlags, b.mFlags);
    EXPECT_TRUE(ContainerSerialization::Equivalent(a.mMinVal, b.mMinVal));
    EXPECT_TRUE(ContainerSerialization::Equivalent(a.mMaxVal, b.mMaxVal));
    ASSERT_EQ(a.mSamples.GetSize(), b.mSamples.GetSize());
    EXPECT_TRUE(ContainerSerialization::Equivalent(a.mSamples, b.mSamples));
}

// Written by the default, read back by the direct path (the file's version
// list matches): the same curve. The reader held a key already; the direct
// path replaces the keys, where the default would append to them.
template <class T>
void ExpectRoundTrip(KeyframedValue<T> written, const T& junk)
{
    written.mName = Symbol("Bone 7");
    written.mFlags = 0x0810000;
    const Bytes file = WriteFile(written);

    KeyframedValue<T> read = MakeCurve<T>({{9.0f, junk}});
    bool versionsFound = false;
    EXPECT_EQ(ReadFile(file, read, &versionsFound), eMetaOp_Succeed);
    EXPECT_TRUE(versionsFound);
    ExpectSameCurve(written, read);
}

} // namespace

TEST_F(KeyframedValueSerializeTest, WritesTheMemberWiseLayout)
{
    auto curve = MakeCurve<float>({{0.0f, 1.5f, eTangentKnot, true}, {0.5f, 2.5f, eTangentStepped, false}});
    curve.mName = Symbol("x");
    curve.mFlags = 0x10000;
    curve.mMaxVal = 1.0f;
    MetaStreamMemory stream;
    EXPECT_EQ(Serialize(curve, stream), eMetaOp_Succeed);

    Bytes expected;
    PutBase(expected, Symbol("x"), 0x10000);
    Put<float>(expected, 0.0f); // mMinVal and mMaxVal: floats are not framed
    Put<float>(expected, 1.0f);
    Put<uint32_t>(expected, 4 + 4 + 2 * 13);
    Put<uint32_t>(expected, 2);
    for (const auto& key : curve.mSamples) { // no reciprocal: it is derived
        Put<float>(expected, key.mTime);
        Put<char>(expected, key.mbInterpolateToNextKey ? '1' : '0');
        Put<int32_t>(expected, key.mTangentMode);
        Put<float>(expected, key.mValue);
    }
    EXPECT_EQ(stream.GetBytes(), expected);
    EXPECT_NE(stream.FindVersionInfo(CurveType<float>()->mTypeSymbol), nullptr);
}

TEST_F(KeyframedValueSerializeTest, DefaultWriteReadsBackThroughTheDirectPath)
{
    const Quaternion turn(Vector3::Up, 0.7f);
    ExpectRoundTrip(MakeCurve<float>({{0.0f, 1.0f, eTangentSmooth}, {0.25f, -3.0f, eTangentUnknown, false}}), 5.0f);
    ExpectRoundTrip(MakeCurve<int>({{0.0f, 7}, {1.0f, -9, eTangentFlat}}), 1);
    ExpectRoundTrip(MakeCurve<bool>({{0.0f, true, eTangentStepped}, {2.0f, false, eTangentStepped, false}}), true);
    ExpectRoundTrip(MakeCurve<Vector3>({{0.0f, Vector3(1, 2, 3)}, {1.0f, Vector3(-4, 5, 0.5f)}}), Vector3());
    ExpectRoundTrip(MakeCurve<Quaternion>({{0.0f, Quaternion::Identity}, {1.5f, turn, eTangentSmooth}}), turn);
    // Transforms are framed: each value has a size block of its own.
    ExpectRoundTrip(MakeCurve<Transform>({{0.0f, Transform(turn, Vector3(1, 0, 0))},
                                          {0.1f, Transform(Quaternion::Identity, Vector3(0, 2, 0))},
                                          {0.9f, Transform(turn, Vector3(0, 0, 3)), eTangentFlat}}),
                    Transform());
    ExpectRoundTrip(MakeCurve<PhonemeKey>({{0.0f, PhonemeKey{Symbol("AA"), 0.1f, 0.2f, 0.3f, 0.5f}},
                                           {1.0f, PhonemeKey{Symbol("MM"), 0, 0, 0, 1}, eTangentStepped}}),
                    PhonemeKey());

    KeyframedValue<Vector3> ranged = MakeCurve<Vector3>({{0.0f, Vector3(1, 1, 1)}});
    ranged.mMinVal = Vector3(-1, -2, -3);
    ranged.mMaxVal = Vector3(4, 5, 6);
    ExpectRoundTrip(ranged, Vector3());
    ExpectRoundTrip(KeyframedValue<float>(), 1.0f);
    EXPECT_TRUE(mCapture.Lines().empty());
}

// A curve stored with key times 0, 1 and 3, unknown tangent modes, and both
// bool forms: the one-byte "0"/"1" and the older four bytes (256: true).
TEST_F(KeyframedValueSerializeTest, DirectReadDerivesReciprocalsAndKeepsStoredModes)
{
    Bytes bytes;
    PutBase(bytes, Symbol("Visible"), 0x01000000);
    Put<char>(bytes, '0'); // mMinVal
    Put<uint32_t>(bytes, 1);
    Put<uint32_t>(bytes, 4 + 4 + 10 + 13 + 10);
    Put<uint32_t>(bytes, 3);
    Put<float>(bytes, 0.0f);
    Put<char>(bytes, '1');
    Put<int32_t>(bytes, eTangentUnknown);
    Put<char>(bytes, '0');
    Put<float>(bytes, 1.0f);
    Put<uint32_t>(bytes, 256); // mbInterpolateToNextKey, older form
    Put<int32_t>(bytes, eTangentKnot);
    Put<char>(bytes, '1');
    Put<float>(bytes, 3.0f);
    Put<char>(bytes, '0');
    Put<int32_t>(bytes, eTangentUnknown);
    Put<char>(bytes, '1');

    KeyframedValue<bool> curve;
    DirectReader reader(bytes, &curve);
    EXPECT_EQ(Serialize(curve, reader.mStream), eMetaOp_Succeed);
    EXPECT_FALSE(reader.mStream.HasFailed());
    EXPECT_EQ(reader.mStream.GetRemaining(), 0u);
    EXPECT_EQ(curve.mName, Symbol("Visible"));
    EXPECT_EQ(curve.GetValueKind(), 1);
    EXPECT_FALSE(curve.mMinVal);
    EXPECT_TRUE(curve.mMaxVal); // four bytes, value 1
    ASSERT_EQ(curve.mSamples.GetSize(), 3);
    const float recips[3] = {1.0f, 0.5f, 1.0f};
    const int modes[3] = {eTangentUnknown, eTangentKnot, eTangentUnknown};
    const bool interpolate[3] = {true, true, false};
    const bool values[3] = {false, true, true};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(curve.mSamples[i].mRecipTimeToNextSample, recips[i]) << i;
        EXPECT_EQ(curve.mSamples[i].mTangentMode, modes[i]) << i;
        EXPECT_EQ(curve.mSamples[i].mbInterpolateToNextKey, interpolate[i]) << i;
        EXPECT_EQ(curve.mSamples[i].mValue, values[i]) << i;
    }
}

// Without a version entry (a stream that skips the check) the default reads
// the curve; the reciprocals, which are not stored, are derived afterwards.
TEST_F(KeyframedValueSerializeTest, DefaultReadAppendsAndDerivesReciprocals)
{
    auto written = MakeCurve<float>({{0.0f, 1.0f, eTangentUnknown}, {1.0f, 2.0f}, {3.0f, 4.0f}});
    MetaStreamMemory writer;
    ASSERT_EQ(Serialize(written, writer), eMetaOp_Succeed);

    MetaStreamMemory reader(writer.GetBytes().data(), writer.GetBytes().size());
    reader.mFlags |= MetaStream::eMetaStream_VersionsCurrent;
    auto curve = MakeCurve<float>({{-1.0f, 0.0f}});
    curve.mSamples[0].mRecipTimeToNextSample = 7.0f;
    EXPECT_EQ(Serialize(curve, reader), eMetaOp_Succeed);
    ASSERT_EQ(curve.mSamples.GetSize(), 4);
    const float recips[4] = {1.0f, 1.0f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.mSamples[i].mRecipTimeToNextSample, recips[i]) << i;
    EXPECT_EQ(curve.mSamples[1].mTangentMode, eTangentUnknown);
    EXPECT_EQ(ValueAt(curve, 2.0f), 3.0f);
}

TEST_F(KeyframedValueSerializeTest, AnotherLayoutFallsBackToTheDefaultAndFails)
{
    auto written = MakeCurve<float>({{0.0f, 1.0f}});
    MetaStreamMemory writer;
    ASSERT_EQ(Serialize(written, writer), eMetaOp_Succeed);

    MetaStreamMemory reader(writer.GetBytes().data(), writer.GetBytes().size());
    SerializedVersionInfo other;
    other.mTypeSymbol = CurveType<float>()->mTypeSymbol;
    other.mVersionCrc = MetaClassDescription::GetSerializedVersionInfo(CurveType<float>())->mVersionCrc + 1;
    reader.AddVersionInfo(&other);
    reader.mFlags &= ~MetaStream::eMetaStream_VersionsCurrent; // as a file with this entry reads
    KeyframedValue<float> curve;
    EXPECT_EQ(Serialize(curve, reader), eMetaOp_Fail);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(curve.mSamples.GetSize(), 0);
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].text.rfind("Need to remap ", 0), 0u);
}

TEST_F(KeyframedValueSerializeTest, KeyCountsAreBoundedByTheBytesLeft)
{
    auto header = [](int32_t count, uint32_t blockSize) {
        Bytes bytes;
        PutBase(bytes, Symbol("y"), 0);
        Put<float>(bytes, 0.0f);
        Put<float>(bytes, 0.0f);
        Put<uint32_t>(bytes, blockSize);
        Put<int32_t>(bytes, count);
        return bytes;
    };
    auto key = [](Bytes& bytes, float time, float value) {
        Put<float>(bytes, time);
        Put<char>(bytes, '1');
        Put<int32_t>(bytes, eTangentKnot);
        Put<float>(bytes, value);
    };

    // A count no stream of this size could hold: refused before any key is made.
    {
        Bytes bytes = header(0x7FFFFFF0, 8 + 13);
        key(bytes, 0.0f, 1.0f);
        KeyframedValue<float> curve;
        DirectReader reader(bytes, &curve);
        EXPECT_EQ(Serialize(curve, reader.mStream), eMetaOp_Fail);
        EXPECT_TRUE(reader.mStream.HasFailed());
        EXPECT_EQ(curve.mSamples.GetCapacity(), 0);
        ASSERT_EQ(mCapture.Lines().size(), 1u);
        EXPECT_EQ(mCapture.Lines()[0].text, "KeyframedValue<float>: 2147483632 keys cannot fit in the 13 bytes left");
    }
    // 0 or less: no keys, success.
    for (int32_t count : {0, -5}) {
        Bytes bytes = header(count, 8);
        KeyframedValue<float> curve = MakeCurve<float>({{0.0f, 1.0f}});
        DirectReader reader(bytes, &curve);
        EXPECT_EQ(Serialize(curve, reader.mStream), eMetaOp_Succeed) << count;
        EXPECT_EQ(curve.mSamples.GetSize(), 0) << count;
    }
    // Cut inside the second key: the first stays, the read fails with a line.
    {
        mCapture.Clear();
        // The block holds what is there: 20 bytes after the count, enough by
        // the count's bound, short of the second key's value.
        Bytes bytes = header(2, 8 + 13 + 7);
        key(bytes, 0.0f, 1.0f);
        key(bytes, 1.0f, 2.0f);
        bytes.erase(bytes.end() - 6, bytes.end());
        KeyframedValue<float> curve;
        DirectReader reader(bytes, &curve);
        EXPECT_EQ(Serialize(curve, reader.mStream), eMetaOp_Fail);
        ASSERT_EQ(curve.mSamples.GetSize(), 1);
        EXPECT_EQ(curve.mSamples[0].mValue, 1.0f);
        EXPECT_EQ(curve.mSamples[0].mRecipTimeToNextSample, 1.0f);
        ASSERT_FALSE(mCapture.Lines().empty());
        EXPECT_EQ(mCapture.Lines().back().text, "KeyframedValue<float>: stream ended after 1 of 2 keys");
    }
}
