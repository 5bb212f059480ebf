#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../support/KeyStreamReading.h"
#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/PhonemeKey.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/ScriptEnum.h"
#include "meta/VertexSampleDescriptions.h"
#include "support/ConsoleCapture.h"

using namespace animvalues_test;

namespace {

class CompressedKeysTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
    velmora_test::ConsoleCapture mCapture;
};

// The stream of a list: N, per key the value bytes and the time, the codes.
template <class T>
Bytes ListBytes(const std::vector<std::pair<T, float>>& keys, const std::vector<uint8_t>& codes)
{
    Bytes out;
    Put<uint16_t>(out, uint16_t(keys.size()));
    for (const auto& [value, time] : keys) {
        Put<T>(out, value);
        Put<float>(out, time);
    }
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

template <class T>
T SampleAt(CompressedKeys<T>& list, float time, float contribution = 1.0f, ComputedValue<T>* record = nullptr)
{
    ComputedValue<T> out;
    list.ComputeValue(&out, time, &contribution);
    if (record)
        *record = out;
    return out.mValue;
}

// A list of plain values laid out in place: keys, times and codes.
template <class T>
void Fill(CompressedKeys<T>& list, std::vector<T>& values, std::vector<float>& times, std::vector<uint8_t>& codes,
          const std::vector<std::pair<T, float>>& keys, const std::vector<int>& modes)
{
    values.clear();
    times.clear();
    codes.assign((keys.size() + 3) / 4 + 4, 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        values.push_back(keys[i].first);
        times.push_back(keys[i].second);
        codes[i / 4] |= uint8_t((modes[i] - 1) << (2 * (i % 4)));
    }
    list.mpValues = values.data();
    list.mpTimes = times.data();
    list.mpTangentCodes = codes.data();
    list.mNumKeys = uint16_t(keys.size());
}

} // namespace

// A float list of one key, value 2.0 at 0.5 s, code Knot: eleven bytes, and
// three 4-byte takes from the arena.
TEST_F(CompressedKeysTest, OneKeyFloatList)
{
    const Bytes bytes = {0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x01};
    ValueBlockReader reader(bytes, 64);
    CompressedKeys<float> list;
    // The answer is the byte count of the last read, the one code byte.
    EXPECT_EQ(reader.Read(list), 1);
    EXPECT_FALSE(reader.mStream.HasFailed());
    EXPECT_EQ(reader.Consumed(), 11u);
    EXPECT_EQ(reader.ArenaUsed(), 12);
    EXPECT_EQ(list.mNumKeys, 1);
    EXPECT_EQ(list.mOwnedArrays, 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(list.mpValues), reader.Arena());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(list.mpTimes), reader.Arena() + 4);
    EXPECT_EQ(list.mpTangentCodes, reader.Arena() + 8);
    EXPECT_EQ(list.GetTangentMode(0), eTangentKnot);
    for (float time : {-1.0f, 0.5f, 9.0f})
        EXPECT_EQ(SampleAt(list, time), 2.0f);
}

// Five Vector3 keys: 2 + 5 x (12 + 4) + 2 = 84 bytes in the stream and
// 60 + 20 + 4 in the arena; codes 0, 1, 2, 3, 2 are the bytes E4 02.
TEST_F(CompressedKeysTest, FiveKeyVectorList)
{
    std::vector<std::pair<Vector3, float>> keys;
    for (int i = 0; i < 5; ++i)
        keys.push_back({Vector3(float(i), float(2 * i), -1.0f), 0.5f * float(i)});
    const Bytes bytes = ListBytes<Vector3>(keys, {0xE4, 0x02});
    ASSERT_EQ(bytes.size(), 84u);
    ValueBlockReader reader(bytes, 84);
    CompressedKeys<Vector3> list;
    // The answer is the byte count of the last read, the two code bytes.
    EXPECT_EQ(reader.Read(list), 2);
    EXPECT_FALSE(reader.mStream.HasFailed());
    EXPECT_EQ(reader.Consumed(), 84u);
    EXPECT_EQ(reader.ArenaUsed(), 84);
    EXPECT_TRUE(reader.GuardIntact());
    const int modes[5] = {eTangentStepped, eTangentKnot, eTangentSmooth, eTangentFlat, eTangentSmooth};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetTangentMode(i), modes[i]) << i;
        EXPECT_EQ(list.mpValues[i], keys[size_t(i)].first);
        EXPECT_EQ(list.mpTimes[i], keys[size_t(i)].second);
    }
    EXPECT_EQ(list.mpTangentCodes[0], 0xE4);
}

// Two lists read one after the other from one context: the second's arrays
// start where the first's takes ended, every take 4-byte aligned.
TEST_F(CompressedKeysTest, ListsShareTheArenaInOrder)
{
    // Three bools in their one-byte stored form, then one float.
    Bytes stored;
    Put<uint16_t>(stored, 3);
    for (int i = 0; i < 3; ++i) {
        stored.push_back(i == 1 ? '0' : '1');
        Put<float>(stored, float(i));
    }
    stored.push_back(0x15);
    PutBytes(stored, ListBytes<float>({{1.0f, 0.0f}}, {0x01}));

    ValueBlockReader reader(stored, 64);
    CompressedKeys<bool> flags;
    CompressedKeys<float> floats;
    EXPECT_EQ(reader.Read(flags), 1);
    EXPECT_EQ(reader.ArenaUsed(), 4 + 12 + 4); // round4(3 x 1) + 3 x 4 + round4(1)
    EXPECT_EQ(reader.Read(floats), 1);
    EXPECT_FALSE(reader.mStream.HasFailed());
    EXPECT_EQ(reader.Consumed(), stored.size());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(floats.mpValues), reader.Arena() + 20);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(floats.mpTimes), reader.Arena() + 24);
    EXPECT_EQ(floats.mpTangentCodes, reader.Arena() + 28);
    EXPECT_EQ(reader.ArenaUsed(), 32);
    EXPECT_TRUE(flags.mpValues[0]);
    EXPECT_FALSE(flags.mpValues[1]);
    EXPECT_EQ(SampleAt(floats, 3.0f), 1.0f);
}

// No keys: the two bytes of the count, nothing from the arena, no codes.
TEST_F(CompressedKeysTest, EmptyListReadsTwoBytes)
{
    const Bytes bytes = {0x00, 0x00, 0xAA};
    ValueBlockReader reader(bytes, 0, false);
    CompressedKeys<Quaternion> list;
    EXPECT_EQ(reader.Read(list), 0); // no code byte read
    EXPECT_FALSE(reader.mStream.HasFailed());
    EXPECT_EQ(reader.Consumed(), 2u);
    EXPECT_EQ(reader.ArenaUsed(), 0);
    EXPECT_EQ(list.mNumKeys, 0);
    ComputedValue<Quaternion> out;
    EXPECT_EQ(SampleAt(list, 1.0f, 1.0f, &out), Quaternion(0, 0, 0, 0));
    EXPECT_EQ(out.mContribution, 0.0f);
    list.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    list.ComputeValue(&out, 1.0f, nullptr);
    EXPECT_EQ(out.mAdditiveValue, Quaternion::Identity);
}

// Texts, handles and the like live on the heap, owned by the list; only the
// times and codes come from the arena.
TEST_F(CompressedKeysTest, OwningValuesComeFromTheHeap)
{
    ValueBlockReader reader(TwoTextKeyStream("", "second"), 12);
    CompressedKeys<String> list;
    EXPECT_EQ(reader.Read(list), 1);
    EXPECT_FALSE(reader.mStream.HasFailed());
    EXPECT_EQ(reader.ArenaUsed(), 8 + 4);
    EXPECT_EQ(list.mOwnedArrays, CompressedKeys<String>::eOwnsValues);
    EXPECT_EQ(list.mpValues[0], "");
    EXPECT_EQ(list.mpValues[1], "second");
    EXPECT_EQ(SampleAt(list, 0.49f), "");
    EXPECT_EQ(SampleAt(list, 0.5f), "second");
    EXPECT_TRUE(mCapture.Lines().empty());
}

// The sampling rules of key curves, the reciprocal computed from the times.
TEST_F(CompressedKeysTest, SamplesAsKeyCurvesDo)
{
    CompressedKeys<float> list;
    std::vector<float> values, times;
    std::vector<uint8_t> codes;
    Fill<float>(list, values, times, codes, {{0.0f, 0.0f}, {10.0f, 1.0f}}, {eTangentKnot, eTangentKnot});
    EXPECT_EQ(SampleAt(list, -1.0f), 0.0f);
    EXPECT_EQ(SampleAt(list, 0.25f), 2.5f);
    EXPECT_EQ(SampleAt(list, 1.0f), 10.0f);
    EXPECT_EQ(SampleAt(list, 5.0f), 10.0f);
    Fill<float>(list, values, times, codes, {{0.0f, 0.0f}, {10.0f, 1.0f}}, {eTangentStepped, eTangentKnot});
    EXPECT_EQ(SampleAt(list, 0.99f), 0.0f);
    Fill<float>(list, values, times, codes, {{1.0f, 0.0f}, {2.0f, 0.00005f}}, {eTangentKnot, eTangentKnot});
    EXPECT_EQ(SampleAt(list, 0.00003f), 1.0f);
    Fill<float>(list, values, times, codes, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}},
                {eTangentSmooth, eTangentSmooth, eTangentSmooth});
    EXPECT_EQ(SampleAt(list, 0.5f), 0.4375f);

    CompressedKeys<int> counts;
    std::vector<int> ints;
    Fill<int>(counts, ints, times, codes, {{0, 0.0f}, {3, 1.0f}}, {eTangentKnot, eTangentKnot});
    EXPECT_EQ(SampleAt(counts, 0.5f), 1);

    const Quaternion turn(Vector3::Up, 1.2f);
    CompressedKeys<Quaternion> rotations;
    std::vector<Quaternion> quaternions;
    Fill<Quaternion>(rotations, quaternions, times, codes, {{turn, 0.0f}}, {eTangentKnot});
    rotations.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    ComputedValue<Quaternion> out;
    SampleAt(rotations, 0.0f, 0.5f, &out);
    Quaternion halfway;
    Quaternion::Slerp(halfway, Quaternion::Identity, turn, 0.5f);
    EXPECT_EQ(out.mAdditiveValue, halfway);
    EXPECT_EQ(out.mContribution, 0.0f);
    SampleAt(rotations, 0.0f, 0.99999f, &out);
    EXPECT_EQ(out.mAdditiveValue, turn);

    for (AnimationValueInterfaceBase* value : std::initializer_list<AnimationValueInterfaceBase*>{&list, &rotations}) {
        EXPECT_FALSE(value->IsEmpty());
        EXPECT_FALSE(value->IsConstant());
        EXPECT_EQ(value->GetMinTime(), 10000.0f);
        EXPECT_EQ(value->GetMaxTime(), 0.0f);
        EXPECT_EQ(value->GetKeys(nullptr, nullptr, nullptr), 0);
    }
    list.mNumKeys = 0;
    EXPECT_FALSE(list.IsEmpty());
}

// Beyond a knot the translation's control point is R + (L - R) x 2, as the
// compressed lists word it; keyframed transforms take 2L - R. With these
// keys the two round apart.
TEST_F(CompressedKeysTest, TransformControlPointIsTheTwoKeyRuleAtTwo)
{
    const float left = 2.6377460956573486f, right = -2.449309825897217f;
    ASSERT_NE(2.0f * left - right, right + (left - right) * 2.0f);
    const std::vector<std::pair<Transform, float>> keys = {{Transform(Quaternion(), Vector3(left, 0, 0)), 0.0f},
                                                           {Transform(Quaternion(), Vector3(right, 0, 0)), 1.0f}};
    CompressedKeys<Transform> list;
    std::vector<Transform> values;
    std::vector<float> times;
    std::vector<uint8_t> codes;
    Fill<Transform>(list, values, times, codes, keys, {eTangentKnot, eTangentSmooth});

    auto spline = [&](float p0) {
        CatmullRomSpline<float> s;
        s.Init(p0, left, right, right);
        return s.Evaluate(0.5f);
    };
    EXPECT_EQ(SampleAt(list, 0.5f).mTrans.x, spline(right + (left - right) * 2.0f));
    KeyframedValue<Transform> curve;
    for (size_t i = 0; i < 2; ++i) {
        KeyframedValue<Transform>::Sample key;
        key.mTime = keys[i].second;
        key.mValue = keys[i].first;
        key.mTangentMode = i == 0 ? eTangentKnot : eTangentSmooth;
        curve.mSamples.Add(key);
    }
    curve.RecomputeRecipTimes();
    ComputedValue<Transform> out;
    curve.ComputeValue(&out, 0.5f, nullptr);
    EXPECT_EQ(out.mValue.mTrans.x, spline(2.0f * left - right));
}

// Stream cut anywhere, a key count the bytes cannot hold, key data beyond the
// arena, or no arena at all (the older formats): the list is refused with a
// console line, keeps no keys and fails the stream. Nothing is written past
// the arena.
TEST_F(CompressedKeysTest, BadStreamsAreRefused)
{
    Bytes vectors;
    {
        std::vector<std::pair<Vector3, float>> keys;
        for (int i = 0; i < 5; ++i)
            keys.push_back({Vector3(1, 2, 3), float(i)});
        vectors = ListBytes<Vector3>(keys, {0x55, 0x01});
    }
    for (size_t cut = 1; cut < vectors.size(); ++cut) {
        const Bytes part(vectors.begin(), vectors.begin() + long(cut));
        ValueBlockReader reader(part, 84);
        CompressedKeys<Vector3> list;
        EXPECT_EQ(reader.Read(list), eMetaOp_Fail) << cut;
        EXPECT_EQ(list.mNumKeys, 0) << cut;
        EXPECT_TRUE(reader.mStream.HasFailed()) << cut;
        EXPECT_TRUE(reader.GuardIntact());
    }

    ValueBlockReader small(vectors, 83);
    CompressedKeys<Vector3> overArena;
    EXPECT_EQ(small.Read(overArena), eMetaOp_Fail);
    EXPECT_TRUE(small.GuardIntact());
    EXPECT_EQ(overArena.mNumKeys, 0);

    ValueBlockReader old(vectors, 0, false);
    CompressedKeys<Vector3> noArena;
    EXPECT_EQ(old.Read(noArena), eMetaOp_Fail);
    EXPECT_TRUE(old.mStream.HasFailed());

    Bytes tooMany;
    Put<uint16_t>(tooMany, 60000);
    Put<uint32_t>(tooMany, 0);
    ValueBlockReader bogus(tooMany, 1 << 20);
    CompressedKeys<String> texts;
    EXPECT_EQ(bogus.Read(texts), eMetaOp_Fail);
    EXPECT_EQ(bogus.ArenaUsed(), 0);

    const auto lines = mCapture.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3].text,
              "CompressedKeys<Vector3>: 2 bytes of key data do not fit in the arena (80 of 83 bytes used)");
    EXPECT_EQ(lines[lines.size() - 2].text, "CompressedKeys<Vector3>: compressed keys need the animation's key-data "
                                            "arena, which this animation format does not have");
    EXPECT_EQ(lines.back().text, "CompressedKeys<String>: 60000 keys cannot fit in the 4 bytes left");
}

// A copy of a list that owns its values has its own copies; one of a plain
// list shares the arena. Each is destroyed once, in any order.
TEST_F(CompressedKeysTest, CopiesNeverFreeTwice)
{
    Bytes bytes;
    Put<uint16_t>(bytes, 2);
    PutBytes(bytes, TextBytes("first text, longer than inline"));
    Put<float>(bytes, 0.0f);
    PutBytes(bytes, TextBytes("second"));
    Put<float>(bytes, 1.0f);
    bytes.push_back(0x05);
    ValueBlockReader reader(bytes, 12);
    auto* source = new CompressedKeys<String>;
    ASSERT_EQ(reader.Read(*source), 1);
    source->mName = Symbol("Text");

    MetaClassDescription* type = GetMetaClassDescription<CompressedKeys<String>>();
    alignas(CompressedKeys<String>) unsigned char storage[sizeof(CompressedKeys<String>)];
    type->mLifecycle->CopyConstruct(storage, source);
    auto* copy = reinterpret_cast<CompressedKeys<String>*>(storage);
    EXPECT_NE(copy->mpValues, source->mpValues);
    EXPECT_EQ(copy->mpTimes, source->mpTimes);
    EXPECT_EQ(copy->mName, Symbol("Text"));
    delete source;
    EXPECT_EQ(SampleAt(*copy, 0.0f), "first text, longer than inline");
    CompressedKeys<String> assigned;
    assigned = *copy;
    type->mLifecycle->Destroy(copy);
    EXPECT_EQ(SampleAt(assigned, 2.0f), "second");

    CompressedKeys<float> plain;
    std::vector<float> values, times;
    std::vector<uint8_t> codes;
    Fill<float>(plain, values, times, codes, {{1.0f, 0.0f}}, {eTangentKnot});
    const CompressedKeys<float> shared(plain);
    EXPECT_EQ(shared.mpValues, plain.mpValues);
    EXPECT_EQ(shared.mOwnedArrays, 0);
}

// A stream being written gets the stored form, the keys stay as they were,
// and the arena the read takes (value, time, codes: 4 bytes each) is counted.
TEST_F(CompressedKeysTest, WritingGivesTheStoredForm)
{
    const Bytes bytes = {0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x01};
    ValueBlockReader reader(bytes, 12);
    CompressedKeys<float> list;
    ASSERT_EQ(reader.Read(list), 1);
    MetaStreamMemory out;
    AnimationValueSerializeContext context;
    context.mpStream = &out;
    EXPECT_EQ(list.Serialize(&context, 0), 1);
    EXPECT_EQ(out.GetBytes(), bytes);
    EXPECT_EQ(list.mNumKeys, 1);
    EXPECT_EQ(context.mArenaUsed, reader.ArenaUsed());
    EXPECT_EQ(context.mArenaUsed, 12);
}

TEST_F(CompressedKeysTest, DescriptionsNameTheValueType)
{
    EXPECT_EQ(GetMetaClassDescription<CompressedKeys<float>>()->GetTypeName(), "CompressedKeys<float>");
    EXPECT_EQ(GetMetaClassDescription<CompressedKeys<ScriptEnum>>()->GetTypeName(), "CompressedKeys<ScriptEnum>");
    EXPECT_EQ((GetMetaClassDescription<CompressedKeys<Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>>>()
                   ->GetTypeName()),
              "CompressedKeys<Z6VertexBufferSample<Z6PositionSampleData,Z6HeapAllocator>>");
    MetaClassDescription* d = GetMetaClassDescription<CompressedKeys<PhonemeKey>>();
    ASSERT_NE(d->mFirstMember, nullptr);
    EXPECT_STREQ(d->mFirstMember->mName, "Baseclass_AnimationValueInterfaceBase");
    EXPECT_EQ(d->mFirstMember->mFlags & eMetaMember_BaseClass, uint32_t(eMetaMember_BaseClass));
    EXPECT_EQ(d->mFirstMember->mNext, nullptr);

    CompressedKeys<Polar> list;
    void* object = static_cast<AnimationValueInterfaceBase*>(&list);
    MetaClassDescription* found = nullptr;
    GetMetaClassDescription<CompressedKeys<Polar>>()->mLifecycle->GetDynamicClassDescription(&object, &found);
    EXPECT_EQ(found, GetMetaClassDescription<CompressedKeys<Polar>>());
    EXPECT_EQ(object, &list);
}

// Vertex keys blend on private data; the four-point rule hands out P0 made
// private, so the keys' data is never shared with a result that is written.
TEST_F(CompressedKeysTest, VertexKeysNeverShareWhatTheyWrite)
{
    using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
    auto sample = [](float x) {
        PositionSample s;
        s.MakeWritable()->Resize(1);
        s.GetData()->GetVertex(0)[0] = x;
        return s;
    };
    CompressedKeys<PositionSample> list;
    std::vector<PositionSample> values;
    std::vector<float> times;
    std::vector<uint8_t> codes;
    Fill<PositionSample>(list, values, times, codes, {{sample(2.0f), 0.0f}, {sample(4.0f), 1.0f}},
                         {eTangentFlat, eTangentKnot});
    const ComputedValue<PositionSample> flat = [&] {
        ComputedValue<PositionSample> out;
        list.ComputeValue(&out, 0.5f, nullptr);
        return out;
    }();
    EXPECT_NE(flat.mValue.GetData(), values[1].GetData());
    EXPECT_EQ(flat.mValue.GetData()->GetVertex(0)[0], 4.0f);
    EXPECT_EQ(values[1].GetData()->GetRefCount(), 1);
    Fill<PositionSample>(list, values, times, codes, {{sample(2.0f), 0.0f}, {sample(4.0f), 1.0f}},
                         {eTangentKnot, eTangentKnot});
    EXPECT_EQ(SampleAt(list, 0.5f).GetData()->GetVertex(0)[0], 3.0f);
    EXPECT_EQ(values[0].GetData()->GetVertex(0)[0], 2.0f);
    EXPECT_EQ(SampleAt(list, -1.0f).GetData(), values[0].GetData()); // the ends share
}

// A key list of 110 bytes whose first vertex sample holds no vertices of
// 1 866 727 231 bytes each: nothing to read, but every later sample would be
// sized by it. The list is refused at load, with the one line of the sample.
TEST_F(CompressedKeysTest, AVertexSizeNoVertexHasIsRefusedWhateverTheCount)
{
    using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
    Bytes bytes;
    Put<uint16_t>(bytes, 2);
    Put<int32_t>(bytes, 0);
    Put<int32_t>(bytes, 1866727231);
    Put<float>(bytes, 0.0f);
    Put<int32_t>(bytes, 1);
    Put<int32_t>(bytes, 83);
    bytes.insert(bytes.end(), 83, 0);
    Put<float>(bytes, 1.0f);
    bytes.push_back(0x05);
    ASSERT_EQ(bytes.size(), 110u);

    ValueBlockReader reader(bytes, 64);
    reader.mStream.AddVersionInfo(
        MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<Z6VertexSampleDataBase>()));
    CompressedKeys<PositionSample> list;
    EXPECT_EQ(reader.Read(list), eMetaOp_Fail);
    EXPECT_TRUE(reader.mStream.HasFailed());
    EXPECT_EQ(list.mNumKeys, 0);
    ASSERT_EQ(mCapture.Lines().size(), 1u) << mCapture.Text();
    EXPECT_EQ(mCapture.Lines()[0].text,
              "Z6VertexSampleDataBase: vertices of 1866727231 bytes are refused (they are 12)");
}
