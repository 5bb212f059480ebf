/*
 * Checks animated values that hold one value and no keys: what they yield when sampled, what they
 * start as, and the bytes they are stored in. Sampling goes through Sample, which gives
 * ComputeValue a fresh output record, so a field the value leaves alone shows that record's
 * default. Storage goes through Serialize and a memory stream, with Put and PackedCode building
 * the input bytes by hand. The fixture registers the meta types first, because the descriptions
 * looked up by the tests depend on that registration.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "animvalues/PhonemeKey.h"
#include "animvalues/singles/SingleContributionValue.h"
#include "animvalues/singles/SingleQuaternionValue.h"
#include "animvalues/singles/SingleVector3Value.h"
#include "core/math/CompressedQuaternion.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStreamMemory.h"
#include "meta/ScriptEnum.h"
#include "meta/SerializedVersionInfo.h"
#include "meta/VertexSampleDescriptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SingleValueTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so the registration is requested repeatedly in one
    // process and has to tolerate that.
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
};

// Appends the object bytes of value in the machine's own order. Callers spell out V, as in
// Put<uint32_t>, so that the width in the stream does not hang on the type of a literal. Fit for
// plain number types only, since a pointer or container would be copied as its representation.
template <class V>
void Put(Bytes& out, V value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(value));
}

// One call serves both directions: a stream built empty collects bytes, one built over bytes
// supplies them. The description comes from the static type C, so a value passed by a base
// reference would be stored in the base's form.
template <class C>
MetaOpResult Serialize(C& value, MetaStream& stream)
{
    return PerformMetaOperation(&value, GetMetaClassDescription<C>(), nullptr, eMetaOpSerialize, nullptr, &stream);
}

// The contribution goes in by address, as ComputeValue takes a pointer to it; the local copy
// outlives the call.
template <class C>
ComputedValue<typename C::ValueType> Sample(C& value, float time, float contribution)
{
    ComputedValue<typename C::ValueType> out;
    value.ComputeValue(&out, time, &contribution);
    return out;
}

// The fields are not masked, so x, y and z must stay within 0 to 1023: an x of 1024 would set the
// lowest bit of y. PackedCode(0, 1023, 0, 0) gives 0x000FFC00.
uint32_t PackedCode(uint32_t x, uint32_t y, uint32_t z, uint32_t scaleIndex)
{
    return x | (y << 10) | (z << 20) | (scaleIndex << 30);
}

} // namespace

TEST_F(SingleValueTest, SamplesItsValueAtEveryTime)
{
    SingleValue<Transform> camera;
    camera.SetValue(Transform(Quaternion(Vector3::Up, 1.0f), Vector3(1, 2, 3)));
    for (float time : {-5.0f, 0.0f, 1e6f}) {
        const ComputedValue<Transform> out = Sample(camera, time, 0.25f);
        EXPECT_EQ(out.mValue, camera.mValue);
        EXPECT_EQ(out.mContribution, 0.25f);
        EXPECT_EQ(out.mRotationContribution, 0.25f);
    }
    EXPECT_TRUE(camera.IsConstant());
    EXPECT_FALSE(camera.IsEmpty());
    // With no keys the range is inverted, the minimum above the maximum. Code that takes max minus
    // min as a length gets -10000 here, although IsEmpty is false.
    EXPECT_EQ(camera.GetMinTime(), 10000.0f);
    EXPECT_EQ(camera.GetMaxTime(), 0.0f);
    EXPECT_EQ(camera.GetKeys(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(camera.GetValueType(), GetMetaClassDescription<Transform>());
}

// The scalars start at 0 (the constructors of old left them unset); the
// others at their animation defaults.
TEST_F(SingleValueTest, NewValuesHoldDefinedDefaults)
{
    EXPECT_EQ(SingleValue<float>().mValue, 0.0f);
    EXPECT_EQ(SingleValue<int>().mValue, 0);
    EXPECT_EQ(SingleValue<bool>().mValue, false);
    EXPECT_EQ(SingleContributionValue<float>().mValue, 0.0f);
    EXPECT_EQ(SingleContributionValue<float>().mContributionScale, 1.0f);
    EXPECT_EQ(SingleValue<Quaternion>().mValue, Quaternion::Identity);
    EXPECT_EQ(SingleValue<Color>().mValue, Color(0, 0, 0, 1));
    EXPECT_EQ(SingleValue<Polar>().mValue.mR, 1.0f);
    EXPECT_TRUE(PhonemeKey::Equivalent(SingleValue<PhonemeKey>().mValue, PhonemeKey::kDefault));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_FALSE((SingleValue<Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>>().mValue.HasData()));
}

// Floats, vectors, rotations and transforms scale an additive value below a
// contribution of 0.99999; every other type stores it as it is.
TEST_F(SingleValueTest, AdditiveValuesScaleOnlyForTheNumericTypes)
{
    SingleValue<Vector3> vector;
    vector.mValue = Vector3(2, 4, 6);
    vector.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    // An additive value goes to mAdditiveValue only: (2, 4, 6) at 0.5 gives (1, 2, 3), while
    // mValue and mContribution keep the fresh record's defaults.
    const ComputedValue<Vector3> half = Sample(vector, 0.0f, 0.5f);
    EXPECT_EQ(half.mAdditiveValue, Vector3(1, 2, 3));
    EXPECT_EQ(half.mContribution, 0.0f);
    EXPECT_EQ(half.mValue, Vector3());
    EXPECT_EQ(Sample(vector, 0.0f, 1.0f).mAdditiveValue, Vector3(2, 4, 6));

    SingleValue<Quaternion> rotation;
    rotation.mValue = Quaternion(Vector3::Up, 1.0f);
    rotation.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    // A rotation is scaled by a slerp from the identity, not by multiplying its four numbers,
    // which would not leave a unit quaternion.
    Quaternion halfway;
    Quaternion::Slerp(halfway, Quaternion::Identity, rotation.mValue, 0.5f);
    EXPECT_EQ(Sample(rotation, 0.0f, 0.5f).mAdditiveValue, halfway);

    SingleValue<Color> colour;
    colour.mValue = Color(1, 1, 1, 1);
    colour.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    EXPECT_EQ(Sample(colour, 0.0f, 0.5f).mAdditiveValue, Color(1, 1, 1, 1));
    SingleValue<int> count;
    count.mValue = 7;
    count.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    EXPECT_EQ(Sample(count, 0.0f, 0.5f).mAdditiveValue, 7);
    SingleValue<bool> flag;
    flag.mValue = true;
    flag.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    EXPECT_TRUE(Sample(flag, 0.0f, 0.1f).mAdditiveValue);
}

TEST_F(SingleValueTest, ContributionScaleMultipliesTheCallersContribution)
{
    SingleContributionValue<float> fieldOfView;
    fieldOfView.mValue = 60.0f;
    fieldOfView.mContributionScale = 0.5f;
    const ComputedValue<float> out = Sample(fieldOfView, 0.0f, 0.5f);
    EXPECT_EQ(out.mValue, 60.0f);
    EXPECT_EQ(out.mContribution, 0.25f);
    fieldOfView.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    // The scale joins the contribution before the additive value is scaled: 0.5 * 0.5 = 0.25, and
    // 60 * 0.25 = 15.
    EXPECT_EQ(Sample(fieldOfView, 0.0f, 0.5f).mAdditiveValue, 15.0f);
    fieldOfView.mContributionScale = 0.0f;
    fieldOfView.mFlags = 0;
    EXPECT_EQ(Sample(fieldOfView, 0.0f, 1.0f).mContribution, 0.0f);
    EXPECT_EQ(fieldOfView.GetValueType(), GetMetaClassDescription<float>());
}

// The stored value alone, in the value type's form: a bool is one byte.
TEST_F(SingleValueTest, SerializesOnlyTheValue)
{
    SingleValue<bool> flag;
    // The name and flags are set away from their defaults so that, if they reached the stream, the
    // single expected byte would not match.
    flag.mName = Symbol("x");
    flag.mFlags = 0x10000;
    flag.mValue = true;
    MetaStreamMemory out;
    EXPECT_EQ(Serialize(flag, out), eMetaOp_Succeed);
    EXPECT_EQ(out.GetBytes(), Bytes{'1'});

    SingleValue<String> text;
    // Seven bytes: a four-byte length of 3, low byte first, then the three characters.
    MetaStreamMemory in(Bytes{3, 0, 0, 0, 'a', 'b', 'c'}.data(), 7);
    EXPECT_EQ(Serialize(text, in), eMetaOp_Succeed);
    EXPECT_EQ(text.mValue, "abc");
}

// Three 10-bit fields over -s .. s with s from bits 30-31 (1.0, 1.5, 2.0,
// 0.0); 0xFFFFFFFF escapes to the full vector.
TEST_F(SingleValueTest, PackedVectorCodes)
{
    struct Case {
        uint32_t code;
        Vector3 expected;
    };
    // In the last case 341 and 682 are one and two thirds of 1023, giving about -1/3 and 1/3. 512
    // gives 1/1023 rather than 0, as 1023 steps have no middle code.
    const Case cases[] = {
        {PackedCode(0, 1023, 0, 0), Vector3(-1, 1, -1)},
        {PackedCode(1023, 0, 1023, 2), Vector3(2, -2, 2)},
        {PackedCode(0, 1023, 0, 1), Vector3(-1.5f, 1.5f, -1.5f)},
        {PackedCode(1023, 1023, 1023, 3), Vector3(0, 0, 0)}, // scale index 3: the zero vector
        {PackedCode(341, 682, 512, 0),
         Vector3(-1.0f + 2.0f * 341.0f / 1023.0f, -1.0f + 2.0f * 682.0f / 1023.0f, -1.0f + 2.0f * 512.0f / 1023.0f)},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        Put<uint32_t>(bytes, c.code);
        SingleVector3Value value;
        MetaStreamMemory in(bytes.data(), bytes.size());
        EXPECT_EQ(Serialize(value, in), eMetaOp_Succeed);
        EXPECT_EQ(value.mValue, c.expected) << std::hex << c.code;
        // Without the escape only the four code bytes are consumed.
        EXPECT_EQ(in.GetRemaining(), 0u);
    }

    Bytes full;
    Put<uint32_t>(full, 0xFFFFFFFFu);
    for (float f : {1.5f, -7.0f, 1e6f})
        Put<float>(full, f);
    SingleVector3Value value;
    MetaStreamMemory in(full.data(), full.size());
    EXPECT_EQ(Serialize(value, in), eMetaOp_Succeed);
    EXPECT_EQ(value.mValue, Vector3(1.5f, -7.0f, 1e6f));

    // Written in the full form, which reads back to the same vector.
    MetaStreamMemory out;
    EXPECT_EQ(Serialize(value, out), eMetaOp_Succeed);
    EXPECT_EQ(out.GetBytes(), full);
    EXPECT_EQ(value.GetMetaClassDescription()->GetTypeName(), "SingleVector3Value");
}

TEST_F(SingleValueTest, PackedRotationCodes)
{
    SingleQuaternionValue value;
    value.mValue = Quaternion(Vector3(1, 2, 3).Normalized(), 0.8f);
    MetaStreamMemory out;
    EXPECT_EQ(Serialize(value, out), eMetaOp_Succeed);
    ASSERT_EQ(out.GetBytes().size(), 4u);
    uint32_t code;
    std::memcpy(&code, out.GetBytes().data(), 4);
    // Packing into four bytes loses precision, so the value read back is compared with the decoded
    // code, and with the original only by a dot product near 1.
    Quaternion expected;
    CompressedQuaternion::Decode(expected, code);

    SingleQuaternionValue read;
    MetaStreamMemory in(out.GetBytes().data(), 4);
    EXPECT_EQ(Serialize(read, in), eMetaOp_Succeed);
    EXPECT_EQ(read.mValue, expected);
    EXPECT_NEAR(read.mValue.Dot(value.mValue), 1.0f, 1e-4f);

    // A code whose w field is 0 is the identity.
    SingleQuaternionValue identity;
    // Starts away from the identity, which is the default, so the check shows that the read
    // replaced it.
    identity.mValue = Quaternion(1, 0, 0, 0);
    MetaStreamMemory zero(Bytes{0, 0, 0, 0}.data(), 4);
    EXPECT_EQ(Serialize(identity, zero), eMetaOp_Succeed);
    EXPECT_EQ(identity.mValue, Quaternion::Identity);
}

// The edge codes of the packed vector, read through the operation the
// registration installs on the description.
TEST_F(SingleValueTest, PackedVectorEdgeCodes)
{
    MetaOperation serialize = GetMetaClassDescription<SingleVector3Value>()->GetOperation(eMetaOpSerialize);
    ASSERT_NE(serialize, nullptr);
    struct Case {
        uint32_t code;
        Vector3 expected;
    };
    // 0xC0123456 has scale index 3, so its low 30 bits do not matter. 0xFFFFFFFE is one below the
    // escape and still an ordinary code with that index. 0xBFFFFFFF has index 2 and full fields,
    // hence 2 in each component.
    const Case cases[] = {
        {0x00000000u, Vector3(-1, -1, -1)}, {0x3FFFFFFFu, Vector3(1, 1, 1)}, {0xC0000000u, Vector3(0, 0, 0)},
        {0xC0123456u, Vector3(0, 0, 0)},    {0xFFFFFFFEu, Vector3(0, 0, 0)}, {0xBFFFFFFFu, Vector3(2, 2, 2)},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        Put<uint32_t>(bytes, c.code);
        SingleVector3Value value;
        // No packed code reaches 9, as the largest scale is 2, so a vector left unwritten would
        // show.
        value.mValue = Vector3(9, 9, 9);
        MetaStreamMemory in(bytes.data(), bytes.size());
        EXPECT_EQ(serialize(&value, GetMetaClassDescription<SingleVector3Value>(), nullptr, &in), eMetaOp_Succeed);
        EXPECT_EQ(value.mValue, c.expected) << std::hex << c.code;
    }
    EXPECT_NE(GetMetaClassDescription<SingleQuaternionValue>()->GetOperation(eMetaOpSerialize), nullptr);
}

// The contribution value has no form of its own: the member-wise default
// stores its base part, its name and flags.
TEST_F(SingleValueTest, DescriptionsOfTheFamily)
{
    EXPECT_EQ(GetMetaClassDescription<SingleValue<Vector3>>()->GetTypeName(), "SingleValue<Vector3>");
    EXPECT_EQ(GetMetaClassDescription<SingleValue<ScriptEnum>>()->GetTypeName(), "SingleValue<ScriptEnum>");
    EXPECT_EQ(GetMetaClassDescription<SingleContributionValue<float>>()->GetTypeName(),
              "SingleContributionValue<float>");
    EXPECT_EQ(GetMetaClassDescription<SingleQuaternionValue>()->GetTypeName(), "SingleQuaternionValue");
    for (MetaClassDescription* d :
         {GetMetaClassDescription<SingleValue<Polar>>(), GetMetaClassDescription<SingleVector3Value>(),
          GetMetaClassDescription<SingleContributionValue<float>>()}) {
        ASSERT_NE(d->mFirstMember, nullptr);
        EXPECT_STREQ(d->mFirstMember->mName, "Baseclass_AnimationValueInterfaceBase");
        // The base is the sole described member; the value itself is not listed, so a member-wise
        // walk does not reach it.
        EXPECT_EQ(d->mFirstMember->mNext, nullptr);
    }
    EXPECT_EQ(GetMetaClassDescription<SingleContributionValue<float>>()->GetOperation(eMetaOpSerialize), nullptr);

    // New through the description, and the family's dynamic description.
    MetaClassDescription* d = GetMetaClassDescription<SingleVector3Value>();
    void* made = d->mLifecycle->New();
    ASSERT_NE(made, nullptr);
    // The void pointer is cast to the concrete type before the base, so that the compiler can
    // adjust the address if the base part lies elsewhere in the object.
    void* object = static_cast<AnimationValueInterfaceBase*>(static_cast<SingleVector3Value*>(made));
    MetaClassDescription* found = nullptr;
    d->mLifecycle->GetDynamicClassDescription(&object, &found);
    EXPECT_EQ(found, d);
    // Takes the pointer New returned, not the base pointer in object, which need not be the same
    // address.
    d->mLifecycle->Delete(made);
}
