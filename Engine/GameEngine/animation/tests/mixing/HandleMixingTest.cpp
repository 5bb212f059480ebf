// The handle mixers: one handle is picked, from the level of highest
// priority that counts, however small its weight.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "animation/mixing/HandleMixers.h"
#include "animation/tests/mixing/MixerTestSupport.h"
#include "resource/ObjCacheMgr.h"

namespace animation_test {
namespace {

using MeshHandle = Handle<D3DMesh>;

// A resource type of a library above this one, which the mixers cannot name.
struct Foreign {
    static const char* GetMetaTypeName() { return "HandleMixingTestForeign"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mExtension = "foreign";
        return d;
    }
};
using ForeignHandle = Handle<Foreign>;

class HandleMixingTest : public MixingTest {
protected:
    // The cache is made before a test creates its handles and is dropped after the base class has
    // torn down, so it outlives whatever that step releases.
    void SetUp() override { mpCache = std::make_unique<ObjCacheMgr>(); }
    void TearDown() override
    {
        MixingTest::TearDown();
        mpCache.reset();
    }

    std::unique_ptr<ObjCacheMgr> mpCache;
};

TEST_F(HandleMixingTest, TheLastCountingRecordOfTheHighestLevelWins)
{
    const MeshHandle a("a.d3dmesh"), b("b.d3dmesh"), c("c.d3dmesh"), untouched("old.d3dmesh");
    // Each part gives priority, contribution and handle, then optionally whether it is additive.
    // The expected contribution is not the winner's own: in the first row b wins with 0.2 while
    // 1.0 is reported, and in the second a wins with 0.01, again with 1.0. An additive part does
    // not count towards it, so the last row gives 0.5.
    const struct {
        std::string mName;
        std::vector<Part<MeshHandle>> mParts;
        MeshHandle mValue;
        float mContribution;
    } cases[] = {
        // The part added first is the last in its level.
        {"equal priorities: the later one, whatever its weight", {{1, 0.2f, b}, {1, 1.0f, a}}, b, 1.0f},
        {"a higher priority with a tiny weight", {{10, 0.01f, a}, {5, 1.0f, b}}, a, 1.0f},
        {"a record at the threshold is ignored", {{10, 0.00001f, a}, {5, 0.5f, b}}, b, 0.5f},
        {"no counting contribution leaves the value", {{3, 0.000001f, a}}, untouched, 0.0f},
        {"an additive handle never wins", {{4, 1.0f, a, true}, {2, 0.5f, c}}, c, 0.5f},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mName);
        AnimationMixer<MeshHandle>* mixer = Build(test.mParts);
        ComputedValue<MeshHandle> start;
        // Both fields start with a known handle, which shows whether the evaluation wrote to them:
        // the row with no counting part must leave both alone.
        start.mValue = untouched;
        start.mAdditiveValue = c;
        const ComputedValue<MeshHandle> out = Compute(*mixer, start);
        EXPECT_EQ(out.mValue.GetObjectName(), test.mValue.GetObjectName());
        EXPECT_FLOAT_EQ(out.mContribution, test.mContribution);
        // Handles are never added; with nothing active the record stays as it was.
        EXPECT_EQ(out.mAdditiveValue, test.mContribution > 0.0f ? MeshHandle() : c);
    }
}

TEST_F(HandleMixingTest, PausedContributionsCountUnlessTheMixerSkipsThem)
{
    const MeshHandle a("a.d3dmesh"), b("b.d3dmesh");
    AnimationMixer<MeshHandle>* mixer = NewMixer<MeshHandle>();
    PlaybackController* paused = Playing(5, 1.0f);
    Add(*mixer, paused, a);
    Add(*mixer, Playing(1, 1.0f), b);
    // Pausing leaves the contribution in force, so priority 5 still beats 1 until the mixer is
    // told to skip paused controllers.
    paused->Pause();
    EXPECT_EQ(Compute<MeshHandle>(*mixer).mValue, a);
    // The bit is set straight on the mixer, with no new entry and no rebuild call, and the next
    // evaluation already heeds it.
    mixer->mFlags |= AnimationMixerBase::eMixerSkipPaused;
    EXPECT_EQ(Compute<MeshHandle>(*mixer).mValue, b);
}

// Operation 7 of every handle type that exists makes its own mixer class.
TEST_F(HandleMixingTest, EveryHandleTypeMakesItsMixerThroughOperationSeven)
{
    const MetaClassDescription* types[] = {
        GetMetaClassDescription<Handle<Animation>>(),   GetMetaClassDescription<Handle<AnimOrChore>>(),
        GetMetaClassDescription<Handle<BlendMode>>(),   GetMetaClassDescription<Handle<Chore>>(),
        GetMetaClassDescription<Handle<D3DMesh>>(),     GetMetaClassDescription<Handle<Font>>(),
        GetMetaClassDescription<Handle<PropertySet>>(), GetMetaClassDescription<Handle<Scene>>(),
        GetMetaClassDescription<Handle<Skeleton>>(),    GetMetaClassDescription<Handle<Z6EffectBinary>>(),
        GetMetaClassDescription<Handle<Z6Texture>>(),
    };
    for (const MetaClassDescription* type : types) {
        auto* d = const_cast<MetaClassDescription*>(type);
        CreateAnimationMixerInfo info;
        // A default info asks for the ordinary mixer, unlike a non-zero selector, which succeeds
        // but yields none.
        ASSERT_EQ(d->GetOperation(eMetaOpCreateAnimationMixer)(nullptr, d, nullptr, &info), eMetaOp_Succeed)
            << d->mTypeName;
        std::unique_ptr<AnimationValueInterfaceBase> mixer(info.mpResult);
        ASSERT_NE(mixer, nullptr) << d->mTypeName;
        EXPECT_EQ(mixer->GetValueType(), d);
        EXPECT_EQ(std::string(mixer->GetMetaClassDescription()->mTypeName),
                  std::string("AnimationMixer<") + d->mTypeName + ">");
    }
    // A type that is not a handle, or no type at all, gives null, so callers have to check the
    // result.
    EXPECT_EQ(CreateHandleMixer(GetMetaClassDescription<float>()), nullptr);
    EXPECT_EQ(CreateHandleMixer(nullptr), nullptr);
}

// A handle type of a library above: a mixer of its own class, made, copied
// and deleted through its description, that picks as every handle mixer.
TEST_F(HandleMixingTest, AHandleTypeOfALibraryAboveGetsAMixerThatPicksTheSame)
{
    MetaClassDescription* type = GetMetaClassDescription<ForeignHandle>();
    std::unique_ptr<AnimationValueInterfaceBase> mixer(CreateHandleMixer(type));
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->GetValueType(), type);
    MetaClassDescription* mixerType = mixer->GetMetaClassDescription();
    EXPECT_STREQ(mixerType->mTypeName, "AnimationMixer<Handle<HandleMixingTestForeign>>");
    // The mixer class can be looked up by name, and the lookup gives the very description the
    // mixer reports, not a second one.
    EXPECT_EQ(MetaClassDescription::FindByTypeName(String("AnimationMixer<Handle<HandleMixingTestForeign>>")),
              mixerType);
    ASSERT_NE(mixerType->mFirstMember, nullptr);
    EXPECT_STREQ(mixerType->mFirstMember->mName, "Baseclass_AnimationValueInterfaceBase");
    // A second mixer shares the class.
    std::unique_ptr<AnimationValueInterfaceBase> second(CreateHandleMixer(type));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetMetaClassDescription(), mixerType);

    // Through the description: New, a copy, and their types.
    void* made = mixerType->New();
    ASSERT_NE(made, nullptr);
    auto* madeMixer = static_cast<AnimationValueInterfaceBase*>(made);
    EXPECT_EQ(madeMixer->GetValueType(), type);
    // The size of this mixer class is known only at run time, so the buffer is a fixed 512 bytes
    // with the strictest ordinary alignment, and the size is checked before anything is built in
    // it.
    alignas(std::max_align_t) unsigned char place[512];
    ASSERT_LE(mixerType->mSize, sizeof(place));
    mixerType->CopyConstruct(place, made);
    EXPECT_EQ(reinterpret_cast<AnimationValueInterfaceBase*>(place)->GetMetaClassDescription(), mixerType);
    // The two objects end differently: the copy sits in a local array and only needs its
    // destructor run, while the other was allocated by New and must be freed as well.
    mixerType->Destroy(place);
    mixerType->Delete(made);

    const ForeignHandle a("a.foreign"), b("b.foreign"), c("c.foreign"), untouched("old.foreign");
    const struct {
        std::string mName;
        std::vector<Part<ForeignHandle>> mParts;
        ForeignHandle mValue;
        float mContribution;
    } cases[] = {
        {"equal priorities: the later one", {{1, 0.2f, b}, {1, 1.0f, a}}, b, 1.0f},
        {"a higher priority with a tiny weight", {{10, 0.01f, a}, {5, 1.0f, b}}, a, 1.0f},
        {"no counting contribution leaves the value", {{3, 0.000001f, a}}, untouched, 0.0f},
        {"an additive handle never wins", {{4, 1.0f, a, true}, {2, 0.5f, c}}, c, 0.5f},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mName);
        // A new mixer for each row, so no entries carry over from the one before.
        std::unique_ptr<AnimationValueInterfaceBase> picking(CreateHandleMixer(type));
        ASSERT_NE(picking, nullptr);
        // Entries are added through the mixer base, while CreateHandleMixer returns the wider
        // value interface. The downcast is unchecked and relies on that function making nothing
        // but mixers.
        auto& base = static_cast<AnimationMixerBase&>(*picking);
        // The parts go in one by one in table order, so the first ends up last in its level: with
        // equal priorities b is added before a and wins at 0.2 against 1.0.
        for (const Part<ForeignHandle>& part : test.mParts)
            Add(base, Playing(part.mPriority, part.mContribution), part.mValue, part.mbAdditive, part.mWeight);
        ComputedValue<ForeignHandle> start;
        start.mValue = untouched;
        start.mAdditiveValue = c;
        const ComputedValue<ForeignHandle> out = Compute(*picking, start);
        EXPECT_EQ(out.mValue.GetObjectName(), test.mValue.GetObjectName());
        EXPECT_FLOAT_EQ(out.mContribution, test.mContribution);
        EXPECT_EQ(out.mAdditiveValue, test.mContribution > 0.0f ? ForeignHandle() : c);
    }
}

} // namespace
} // namespace animation_test
