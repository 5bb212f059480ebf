#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "containers/SArray.h"
#include "core/math/Rect.h"
#include "core/memory/Heap.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "renderobjects/meshobject/MeshObjectEnums.h"
#include "resource/tests/MountedCacheTest.h"
#include "typedesc/movie/MovieCaptureInfo.h"

// What the lifecycle table of every described type does with the memory it is
// given: the generic code that makes, copies and frees values it knows only by
// their descriptions (containers, property sets, the serializer) relies on it.
namespace lifecycle_tables {
namespace {

class LifecycleTablesTest : public MountedCacheTest<kEngineTopLibrary> {};

std::vector<MetaClassDescription*> EveryDescription()
{
    std::vector<MetaClassDescription*> all;
    for (MetaClassDescription* d = MetaClassDescription::GetFirstDescription(); d; d = d->mNext)
        all.push_back(d);
    return all;
}

// A block of the type's size that holds a pattern, so a field Construct leaves
// unset shows.
void* Scribbled(const MetaClassDescription* type)
{
    void* block = Heap::Alloc(type->mSize);
    std::memset(block, 0xAB, type->mSize);
    return block;
}

bool StillScribbled(const void* block, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0xAB)
            return false;
    return true;
}

template <class T>
T Constructed()
{
    MetaClassDescription* type = GetMetaClassDescription<T>();
    void* block = Scribbled(type);
    type->Construct(block);
    T value = *static_cast<T*>(block);
    type->Destroy(block);
    Heap::Free(block);
    return value;
}

template <class T>
T Made()
{
    MetaClassDescription* type = GetMetaClassDescription<T>();
    T* made = static_cast<T*>(type->New());
    EXPECT_NE(made, nullptr);
    T value = made ? *made : T();
    type->Delete(made);
    return value;
}

} // namespace

TEST_F(LifecycleTablesTest, ANullTargetIsNeverWrittenOrRead)
{
    for (MetaClassDescription* type : EveryDescription()) {
        SCOPED_TRACE(type->GetTypeName().c_str());
        type->Construct(nullptr);
        type->CopyConstruct(nullptr, nullptr);
    }
}

// Made, copied into a block of its own, destroyed in place and made again
// there, then freed: every table's six entries fit one another (ASan and
// LeakSanitizer judge).
TEST_F(LifecycleTablesTest, EveryCreatableTypeIsMadeCopiedDestroyedAndFreed)
{
    int made = 0;
    for (MetaClassDescription* type : EveryDescription()) {
        SCOPED_TRACE(type->GetTypeName().c_str());
        void* object = type->New();
        if (!object)
            continue;
        ++made;
        ASSERT_GT(type->mSize, 0u);
        void* block = Scribbled(type);
        type->CopyConstruct(block, object);
        // A few kinds copy nothing (the dialog elements their resource owns):
        // there is then nothing to destroy.
        if (!StillScribbled(block, type->mSize))
            type->Destroy(block);
        std::memset(block, 0xAB, type->mSize);
        type->Construct(block);
        if (!StillScribbled(block, type->mSize))
            type->Destroy(block);
        Heap::Free(block);
        type->Delete(object);
    }
    EXPECT_GT(made, 100);
}

TEST_F(LifecycleTablesTest, TheDefaultsOfTheTypesThatFixThem)
{
    const Procedural_LookAt::Constraint constraint = Made<Procedural_LookAt::Constraint>();
    EXPECT_EQ(constraint.mMaxLeftRight, 30.0f);
    EXPECT_EQ(constraint.mMinLeftRight, -30.0f);
    EXPECT_EQ(constraint.mMaxUp, 35.0f);
    EXPECT_EQ(constraint.mMinUp, -20.0f);
    EXPECT_EQ(constraint.mLeftRightFixedOffsset, 0.0f);
    EXPECT_EQ(constraint.mUpDownFixedOffsset, 0.0f);
    EXPECT_EQ(Constructed<Procedural_LookAt::Constraint>().mMaxUp, 35.0f);

    const SkeletonPoseValue::BoneEntry bone = Constructed<SkeletonPoseValue::BoneEntry>();
    EXPECT_EQ(bone.mName, Symbol());
    EXPECT_EQ(uint32_t(bone.mFlags), 0u);
    EXPECT_EQ(bone.mSkeletonIndex, -1);

    // The four-word records are zero-filled, whatever the engine's own code
    // starts them with.
    EXPECT_EQ(Constructed<Rect>(), Rect());
    const WalkBoxes::Quad quad = Constructed<WalkBoxes::Quad>();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quad.mVerts[i], 0);
    const SArray<int32_t, 4> words = Made<SArray<int32_t, 4>>();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(words[i], 0);
    EXPECT_EQ(Constructed<TRect<float>>(), TRect<float>());
    for (const Z6EffectBinaryDataCg::ParameterOffsets& offsets :
         {Constructed<Z6EffectBinaryDataCg::ParameterOffsets>(), Made<Z6EffectBinaryDataCg::ParameterOffsets>()}) {
        EXPECT_EQ(offsets.mParameter, 0);
        EXPECT_EQ(offsets.mArrayIndex, 0);
        EXPECT_EQ(offsets.mOffsetCount, 0);
        EXPECT_EQ(offsets.mFirstOffset, 0);
    }
    EXPECT_EQ(GetMetaClassDescription<Z6EffectBinaryDataCg::ParameterOffsets>()->mSize, 16u);

    EXPECT_TRUE(Constructed<Z6EffectParameters>().IsEmpty());
    EXPECT_EQ(Made<ZTestFunction>().mZTestType, 4);
    EXPECT_EQ(Made<PhonemeTable::PhonemeEntry>().mRelativePriority, 0);
    const MovieCaptureInfo capture = Made<MovieCaptureInfo>();
    EXPECT_EQ(capture.mFPS, 30);
    EXPECT_EQ(capture.mCType.mVal, MovieCaptureInfo::EnumCompressorType::eUncompressed);
}

// The keyframed values' virtual part is their second base: Delete and Destroy
// through the description must reach the whole object.
TEST_F(LifecycleTablesTest, KeyframedValuesAreDeletedWhole)
{
    MetaClassDescription* type = GetMetaClassDescription<KeyframedValue<float>>();
    auto* value = static_cast<KeyframedValue<float>*>(type->New());
    ASSERT_NE(value, nullptr);
    for (int i = 0; i < 8; ++i) {
        KeyframedValue<float>::Sample key;
        key.mTime = float(i);
        key.mValue = float(i);
        value->mSamples.Add(key);
    }
    type->Delete(value);

    void* block = Heap::Alloc(type->mSize);
    type->Construct(block);
    static_cast<KeyframedValue<float>*>(block)->mSamples.Add(KeyframedValue<float>::Sample());
    type->Destroy(block);
    type->Construct(block);
    EXPECT_TRUE(static_cast<KeyframedValue<float>*>(block)->IsEmpty());
    type->Destroy(block);
    Heap::Free(block);
}

} // namespace lifecycle_tables
