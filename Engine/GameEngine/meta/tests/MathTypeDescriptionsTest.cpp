/*
 * Checks the descriptions of the vector, rotation, colour, transform and rectangle types, along
 * with the flags of the scalars and small values. Tables compare names, flags and members with
 * fixed expectations, and version fingerprints are compared with a known number or one built by
 * hand. The later tests send real values through the text, equivalence and serialize operations
 * and read a rectangle through its member offsets. A changed flag, member name or member order
 * shows up here before it reaches stored data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/checksum/CRC32.h"
#include "core/text/DebugString.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "meta/TRange.h"

namespace {

// Every test starts from registered types, which the lookup by symbol relies on.
class MathTypeDescriptionsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
};

// Gives each member as "name:type" in list order, so one vector comparison checks names, types and
// order together.
std::vector<std::string> MemberNames(MetaClassDescription* d)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mFirstMember; m; m = m->mNext)
        names.push_back(std::string(m->mName) + ":" + m->GetMemberTypeDescription()->GetTypeName().c_str());
    return names;
}

TEST_F(MathTypeDescriptionsTest, NamesFlagsAndMembers)
{
    struct Row {
        MetaClassDescription* d;
        const char* name;
        uint32_t flags;
        std::vector<std::string> members;
    };
    // Polar and Transform have flags 0x0 and so lack the 0x2 bit that the flat vectors and
    // rectangles carry.
    const Row rows[] = {
        {GetMetaClassDescription<Vector2>(), "Vector2", 0x6, {"x:float", "y:float"}},
        {GetMetaClassDescription<Vector3>(), "Vector3", 0x6, {"x:float", "y:float", "z:float"}},
        {GetMetaClassDescription<Quaternion>(), "Quaternion", 0x6, {"x:float", "y:float", "z:float", "w:float"}},
        {GetMetaClassDescription<Polar>(), "Polar", 0x0, {"mR:float", "mTheta:float", "mPhi:float"}},
        {GetMetaClassDescription<Color>(), "Color", 0x6, {"r:float", "g:float", "b:float", "a:float"}},
        {GetMetaClassDescription<Transform>(), "Transform", 0x0, {"mRot:Quaternion", "mTrans:Vector3"}},
        {GetMetaClassDescription<Rect>(), "Rect", 0x2, {"left:long", "right:long", "top:long", "bottom:long"}},
        {GetMetaClassDescription<TRect<float>>(),
         "TRect<float>",
         0x2,
         {"left:float", "right:float", "top:float", "bottom:float"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(std::string(row.d->GetTypeName().c_str()), row.name);
        // The initialized bit is set by the getter and says nothing about the type, so it is left
        // out of the comparison.
        EXPECT_EQ(row.d->mFlags & ~eMetaClass_Initialized, row.flags) << row.name;
        EXPECT_EQ(MemberNames(row.d), row.members) << row.name;
        // The lookup must return the very same description, which shows that the type is
        // registered under its cleaned name.
        EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(row.name)), row.d);
    }
    // The vector fingerprint over "x", "y", "z" of float.
    EXPECT_EQ(MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<Vector3>())->mVersionCrc,
              0xB1586DABu);
}

// The scalars and small values carry the flags the registration gives them:
// 0x2 (no size block) is what decides a member's framing and its fingerprint.
TEST_F(MathTypeDescriptionsTest, ScalarAndValueClassFlags)
{
    const struct {
        MetaClassDescription* d;
        uint32_t flags;
    } rows[] = {
        {GetMetaClassDescription<float>(), 0x6},         {GetMetaClassDescription<double>(), 0x6},
        {GetMetaClassDescription<int>(), 0x6},           {GetMetaClassDescription<unsigned int>(), 0x6},
        {GetMetaClassDescription<Long32>(), 0x6},        {GetMetaClassDescription<ULong32>(), 0x6},
        {GetMetaClassDescription<short>(), 0x6},         {GetMetaClassDescription<unsigned short>(), 0x6},
        {GetMetaClassDescription<bool>(), 0x6},          {GetMetaClassDescription<char>(), 0x6},
        {GetMetaClassDescription<unsigned char>(), 0x6}, {GetMetaClassDescription<uint64_t>(), 0x6},
        {GetMetaClassDescription<Vector3>(), 0x6},       {GetMetaClassDescription<Quaternion>(), 0x6},
        {GetMetaClassDescription<Color>(), 0x6},         {GetMetaClassDescription<String>(), 0x4},
        {GetMetaClassDescription<DebugString>(), 0x0},   {GetMetaClassDescription<Transform>(), 0x0},
        {GetMetaClassDescription<Polar>(), 0x0},         {GetMetaClassDescription<Rect>(), 0x2},
        {GetMetaClassDescription<Symbol>(), 0x400002},   {GetMetaClassDescription<TRange<float>>(), 0x6},
        {GetMetaClassDescription<Vector2>(), 0x6},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.d->mFlags & ~eMetaClass_Initialized, row.flags) << row.d->GetTypeName().c_str();

    // Colour: 00 00 00 00 (no block), then "r", "g", "b", "a", each with the
    // float fingerprint 1C DF 44 21.
    std::string bytes(4, '\0');
    for (const char* name : {"r", "g", "b", "a"})
        bytes += std::string(name) + std::string("\x1C\xDF\x44\x21", 4);
    // The checksum starts from 0 and runs over the whole buffer at once, so the order of the
    // members is part of the result.
    EXPECT_EQ(MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<Color>())->mVersionCrc,
              CRC32(0, bytes.data(), bytes.size()));
}

TEST_F(MathTypeDescriptionsTest, VectorOperationsGoThroughTheMathTypes)
{
    MetaClassDescription* d = GetMetaClassDescription<Vector3>();
    Vector3 v(1.0f, 2.5f, -3.0f);
    String text;
    PerformMetaOperation(&v, d, nullptr, eMetaOpToString, MetaOperation_ToString, &text);
    EXPECT_EQ(text, "1.000000,2.500000,-3.000000");

    Vector3 parsed;
    // One component is missing: the last number read fills the rest, so "1,2" gives 1, 2, 2.
    String in("1,2");
    PerformMetaOperation(&parsed, d, nullptr, eMetaOpFromString, MetaOperation_FromString, &in);
    EXPECT_EQ(parsed, Vector3(1.0f, 2.0f, 2.0f));

    EquivalenceRequest request;
    // The y values differ by about 0.00001, which the vector comparison accepts as equal.
    Vector3 near(1.0f, 2.5f + 1e-5f, -3.0f);
    request.mpOther = &near;
    PerformMetaOperation(&v, d, nullptr, eMetaOpEquivalence, MetaOperation_Equivalence, &request);
    EXPECT_TRUE(request.mbEqual);

    MetaStreamMemory out;
    PerformMetaOperation(&v, d, nullptr, eMetaOpSerialize, nullptr, &out);
    // The three floats with the lowest byte first: 0x3F800000 is 1, 0x40200000 is 2.5 and
    // 0xC0400000 is -3. No size or name precedes them.
    const std::vector<uint8_t> bytes = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0x40, 0xC0};
    EXPECT_EQ(out.GetBytes(), bytes);
    MetaStreamMemory back(bytes.data(), bytes.size());
    Vector3 read;
    PerformMetaOperation(&read, d, nullptr, eMetaOpSerialize, nullptr, &back);
    EXPECT_EQ(read, v);

    // 1.0000001f rounds to the next float above 1. Even that smallest step makes quaternions
    // unequal, where the vector comparison allowed a larger one.
    Quaternion one(0, 0, 0, 1), almost(0, 0, 0, 1.0000001f);
    request.mpOther = &almost;
    PerformMetaOperation(&one, GetMetaClassDescription<Quaternion>(), nullptr, eMetaOpEquivalence,
                         MetaOperation_Equivalence, &request);
    EXPECT_FALSE(request.mbEqual);

    // New runs the constructor, so a fresh quaternion is the identity and not all zeros.
    auto* q = static_cast<Quaternion*>(GetMetaClassDescription<Quaternion>()->New());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(*q, Quaternion(0, 0, 0, 1));
    // What New returned goes back through Delete of the same description.
    GetMetaClassDescription<Quaternion>()->Delete(q);
}

TEST_F(MathTypeDescriptionsTest, RectMembersAreLongsInReflectedOrder)
{
    // The fields get distinct values, so a swapped offset cannot go unnoticed.
    Rect r;
    r.left = 1;
    r.top = 2;
    r.right = 3;
    r.bottom = -4;
    std::vector<int32_t> values;
    for (MetaMemberDescription* m = GetMetaClassDescription<Rect>()->mFirstMember; m; m = m->mNext)
        values.push_back(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&r) + m->mOffset));
    // The reflected order is left, right, top, bottom, so 3 from right comes before 2 from top.
    EXPECT_EQ(values, (std::vector<int32_t>{1, 3, 2, -4}));
}

} // namespace
