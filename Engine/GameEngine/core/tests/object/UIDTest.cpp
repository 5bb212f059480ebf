/*
 * Checks the integer ids that a UID::Generator hands out and that a UID::Owner takes on
 * construction. Ids start at 1 and count up; the flag of NextUniqueID decides whether the id is
 * consumed or just looked at. -1 marks an owner without an id.
 */
#include <gtest/gtest.h>

#include "core/object/UID.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;

TEST(UIDTest, GeneratorCountsUpAndPeekingDoesNotAdvance)
{
    UID::Generator generator;
    EXPECT_EQ(generator.NextUniqueID(true), 1);
    EXPECT_EQ(generator.NextUniqueID(false), 2);
    EXPECT_EQ(generator.NextUniqueID(false), 2);
    EXPECT_EQ(generator.NextUniqueID(true), 2);
    EXPECT_EQ(generator.NextUniqueID(true), 3);
    generator.Reset();
    EXPECT_EQ(generator.NextUniqueID(true), 1);
}

TEST(UIDTest, WrapsAfterTheLargestIdWithItsConsoleLine)
{
    ConsoleCapture cap;
    UID::Generator generator;
    generator.miNextUniqueID = 0x7FFFFFFE;
    EXPECT_EQ(generator.NextUniqueID(true), 0x7FFFFFFE);
    EXPECT_EQ(cap.Text(), "");
    // 0x7FFFFFFE was the last id given out. The next value, 0x7FFFFFFF, is skipped: the call
    // prints the line and starts again at 1.
    EXPECT_EQ(generator.NextUniqueID(true), 1);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(cap.Lines()[0].text, "Wrapping unique ID generator around to beginning...");
    EXPECT_EQ(cap.Lines()[0].level, 0);
    EXPECT_EQ(cap.DebugText(), "Wrapping unique ID generator around to beginning...\n");
    EXPECT_EQ(generator.NextUniqueID(true), 2);
}

TEST(UIDTest, OwnersTakeIdsFromTheirGenerator)
{
    ConsoleCapture cap;
    UID::Owner none;
    EXPECT_EQ(none.miUniqueID, -1);
    EXPECT_EQ(UID::InvalidID(), -1);
    UID::Generator generator;
    UID::Owner a(generator), b(generator);
    EXPECT_EQ(a.miUniqueID, 1);
    EXPECT_EQ(b.miUniqueID, 2);
    // Wrapping also happens inside an owner's constructor.
    generator.miNextUniqueID = 0x7FFFFFFF;
    UID::Owner c(generator);
    EXPECT_EQ(c.miUniqueID, 1);
    EXPECT_EQ(cap.Lines().size(), 1u);
}

TEST(UIDTest, DamagedNextIdNeverGivesTheInvalidId)
{
    ConsoleCapture cap;
    UID::Generator generator;
    generator.miNextUniqueID = -1;
    EXPECT_EQ(generator.NextUniqueID(true), 1);
    generator.miNextUniqueID = 0;
    EXPECT_EQ(generator.NextUniqueID(true), 1);
    // Both -1 and 0 count as past the end: each call gave 1 and printed one line.
    EXPECT_EQ(cap.Lines().size(), 2u);
}
