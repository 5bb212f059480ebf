/*
 * Checks how an owner of override keys resolves, shares, copies and stores them. An owner reads a
 * key from its own property set first and then from the sets of its parents, and a typed default
 * answers when the chain has nothing. The fixture adds nothing to ActingTest; each test links
 * owners by passing one owner's overrides handle to the next. The storage tests go through Write
 * and Read and look at the raw words, so they pin the byte layout as well as the values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "acting/overrides/ActingOverridablePropOwner.h"
#include "acting/overrides/ActingOverrideKeys.h"
#include "acting/tests/ActingTestSupport.h"
#include "propertyset/PropertySet.h"

namespace acting_test {
namespace {

using namespace ActingOverrideKeys;

// Overrides: their inheritance through the levels, their copies, and their
// stored form.
class ActingOverridesTest : public ActingTest {};

// Copies four bytes out rather than casting the pointer, so `at` needs no alignment. The word
// comes in the host's byte order, and there is no bounds check: at + 4 must not pass the end of
// bytes.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof(word));
    return word;
}

TEST_F(ActingOverridesTest, EmptyChainAnswersTheDefaults)
{
    ActingOverridablePropOwner owner;
    // -9999 is what priority and both delays answer when no level sets them, while fade time and
    // blending answer ordinary values, so a caller cannot tell an unset fade time from a stored
    // 0.25.
    EXPECT_EQ(owner.GetPriority(), -9999);
    EXPECT_EQ(owner.GetFadeTime(), 0.25f);
    EXPECT_EQ(owner.GetPreDelay(), -9999.0f);
    EXPECT_EQ(owner.GetPostDelay(), -9999.0f);
    EXPECT_EQ(owner.GetBlending().mVal, 4);
    ASSERT_NE(owner.GetOverrides(), nullptr);
    EXPECT_EQ(owner.GetOverrides()->GetNumKeys(false), 0);
}

// Builds the chain palette, paletteClass, guide. The palette's fade time reads 0.5 from the guide,
// then 0.75 once the class sets it, then its own 1.5. Priority 40 is still found two levels up,
// because each key is looked up separately.
TEST_F(ActingOverridesTest, AKeyComesFromTheNearestLevelThatSetsIt)
{
    ActingOverridablePropOwner guide;
    ActingOverridablePropOwner paletteClass(guide.GetOverridesHandle());
    ActingOverridablePropOwner palette(paletteClass.GetOverridesHandle());
    guide.SetFadeTime(0.5f);
    guide.SetPriority(40);
    EXPECT_EQ(palette.GetFadeTime(), 0.5f);
    paletteClass.SetFadeTime(0.75f);
    EXPECT_EQ(palette.GetFadeTime(), 0.75f);
    EXPECT_EQ(palette.GetPriority(), 40);

    palette.SetFadeTime(1.5f);
    EXPECT_EQ(palette.GetFadeTime(), 1.5f);
    EXPECT_EQ(paletteClass.GetFadeTime(), 0.75f);
    EXPECT_EQ(guide.GetFadeTime(), 0.5f);
}

// The set accepts a String under the priority key, but the getter asks for an int. The mismatch
// has to end in the default -9999, not in a converted or reinterpreted value.
TEST_F(ActingOverridesTest, AKeyOfAnotherTypeReadsAsUnset)
{
    ActingOverridablePropOwner owner;
    owner.EnsureOverrides().SetKeyValue<String>(kPriority, String("high"), true);
    EXPECT_EQ(owner.GetPriority(), -9999);
}

TEST_F(ActingOverridesTest, RangesAndGroupsAreReachedWhereTheyAreStored)
{
    ActingOverridablePropOwner guide;
    guide.DeclareKeys();
    ActingOverridablePropOwner palette(guide.GetOverridesHandle());
    // The getter hands out a reference to the stored value. Because the guide declared the key,
    // this assignment through the palette changes the guide's range, and with it what other owners
    // under that guide read. Set fade time or priority instead writes to the owner's own set.
    palette.GetScaleRange() = TRange<float>{0.5f, 2.0f};
    EXPECT_EQ(guide.GetScaleRange().max, 2.0f);
    // Passing false leaves parents out of the count: the palette has 0 keys of its own although
    // its parent holds the declared ones.
    EXPECT_EQ(palette.EnsureOverrides().GetNumKeys(false), 0);

    // Nowhere in the chain: made on the owner's own set.
    ActingOverridablePropOwner loose;
    loose.GetResourceGroups().mGroups[String("arms")] = 0.5f;
    EXPECT_EQ(loose.GetResourceGroups().mGroups.size(), 1u);
    EXPECT_TRUE(loose.GetOverrides()->ExistKey(kResourceGroups, false));
    EXPECT_EQ(loose.GetContributionRange().min, 0.0f);
}

TEST_F(ActingOverridesTest, DeclaredKeysHaveTheirTypes)
{
    ActingOverridablePropOwner guide;
    guide.DeclareKeys();
    PropertySet& set = *guide.GetOverrides();
    // Counts the declared keys, so adding or dropping one in DeclareKeys needs this number changed
    // too. The types below matter because a key of another type reads as unset.
    EXPECT_EQ(set.GetNumKeys(false), 8);
    EXPECT_EQ(set.GetKeyMetaClassDescription(kPriority), GetMetaClassDescription<int>());
    EXPECT_EQ(set.GetKeyMetaClassDescription(kBlending), GetMetaClassDescription<EnumeTangentModes>());
    EXPECT_EQ(set.GetKeyMetaClassDescription(kResourceGroups), GetMetaClassDescription<ResourceGroups>());
    EXPECT_EQ(set.GetKeyMetaClassDescription(kContributionRange), GetMetaClassDescription<TRange<float>>());
}

TEST_F(ActingOverridesTest, CopyingOverridesKeepsASingleParentOnly)
{
    ActingOverridablePropOwner a, b, source;
    source.SetPriority(7);
    a.SetPriority(1);
    b.SetFadeTime(0.1f);

    ActingOverridablePropOwner single(a.GetOverridesHandle());
    single.EnsureOverrides();
    // With an empty parent handle the target keeps its present parent, provided it has exactly
    // one. The copied priority 7 then hides the 1 that would come from a.
    source.CopyOverridesTo(single, Handle<PropertySet>());
    EXPECT_EQ(single.GetPriority(), 7);
    ASSERT_EQ(single.GetOverrides()->GetParentList().size(), 1u);
    EXPECT_EQ(single.GetParent().GetObject(), a.GetOverrides());

    ActingOverridablePropOwner two(a.GetOverridesHandle());
    two.EnsureOverrides().AddParent(b.GetOverridesHandle(), false);
    source.CopyOverridesTo(two, Handle<PropertySet>());
    // Two parents leave no single one to keep, so both links go. Fade time falls back to the
    // default 0.25 instead of reaching the 0.1 in b.
    EXPECT_TRUE(two.GetOverrides()->GetParentList().empty());
    EXPECT_EQ(two.GetFadeTime(), 0.25f);

    // A given parent that is there wins; a source without keys leaves none.
    ActingOverridablePropOwner empty;
    empty.CopyOverridesTo(single, b.GetOverridesHandle());
    // The owner has no set of its own now, yet the next line reads 0.1 from b. The parent is
    // therefore remembered apart from the set, and code that uses GetOverrides must allow for
    // null.
    EXPECT_EQ(single.GetOverrides(), nullptr);
    EXPECT_EQ(single.GetFadeTime(), 0.1f);
}

TEST_F(ActingOverridesTest, ACopyHasItsOwnSetUnderTheSameParent)
{
    ActingOverridablePropOwner parent;
    parent.SetPriority(3);
    ActingOverridablePropOwner source(parent.GetOverridesHandle());
    source.SetFadeTime(0.9f);
    ActingOverridablePropOwner copy(source);
    // Separate sets are what let the copy take 0.2 while the source stays at 0.9; the shared
    // parent still supplies priority 3 to the copy.
    ASSERT_NE(copy.GetOverrides(), source.GetOverrides());
    copy.SetFadeTime(0.2f);
    EXPECT_EQ(source.GetFadeTime(), 0.9f);
    EXPECT_EQ(copy.GetPriority(), 3);
}

TEST_F(ActingOverridesTest, AnOwnerWithoutKeysStoresTheMarkerAndFlagsOnly)
{
    ActingOverridablePropOwner owner;
    const std::vector<uint8_t> bytes = Write(owner);
    // Two 32-bit words and nothing after them: the marker at offset 0 and the flags at offset 4,
    // where the value 1 is kNoOverrides. A reader that sees this flag must not go on to read a
    // set.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(WordAt(bytes, 0), 0xBEEFF00Du);
    EXPECT_EQ(WordAt(bytes, 4), 1u);

    ActingOverridablePropOwner read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read.GetOverrides(), nullptr);
    EXPECT_TRUE(read.mSerializationFlags.Test(ActingOverridablePropOwner::kNoOverrides));
}

TEST_F(ActingOverridesTest, LocalKeysAreStoredWithoutTheParents)
{
    ActingOverridablePropOwner parent;
    parent.SetPriority(12);
    ActingOverridablePropOwner owner(parent.GetOverridesHandle());
    owner.SetFadeTime(0.6f);
    const std::vector<uint8_t> bytes = Write(owner);
    EXPECT_EQ(WordAt(bytes, 0), 0xBEEFF00Du);
    // Flags of 0 announce that a property set follows the two words.
    EXPECT_EQ(WordAt(bytes, 4), 0u);
    // Writing leaves the owner linked.
    EXPECT_EQ(owner.GetPriority(), 12);

    ActingOverridablePropOwner read;
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_NE(read.GetOverrides(), nullptr);
    // The stored form carries no parent links, so the inherited priority 12 is gone until
    // SetParent is called. Until then the read owner answers -9999 for it.
    EXPECT_TRUE(read.GetOverrides()->GetParentList().empty());
    EXPECT_FALSE(read.GetOverrides()->ExistKey(kPriority, false));
    EXPECT_EQ(read.GetFadeTime(), 0.6f);
    EXPECT_EQ(read.GetPriority(), -9999);
    // What the container does after a load.
    read.SetParent(parent.GetOverridesHandle());
    EXPECT_EQ(read.GetPriority(), 12);
}

TEST_F(ActingOverridesTest, AStreamWithoutTheMarkerReadsAsTheOlderForm)
{
    PropertySet older;
    older.SetKeyValue<int>(kPriority, 25, true);
    // Writes a bare property set, whose bytes do not begin with the marker. The owner has to
    // notice this from the first word and then read that same word as part of the set.
    const std::vector<uint8_t> bytes = Write(older);

    ActingOverridablePropOwner read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read.GetPriority(), 25);
}

TEST_F(ActingOverridesTest, AnUnreadableSetFailsWithOneLineAndLeavesNoSet)
{
    ActingOverridablePropOwner owner;
    owner.SetPriority(5);
    std::vector<uint8_t> bytes = Write(owner);
    // Dropping the last 3 bytes keeps the marker and flags whole, so the failure comes inside the
    // set and not at the header.
    bytes.resize(bytes.size() - 3);

    ActingOverridablePropOwner parent;
    ActingOverridablePropOwner read(parent.GetOverridesHandle());
    EXPECT_FALSE(Read(read, bytes));
    EXPECT_EQ(read.GetOverrides(), nullptr);
    // The failed set must also be unlinked from its parent; a child entry left here would refer to
    // a set that is gone.
    EXPECT_EQ(parent.GetOverrides()->GetChildList().size(), 0u);
    EXPECT_EQ(CountLinesStartingWith("ActingOverridablePropOwner::MetaOperation_Serialize: "), 1) << mCapture.Text();
}

} // namespace
} // namespace acting_test
