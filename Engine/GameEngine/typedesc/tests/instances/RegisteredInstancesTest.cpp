/*
 * Checks the reflection descriptions of template instances against one table, whose rows erase
 * each instance's type behind plain function pointers. Row helpers bind a type to its description
 * getter, its kind, a round-trip function and an oversized-count function, so that every test is a
 * loop over the table. The shape test resets and rebuilds the registration, then compares each
 * description with the expectation for its kind. The other tests call the row functions or compare
 * version fingerprints. Values are compared by the bytes they write, which spares the element
 * types an equality operator.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "acting/guides/StyleGuide.h"
#include "acting/guides/StyleGuideRef.h"
#include "acting/maps/ActorAgentMapper.h"
#include "animation/chores/AnimOrChore.h"
#include "animation/chores/Chore.h"
#include "animation/resource/Animation.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "core/text/DlgObjID.h"
#include "dialog/resource/DialogResource.h"
#include "dlg/ids/DlgObjIDType.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/localization/LanguageRes.h"
#include "dlg/nodes/DlgNodeInstanceParallel.h"
#include "dlg/nodes/DlgNodeInstanceSequence.h"
#include "dlg/notes/Note.h"
#include "dlg/notes/NoteCategory.h"
#include "dlg/resource/Dlg.h"
#include "dlg/rules/LogicGroup.h"
#include "dlg/rules/Rule.h"
#include "Install/EngineInstall.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/classic/LanguageResource.h"
#include "media/input/InputMapper.h"
#include "media/sound/AudioData.h"
#include "media/sound/SoundData.h"
#include "media/sound/VoiceData.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "meta/tests/MemberNames.h"
#include "meta/VertexSampleDescriptions.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "propertyset/PropertySet.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "resource/HandleLock.h"
#include "resource/tests/MountedCacheTest.h"
#include "scene/Scene.h"
#include "services/rules/Rules.h"
#include "services/saves/SaveGame.h"
#include "support/MallocCount.h"
#include "typedesc/skeleton/Skeleton.h"

// Every container, map, set, handle and handle-lock instance that the
// registered types hold: registered up front, described as the reflection
// expects of its kind, and read back from what it writes.
namespace registered_instances {
namespace {

using NormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

// Selects the expected shape in ShapeOf and groups the rows for the fingerprint test. A new kind
// needs a case in ShapeOf, or its rows are compared with an empty shape.
enum class Kind { eArray, ePlainArray, eMap, eSet, eHandle, eHandleLock };

// One instance with its C++ type hidden behind function pointers, so unlike templates can share an
// array. The row helpers give the first five fields and leave mUpFront at its default of true.
struct InstanceRow {
    // Compared character for character with the description's mTypeName, so spacing, commas and
    // the written-out less<...> all count. It also labels failures.
    const char* mName;
    // Calling this may build the description, so the shape test looks the name up before it calls
    // it.
    MetaClassDescriptionGetter mGet;
    Kind mKind;
    // Writes an empty and a filled value and reads each back; checks that the
    // read value writes the same bytes and takes every byte.
    void (*mRoundTrip)(const char* name);
    // Reads a count far beyond the bytes that follow; the read must fail.
    void (*mHugeCount)(const char* name);
    // Built by the registration; the others are built by their getters when
    // the type that holds them is described.
    bool mUpFront = true;
};

// Takes the row by value and returns the changed copy, so it can wrap a row helper inside the
// table. The mark only drops the demand that the name be found before mGet runs; all other checks
// still apply.
constexpr InstanceRow OnFirstUse(InstanceRow row)
{
    row.mUpFront = false;
    return row;
}

// Serializes into a stream that starts empty and returns what was collected. Only an outright
// failure is reported here; ExpectReadsBack makes the stricter demand that the read succeeds.
template <class C>
std::vector<uint8_t> Write(C& value)
{
    MetaStreamMemory stream;
    EXPECT_NE(PerformMetaOperation(&value, GetMetaClassDescription<C>(), nullptr, eMetaOpSerialize, nullptr, &stream),
              eMetaOp_Fail);
    return stream.GetBytes();
}

// Goes from value to bytes to a second value and back to bytes. Comparing the two byte strings
// catches a field lost or altered in reading, as long as the field is written at all.
template <class C>
void ExpectReadsBack(C& value, const char* name)
{
    const std::vector<uint8_t> bytes = Write(value);
    C back;
    // The same serialize operation runs in both directions: a stream built over existing bytes is
    // read from, while the default-built one in Write is written to.
    MetaStreamMemory stream(bytes.data(), bytes.size());
    EXPECT_EQ(PerformMetaOperation(&back, GetMetaClassDescription<C>(), nullptr, eMetaOpSerialize, nullptr, &stream),
              eMetaOp_Succeed)
        << name;
    // Bytes left over would mean the reader took less than the writer produced, which would shift
    // whatever followed in a larger stream.
    EXPECT_EQ(stream.GetRemaining(), 0u) << name;
    EXPECT_EQ(Write(back), bytes) << name;
    // Resolved at compile time, since handles and plain arrays are described without the container
    // base and need not have GetNumElements. For them the byte comparison has to do.
    if constexpr (std::is_base_of_v<ContainerInterface, C>) {
        EXPECT_EQ(back.GetNumElements(), value.GetNumElements()) << name;
    }
}

// Feeds a corrupt element count to the reader, which has to fail without first reserving room for
// that count. The first four bytes are the count in little-endian order; it is still positive as a
// signed 32-bit number, so a check for negative counts alone would not stop it.
template <class C>
void HugeCount(const char* name)
{
    // A count of 0x7FFFFFF0 and four bytes: no element type fits.
    const uint8_t bytes[] = {0xF0, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};
    // Declared before the value and the stream, so that it is already in place when the read
    // allocates.
    velmora_test::MallocCount count;
    C value;
    MetaStreamMemory stream(bytes, sizeof(bytes));
    EXPECT_EQ(PerformMetaOperation(&value, GetMetaClassDescription<C>(), nullptr, eMetaOpSerialize, nullptr, &stream),
              eMetaOp_Fail)
        << name;
    // Where allocations can't be counted, only the failed result is checked.
    if (velmora_test::CanCountMallocs()) {
        // The limit is 1 MiB. Even at one byte per element, reserving 0x7FFFFFF0 elements would
        // ask for 2,147,483,632 bytes, so a reader that trusts the count is far over it.
        EXPECT_LT(count.Largest(), size_t(1) << 20) << name;
    }
}

// Gives maps and sets a key that differs from a zero value. Each branch is compiled only for its
// own type, so the final T(7) need only be valid for the remaining key types, such as int.
template <class T>
T SampleKey()
{
    if constexpr (std::is_same_v<T, String>)
        return String("key");
    else if constexpr (std::is_same_v<T, Symbol>)
        return Symbol("key");
    else if constexpr (std::is_same_v<T, DlgObjID>)
        return DlgObjID(uint64_t(0x1234567890ull));
    else
        return T(7);
}

// Tests the empty array first, then two elements. They are inserted through the container
// interface with null arguments, so no sample value of T is needed.
template <class T>
void ArrayRoundTrip(const char* name)
{
    DCArray<T> array;
    ExpectReadsBack(array, name);
    array.InsertElement(0, nullptr, nullptr, nullptr);
    array.InsertElement(1, nullptr, nullptr, nullptr);
    // A fatal assertion leaves only this helper, so the calling loop goes on with the next row.
    // The same holds in the other round-trip functions.
    ASSERT_EQ(array.GetNumElements(), 2) << name;
    ExpectReadsBack(array, name);
}

// Fills the array through Add, as this kind is described without the container interface. T must
// be constructible from an int. The two values differ, so swapped elements would change the bytes.
template <class T>
void PlainArrayRoundTrip(const char* name)
{
    DArray<T> array;
    ExpectReadsBack(array, name);
    array.Add(T(3));
    array.Add(T(5));
    ExpectReadsBack(array, name);
}

// Less is part of the map's type and has to be passed along, or a different instance would be
// tested. Only the key is supplied; the null value argument lets one body serve all value types.
template <class K, class V, class Less>
void MapRoundTrip(const char* name)
{
    Map<K, V, Less> map;
    ExpectReadsBack(map, name);
    const K key = SampleKey<K>();
    map.SetElement(0, &key, nullptr, nullptr);
    ASSERT_EQ(map.GetNumElements(), 1) << name;
    ExpectReadsBack(map, name);
}

// Unlike the array version, this passes a key, the third argument of InsertElement, because a
// set's element is its key.
template <class T, class Less>
void SetRoundTrip(const char* name)
{
    Set<T, Less> set;
    ExpectReadsBack(set, name);
    const T key = SampleKey<T>();
    set.InsertElement(0, nullptr, &key, nullptr);
    ASSERT_EQ(set.GetNumElements(), 1) << name;
    ExpectReadsBack(set, name);
}

// A name of its own for each resource type: the cache keeps one record, of
// one type, per name.
template <class R>
String SampleName(const char* stem)
{
    // May be null or empty for a type without an extension of its own; both cases fall back to
    // "res" below.
    const char* extension = GetMetaClassDescription<R>()->mExtension;
    String name(stem);
    name += "_";
    // Keeps the low 24 bits of the type's hash, printed in decimal. A hash ending in 0x01000005
    // gives 5, so stem "sample" without an extension becomes "sample_5.res". Without the number,
    // two types that both lack an extension would ask for the same name.
    name += std::to_string(GetMetaClassDescription<R>()->mTypeSymbol.mCrc64 & 0xFFFFFF).c_str();
    name += ".";
    name += extension && *extension ? extension : "res";
    return name;
}

// H is the handle or handle lock under test, while R is the resource type whose description
// supplies the name. Nothing here writes a resource file: the round trip concerns the reference,
// not the resource's content.
template <class H, class R>
void HandleRoundTrip(const char* name)
{
    H handle;
    ExpectReadsBack(handle, name);
    handle = H(SampleName<R>("sample"));
    // Makes sure the second round trip starts from a handle that has a cache record, and doesn't
    // just repeat the empty case.
    ASSERT_NE(handle.GetHandleObjectInfo(), nullptr) << name;
    ExpectReadsBack(handle, name);
}

// Stands in for HugeCount in handle and lock rows, which have no element count to corrupt. With a
// real function there, the loop can call mHugeCount without a null check.
template <class H>
void NoCount(const char*)
{
}

// Only takes addresses of template instances, so building the table describes no type; that waits
// until a test calls through the row.
template <class T>
constexpr InstanceRow ArrayRow(const char* name)
{
    return {name, &GetMetaClassDescription<DCArray<T>>, Kind::eArray, &ArrayRoundTrip<T>, &HugeCount<DCArray<T>>};
}

template <class T>
constexpr InstanceRow PlainArrayRow(const char* name)
{
    return {name, &GetMetaClassDescription<DArray<T>>, Kind::ePlainArray, &PlainArrayRoundTrip<T>,
            &HugeCount<DArray<T>>};
}

// Less defaults to std::less<K>. A map declared with another order must name it, as the DlgObjID
// row does with DlgObjIDLess.
template <class K, class V, class Less = std::less<K>>
constexpr InstanceRow MapRow(const char* name)
{
    return {name, &GetMetaClassDescription<Map<K, V, Less>>, Kind::eMap, &MapRoundTrip<K, V, Less>,
            &HugeCount<Map<K, V, Less>>};
}

template <class T, class Less = std::less<T>>
constexpr InstanceRow SetRow(const char* name)
{
    return {name, &GetMetaClassDescription<Set<T, Less>>, Kind::eSet, &SetRoundTrip<T, Less>, &HugeCount<Set<T, Less>>};
}

template <class R>
constexpr InstanceRow HandleRow(const char* name)
{
    return {name, &GetMetaClassDescription<Handle<R>>, Kind::eHandle, &HandleRoundTrip<Handle<R>, R>,
            &NoCount<Handle<R>>};
}

// Shares HandleRoundTrip with HandleRow, but under its own kind, because locks are described with
// other flags, members and operations.
template <class R>
constexpr InstanceRow LockRow(const char* name)
{
    return {name, &GetMetaClassDescription<HandleLock<R>>, Kind::eHandleLock, &HandleRoundTrip<HandleLock<R>, R>,
            &NoCount<HandleLock<R>>};
}

// The instances, in the order their tables give them.
const InstanceRow kInstances[] = {
    // Arrays the registration builds up front.
    ArrayRow<bool>("DCArray<bool>"),
    ArrayRow<Color>("DCArray<Color>"),
    ArrayRow<DCArray<String>>("DCArray<DCArray<String>>"),
    ArrayRow<float>("DCArray<float>"),
    ArrayRow<Handle<AnimOrChore>>("DCArray<Handle<AnimOrChore>>"),
    ArrayRow<Handle<AudioData>>("DCArray<Handle<AudioData>>"),
    ArrayRow<Handle<SoundData>>("DCArray<Handle<SoundData>>"),
    ArrayRow<Handle<Chore>>("DCArray<Handle<Chore>>"),
    ArrayRow<Handle<D3DMesh>>("DCArray<Handle<D3DMesh>>"),
    ArrayRow<Handle<PropertySet>>("DCArray<Handle<PropertySet>>"),
    ArrayRow<Handle<Rules>>("DCArray<Handle<Rules>>"),
    ArrayRow<Handle<Scene>>("DCArray<Handle<Scene>>"),
    ArrayRow<Handle<Z6Texture>>("DCArray<Handle<Z6Texture>>"),
    ArrayRow<HandleLock<Scene>>("DCArray<HandleLock<Scene>>"),
    ArrayRow<int>("DCArray<int>"),
    ArrayRow<String>("DCArray<String>"),
    ArrayRow<Vector3>("DCArray<Vector3>"),
    ArrayRow<DlgNodeInstanceSequence::ElemInstanceData>("DCArray<DlgNodeInstanceSequence::ElemInstanceData>"),
    ArrayRow<DlgNodeInstanceParallel::ElemInstanceData>("DCArray<DlgNodeInstanceParallel::ElemInstanceData>"),
    // Arrays described as members of registered types.
    OnFirstUse(ArrayRow<Transform>("DCArray<Transform>")),
    OnFirstUse(ArrayRow<SkeletonPoseValue::ValueEntry>("DCArray<SkeletonPoseValue::ValueEntry>")),
    OnFirstUse(ArrayRow<SkeletonPoseValue::BoneEntry>("DCArray<SkeletonPoseValue::BoneEntry>")),
    OnFirstUse(ArrayRow<SkeletonPoseValue::Sample>("DCArray<SkeletonPoseValue::Sample>")),
    OnFirstUse(ArrayRow<KeyframedValue<NormalSample>::Sample>(
        "DCArray<KeyframedValue<Z6VertexBufferSample<Z6NormalSampleData,Z6HeapAllocator>>::Sample>")),
    OnFirstUse(ArrayRow<KeyframedValue<Handle<Chore>>::Sample>("DCArray<KeyframedValue<Handle<Chore>>::Sample>")),
    OnFirstUse(PlainArrayRow<unsigned int>("DArray<unsigned int>")),
    OnFirstUse(ArrayRow<DlgNodeExchange::Entry>("DCArray<DlgNodeExchange::Entry>")),
    OnFirstUse(ArrayRow<LogicGroup>("DCArray<LogicGroup>")),
    OnFirstUse(ArrayRow<InputMapper::EventMapping>("DCArray<InputMapper::EventMapping>")),
    OnFirstUse(ArrayRow<SaveGame::AgentInfo>("DCArray<SaveGame::AgentInfo>")),
    OnFirstUse(ArrayRow<Ptr<Note::Entry>>("DCArray<Ptr<Note::Entry>>")),
    ArrayRow<Procedural_LookAt::Constraint>("DCArray<Procedural_LookAt::Constraint>"),
    ArrayRow<Z6EffectBinaryDataCg::Pass>("DCArray<Z6EffectBinaryDataCg::Pass>"),
    ArrayRow<Z6EffectBinaryDataCg::SamplerState>("DCArray<Z6EffectBinaryDataCg::SamplerState>"),
    ArrayRow<Z6EffectBinaryDataCg::ParameterLocation>("DCArray<Z6EffectBinaryDataCg::ParameterLocation>"),
    ArrayRow<Z6EffectBinaryDataCg::ParameterOffsets>("DCArray<Z6EffectBinaryDataCg::ParameterOffsets>"),
    // Maps and sets.
    MapRow<String, bool>("Map<String,bool,less<String>>"),
    MapRow<String, int>("Map<String,int,less<String>>"),
    MapRow<String, float>("Map<String,float,less<String>>"),
    MapRow<String, String>("Map<String,String,less<String>>"),
    MapRow<String, Vector3>("Map<String,Vector3,less<String>>"),
    MapRow<String, DCArray<String>>("Map<String,DCArray<String>,less<String>>"),
    MapRow<String, StyleGuideRef>("Map<String,StyleGuideRef,less<String>>"),
    MapRow<Symbol, Symbol>("Map<Symbol,Symbol,less<Symbol>>"),
    MapRow<int, LanguageResource>("Map<int,LanguageResource,less<int>>"),
    MapRow<DlgObjID, int, DlgObjIDLess>("Map<DlgObjID,int,DlgObjIDLess>"),
    MapRow<Symbol, PhonemeTable::PhonemeEntry>("Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>"),
    MapRow<String, PhonemeTable::PhonemeEntry>("Map<String,PhonemeTable::PhonemeEntry,less<String>>"),
    SetRow<String>("Set<String,less<String>>"),
    OnFirstUse(SetRow<int>("Set<int,less<int>>")),
    OnFirstUse(MapRow<Symbol, bool>("Map<Symbol,bool,less<Symbol>>")),
    OnFirstUse(MapRow<Symbol, int>("Map<Symbol,int,less<Symbol>>")),
    OnFirstUse(MapRow<String, Rule*>("Map<String,Rule*,less<String>>")),
    OnFirstUse(MapRow<String, LogicGroup::LogicItem>("Map<String,LogicGroup::LogicItem,less<String>>")),
    OnFirstUse(MapRow<String, NoteCategory>("Map<String,NoteCategory,less<String>>")),
    OnFirstUse(MapRow<int, Ptr<Note>>("Map<int,Ptr<Note>,less<int>>")),
    // Handles.
    HandleRow<ActorAgentMapper>("Handle<ActorAgentMapper>"),
    HandleRow<Animation>("Handle<Animation>"),
    HandleRow<AnimOrChore>("Handle<AnimOrChore>"),
    HandleRow<AudioData>("Handle<AudioData>"),
    HandleRow<BlendMode>("Handle<BlendMode>"),
    HandleRow<Chore>("Handle<Chore>"),
    HandleRow<D3DMesh>("Handle<D3DMesh>"),
    HandleRow<DialogResource>("Handle<DialogResource>"),
    HandleRow<Dlg>("Handle<Dlg>"),
    HandleRow<Font>("Handle<Font>"),
    HandleRow<InputMapper>("Handle<InputMapper>"),
    HandleRow<LanguageDatabase>("Handle<LanguageDatabase>"),
    HandleRow<LanguageResource>("Handle<LanguageResource>"),
    HandleRow<PropertySet>("Handle<PropertySet>"),
    HandleRow<PhonemeTable>("Handle<PhonemeTable>"),
    HandleRow<Rule>("Handle<Rule>"),
    HandleRow<Rules>("Handle<Rules>"),
    HandleRow<SaveGame>("Handle<SaveGame>"),
    HandleRow<Scene>("Handle<Scene>"),
    HandleRow<Skeleton>("Handle<Skeleton>"),
    HandleRow<SoundData>("Handle<SoundData>"),
    HandleRow<StyleGuide>("Handle<StyleGuide>"),
    HandleRow<StyleGuideRef>("Handle<StyleGuideRef>"),
    HandleRow<Z6EffectBinary>("Handle<Z6EffectBinary>"),
    HandleRow<Z6Texture>("Handle<Z6Texture>"),
    HandleRow<VoiceData>("Handle<VoiceData>"),
    HandleRow<WalkBoxes>("Handle<WalkBoxes>"),
    // Handle locks.
    OnFirstUse(LockRow<Animation>("HandleLock<Animation>")),
    LockRow<Scene>("HandleLock<Scene>"),
    OnFirstUse(LockRow<PropertySet>("HandleLock<PropertySet>")),
    OnFirstUse(LockRow<Skeleton>("HandleLock<Skeleton>")),
    OnFirstUse(LockRow<LanguageResource>("HandleLock<LanguageResource>")),
    OnFirstUse(LockRow<LanguageRes>("HandleLock<LanguageRes>")),
};

// What a description of one kind must contain. Both lists are compared in order, so a reordered
// member or operation fails just as a missing one does.
struct KindShape {
    uint32_t mFlags;
    std::vector<std::string> mMembers;
    std::vector<int> mOperations; // head first
};

// The flags leave out the initialized bit, which the test masks off. Member names and operation
// ids depend on the kind alone, whatever the element or resource type.
KindShape ShapeOf(Kind kind)
{
    switch (kind) {
    case Kind::eArray: return {0x100, {"Baseclass_ContainerInterface", "mSize", "mCapacity"}, {23, 10, 9, 15, 20}};
    case Kind::ePlainArray: return {0, {"mSize", "mCapacity"}, {15, 20}};
    case Kind::eMap: return {0x100, {"Baseclass_ContainerInterface"}, {9, 15, 20}};
    case Kind::eSet: return {0x100, {"Baseclass_ContainerInterface"}, {20}};
    case Kind::eHandle: return {0x20004, {"Baseclass_HandleBase"}, {7, 54, 10, 48, 24, 13, 6, 9, 15, 20}};
    case Kind::eHandleLock: return {0x4, {}, {6, 9, 10, 23, 15, 20}};
    }
    // Reached only for a value outside the enumerators; the switch has no default, so compilers
    // can warn about an unhandled kind.
    return {};
}

// Follows the links directly instead of looking operations up by id, since the order of the list
// is itself under test. A type without operations gives an empty vector.
std::vector<int> OperationsHeadFirst(MetaClassDescription* type)
{
    std::vector<int> ids;
    for (MetaOperationDescription* op = type->mFirstOperation; op; op = op->mNext)
        ids.push_back(op->mId);
    return ids;
}

class RegisteredInstancesTest : public MountedCacheTest<kEngineTopLibrary> {};

} // namespace

// Every instance exists after the registration alone, under its own name and
// Symbol, with its kind's flags, members and operations in installation
// order (nothing has looked an operation up yet after a fresh registration).
TEST_F(RegisteredInstancesTest, EveryInstanceIsRegisteredWithItsShape)
{
    // Discards descriptions built earlier in the process. Otherwise an instance described by a
    // previous test could pass as registered, and its operations might no longer be in
    // installation order.
    MetaClassDescription::ShutdownAll();
    RegisterEngineTypes<>();
    for (const InstanceRow& row : kInstances) {
        // Symbols hash the name without its blanks.
        const String name = MetaClassDescription::CleanTypeName(String(row.mName));
        // Must come before row.mGet(), which can describe the type on the spot and so hide a
        // missing registration.
        MetaClassDescription* found = MetaClassDescription::FindBySymbol(Symbol(name.c_str()));
        // For rows marked OnFirstUse, either result is accepted, since describing an earlier row's
        // type may already have built them.
        if (row.mUpFront) {
            EXPECT_NE(found, nullptr) << row.mName << " is not registered";
        }
        MetaClassDescription* type = row.mGet();
        // Looks the name up again after the getter: the symbol has to lead to the very same
        // description object, not to a second one of equal content.
        EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(name.c_str())), type) << row.mName;
        // The stored name keeps its blanks, as in "DArray<unsigned int>", while the symbol is made
        // from the cleaned name.
        EXPECT_STREQ(type->mTypeName, row.mName);
        EXPECT_EQ(type->mTypeSymbol, Symbol(name.c_str())) << row.mName;
        const KindShape shape = ShapeOf(row.mKind);
        // The initialized bit records progress rather than shape, so it is removed before the
        // comparison.
        EXPECT_EQ(type->mFlags & ~uint32_t(eMetaClass_Initialized), shape.mFlags) << row.mName;
        EXPECT_EQ(MemberNames(type), shape.mMembers) << row.mName;
        EXPECT_EQ(OperationsHeadFirst(type), shape.mOperations) << row.mName;
        EXPECT_NE(type->mLifecycle, nullptr) << row.mName;
    }
}

// The fingerprint follows from the members alone: one per kind.
TEST_F(RegisteredInstancesTest, EveryInstanceOfAKindHasTheSameFingerprint)
{
    // Holds the fingerprint of the first row met for each kind; later rows are compared with it,
    // so no fixed numbers are needed.
    std::map<Kind, uint32_t> fingerprints;
    for (const InstanceRow& row : kInstances) {
        const uint32_t crc = MetaClassDescription::GetSerializedVersionInfo(row.mGet())->mVersionCrc;
        // Sets are counted as maps because both describe the same single member, the container
        // base. Their fingerprints must therefore agree even though their operations differ.
        Kind kind = row.mKind == Kind::eSet ? Kind::eMap : row.mKind;
        // emplace leaves an existing entry alone, so the iterator refers to the first fingerprint,
        // or to the one just added, which then equals itself.
        auto [it, added] = fingerprints.emplace(kind, crc);
        EXPECT_EQ(it->second, crc) << row.mName;
    }
    EXPECT_EQ(MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<DCArray<int>>())->mVersionCrc,
              MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<DCArray<String>>())->mVersionCrc);
}

// Runs on whatever descriptions exist, since the getters build missing ones; it doesn't depend on
// the shape test having run.
TEST_F(RegisteredInstancesTest, EmptyAndFilledValuesReadBack)
{
    for (const InstanceRow& row : kInstances)
        row.mRoundTrip(row.mName);
}

TEST_F(RegisteredInstancesTest, ACountBeyondTheBytesLeftFailsWithoutALargeBlock)
{
    // Stays alive for the whole loop, because every container row provokes a failing read.
    velmora_test::ConsoleCapture capture;
    for (const InstanceRow& row : kInstances)
        row.mHugeCount(row.mName);
}

} // namespace registered_instances
