/*
 * Checks the version fingerprint a type description gets from its serialized layout: a CRC32 over
 * a marker for blocked types, then each serialized member's name and its type's fingerprint. The
 * local types describe themselves through DescribeMetaClass, and Fingerprint reduces the resulting
 * description to one number. Some tests compare that number with quoted constants, others rebuild
 * the byte string by hand and checksum it. Because a member contributes its type's fingerprint, a
 * change in an inner type shows in the types that hold it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/checksum/CRC32.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/SerializedVersionInfo.h"
#include "MetaTestTypes.h"

namespace {

uint32_t Fingerprint(MetaClassDescription* d)
{
    return MetaClassDescription::GetSerializedVersionInfo(d)->mVersionCrc;
}

// A type that holds a Vec3Like: its fingerprint covers the member type's.
struct Holder {
    meta_test::Vec3Like v;
    static const char* GetMetaTypeName() { return "MetaTest::Holder"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Static because AddMember is given its address, and the description still refers to the
        // member after this function returns.
        static MetaMemberDescription sV;
        d->AddMember(&sV, "v", 0, 0, &GetMetaClassDescription<meta_test::Vec3Like>);
        return d;
    }
};

struct NotSerialized {
    static const char* GetMetaTypeName() { return "MetaTest::NotSerialized"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Or-ed in, so that flags the description already carries stay set.
        d->mFlags |= eMetaClass_NotSerialized;
        return d;
    }
};

struct WithUnserializedType {
    int a = 0;
    NotSerialized n;
    static const char* GetMetaTypeName() { return "MetaTest::WithUnserializedType"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sN;
        d->AddMember(&sA, "a", 0, 0, &GetMetaClassDescription<int>);
        // The 4 places n right behind the four-byte int a.
        d->AddMember(&sN, "n", 4, 0, &GetMetaClassDescription<NotSerialized>);
        return d;
    }
};

// The serialized part of WithUnserializedType under another type name. Equal fingerprints
// therefore show that neither n nor the type's own name enters the CRC.
struct OnlyA {
    int a = 0;
    static const char* GetMetaTypeName() { return "MetaTest::OnlyA"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sA;
        d->AddMember(&sA, "a", 0, 0, &GetMetaClassDescription<int>);
        return d;
    }
};

TEST(SerializedVersionInfoTest, QuotedFingerprints)
{
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<int>()), 0x2144DF1Cu);
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<float>()), 0x2144DF1Cu);
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<bool>()), 0x2144DF1Cu);
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<ULong32>()), 0x2144DF1Cu);
    // A blocked type without members is summed over the marker FF FF FF FF alone.
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<meta_test::EmptyBlocked>()), 0xFFFFFFFFu);
    // Class flags 0x6 and members x, y, z of type float: the vector fingerprint.
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<meta_test::Vec3Like>()), 0xB1586DABu);
}

TEST(SerializedVersionInfoTest, RecordCarriesTheMemberEntries)
{
    MetaClassDescription* d = GetMetaClassDescription<meta_test::Record>();
    SerializedVersionInfo* info = MetaClassDescription::GetSerializedVersionInfo(d);
    EXPECT_EQ(info, MetaClassDescription::GetSerializedVersionInfo(d)); // built once
    EXPECT_EQ(info->mTypeSymbol, d->mTypeSymbol);
    EXPECT_TRUE(info->mbBlocked);
    EXPECT_EQ(info->mSize, d->mSize);
    // Stops the test here on a wrong count, since the lines below index the three entries.
    ASSERT_EQ(info->mMembers.size(), 3u);
    EXPECT_EQ(info->mMembers[0].mName, "a");
    EXPECT_EQ(info->mMembers[0].mTypeName, "int");
    EXPECT_FALSE(info->mMembers[0].mbBlocked);
    EXPECT_EQ(info->mMembers[1].mTypeName, "String");
    EXPECT_TRUE(info->mMembers[1].mbBlocked);
    EXPECT_EQ(info->mMembers[1].mTypeSymbol, Symbol("String"));
    EXPECT_EQ(info->mMembers[2].mVersionCrc, 0x2144DF1Cu);

    // The byte string: FF FF FF FF, "a", fp(int), "s", fp(String), "b", fp(bool), little-endian.
    const uint32_t stringCrc = Fingerprint(GetMetaClassDescription<String>());
    EXPECT_EQ(stringCrc, 0xFFFFFFFFu); // String: blocked, no members
    std::string bytes("\xFF\xFF\xFF\xFF", 4);
    auto append = [&bytes](const char* name, uint32_t fp) {
        // Appended without a terminating zero, so the fingerprint follows the name's last letter
        // directly.
        bytes += name;
        // Low byte first: 0x2144DF1C is appended as 1C DF 44 21.
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(fp >> (8 * i));
    };
    append("a", 0x2144DF1Cu);
    append("s", stringCrc);
    append("b", 0x2144DF1Cu);
    // Nineteen bytes in all: four marker bytes, then three members of one letter and four
    // fingerprint bytes each.
    EXPECT_EQ(info->mVersionCrc, CRC32(0, bytes.data(), bytes.size()));
}

TEST(SerializedVersionInfoTest, MemberNameOrTypeChangesTheFingerprint)
{
    const uint32_t record = Fingerprint(GetMetaClassDescription<meta_test::Record>());
    EXPECT_NE(record, Fingerprint(GetMetaClassDescription<meta_test::RecordRenamed>()));
    EXPECT_NE(record, Fingerprint(GetMetaClassDescription<meta_test::RecordRetyped>()));
    // Only member types with another fingerprint count: the number types all share one.
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<int>()), Fingerprint(GetMetaClassDescription<unsigned int>()));
    // Member flag 0x2 does not reach the CRC; a member marked not serialized leaves no trace.
    EXPECT_EQ(record, Fingerprint(GetMetaClassDescription<meta_test::RecordFlagged>()));
    EXPECT_EQ(MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<meta_test::RecordFlagged>())
                  ->mMembers.size(),
              3u);
}

TEST(SerializedVersionInfoTest, ContainingTypesFollowTheirMembersFingerprints)
{
    std::string bytes("\xFF\xFF\xFF\xFF", 4);
    bytes += "v";
    // The Vec3Like value quoted in the first test. It goes in as AB 6D 58 B1, so the checksum
    // covers nine bytes and sees x, y and z just through this number.
    const uint32_t inner = 0xB1586DABu;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(inner >> (8 * i));
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<Holder>()), CRC32(0, bytes.data(), bytes.size()));
}

TEST(SerializedVersionInfoTest, NotSerializedTypesHaveAnEmptyRecordAndLeaveNoTrace)
{
    SerializedVersionInfo* info =
        MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<NotSerialized>());
    // Such a type still yields a record that can be read, but with checksum 0 and a default
    // symbol, unlike the 0xFFFFFFFF of a blocked type without members.
    EXPECT_EQ(info->mVersionCrc, 0u);
    EXPECT_EQ(info->mTypeSymbol, Symbol());
    EXPECT_EQ(Fingerprint(GetMetaClassDescription<WithUnserializedType>()),
              Fingerprint(GetMetaClassDescription<OnlyA>()));
}

} // namespace
