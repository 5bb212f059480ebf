#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../support/HandleCacheTest.h"
#include "../support/KeyframeTestCurves.h"
#include "../support/KeyStreamReading.h"
#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/singles/SingleValue.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

using namespace animvalues_test;

namespace {

using SetHandle = Handle<PropertySet>;

class HandleValuesTest : public HandleCacheTest {
protected:
    velmora_test::ConsoleCapture mCapture;
};

} // namespace

// Every form of a handle value reports a value type that makes computed
// values. One takes the value's handle whatever the weight, even a
// contribution of 0; it ignores an initial value.
TEST_F(HandleValuesTest, ComputedHandlesAlwaysReplace)
{
    KeyframedValue<SetHandle> curve;
    SingleValue<SetHandle> single;
    CompressedKeys<SetHandle> list;
    MetaClassDescription* type = GetMetaClassDescription<SetHandle>();
    EXPECT_EQ(curve.GetValueType(), type);
    EXPECT_EQ(single.GetValueType(), type);
    EXPECT_EQ(list.GetValueType(), type);
    EXPECT_NE(type->GetOperation(eMetaOpCreateComputedValue), nullptr);

    const SetHandle start("start.prop");
    ComputedValueBase* computed = CreateComputedValue(type, &start);
    ASSERT_NE(computed, nullptr);
    auto* record = static_cast<ComputedValue<SetHandle>*>(computed->GetValuePointer());
    EXPECT_EQ(record->mValue.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(record->mContribution, 0.0f);
    EXPECT_EQ(record->mPassThroughFactor, 1.0f);
    record->mValue = SetHandle("value.prop");
    SetHandle acc("old.prop");
    computed->BlendInto(&acc, 0.0f);
    EXPECT_EQ(acc.GetObjectName(), "value.prop");
    EXPECT_EQ(computed->HasContribution(), 0.0f);
    const int32_t references = acc.GetHandleObjectInfo()->mHandleCount;
    delete computed;
    EXPECT_EQ(acc.GetHandleObjectInfo()->mHandleCount, references - 1);
    // Every handle type has the same size, so one pool serves them all.
    EXPECT_EQ(ComputedValueDerived<SetHandle>::Pool(), ComputedValueDerived<Handle<HandleObjectInfo>>::Pool());
}

// A single handle value stores exactly what a bare handle stores: one
// length-prefixed name; reading an empty name leaves it as it was.
TEST_F(HandleValuesTest, SingleHandleValuesSerializeAsTheHandle)
{
    SingleValue<SetHandle> value;
    value.mValue = SetHandle("module.prop");
    MetaStreamMemory out;
    EXPECT_EQ(PerformMetaOperation(&value, GetMetaClassDescription<SingleValue<SetHandle>>(), nullptr, eMetaOpSerialize,
                                   nullptr, &out),
              eMetaOp_Succeed);
    EXPECT_EQ(out.GetBytes(), TextBytes("module.prop"));

    SingleValue<SetHandle> read;
    read.mValue = SetHandle("kept.prop");
    MetaStreamMemory empty(TextBytes("").data(), 4);
    EXPECT_EQ(PerformMetaOperation(&read, GetMetaClassDescription<SingleValue<SetHandle>>(), nullptr, eMetaOpSerialize,
                                   nullptr, &empty),
              eMetaOp_Succeed);
    EXPECT_EQ(read.mValue.GetObjectName(), "kept.prop");
    ComputedValue<SetHandle> sampled;
    read.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    read.ComputeValue(&sampled, 3.0f, nullptr);
    EXPECT_EQ(sampled.mAdditiveValue.GetObjectName(), "kept.prop");
    EXPECT_EQ(GetMetaClassDescription<SingleValue<SetHandle>>()->GetTypeName(), "SingleValue<Handle<PropertySet>>");
}

// Handle keys are read by name into heap values the list owns; the first key
// names no resource and stays empty. Times and codes take 8 + 4 arena bytes.
TEST_F(HandleValuesTest, CompressedHandleKeys)
{
    ValueBlockReader reader(TwoTextKeyStream("", "voice.prop"), 12);
    {
        CompressedKeys<SetHandle> list;
        EXPECT_EQ(reader.Read(list), 1); // the one code byte
        EXPECT_FALSE(reader.mStream.HasFailed());
        EXPECT_EQ(reader.ArenaUsed(), 12);
        EXPECT_EQ(list.mpValues[0].GetHandleObjectInfo(), nullptr);
        ASSERT_NE(list.mpValues[1].GetHandleObjectInfo(), nullptr);
        ComputedValue<SetHandle> out;
        list.ComputeValue(&out, 0.1f, nullptr);
        EXPECT_EQ(out.mValue.GetObjectName(), "voice.prop");
        // The cache's own reference, the list's and the output's.
        EXPECT_EQ(list.mpValues[1].GetHandleObjectInfo()->mHandleCount, 3);
    }
    // The list let go of its handles: only the cache holds the record.
    HandleObjectInfo* record = ObjCacheMgr::GetGlobal()->FindObject(String("voice.prop"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mHandleCount, 1);
    EXPECT_EQ(GetMetaClassDescription<CompressedKeys<SetHandle>>()->GetTypeName(),
              "CompressedKeys<Handle<PropertySet>>");
}

// Keys and bounds of a handle curve are stored as resource names; reading
// them back binds cache records of the handle's type and loads nothing.
TEST_F(HandleValuesTest, KeyframedHandlesStoreNamesAndBindWithoutLoading)
{
    auto curve = MakeCurve<SetHandle>({{0, SetHandle("first.prop"), eTangentKnot}, {1, SetHandle(), eTangentKnot}});
    curve.mMinVal = SetHandle("low.prop");
    MetaClassDescription* type = GetMetaClassDescription<KeyframedValue<SetHandle>>();
    MetaStreamMemory out;
    ASSERT_EQ(PerformMetaOperation(&curve, type, nullptr, eMetaOpSerialize, nullptr, &out), eMetaOp_Succeed);
    const Bytes bytes = out.GetBytes();
    for (const char* name : {"first.prop", "low.prop"})
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), name, name + std::strlen(name)), bytes.end()) << name;

    MetaStreamMemory in(bytes.data(), bytes.size());
    in.AddVersionInfo(MetaClassDescription::GetSerializedVersionInfo(type));
    in.mFlags |= MetaStream::eMetaStream_VersionsCurrent;
    KeyframedValue<SetHandle> read;
    ASSERT_EQ(PerformMetaOperation(&read, type, nullptr, eMetaOpSerialize, nullptr, &in), eMetaOp_Succeed);
    ASSERT_EQ(read.mSamples.GetSize(), 2);
    EXPECT_EQ(read.mSamples[0].mValue, curve.mSamples[0].mValue);
    EXPECT_EQ(read.mSamples[1].mValue.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(read.mMinVal.GetObjectName(), "low.prop");
    EXPECT_EQ(read.mSamples[0].mValue.GetTypeDescription(), GetMetaClassDescription<PropertySet>());
    EXPECT_EQ(read.mSamples[0].mValue.GetHandleObjectInfo()->mpObject, nullptr);
}
