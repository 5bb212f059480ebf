/*
 * Checks the line collection of a dialog: how it is laid out for storage, how it hands out ids,
 * and how it is copied. Tests either fill mLines directly, which leaves the key, the id and the
 * next-id counter to the test, or go through AddLine, which takes the next id from the collection
 * itself. LinesOf flattens a collection to plain values so that stored, read and copied forms can
 * be compared in one assertion.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dlg/lines/DlgLineCollection.h"
#include "dlg/tests/DlgTestSupport.h"

namespace dlg_test {
namespace {

class DlgLineCollectionTest : public DlgTest {};

// Each line's key, own id and text reference, in map order.
std::vector<std::pair<int, std::pair<int, uint32_t>>> LinesOf(const DlgLineCollection& lines)
{
    std::vector<std::pair<int, std::pair<int, uint32_t>>> out;
    // The key and the line's own id are both kept, because nothing in the map forces them to
    // agree: the round trip below stores id 70 under key 7.
    for (const auto& [key, line] : lines.mLines)
        out.push_back({key, {line.miUniqueID, uint32_t(line.mLangResProxy.mID)}});
    return out;
}

TEST_F(DlgLineCollectionTest, LinesAreStoredAfterTheGenerator)
{
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgLine>()),
                testing::ElementsAre("Baseclass_UID::Owner", "mLangResProxy"));
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgLineCollection>()),
                testing::ElementsAre("Baseclass_UID::Generator", "mLines"));
    // The first member is the Generator base, so the map is reached one step along the member
    // list.
    MetaMemberDescription* lines = GetMetaClassDescription<DlgLineCollection>()->mFirstMember->mNext;
    EXPECT_EQ(std::string(lines->GetMemberTypeDescription()->GetTypeName().c_str()), "Map<int,DlgLine,less<int>>");

    DlgLine line;
    EXPECT_EQ(line.miUniqueID, -1);
    EXPECT_EQ(uint32_t(line.mLangResProxy.mID), 0u);
    EXPECT_EQ(line.GetMetaClassDescription(), GetMetaClassDescription<DlgLine>());
}

TEST_F(DlgLineCollectionTest, ACollectionRoundTripsInAscendingKeyOrder)
{
    DlgLineCollection lines;
    // Writing to mLines directly bypasses AddLine, so the counter is set by hand. It has to
    // survive the round trip too, or a reloaded collection would hand out ids again from the wrong
    // place.
    lines.miNextUniqueID = 8;
    // Entered out of order, under keys that are not the lines' own ids.
    lines.mLines[7].miUniqueID = 70;
    lines.mLines[7].mLangResProxy = LanguageResProxy(700);
    lines.mLines[3].miUniqueID = 30;
    lines.mLines[3].mLangResProxy = LanguageResProxy(300);
    const std::vector<uint8_t> bytes = Write(lines);

    DlgLineCollection read;
    bool failed = true;
    EXPECT_EQ(Read(read, bytes, &failed), eMetaOp_Succeed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read.miNextUniqueID, 8);
    EXPECT_THAT(LinesOf(read), testing::ElementsAre(testing::Pair(3, testing::Pair(30, 300u)),
                                                    testing::Pair(7, testing::Pair(70, 700u))));
    // The stored form is the same whatever order the lines came in.
    DlgLineCollection ordered;
    ordered.miNextUniqueID = 8;
    // Same lines, entered as 3 then 7 instead of 7 then 3; the bytes can match only if the order
    // of insertion leaves no trace.
    ordered.mLines[3] = lines.mLines[3];
    ordered.mLines[7] = lines.mLines[7];
    EXPECT_EQ(Write(ordered), bytes);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DlgLineCollectionTest, GetLineOfAnAbsentIdIsNullAndAddsNothing)
{
    DlgLineCollection lines;
    DlgLine& first = lines.AddLine();
    EXPECT_EQ(first.miUniqueID, 1);
    // Comparing addresses shows that the lookup returns the stored line itself and not a copy.
    EXPECT_EQ(lines.GetLine(1), &first);
    EXPECT_EQ(lines.GetLine(2), nullptr);
    EXPECT_EQ(lines.GetLine(-1), nullptr);
    EXPECT_EQ(lines.GetNumLines(), 1);
}

TEST_F(DlgLineCollectionTest, ClearStartsTheIdsAgainAtOne)
{
    DlgLineCollection lines;
    lines.AddLine();
    lines.AddLine().mLangResProxy = LanguageResProxy(5);
    // Two lines took ids 1 and 2, so the next is 3. Passing false only looks at the counter: after
    // Clear it answers 1, and the AddLine that follows still receives 1.
    EXPECT_EQ(lines.NextUniqueID(false), 3);
    lines.Clear();
    EXPECT_EQ(lines.GetNumLines(), 0);
    EXPECT_EQ(lines.NextUniqueID(false), 1);
    EXPECT_EQ(lines.AddLine().miUniqueID, 1);
}

TEST_F(DlgLineCollectionTest, CopiesTakeTheNextIdAndEveryLine)
{
    DlgLineCollection source;
    source.AddLine().mLangResProxy = LanguageResProxy(11);
    source.AddLine().mLangResProxy = LanguageResProxy(12);
    MetaClassDescription* type = GetMetaClassDescription<DlgLineCollection>();
    // The copy is built in raw memory through the meta description, the way type-erased code does
    // it, so it must also be destroyed and freed through type->Delete.
    void* memory = Heap::Alloc(type->mSize);
    ASSERT_NE(memory, nullptr);
    type->CopyConstruct(memory, &source);
    auto* copy = static_cast<DlgLineCollection*>(memory);
    // Emptying the source first proves that the copy holds its own lines and its own counter.
    source.Clear();
    EXPECT_EQ(copy->NextUniqueID(false), 3);
    EXPECT_THAT(LinesOf(*copy),
                testing::ElementsAre(testing::Pair(1, testing::Pair(1, 11u)), testing::Pair(2, testing::Pair(2, 12u))));
    type->Delete(copy);

    // A line's copy takes the id and the text; copying itself changes nothing.
    DlgLine line;
    line.miUniqueID = 4;
    line.mLangResProxy = LanguageResProxy(40);
    DlgLine other;
    other = line;
    EXPECT_EQ(other.miUniqueID, 4);
    EXPECT_EQ(uint32_t(other.mLangResProxy.mID), 40u);
    // Going through a reference keeps the self-assignment from being spelled as other = other,
    // which compilers may warn about.
    DlgLine& self = other;
    other = self;
    EXPECT_EQ(other.miUniqueID, 4);
}

} // namespace
} // namespace dlg_test
