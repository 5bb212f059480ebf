/*
 * Checks what values and handles do when they are driven through their type descriptions and
 * container interface instead of as ordinary C++ objects. The first part puts elements into arrays
 * with null values and tests the result with a predicate per type. The rest runs text, conversion,
 * serialize, equivalence and state operations on handles, locks and arrays, passing a request
 * object or stream that carries the data in or the answer out. Lifetimes are checked by comparing
 * heap bytes, lock counts and handle counts around a Delete, so the point at which a reading is
 * taken matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "animation/chores/AnimOrChore.h"
#include "animation/chores/Chore.h"
#include "animation/mixing/VertexMixers.h"
#include "animation/resource/Animation.h"
#include "animvalues/CreateAnimationMixerInfo.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "core/memory/Heap.h"
#include "dlg/ids/DlgObjIDType.h"
#include "dlg/rules/LogicGroup.h"
#include "Install/EngineInstall.h"
#include "media/sound/AudioData.h"
#include "media/sound/SoundData.h"
#include "meta/BinaryBuffer.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/PropertySet.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "resource/HandleLock.h"
#include "resource/tests/MountedCacheTest.h"
#include "scene/Scene.h"
#include "services/rules/Rules.h"

// What the registered arrays store when they are given no value, how their
// elements go, and the handle operations the instances rely on.
namespace element_defaults {
namespace {

class ElementDefaultsTest : public MountedCacheTest<kEngineTopLibrary> {};

// A bare insertion stores the default; so does a null SetElement over a
// changed element. `changed` is any value other than the default.
template <class T, class IsDefault>
void ExpectArrayDefault(const char* name, const T& changed, IsDefault isDefault)
{
    DCArray<T> array;
    ContainerInterface& items = array;
    items.InsertElement(0, nullptr, nullptr, nullptr);
    // ASSERT here leaves this helper and not the test that called it, so the types after a failing
    // one are still checked. The name in the message tells which type failed.
    ASSERT_EQ(array.GetSize(), 1) << name;
    EXPECT_TRUE(isDefault(array[0])) << name << ": bare insertion";
    items.SetElement(0, nullptr, &changed, nullptr);
    // Guards the next check: if `changed` passed the predicate, a null SetElement that did nothing
    // would look right.
    EXPECT_FALSE(isDefault(array[0])) << name << ": the changed value is the default";
    items.SetElement(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(isDefault(array[0])) << name << ": null value";
    // An insertion before it constructs the default at the end and shifts.
    items.SetElement(0, nullptr, &changed, nullptr);
    // Element 0 holds the changed value again at this point, so after the insertion the default is
    // at 0 and the changed value at 1; the two predicates tell a shift from an overwrite.
    items.InsertElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(array.GetSize(), 2) << name;
    EXPECT_TRUE(isDefault(array[0])) << name << ": insertion at the front";
    EXPECT_FALSE(isDefault(array[1])) << name << ": shifted element";
}

// The cache keeps one record, of one type, per name: a name per type.
template <class R>
Handle<R> NamedHandle()
{
    const char* extension = GetMetaClassDescription<R>()->mExtension;
    String name(GetMetaClassDescription<R>()->mTypeName);
    name += ".";
    // A null or empty extension falls back to "res", so the name has an extension either way: a
    // type with mTypeName "X" and none of its own gives "X.res".
    name += extension && *extension ? extension : "res";
    return Handle<R>(name);
}

// A handle counts as empty when it has no HandleObjectInfo. The changed value is a handle made
// from a name, which must have one, or the helper's own check of `changed` fails.
template <class R>
void ExpectEmptyHandleDefault(const char* name)
{
    ExpectArrayDefault<Handle<R>>(name, NamedHandle<R>(),
                                  [](const Handle<R>& h) { return h.GetHandleObjectInfo() == nullptr; });
}

// Compares exactly, without a tolerance: a default is stored and not computed, so there is no
// rounding to allow for. The rotation must be the unit quaternion, w 1 and the rest 0.
bool IsIdentity(const Transform& t)
{
    return t.mRot.x == 0.0f && t.mRot.y == 0.0f && t.mRot.z == 0.0f && t.mRot.w == 1.0f && t.mTrans.x == 0.0f &&
           t.mTrans.y == 0.0f && t.mTrans.z == 0.0f;
}

Transform Moved()
{
    Transform t;
    t.mTrans.x = 2.0f;
    return t;
}

} // namespace

TEST_F(ElementDefaultsTest, EachElementRecordStoresItsDefault)
{
    ExpectArrayDefault<bool>("bool", true, [](bool v) { return v == false; });
    ExpectArrayDefault<float>("float", 2.5f, [](float v) { return v == 0.0f; });
    ExpectArrayDefault<int>("int", 3, [](int v) { return v == 0; });
    // Opaque black, not the colour type's own all-zero default.
    ExpectArrayDefault<Color>("Color", Color(1, 0, 0, 0.5f),
                              [](const Color& c) { return c == Color(0.0f, 0.0f, 0.0f, 1.0f); });
    ExpectArrayDefault<Transform>("Transform", Moved(), IsIdentity);
    ExpectArrayDefault<String>("String", String("text"), [](const String& s) { return s.empty(); });

    ExpectEmptyHandleDefault<AnimOrChore>("Handle<AnimOrChore>");
    ExpectEmptyHandleDefault<AudioData>("Handle<AudioData>");
    ExpectEmptyHandleDefault<SoundData>("Handle<SoundData>");
    ExpectEmptyHandleDefault<Chore>("Handle<Chore>");
    ExpectEmptyHandleDefault<D3DMesh>("Handle<D3DMesh>");
    ExpectEmptyHandleDefault<PropertySet>("Handle<PropertySet>");
    ExpectEmptyHandleDefault<Rules>("Handle<Rules>");
    ExpectEmptyHandleDefault<Scene>("Handle<Scene>");
    ExpectEmptyHandleDefault<Z6Texture>("Handle<Z6Texture>");

    SkeletonPoseValue::ValueEntry tangent;
    tangent.mTangentMode = 3;
    ExpectArrayDefault<SkeletonPoseValue::ValueEntry>(
        "SkeletonPoseValue::ValueEntry", tangent,
        [](const SkeletonPoseValue::ValueEntry& e) { return IsIdentity(e.mValue) && e.mTangentMode == 0; });
    SkeletonPoseValue::BoneEntry named;
    named.mName = Symbol("bone");
    named.mSkeletonIndex = 4;
    // The unreflected word starts at -1.
    ExpectArrayDefault<SkeletonPoseValue::BoneEntry>(
        "SkeletonPoseValue::BoneEntry", named, [](const SkeletonPoseValue::BoneEntry& e) {
            return e.mName == Symbol() && uint32_t(e.mFlags) == 0 && e.mSkeletonIndex == -1;
        });

    using Cg = Z6EffectBinaryDataCg;
    // The parameter 5 sets this state apart from the default. State and mask are both compared
    // with the default block itself and not with fixed numbers, so the check follows that block if
    // it changes.
    Cg::SamplerState forced;
    forced.mParameter = 5;
    ExpectArrayDefault<Cg::SamplerState>("Z6EffectBinaryDataCg::SamplerState", forced, [](const Cg::SamplerState& s) {
        return s.mParameter == 0 && s.mStateBlock == Z6SamplerStateBlock::GetDefaultBlock() &&
               s.mStateMask == Z6SamplerStateBlock::GetDefaultBlock();
    });
    ExpectArrayDefault<Cg::ParameterLocation>(
        "Z6EffectBinaryDataCg::ParameterLocation", Cg::ParameterLocation{1, 2},
        [](const Cg::ParameterLocation& l) { return l.mParameter == 0 && l.mLocation == 0; });
    ExpectArrayDefault<Cg::ParameterOffsets>(
        "Z6EffectBinaryDataCg::ParameterOffsets", Cg::ParameterOffsets{1, 2, 3, 4}, [](const Cg::ParameterOffsets& o) {
            return o.mParameter == 0 && o.mArrayIndex == 0 && o.mOffsetCount == 0 && o.mFirstOffset == 0;
        });

    // An array as an element: the changed value holds one string and the default holds none.
    // Setting null over it has to drop that string.
    DCArray<String> words;
    words.Add(String("a"));
    ExpectArrayDefault<DCArray<String>>("DCArray<String>", words,
                                        [](const DCArray<String>& a) { return a.GetSize() == 0; });
    // A fresh group is not blank: its name is the text "0" and its operator 1, with no items and
    // no subgroups. Changing the name alone is enough to fail the predicate.
    LogicGroup named_group;
    named_group.mName = "named";
    ExpectArrayDefault<LogicGroup>("LogicGroup", named_group, [](const LogicGroup& g) {
        return g.mName == String("0") && g.mOperator == 1 && g.mItems.empty() && g.mLogicGroups.GetSize() == 0;
    });
}

// Reserving through the interface gives default elements too.
TEST_F(ElementDefaultsTest, AllocatedColoursAreOpaque)
{
    DCArray<Color> colours;
    // AllocateElements changes the size and not just the capacity, so the three elements exist and
    // can be read at once.
    static_cast<ContainerInterface&>(colours).AllocateElements(3);
    ASSERT_EQ(colours.GetSize(), 3);
    for (const Color& c : colours)
        EXPECT_EQ(c, Color(0.0f, 0.0f, 0.0f, 1.0f));
}

// Deleting an array of string arrays through its description frees every
// inner string and block (LeakSanitizer sees any that is left).
TEST_F(ElementDefaultsTest, AnArrayOfStringArraysFreesEveryInnerString)
{
    MetaClassDescription* type = GetMetaClassDescription<DCArray<DCArray<String>>>();
    // Read after the description is fetched, so that memory taken to build it does not count
    // against the arrays.
    const int64_t before = Heap::GetAllocatedBytes();
    auto* outer = static_cast<DCArray<DCArray<String>>*>(type->New());
    ASSERT_NE(outer, nullptr);
    for (int i = 0; i < 3; ++i) {
        // `inner` is local to the pass, so its strings go at the end of it and the outer array
        // must keep its own. Three passes of four texts leave 12 strings of 100 characters in
        // `outer`.
        DCArray<String> inner;
        for (int j = 0; j < 4; ++j)
            inner.Add(String(std::string(100, char('a' + j)).c_str()));
        outer->Add(inner);
    }
    auto* copy = static_cast<DCArray<DCArray<String>>*>(type->New());
    type->CopyConstruct(copy, outer);
    // The copy goes first, while `outer` still holds its strings; blocks shared between the two
    // would be freed twice by the second Delete. After both, the count must be back at its start,
    // to the byte.
    type->Delete(copy);
    type->Delete(outer);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

// Its own ObjectState folds every element; its Equivalence compares pairwise.
TEST_F(ElementDefaultsTest, LogicGroupArraysVisitEveryElement)
{
    DCArray<LogicGroup> groups;
    groups.Add(LogicGroup());
    groups.Add(LogicGroup());
    groups[1].mName = "second";
    MetaClassDescription* type = GetMetaClassDescription<DCArray<LogicGroup>>();
    auto state = [&](DCArray<LogicGroup>& a) {
        ObjectStateAccumulator crc;
        EXPECT_EQ(PerformMetaOperation(&a, type, nullptr, eMetaOpObjectState, nullptr, &crc), eMetaOp_Succeed);
        return crc.mCrc;
    };
    const uint32_t both = state(groups);
    // The change is in the last of two groups; a state taken from the first alone, or from the
    // size, would come out the same.
    groups[1].mName = "changed";
    EXPECT_NE(state(groups), both) << "the last element is folded";

    // The operation succeeds whether the arrays match or not; the answer is in mbEqual.
    auto equal = [&](DCArray<LogicGroup>& a, DCArray<LogicGroup>& b) {
        EquivalenceRequest request;
        request.mpOther = &b;
        EXPECT_EQ(PerformMetaOperation(&a, type, nullptr, eMetaOpEquivalence, nullptr, &request), eMetaOp_Succeed);
        return request.mbEqual;
    };
    EXPECT_TRUE(equal(groups, groups));
    DCArray<LogicGroup> shorter;
    shorter.Add(LogicGroup());
    // Two groups against one: the first pair is equal, so the difference in size has to decide it.
    EXPECT_FALSE(equal(groups, shorter));
    DCArray<LogicGroup> empty, alsoEmpty;
    EXPECT_TRUE(equal(empty, alsoEmpty));
}

// " (empty)" with its leading blank empties a handle; without it, it names a
// resource.
TEST_F(ElementDefaultsTest, TheEmptyTextNeedsItsLeadingBlank)
{
    MetaClassDescription* type = GetMetaClassDescription<Handle<AudioData>>();
    Handle<AudioData> handle(String("voice.aud"));
    ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
    String text(" (empty)");
    EXPECT_EQ(PerformMetaOperation(&handle, type, nullptr, eMetaOpFromString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(handle.GetHandleObjectInfo(), nullptr);

    MetaClassDescription* lockType = GetMetaClassDescription<HandleLock<Animation>>();
    HandleLock<Animation> lock(String("walk.anm"));
    // Without the blank the text is an ordinary name, so the lock moves from "walk.anm" to a
    // record called "(empty)".
    String bare("(empty)");
    EXPECT_EQ(PerformMetaOperation(&lock, lockType, nullptr, eMetaOpFromString, nullptr, &bare), eMetaOp_Succeed);
    ASSERT_NE(lock.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(lock.GetObjectName(), String("(empty)"));
    EXPECT_EQ(PerformMetaOperation(&lock, lockType, nullptr, eMetaOpFromString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(lock.GetHandleObjectInfo(), nullptr);
}

// An empty Handle<AudioData> writes a zero-length name; reading one leaves
// the handle as it was, not emptied.
TEST_F(ElementDefaultsTest, AnEmptyAudioHandleWritesAZeroLengthName)
{
    MetaClassDescription* type = GetMetaClassDescription<Handle<AudioData>>();
    Handle<AudioData> empty;
    // One operation id serves both directions: a stream made without arguments is written to, and
    // one built over bytes is read from.
    MetaStreamMemory out;
    EXPECT_EQ(PerformMetaOperation(&empty, type, nullptr, eMetaOpSerialize, nullptr, &out), eMetaOp_Succeed);
    EXPECT_EQ(out.GetBytes(), (std::vector<uint8_t>{0, 0, 0, 0}));

    // Starts with a name, so that an untouched handle can be told from one that was emptied.
    Handle<AudioData> kept(String("music.aud"));
    MetaStreamMemory in(out.GetBytes().data(), out.GetBytes().size());
    EXPECT_EQ(PerformMetaOperation(&kept, type, nullptr, eMetaOpSerialize, nullptr, &in), eMetaOp_Succeed);
    EXPECT_EQ(kept.GetObjectName(), String("music.aud"));

    // A name read binds to the audio type whatever its extension says.
    Handle<AudioData> named(String("line.ogg"));
    MetaStreamMemory write;
    PerformMetaOperation(&named, type, nullptr, eMetaOpSerialize, nullptr, &write);
    Handle<AudioData> read;
    MetaStreamMemory back(write.GetBytes().data(), write.GetBytes().size());
    EXPECT_EQ(PerformMetaOperation(&read, type, nullptr, eMetaOpSerialize, nullptr, &back), eMetaOp_Succeed);
    EXPECT_EQ(read.GetTypeDescription(), GetMetaClassDescription<AudioData>());
}

// A name converts to the audio record of that name; another handle converts
// through its name.
TEST_F(ElementDefaultsTest, TextAndHandlesConvertToTheAudioRecordOfTheirName)
{
    MetaClassDescription* type = GetMetaClassDescription<Handle<AudioData>>();
    String name("theme.aud");
    Handle<AudioData> audio;
    // The request carries the source's address and its description, and the description tells what
    // the address points at. Both must be changed together when `info` is used again below.
    ConvertFromInfo info;
    info.mpFromObject = &name;
    info.mpFromObjDescription = GetMetaClassDescription<String>();
    EXPECT_EQ(PerformMetaOperation(&audio, type, nullptr, eMetaOpConvertFrom, nullptr, &info), eMetaOp_Succeed);
    EXPECT_EQ(audio.GetObjectName(), name);
    EXPECT_EQ(audio.GetTypeDescription(), GetMetaClassDescription<AudioData>());

    Handle<AudioData> copy;
    info.mpFromObject = &audio;
    info.mpFromObjDescription = type;
    EXPECT_EQ(PerformMetaOperation(&copy, type, nullptr, eMetaOpConvertFrom, nullptr, &info), eMetaOp_Succeed);
    // The same record, not just the same name: both handles share one HandleObjectInfo.
    EXPECT_EQ(copy.GetHandleObjectInfo(), audio.GetHandleObjectInfo());

    int number = 3;
    info.mpFromObject = &number;
    info.mpFromObjDescription = GetMetaClassDescription<int>();
    EXPECT_NE(PerformMetaOperation(&copy, type, nullptr, eMetaOpConvertFrom, nullptr, &info), eMetaOp_Succeed);
}

// Two conversions in a row leave one lock, on the last record.
TEST_F(ElementDefaultsTest, ALockConvertedTwiceHoldsOneLockOnTheLastRecord)
{
    MetaClassDescription* type = GetMetaClassDescription<HandleLock<Animation>>();
    HandleLock<Animation> lock;
    String first("first.anm"), second("second.anm");
    ConvertFromInfo info;
    info.mpFromObjDescription = GetMetaClassDescription<String>();
    info.mpFromObject = &first;
    EXPECT_EQ(PerformMetaOperation(&lock, type, nullptr, eMetaOpConvertFrom, nullptr, &info), eMetaOp_Succeed);
    HandleObjectInfo* firstRecord = lock.GetHandleObjectInfo();
    ASSERT_NE(firstRecord, nullptr);
    EXPECT_EQ(firstRecord->mLockCount, 1);

    // A plain handle takes no lock, so the count of 1 on the second record below belongs to `lock`
    // alone.
    Handle<Animation> source(second);
    info.mpFromObjDescription = GetMetaClassDescription<Handle<Animation>>();
    info.mpFromObject = &source;
    EXPECT_EQ(PerformMetaOperation(&lock, type, nullptr, eMetaOpConvertFrom, nullptr, &info), eMetaOp_Succeed);
    HandleObjectInfo* secondRecord = lock.GetHandleObjectInfo();
    ASSERT_NE(secondRecord, nullptr);
    EXPECT_NE(secondRecord, firstRecord);
    EXPECT_EQ(firstRecord->mLockCount, 0);
    EXPECT_EQ(secondRecord->mLockCount, 1);

    // The same through text twice.
    EXPECT_EQ(PerformMetaOperation(&lock, type, nullptr, eMetaOpFromString, nullptr, &first), eMetaOp_Succeed);
    // After the first text the lock is back on the first record; the second text has to release
    // that and lock its own, which brings the counts to 0 and 1 again.
    EXPECT_EQ(PerformMetaOperation(&lock, type, nullptr, eMetaOpFromString, nullptr, &second), eMetaOp_Succeed);
    EXPECT_EQ(firstRecord->mLockCount, 0);
    EXPECT_EQ(secondRecord->mLockCount, 1);

    // Copies lock, destruction and Delete release.
    auto* copy = static_cast<HandleLock<Animation>*>(type->New());
    // The copy adds its own lock, 1 to 2, and Delete gives back just that one.
    type->CopyConstruct(copy, &lock);
    EXPECT_EQ(secondRecord->mLockCount, 2);
    type->Delete(copy);
    EXPECT_EQ(secondRecord->mLockCount, 1);
}

TEST_F(ElementDefaultsTest, TwoEmptyHandlesAreEquivalent)
{
    Handle<Scene> a, b;
    EquivalenceRequest request;
    request.mpOther = &b;
    PerformMetaOperation(&a, GetMetaClassDescription<Handle<Scene>>(), nullptr, eMetaOpEquivalence, nullptr, &request);
    EXPECT_TRUE(request.mbEqual);
}

// Operation 7 of the normal vertex sample makes a mixer for the first kind of
// request only, and reports success either way.
TEST_F(ElementDefaultsTest, TheNormalSampleMakesAMixerForTheFirstKindOnly)
{
    MetaClassDescription* type = GetMetaClassDescription<VertexNormals>();
    // The operation is fetched and called directly with a null object, which it has to accept: it
    // makes something new from the request and has no sample to read.
    MetaOperation create = type->GetOperation(eMetaOpCreateAnimationMixer);
    ASSERT_NE(create, nullptr);
    CreateAnimationMixerInfo info;
    info.mSelector = 0;
    EXPECT_EQ(create(nullptr, type, nullptr, &info), eMetaOp_Succeed);
    ASSERT_NE(info.mpResult, nullptr);
    // The mixer belongs to the caller once it is in mpResult.
    delete info.mpResult;
    // A second request, so that mpResult cannot still hold the pointer deleted above.
    CreateAnimationMixerInfo other;
    other.mSelector = 1;
    EXPECT_EQ(create(nullptr, type, nullptr, &other), eMetaOp_Succeed);
    EXPECT_EQ(other.mpResult, nullptr);
}

// Ids compare as unsigned 64-bit values, high half first.
TEST_F(ElementDefaultsTest, DialogIdsRunInTheOrderOfTheirValues)
{
    // The keys go in out of order and catch a wrong comparison. 0xFFFFFFFF has high half 0, and
    // 0x100000000 has high half 1 with low half 0, so comparing low halves first would swap them.
    // 0x8000000000000000 is negative as a signed number and would then come first instead of last.
    Map<DlgObjID, int, DlgObjIDLess> map;
    map[DlgObjID(uint64_t(0x100000000ull))] = 2;
    map[DlgObjID(uint64_t(0xFFFFFFFFull))] = 1;
    map[DlgObjID(uint64_t(0x8000000000000000ull))] = 3;
    std::vector<int> values;
    for (auto& [id, value] : map)
        values.push_back(value);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    using IdMap = Map<DlgObjID, int, DlgObjIDLess>;
    EXPECT_STREQ(GetMetaClassDescription<IdMap>()->mTypeName, "Map<DlgObjID,int,DlgObjIDLess>");
}

// Destroy through the descriptions: a locked pair gives its lock back and
// lets its handle go; a rule set deletes its rules; a buffer frees its block
// (LeakSanitizer sees what is left).
TEST_F(ElementDefaultsTest, DestroyThroughTheDescriptionsReleasesWhatTheValuesHold)
{
    // Held here so that the records outlive the pair.
    Handle<Chore> keepChore(String("wave.chore"));
    MetaClassDescription* pairType = GetMetaClassDescription<AnimOrChore>();
    auto* pair = static_cast<AnimOrChore*>(pairType->New());
    ASSERT_NE(pair, nullptr);
    pair->SetChore(keepChore);
    HandleObjectInfo* chore = pair->mhChore.GetHandleObjectInfo();
    ASSERT_NE(chore, nullptr);
    // Taken after SetChore, so it counts both keepChore's handle and the pair's; Delete must lower
    // it by one.
    const int handles = chore->mHandleCount;
    pair->Lock();
    EXPECT_EQ(chore->mLockCount, 1);
    pairType->Delete(pair);
    EXPECT_EQ(chore->mLockCount, 0);
    EXPECT_EQ(chore->mHandleCount, handles - 1);

    MetaClassDescription* rulesType = GetMetaClassDescription<Rules>();
    auto* rules = static_cast<Rules*>(rulesType->New());
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->AddRule(String("first")), nullptr);
    ASSERT_NE(rules->AddRule(String("second")), nullptr);
    rulesType->Delete(rules);

    MetaClassDescription* bufferType = GetMetaClassDescription<BinaryBuffer>();
    auto* buffer = static_cast<BinaryBuffer*>(bufferType->New());
    const char bytes[64] = {};
    ASSERT_TRUE(buffer->SetData(sizeof(bytes), bytes));
    // Destroy ends the value but leaves its storage, so Construct can build a new one in the same
    // place. Delete then needs that live value, since it destroys as well as frees.
    bufferType->Destroy(buffer);
    bufferType->Construct(buffer);
    bufferType->Delete(buffer);
}

} // namespace element_defaults
