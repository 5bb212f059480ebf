/*
 * Checks which type descriptions the animated value registration creates, what they contain and
 * which operations they carry. The helpers turn a description into comparable text and sets, and
 * build the list of names that registration must make findable. Descriptions live in one
 * process-wide list, so each test starts from a shutdown followed by the base meta types, and the
 * fixture restores that state afterwards. Several tests register twice, or shut down and register
 * again, because the result has to be the same each time. Types outside the name list are
 * described only when something asks for them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/packed/CompressedVertexNormalKeys.h"
#include "animvalues/packed/CompressedVertexPositionKeys.h"
#include "animvalues/PhonemeKey.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "animvalues/singles/SingleValue.h"
#include "filesys/seams/ResourceSeam.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/ScriptEnum.h"
#include "meta/VertexSampleDescriptions.h"
#include "propertyset/PropertySet.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/font/Font.h"
#include "resource/Handle.h"
#include "shell/seams/SceneSeam.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

// Members as "name flags" lines, in list order.
std::vector<std::string> Members(MetaClassDescription* d)
{
    std::vector<std::string> out;
    // A null description gives an empty list, so a failed lookup shows up as a mismatch and not as
    // a crash. Only the low 16 flag bits are compared; higher ones are ignored.
    for (MetaMemberDescription* m = d ? d->mFirstMember : nullptr; m; m = m->mNext)
        out.push_back(std::string(m->mName) + " " + std::to_string(m->mFlags & 0xFFFF));
    return out;
}

std::set<int> Operations(MetaClassDescription* d)
{
    // A set, because the order in which operations were added does not matter to these tests. An
    // operation listed twice would not show here either.
    std::set<int> out;
    for (MetaOperationDescription* op = d ? d->mFirstOperation : nullptr; op; op = op->mNext)
        out.insert(op->mId);
    return out;
}

// Everything the registration decides about a description, as text.
std::string Fingerprint(MetaClassDescription* d)
{
    // A missing type becomes "(none)", which differs from the text of any described type. Members
    // keep their list order, so a reordering changes the text; operations appear as sorted ids, so
    // a different function under the same id does not.
    std::string out = d ? d->GetTypeName().c_str() : "(none)";
    if (!d)
        return out;
    out += " flags " + std::to_string(d->mFlags) + " size " + std::to_string(d->mSize);
    for (const std::string& m : Members(d))
        out += " | " + m;
    for (int id : Operations(d))
        out += " op" + std::to_string(id);
    return out;
}

// Spelled exactly as registered, since the names are pasted between angle brackets and looked up
// as text. A comma followed by a space in the vertex sample names would already miss.
const char* const kValueTypes[] = {
    "bool",
    "Color",
    "float",
    "Handle<D3DMesh>",
    "Handle<Font>",
    "Handle<PropertySet>",
    "Handle<Z6Texture>",
    "int",
    "PhonemeKey",
    "Quaternion",
    "ScriptEnum",
    "String",
    "Z6VertexBufferSample<Z6PositionSampleData,Z6HeapAllocator>",
    "Z6VertexBufferSample<Z6NormalSampleData,Z6HeapAllocator>",
    "Transform",
    "Vector3",
    "Polar",
};
const char* const kResourceTypes[] = {"BlendMode", "D3DMesh",  "Font",           "PropertySet",
                                      "Scene",     "Skeleton", "Z6EffectBinary", "Z6Texture"};

std::vector<std::string> RegisteredNames()
{
    // 17 value types in three forms and 8 resource types with their handles give 51 + 16 = 67
    // names. The order is the same on every call, which lets the rerun test compare fingerprints
    // by index.
    std::vector<std::string> names;
    for (const char* t : kValueTypes)
        for (const char* form : {"KeyframedValue<", "CompressedKeys<", "SingleValue<"})
            names.push_back(std::string(form) + t + ">");
    for (const char* r : kResourceTypes) {
        names.push_back(r);
        names.push_back(std::string("Handle<") + r + ">");
    }
    return names;
}

class AnimatedValueRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops whatever earlier tests in this process have described; otherwise a lookup could
        // succeed because of them and not because of the registration under test. The base types
        // must be back before a test builds on them.
        MetaClassDescription::ShutdownAll();
        RegisterEngineTypes<EngineLibrary::eMeta>();
    }
    void TearDown() override
    {
        MetaClassDescription::ShutdownAll();
        RegisterEngineTypes<EngineLibrary::eMeta>();
    }
};

} // namespace

TEST_F(AnimatedValueRegistrationTest, LookupsFindEveryRegisteredClassAndNotTheLazyOnes)
{
    const std::vector<std::string> lazy = {"KeyframedValue<float>::Sample", "DCArray<KeyframedValue<float>::Sample>",
                                           "AnimatedValueInterface<float>", "KeyframedValue<Color>::Sample",
                                           "AnimatedValueInterface<Handle<PropertySet>>"};
    // The lazy names have to be looked up before anything asks for those types:
    // GetMetaClassDescription builds and lists a description on demand, as the Sample request
    // further down shows.
    RegisterEngineTypes<EngineLibrary::eAnimValues>();
    for (const std::string& name : RegisteredNames()) {
        MetaClassDescription* byName = MetaClassDescription::FindByTypeName(String(name.c_str()));
        ASSERT_NE(byName, nullptr) << name;
        EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(name.c_str())), byName) << name;
    }
    for (const std::string& name : lazy)
        EXPECT_EQ(MetaClassDescription::FindByTypeName(String(name.c_str())), nullptr) << name;

    // Asked for, they join the list.
    GetMetaClassDescription<KeyframedValue<float>::Sample>();
    EXPECT_NE(MetaClassDescription::FindByTypeName(String("KeyframedValue<float>::Sample")), nullptr);
    for (const char* r : kResourceTypes) {
        const std::string handle = std::string("Handle<") + r + ">";
        // Finding the handle is not enough: without this operation its description would exist but
        // offer no way to ask for a mixer.
        EXPECT_NE(
            MetaClassDescription::FindByTypeName(String(handle.c_str()))->GetOperation(eMetaOpCreateAnimationMixer),
            nullptr)
            << handle;
    }
    EXPECT_NE(GetMetaClassDescription<short>()->GetOperation(eMetaOpArithmetic), nullptr);
    EXPECT_NE(GetMetaClassDescription<Polar>()->GetOperation(eMetaOpCreateComputedValue), nullptr);
}

TEST_F(AnimatedValueRegistrationTest, RunningAgainAndAfterShutdownBuildsTheSameDescriptions)
{
    RegisterEngineTypes<EngineLibrary::eAnimValues>();
    std::vector<std::string> first;
    for (const std::string& name : RegisteredNames())
        first.push_back(Fingerprint(MetaClassDescription::FindByTypeName(String(name.c_str()))));

    // A second run without a shutdown must add nothing. A member or operation id added to an
    // existing description would change its fingerprint, while a same-id duplicate operation would
    // not.
    RegisterEngineTypes<EngineLibrary::eAnimValues>();
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(Fingerprint(MetaClassDescription::FindByTypeName(String(RegisteredNames()[i].c_str()))), first[i]);

    MetaClassDescription::ShutdownAll();
    // Proves that the shutdown really emptied the list, so the comparison after the next
    // registration looks at rebuilt descriptions and not at the old ones.
    EXPECT_EQ(MetaClassDescription::FindByTypeName(String("KeyframedValue<float>")), nullptr);
    RegisterEngineTypes<EngineLibrary::eAnimValues>();
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(Fingerprint(MetaClassDescription::FindByTypeName(String(RegisteredNames()[i].c_str()))), first[i]);
}

TEST_F(AnimatedValueRegistrationTest, AHandleBuiltBeforeKeepsItsDescriptionAndGetsItsMixer)
{
    // Asking for the handle type first makes its description exist before the mixer registration
    // runs. That call must then extend this same object, since other code may already hold the
    // pointer.
    MetaClassDescription* handle = GetMetaClassDescription<Handle<Skeleton>>();
    const std::vector<std::string> members = Members(handle);
    std::set<int> operations = Operations(handle);
    ASSERT_EQ(operations.count(eMetaOpCreateAnimationMixer), 0u);
    // Operation 48 is the handle's own, in its place; the row makes it work.
    ASSERT_EQ(operations.count(eMetaOpCreateComputedValue), 1u);
    RegisterHandleMixerMetaClasses();
    EXPECT_EQ(GetMetaClassDescription<Handle<Skeleton>>(), handle);
    EXPECT_EQ(Members(handle), members);
    // The expected set is the earlier one plus the mixer, so the comparison also fails if the
    // registration adds or loses any other operation.
    operations.insert(eMetaOpCreateAnimationMixer);
    EXPECT_EQ(Operations(handle), operations);
    // The caller owns the computed value and has to delete it.
    ComputedValueBase* computed = CreateComputedValue(handle);
    EXPECT_NE(computed, nullptr);
    delete computed;

    // Until playback exists no mixer is made; a non-zero selector asks for none.
    CreateAnimationMixerInfo info;
    // The selector is still at its default here. The call reports failure and leaves mpResult
    // null, so callers have to check before using the result. With selector 1 the same call counts
    // as a success.
    EXPECT_EQ(handle->GetOperation(eMetaOpCreateAnimationMixer)(nullptr, handle, nullptr, &info), eMetaOp_Fail);
    EXPECT_EQ(info.mpResult, nullptr);
    info.mSelector = 1;
    EXPECT_EQ(handle->GetOperation(eMetaOpCreateAnimationMixer)(nullptr, handle, nullptr, &info), eMetaOp_Succeed);
}

// Operation 48 comes with the handle types, not with the first animated value
// that reports one: every handle type has it once the registration ran, the
// scene's too, and so after the reflection shutdown and a second registration.
TEST_F(AnimatedValueRegistrationTest, EveryHandleTypeCanBeMixedAfterEachRegistration)
{
    for (int pass = 0; pass < 2; ++pass) {
        RegisterEngineTypes<EngineLibrary::eAnimValues>();
        for (const char* r : kResourceTypes) {
            const std::string handle = std::string("Handle<") + r + ">";
            MetaClassDescription* d = MetaClassDescription::FindByTypeName(String(handle.c_str()));
            ASSERT_NE(d, nullptr) << handle;
            EXPECT_NE(d->GetOperation(eMetaOpCreateComputedValue), nullptr) << handle << ", pass " << pass;
            // The operation being present does not show that it works, so a value is actually
            // created from each handle type as well.
            ComputedValueBase* value = CreateComputedValue(d);
            EXPECT_NE(value, nullptr) << handle;
            delete value;
        }
        // Brings the list back to the state SetUp leaves, so the second pass registers from
        // nothing and not on top of the first.
        MetaClassDescription::ShutdownAll();
        RegisterEngineTypes<EngineLibrary::eMeta>();
    }
}

TEST_F(AnimatedValueRegistrationTest, DescriptionsOfTheValueClasses)
{
    struct Case {
        MetaClassDescription* type;
        std::vector<std::string> members;
        std::set<int> operations;
        uint32_t flags;
    };
    // The T is literal: the base member has the same name for every value type, so one list serves
    // the Color, String and handle rows alike.
    const std::vector<std::string> keyframed = {"Baseclass_AnimatedValueInterface<T> 16",
                                                "Baseclass_KeyframedValueInterface 16", "mMinVal 0", "mMaxVal 0",
                                                "mSamples 0"};
    const std::vector<std::string> sample = {"mTime 0", "mbInterpolateToNextKey 0", "mTangentMode 64", "mValue 0",
                                             "mRecipTimeToNextSample 33"};
    const std::vector<std::string> valueBase = {"Baseclass_AnimationValueInterfaceBase 16"};
    // No registration of the animated value types runs in this test; each row's
    // GetMetaClassDescription call builds its description on request. What is checked is therefore
    // what a type gets by itself, without the extras that registration adds.
    const Case cases[] = {
        {GetMetaClassDescription<KeyframedValue<Color>>(), keyframed, {eMetaOpSerialize}, 0},
        {GetMetaClassDescription<KeyframedValue<String>>(), keyframed, {eMetaOpSerialize}, 0},
        {GetMetaClassDescription<KeyframedValue<Handle<PropertySet>>>(), keyframed, {eMetaOpSerialize}, 0},
        {GetMetaClassDescription<KeyframedValue<Handle<Z6Texture>>>(), keyframed, {eMetaOpSerialize}, 0},
        {GetMetaClassDescription<SingleValue<Handle<Font>>>(), valueBase, {eMetaOpSerialize}, 0},
        {GetMetaClassDescription<KeyframedValue<Color>::Sample>(), sample, {eMetaOpEquivalence}, 0},
        {GetMetaClassDescription<KeyframedValue<ScriptEnum>::Sample>(), sample, {eMetaOpEquivalence}, 0},
        {GetMetaClassDescription<DCArray<KeyframedValue<Polar>::Sample>>(),
         {"Baseclass_ContainerInterface 16", "mSize 0", "mCapacity 0"},
         {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence, eMetaOpFromString, eMetaOpToString},
         0x100},
        {GetMetaClassDescription<AnimatedValueInterface<Vector3>>(), valueBase, {}, 0},
        {GetMetaClassDescription<SingleValue<bool>>(), valueBase, {eMetaOpSerialize}, 0},
        {GetMetaClassDescription<CompressedKeys<Transform>>(), valueBase, {}, 0},
        // Its text operations come with the enumeration types.
        {GetMetaClassDescription<ScriptEnum>(),
         {"mCurValue 0"},
         {eMetaOpEquivalence, eMetaOpFromString, eMetaOpToString},
         0},
        {GetMetaClassDescription<CompressedVertexPositionKeys>(), valueBase, {}, 0},
        {GetMetaClassDescription<CompressedVertexNormalKeys>(), valueBase, {}, 0},
        {GetMetaClassDescription<SkeletonPoseValue>(),
         {"Baseclass_AnimationValueInterfaceBase 16", "mBones 0", "mSamples 0", "mFastBoneCount 0"},
         {},
         0},
        {GetMetaClassDescription<SkeletonPoseValue::BoneEntry>(), {"mName 0", "mFlags 0"}, {}, 0},
        {GetMetaClassDescription<SkeletonPoseValue::Sample>(),
         {"mTime 0", "mRecipTimeToNextSample 0", "mFastValues 0", "mValues 0"},
         {},
         0},
        {GetMetaClassDescription<SkeletonPoseValue::ValueEntry>(), {"mValue 0", "mTangentMode 0"}, {}, 0},
    };
    for (const Case& c : cases) {
        const std::string name = c.type->GetTypeName().c_str();
        EXPECT_EQ(Members(c.type), c.members) << name;
        EXPECT_EQ(Operations(c.type), c.operations) << name;
        // The top byte of the flags is masked off, so only the low 24 bits have to match. The
        // array row is the one that expects a bit there.
        EXPECT_EQ(c.type->mFlags & 0xFFFFFF, c.flags) << name;
    }

    // The tangent modes' names in list order.
    MetaMemberDescription* mode =
        GetMetaClassDescription<KeyframedValue<int>::Sample>()->FindMember(String("mTangentMode"));
    ASSERT_NE(mode, nullptr);
    std::vector<std::string> names;
    // The list runs from 4 down to 0, and both the order and the numbers are pinned.
    for (MetaEnumDescription* e = mode->GetEnumValues(); e; e = e->mNext)
        names.push_back(std::string(e->mName) + "=" + std::to_string(e->mValue));
    EXPECT_EQ(names, (std::vector<std::string>{"eTangentFlat=4", "eTangentSmooth=3", "eTangentKnot=2",
                                               "eTangentStepped=1", "eTangentUnknown=0"}));
    MetaMemberDescription* flags =
        GetMetaClassDescription<SkeletonPoseValue::BoneEntry>()->FindMember(String("mFlags"));
    EXPECT_STREQ(flags->GetMemberTypeDescription()->mTypeName, "unsigned long");
}

// The root's types-only form describes the classes and installs nothing.
TEST_F(AnimatedValueRegistrationTest, TheTypesOnlyFormRegistersThePoseAndVertexKeyClassesWithoutInstalling)
{
    // Checked before the registration as well, so that a failure of the same check at the end can
    // be put down to the registration and not to an earlier install.
    ASSERT_TRUE(ResourceSeam::IsStandIn());
    RegisterEngineTypes<EngineLibrary::eAnimValues>();
    for (const char* name : {"SkeletonPose", "SkeletonPoseValue", "CompressedVertexPositionKeys",
                             "CompressedVertexNormalKeys", "KeyframedValue<Polar>", "Handle<Scene>"})
        EXPECT_NE(MetaClassDescription::FindByTypeName(String(name)), nullptr) << name;
    EXPECT_TRUE(ResourceSeam::IsStandIn());
    EXPECT_TRUE(SceneSeam::IsStandIn());
}

// What a later library registers for its own types: a row per resource
// type (handle mixer) and per value type, built at once, as often as the
// registration runs, also after the reflection shutdown.
TEST_F(AnimatedValueRegistrationTest, ALaterLibrarysRowsBuildTheirTypesOnEveryRegistration)
{
    // The handle row accounts for Skeleton and Handle<Skeleton>, the value row for the three
    // Vector3 forms. The array is static, so the rows stay valid after the call returns.
    static constexpr AnimatedValueTypeRow kRows[] = {HandleMixerRow<Skeleton>(), AnimatedValueRow<Vector3>()};
    for (int pass = 0; pass < 2; ++pass) {
        // Shows that the type is absent at the start of each pass, so finding it later is the work
        // of the rows. They are then registered twice to show that a repeat does no harm.
        EXPECT_EQ(MetaClassDescription::FindByTypeName(String("KeyframedValue<Vector3>")), nullptr) << pass;
        RegisterAnimatedValueRows(kRows);
        RegisterAnimatedValueRows(kRows);
        for (const char* name : {"KeyframedValue<Vector3>", "CompressedKeys<Vector3>", "SingleValue<Vector3>",
                                 "Skeleton", "Handle<Skeleton>"})
            EXPECT_NE(MetaClassDescription::FindByTypeName(String(name)), nullptr) << name << ", pass " << pass;
        MetaClassDescription* handle = GetMetaClassDescription<Handle<Skeleton>>();
        EXPECT_NE(handle->GetOperation(eMetaOpCreateAnimationMixer), nullptr) << pass;
        EXPECT_NE(handle->GetOperation(eMetaOpCreateComputedValue), nullptr) << pass;
        MetaClassDescription::ShutdownAll();
        RegisterEngineTypes<EngineLibrary::eMeta>();
    }
}

TEST_F(AnimatedValueRegistrationTest, InstallRegistersThePoseAndVertexKeyClasses)
{
    EngineInstallWithTypes<EngineLibrary::eAnimValues> engine;
    for (const char* name : {"SkeletonPose", "SkeletonPoseValue", "CompressedVertexPositionKeys",
                             "CompressedVertexNormalKeys", "KeyframedValue<Polar>"})
        EXPECT_NE(MetaClassDescription::FindByTypeName(String(name)), nullptr) << name;
    // The described size is that of one pointer and not sizeof(SkeletonPose), which is larger, as
    // the class holds separate pointers for its transforms, additive transforms and contributions.
    EXPECT_EQ(GetMetaClassDescription<SkeletonPose>()->mSize, sizeof(void*));
}
