/*
 * Checks how EnumeTangentModes converts to and from text through the meta operations, and how its
 * type description presents it as an enumeration. The conversions are table driven: each case sets
 * mVal, runs one operation through RunOperation, then compares the result code, the output and the
 * console lines caught by ConsoleCapture. A failed conversion has to leave its output alone and
 * print exactly one line, while a successful one prints nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animvalues/keyframes/EnumeTangentModes.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;

namespace {

// The flags a description gives a member (without the mark of a resolved type).
uint32_t MemberFlags(const MetaMemberDescription* member)
{
    // Masked out so that a comparison gives the same answer whether or not the member's type has
    // been resolved yet.
    return member->mFlags & ~uint32_t(eMetaMember_TypeResolved);
}

// userData points to a String: the text to parse for eMetaOpFromString, the text to fill for
// eMetaOpToString.
MetaOpResult RunOperation(EnumeTangentModes& mode, int id, void* userData)
{
    return PerformMetaOperation(&mode, GetMetaClassDescription<EnumeTangentModes>(), nullptr, id, nullptr, userData);
}

} // namespace

TEST(EnumeTangentModesTest, TextConversions)
{
    ConsoleCapture capture;
    struct Case {
        const char* text;
        MetaOpResult result;
        int value; // after FromString, starting from 4
        const char* line;
    };
    // Names have to match whole and in case: a lower-case spelling or a leading space is not
    // found, and mVal keeps its 4.
    const Case fromText[] = {
        {"eTangentUnknown", eMetaOp_Succeed, 0, nullptr},
        {"eTangentStepped", eMetaOp_Succeed, 1, nullptr},
        {"eTangentKnot", eMetaOp_Succeed, 2, nullptr},
        {"eTangentSmooth", eMetaOp_Succeed, 3, nullptr},
        {"eTangentFlat", eMetaOp_Succeed, 4, nullptr},
        {"etangentknot", eMetaOp_Fail, 4,
         "MetaOperation_FromString: EnumeTangentModes - Enum value \"etangentknot\" not found!"},
        {" eTangentKnot", eMetaOp_Fail, 4,
         "MetaOperation_FromString: EnumeTangentModes - Enum value \" eTangentKnot\" not found!"},
        {"", eMetaOp_Fail, 4, "MetaOperation_FromString: EnumeTangentModes - Enum value \"\" not found!"},
    };
    for (const Case& c : fromText) {
        // Captured lines pile up, so each case starts from an empty capture.
        capture.Clear();
        EnumeTangentModes mode;
        mode.mVal = 4;
        String text(c.text);
        EXPECT_EQ(RunOperation(mode, eMetaOpFromString, &text), c.result) << c.text;
        EXPECT_EQ(mode.mVal, c.value) << c.text;
        if (c.line)
            EXPECT_EQ(capture.Lines(), (std::vector<ConsoleLine>{{0, "", c.line}})) << c.text;
        else
            EXPECT_TRUE(capture.Lines().empty()) << c.text;
    }

    struct ToCase {
        int value;
        MetaOpResult result;
        const char* text; // the output, which starts as "unchanged"
        const char* line;
    };
    // 5 and -1 lie just outside the named values 0 to 4. Messages are compared letter for letter,
    // spelling included.
    const ToCase toText[] = {
        {0, eMetaOp_Succeed, "eTangentUnknown", nullptr},
        {3, eMetaOp_Succeed, "eTangentSmooth", nullptr},
        {4, eMetaOp_Succeed, "eTangentFlat", nullptr},
        {5, eMetaOp_Fail, "unchanged", "MetaOperation_Totring: EnumeTangentModes - Value \"5\" not found!"},
        {-1, eMetaOp_Fail, "unchanged", "MetaOperation_Totring: EnumeTangentModes - Value \"-1\" not found!"},
    };
    for (const ToCase& c : toText) {
        capture.Clear();
        EnumeTangentModes mode;
        mode.mVal = c.value;
        String text("unchanged");
        EXPECT_EQ(RunOperation(mode, eMetaOpToString, &text), c.result) << c.value;
        EXPECT_STREQ(text.c_str(), c.text);
        if (c.line)
            EXPECT_EQ(capture.Lines(), (std::vector<ConsoleLine>{{0, "", c.line}})) << c.value;
        else
            EXPECT_TRUE(capture.Lines().empty()) << c.value;
    }
}

TEST(EnumeTangentModesTest, DescribedAsAnEnumerationWrapper)
{
    MetaClassDescription* type = GetMetaClassDescription<EnumeTangentModes>();
    // Both bits of the mask have to be set; other flags are left open.
    EXPECT_EQ(type->mFlags & 0x8008u, 0x8008u);
    ASSERT_NE(type->mFirstMember, nullptr);
    EXPECT_STREQ(type->mFirstMember->mName, "mVal");
    EXPECT_EQ(MemberFlags(type->mFirstMember), uint32_t(eMetaMember_EnumValues));
    // The base class is described as a member of its own after mVal, and its type is marked as not
    // serialized.
    ASSERT_NE(type->mFirstMember->mNext, nullptr);
    EXPECT_STREQ(type->mFirstMember->mNext->mName, "Baseclass_EnumBase");
    EXPECT_TRUE(type->mFirstMember->mNext->GetMemberTypeDescription()->mFlags & eMetaClass_NotSerialized);
}
