/*
 * Pins down what the animated-value base class and its reflection data promise to the classes
 * built on them. A minimal subclass shows the answers a value gives when it overrides nothing
 * optional, and keyframed curves show the base working as one part of a larger object. The later
 * tests walk the descriptions themselves: type names, member lists, flags, operations and
 * base-class offsets. Because animation data is stored by these names and members, a failure there
 * can mean a changed format and not just a changed class.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animvalues/AnimationValueSerializeContext.h"
#include "animvalues/PhonemeKey.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStreamMemory.h"
#include "support/KeyframeTestCurves.h"

using namespace animvalues_test;

namespace {

// The flags a description gives a member (without the mark of a resolved type).
uint32_t MemberFlags(const MetaMemberDescription* member)
{
    // Masking this one bit lets a comparison hold whether or not the member's type has been
    // resolved yet.
    return member->mFlags & ~uint32_t(eMetaMember_TypeResolved);
}

// A value class that overrides only what it must.
class Minimal : public AnimationValueInterfaceBase {
public:
    // The two overrides here are enough to make the class instantiable; every other answer comes
    // from the base.
    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<float>(); }
    void ComputeValue(void*, float, const float*) override {}
};

// Follows the linked list from its head, so comparing the result checks the order of the members
// as well as their names.
std::vector<std::string> MemberNames(MetaClassDescription* type)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    return names;
}

} // namespace

TEST(AnimationValueInterfaceBaseTest, BaseAnswers)
{
    Minimal value;
    // The default range is inverted, with the minimum above the maximum, so code that reads both
    // must not assume min <= max.
    EXPECT_EQ(value.GetMinTime(), 10000.0f);
    EXPECT_EQ(value.GetMaxTime(), 0.0f);
    EXPECT_FALSE(value.IsConstant());
    EXPECT_FALSE(value.IsEmpty());
    EXPECT_EQ(value.GetKeys(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(value.AsMixer(), nullptr);
    EXPECT_EQ(value.AddValue(nullptr, &value, nullptr, 0), nullptr);
    EXPECT_FALSE(value.RemoveValue(nullptr));
    // Minimal has no description of its own and does not override this method, so it reports the
    // base's.
    EXPECT_EQ(value.GetMetaClassDescription(), GetMetaClassDescription<AnimationValueInterfaceBase>());
    EXPECT_EQ(value.GetObjectAddress(), &value);
}

TEST(AnimationValueInterfaceBaseTest, CollectValueNames)
{
    // Two values share a name and a third is flagged out, so a size of 1 checks both that
    // duplicates merge and that the flag is honoured.
    Minimal a, b, hidden;
    a.mName = Symbol("Head");
    b.mName = Symbol("Head");
    hidden.mName = Symbol("Eyes");
    hidden.mFlags = AnimationValueInterfaceBase::eValue_NotCollected;
    Set<Symbol> names;
    a.CollectValueNames(names);
    b.CollectValueNames(names);
    hidden.CollectValueNames(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.Contains(Symbol("Head")));
}

TEST(AnimationValueInterfaceBaseTest, ValueKindKeepsTheFlagBits)
{
    Minimal value;
    value.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    value.SetValueKind(8);
    // The kind sits in the top byte: 8 << 24 is 0x08000000, and the additive flag adds 0x00010000.
    EXPECT_EQ(value.mFlags, 0x08010000u);
    EXPECT_EQ(value.GetValueKind(), 8);
    // Setting a second kind shows that the old one is cleared first. Merely OR-ing 3 onto 8 would
    // leave 11 in the top byte.
    value.SetValueKind(3);
    EXPECT_EQ(value.GetValueKind(), 3);
    EXPECT_EQ(value.mFlags, 0x03010000u);
}

TEST(AnimationValueInterfaceBaseTest, DynamicDescriptionFindsTheCompleteObject)
{
    KeyframedValue<float> curve;
    AnimationValueInterfaceBase* animated = &curve;
    // The animated-value part does not start the object.
    ASSERT_NE(static_cast<void*>(animated), static_cast<void*>(&curve));

    // The pointer and the type go in as a matching pair, here the base part and the base's
    // description, and both are rewritten. Passing the curve's own address with the base type
    // would break that pairing.
    void* object = animated;
    MetaClassDescription* type = GetMetaClassDescription<AnimationValueInterfaceBase>();
    type->GetDynamicClassDescription(&object, &type);
    EXPECT_EQ(type, GetMetaClassDescription<KeyframedValue<float>>());
    EXPECT_EQ(object, static_cast<void*>(&curve));

    // Starting from the complete object with its own type, the lookup must leave both unchanged.
    object = &curve;
    type = GetMetaClassDescription<KeyframedValue<float>>();
    type->GetDynamicClassDescription(&object, &type);
    EXPECT_EQ(type, GetMetaClassDescription<KeyframedValue<float>>());
    EXPECT_EQ(object, static_cast<void*>(&curve));

    AnimatedValueInterface<int> plain;
    object = &plain;
    type = GetMetaClassDescription<AnimatedValueInterface<int>>();
    type->GetDynamicClassDescription(&object, &type);
    EXPECT_EQ(type, GetMetaClassDescription<AnimatedValueInterface<int>>());
    EXPECT_EQ(plain.GetValueType(), GetMetaClassDescription<int>());
}

// Serialize runs the complete object's own operation: a keyframed curve
// reached through its animated-value part is written whole.
TEST(AnimationValueInterfaceBaseTest, SerializeGoesThroughTheObjectsDescription)
{
    EngineInstallWithTypes<EngineLibrary::eMeta> engine;
    auto curve = MakeCurve<float>({{0.0f, 1.0f}, {1.0f, 2.0f}});
    AnimationValueInterfaceBase& value = curve;
    MetaStreamMemory written;
    AnimationValueSerializeContext context;
    context.mpStream = &written;
    EXPECT_EQ(value.Serialize(&context, 0), eMetaOp_Succeed);

    // The reference bytes come from running the curve's own description on the complete object,
    // with no base pointer involved. Equal bytes show that the virtual route lost neither the
    // samples nor the address adjustment.
    MetaStreamMemory direct;
    PerformMetaOperation(&curve, GetMetaClassDescription<KeyframedValue<float>>(), nullptr, eMetaOpSerialize, nullptr,
                         &direct);
    EXPECT_EQ(written.GetBytes(), direct.GetBytes());
    // A null context is answered with a failure, not dereferenced.
    EXPECT_EQ(value.Serialize(nullptr, 0), eMetaOp_Fail);
}

TEST(AnimationValueInterfaceBaseTest, ValuesLiveOnTheTrackedHeap)
{
    const int64_t before = Heap::GetAllocatedBytes();
    AnimationValueInterfaceBase* value = new KeyframedValue<Transform>;
    EXPECT_GE(Heap::GetAllocatedBytes() - before, int64_t(sizeof(KeyframedValue<Transform>)));
    // Deleting through the base pointer must return the whole block, although the base part does
    // not start the object. The byte count coming back to its earlier value also shows that no
    // member leaked.
    delete value;
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

// Type names are part of the stored formats: animation files name value
// classes by the Symbol of these texts.
TEST(AnimationValueInterfaceBaseTest, TypeNamesAndSymbols)
{
    struct Row {
        MetaClassDescription* type;
        const char* name;
    };
    const Row rows[] = {
        {GetMetaClassDescription<AnimationValueInterfaceBase>(), "AnimationValueInterfaceBase"},
        {GetMetaClassDescription<AnimatedValueInterface<float>>(), "AnimatedValueInterface<float>"},
        {GetMetaClassDescription<KeyframedValueInterface>(), "KeyframedValueInterface"},
        {GetMetaClassDescription<KeyframedValue<float>>(), "KeyframedValue<float>"},
        {GetMetaClassDescription<KeyframedValue<bool>>(), "KeyframedValue<bool>"},
        {GetMetaClassDescription<KeyframedValue<int>>(), "KeyframedValue<int>"},
        {GetMetaClassDescription<KeyframedValue<Vector3>>(), "KeyframedValue<Vector3>"},
        {GetMetaClassDescription<KeyframedValue<Quaternion>>(), "KeyframedValue<Quaternion>"},
        {GetMetaClassDescription<KeyframedValue<Transform>>(), "KeyframedValue<Transform>"},
        {GetMetaClassDescription<KeyframedValue<PhonemeKey>>(), "KeyframedValue<PhonemeKey>"},
        {GetMetaClassDescription<KeyframedValue<float>::Sample>(), "KeyframedValue<float>::Sample"},
        {GetMetaClassDescription<DCArray<KeyframedValue<Transform>::Sample>>(),
         "DCArray<KeyframedValue<Transform>::Sample>"},
        {GetMetaClassDescription<PhonemeKey>(), "PhonemeKey"},
        {GetMetaClassDescription<EnumeTangentModes>(), "EnumeTangentModes"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(row.type->mTypeName, row.name);
        // The symbol is compared separately from the text, because a description could carry the
        // right name and still be looked up under a different hash.
        EXPECT_EQ(row.type->mTypeSymbol, Symbol(row.name)) << row.name;
    }
}

TEST(AnimationValueInterfaceBaseTest, DescriptionsListTheStoredMembers)
{
    using Names = std::vector<std::string>;
    MetaClassDescription* base = GetMetaClassDescription<AnimationValueInterfaceBase>();
    EXPECT_EQ(MemberNames(base), (Names{"mName", "mFlags"}));
    EXPECT_EQ(base->mFirstMember->GetMemberTypeDescription(), GetMetaClassDescription<Symbol>());
    EXPECT_EQ(base->mFirstMember->mNext->GetMemberTypeDescription(), GetMetaClassDescription<int>());
    // The base is abstract, so its description cannot create an instance and answers null.
    EXPECT_EQ(base->New(), nullptr);

    MetaClassDescription* animated = GetMetaClassDescription<AnimatedValueInterface<Vector3>>();
    EXPECT_EQ(MemberNames(animated), (Names{"Baseclass_AnimationValueInterfaceBase"}));
    EXPECT_EQ(MemberFlags(animated->mFirstMember), uint32_t(eMetaMember_BaseClass));
    // No specialised operation is installed at this level; the keyframed curves checked below add
    // their own serializer.
    EXPECT_EQ(animated->mFirstOperation, nullptr);

    EXPECT_EQ(GetMetaClassDescription<KeyframedValueInterface>()->mFlags & eMetaClass_NotSerialized,
              uint32_t(eMetaClass_NotSerialized));

    // The first member's name is the same literal for every value type.
    for (MetaClassDescription* curve :
         {GetMetaClassDescription<KeyframedValue<float>>(), GetMetaClassDescription<KeyframedValue<Transform>>()}) {
        EXPECT_EQ(MemberNames(curve), (Names{"Baseclass_AnimatedValueInterface<T>", "Baseclass_KeyframedValueInterface",
                                             "mMinVal", "mMaxVal", "mSamples"}));
        EXPECT_EQ(MemberFlags(curve->mFirstMember), uint32_t(eMetaMember_BaseClass));
        // The initialised mark is masked out, so this says that a curve's description carries no
        // other flag.
        EXPECT_EQ(curve->mFlags & ~uint32_t(eMetaClass_Initialized), 0u);
        ASSERT_NE(curve->mFirstOperation, nullptr);
        EXPECT_EQ(curve->mFirstOperation->mId, eMetaOpSerialize);
        EXPECT_EQ(curve->mFirstOperation->mNext, nullptr);
    }

    // The base members lead to the parts where they are.
    KeyframedValue<Transform> object;
    MetaClassDescription* curveType = GetMetaClassDescription<KeyframedValue<Transform>>();
    // The base is two levels up, reached through AnimatedValueInterface, so the cast has to add up
    // the offsets along the way. The static_cast gives the address the compiler uses for the same
    // step.
    EXPECT_EQ(curveType->CastToBaseClass(&object, base), static_cast<AnimationValueInterfaceBase*>(&object));
    EXPECT_EQ(curveType->CastToBaseClass(&object, GetMetaClassDescription<KeyframedValueInterface>()),
              static_cast<KeyframedValueInterface*>(&object));
    // The offset is measured on a real object, since offsetof is not guaranteed for a class with
    // virtual functions and several bases.
    EXPECT_EQ(curveType->FindMember(String("mSamples"))->mOffset,
              uint32_t(reinterpret_cast<char*>(&object.mSamples) - reinterpret_cast<char*>(&object)));

    MetaClassDescription* sample = GetMetaClassDescription<KeyframedValue<Quaternion>::Sample>();
    EXPECT_EQ(MemberNames(sample),
              (Names{"mTime", "mbInterpolateToNextKey", "mTangentMode", "mValue", "mRecipTimeToNextSample"}));
    MetaMemberDescription* mode = sample->FindMember(String("mTangentMode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(MemberFlags(mode), uint32_t(eMetaMember_EnumValues));
    std::vector<std::string> enumerators;
    // Each entry is written as name=value in list order, which runs from 4 down to 0, so the
    // comparison fixes names, numbers and order together.
    for (MetaEnumDescription* e = mode->GetEnumValues(); e; e = e->mNext)
        enumerators.push_back(std::string(e->mName) + "=" + std::to_string(e->mValue));
    EXPECT_EQ(enumerators, (Names{"eTangentFlat=4", "eTangentSmooth=3", "eTangentKnot=2", "eTangentStepped=1",
                                  "eTangentUnknown=0"}));
    EXPECT_EQ(MemberFlags(sample->FindMember(String("mRecipTimeToNextSample"))), 0x21u);
    EXPECT_EQ(sample->FindMember(String("mValue"))->GetMemberTypeDescription(), GetMetaClassDescription<Quaternion>());

    // A key made through the description is the default key.
    auto* key = static_cast<KeyframedValue<Quaternion>::Sample*>(sample->New());
    ASSERT_NE(key, nullptr);
    // A default key starts with a reciprocal of 1, not 0, and with the identity rotation as its
    // value.
    EXPECT_EQ(key->mRecipTimeToNextSample, 1.0f);
    EXPECT_EQ(key->mValue, Quaternion::Identity);
    sample->Delete(key);
}
