/*
 * Checks the exchange node, which keeps an ordered list of (type, id) entries naming lines and
 * notes in two collections that are made on first use. Two flag bits record which collections
 * exist, and in the stream the collections follow the node's members, notes before lines. The
 * tests write nodes to bytes, read them back plainly or as typed values, and compare bits, entries
 * and bytes. They also cover copying, damaged and shortened input, and the shared chore agent
 * remap. Since asking for a collection creates it, the order in which a test calls GetLines,
 * GetNotes and HasLines matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dlg/ids/DlgTypedValue.h"
#include "dlg/kinds/DlgExchangeChoreAgentRemap.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/tests/DlgTestSupport.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

namespace dlg_test {
namespace {

class DlgNodeExchangeTest : public DlgTest {
protected:
    // The offset of the stored flags word: the one byte that differs between
    // two nodes whose flags differ in bit 0x100 alone.
    static size_t FlagsOffset(DlgNodeExchange& node, const std::vector<uint8_t>& bytes)
    {
        // The flip is undone right after writing, so the caller's node comes back unchanged.
        node.mFlags.mFlags ^= 0x100;
        const std::vector<uint8_t> other = Write(node);
        node.mFlags.mFlags ^= 0x100;
        EXPECT_EQ(other.size(), bytes.size());
        size_t offset = 0;
        int differing = 0;
        for (size_t i = 0; i < bytes.size() && i < other.size(); ++i) {
            if (bytes[i] != other[i]) {
                // Bit 0x100 is the lowest bit of the word's second byte in little-endian order, so
                // the word starts one byte earlier. If byte 21 differs, the flags start at 20.
                offset = i - 1;
                ++differing;
            }
        }
        // More than one difference would mean that the bit also changes what else is stored, and
        // the offset could not be relied on.
        EXPECT_EQ(differing, 1);
        return offset;
    }
};

using Entry = DlgNodeExchange::Entry;
using Entries = std::vector<std::pair<int, int>>;

// Each entry as (type, id).
Entries EntriesOf(const DlgNodeExchange& node)
{
    Entries out;
    for (const Entry& entry : node.mEntries)
        out.emplace_back(entry.mType, entry.mID);
    return out;
}

void SetEntries(DlgNodeExchange& node, const Entries& entries)
{
    // Replaces the entries rather than adding to them. The ids are not checked against the
    // collections, which lets tests build dangling entries on purpose.
    node.mEntries.Clear();
    for (const auto& [type, id] : entries) {
        Entry entry;
        entry.mType = type;
        entry.mID = id;
        node.mEntries.Add(entry);
    }
}

// Each line's key and text reference.
std::vector<std::pair<int, uint32_t>> LinesOf(DlgNodeExchange& node)
{
    // GetLines makes the collection when there is none, so calling this on a node without lines
    // gives it an empty collection and sets its line bit. Check HasLines first where that matters.
    std::vector<std::pair<int, uint32_t>> out;
    for (const auto& [key, line] : node.GetLines()->mLines)
        out.emplace_back(key, uint32_t(line.mLangResProxy.mID));
    return out;
}

// The node written as the typed value a dialog stores (into bytes) and read
// back whole; null, with the reason reported, when it does not read.
OwnedNode RoundTripTyped(DlgNodeExchange& node, std::vector<uint8_t>& bytes)
{
    // A null result is reported but does not end the test, so callers assert on it before use. The
    // read asks for DlgNode only; the concrete type has to come from the stored value.
    MetaStreamMemory writer;
    EXPECT_TRUE(SerializeTypedValue(&writer, &node));
    bytes = writer.GetBytes();
    MetaStreamMemory reader(bytes.data(), bytes.size());
    String problem;
    OwnedNode read(static_cast<DlgNode*>(ReadTypedValue(&reader, GetMetaClassDescription<DlgNode>(), problem)));
    EXPECT_NE(read, nullptr) << problem.c_str();
    // Reading must use up exactly what was written, or whatever a dialog stores after this value
    // would be read from the wrong place.
    EXPECT_EQ(reader.GetRemaining(), 0u);
    return read;
}

uint32_t CollectionBits(const DlgNodeExchange& node)
{
    // Masks out the remaining node flags, so tests can compare the two collection bits by
    // themselves.
    return node.mFlags.mFlags & (DlgNodeExchange::eHasNotes | DlgNodeExchange::eHasLines);
}

// An exchange with two lines and entries naming them around another kind.
void FillWithLines(DlgNodeExchange& node)
{
    node.GetID() = DlgObjID(40);
    node.mPriority = 5.0f;
    node.GetLines()->AddLine().mLangResProxy = LanguageResProxy(101);
    node.GetLines()->AddLine().mLangResProxy = LanguageResProxy(102);
    SetEntries(node, {{Entry::eLine, 2}, {3, 9}, {Entry::eLine, 1}});
}

TEST_F(DlgNodeExchangeTest, ItsOwnMembersComeBeforeItsNodePart)
{
    MetaClassDescription* type = GetMetaClassDescription<DlgNodeExchange>();
    EXPECT_THAT(MemberNames(type), testing::ElementsAre("mPriority", "mhChore", "Baseclass_DlgNode", "mEntries"));
    EXPECT_EQ(type->mFlags & 0x8u, 0x8u);
    EXPECT_NE(type->GetOperation(eMetaOpSerialize), nullptr);
    EXPECT_NE(type->GetOperation(eMetaOpCollectTyped), nullptr);
    // Three steps from the first member lead to the fourth, mEntries. This depends on the member
    // order checked above.
    MetaMemberDescription* entries = type->mFirstMember->mNext->mNext->mNext;
    // Of the three bits in the mask 0x70, exactly 0x20 may be set.
    EXPECT_EQ(entries->mFlags & 0x70u, 0x20u);
    EXPECT_STREQ(entries->GetMemberTypeDescription()->mTypeName, "DCArray<DlgNodeExchange::Entry>");

    MetaClassDescription* entry = GetMetaClassDescription<Entry>();
    EXPECT_THAT(MemberNames(entry), testing::ElementsAre("mID", "mType"));
    MetaMemberDescription* kind = entry->mFirstMember->mNext;
    EXPECT_EQ(kind->mFlags & 0x40u, 0x40u);
    std::vector<std::pair<std::string, int>> values;
    for (MetaEnumDescription* e = kind->GetEnumValues(); e; e = e->mNext)
        values.emplace_back(e->mName, e->mValue);
    // The values are listed with eNote ahead of eLine although its number is higher; the order is
    // part of what is checked.
    EXPECT_THAT(values, testing::ElementsAre(testing::Pair("eNote", 2), testing::Pair("eLine", 1)));
    auto* fresh = static_cast<Entry*>(entry->New());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->mID, 0);
    EXPECT_EQ(fresh->mType, 0);
    // Objects made by a description's New are given back through the same description's Delete.
    entry->Delete(fresh);
    // A default element of the array is {0, 0}.
    DCArray<Entry> array;
    array.InsertElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(array.GetSize(), 1);
    EXPECT_EQ(array[0].mID, 0);
    EXPECT_EQ(array[0].mType, 0);
    EXPECT_EQ(array.GetContainerDataClassDescription(), entry);
}

TEST_F(DlgNodeExchangeTest, ANewExchangeStoresItsDefaultsAndReadsThemBack)
{
    DlgNodeExchange node;
    EXPECT_EQ(node.mPriority, 9900.0f);
    EXPECT_FALSE(node.mhChore.GetHandleObjectInfo());
    EXPECT_TRUE(node.mEntries.IsEmpty());
    EXPECT_FALSE(node.HasNotes());
    EXPECT_FALSE(node.HasLines());
    EXPECT_EQ(CollectionBits(node), 0u);
    const std::vector<uint8_t> bytes = Write(node);
    float priority = 0;
    // Keeps the copy below inside the buffer. The priority is the first member, so its float takes
    // up the first four bytes.
    ASSERT_GE(bytes.size(), 4u);
    std::memcpy(&priority, bytes.data(), 4);
    EXPECT_EQ(priority, 9900.0f);

    DlgNodeExchange read;
    // The target starts with another priority and a line of its own, so the checks below show that
    // reading overwrites both.
    read.mPriority = 1.0f;
    read.GetLines()->AddLine();
    bool failed = true;
    EXPECT_EQ(Read(read, bytes, &failed), eMetaOp_Succeed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read.mPriority, 9900.0f);
    EXPECT_TRUE(read.mEntries.IsEmpty());
    // Reading replaces the collections the node held.
    EXPECT_FALSE(read.HasLines());
    EXPECT_EQ(CollectionBits(read), 0u);
    EXPECT_EQ(Write(read), bytes);
    // Texts holds the messages captured during the test. An empty list means that the read went
    // through without a complaint.
    EXPECT_THAT(Texts(), testing::IsEmpty());
}

TEST_F(DlgNodeExchangeTest, TheLinesFollowTheMembersAndReadBack)
{
    DlgNodeExchange node;
    FillWithLines(node);
    EXPECT_EQ(CollectionBits(node), uint32_t(DlgNodeExchange::eHasLines));
    const std::vector<uint8_t> bytes = Write(node);
    // The line collection comes last in the stream, after all members. The bad input test relies
    // on this to cut it off.
    EXPECT_TRUE(EndsWith(bytes, Write(*node.GetLines())));

    DlgNodeExchange read;
    bool failed = true;
    EXPECT_EQ(Read(read, bytes, &failed), eMetaOp_Succeed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read.GetID(), DlgObjID(40));
    EXPECT_EQ(read.mPriority, 5.0f);
    EXPECT_EQ(CollectionBits(read), uint32_t(DlgNodeExchange::eHasLines));
    EXPECT_FALSE(read.HasNotes());
    EXPECT_THAT(EntriesOf(read), testing::ElementsAre(testing::Pair(1, 2), testing::Pair(3, 9), testing::Pair(1, 1)));
    EXPECT_THAT(LinesOf(read), testing::ElementsAre(testing::Pair(1, 101u), testing::Pair(2, 102u)));
    // Numbering carries on behind the lines that were read: keys 1 and 2 are taken, so the next id
    // is 3.
    EXPECT_EQ(read.GetLines()->NextUniqueID(false), 3);
    EXPECT_EQ(Write(read), bytes);
    EXPECT_THAT(Texts(), testing::IsEmpty());
}

TEST_F(DlgNodeExchangeTest, AnExchangeWithLinesRoundTripsAsATypedValue)
{
    DlgNodeExchange node;
    FillWithLines(node);
    std::vector<uint8_t> bytes;
    OwnedNode read = RoundTripTyped(node, bytes);
    ASSERT_NE(read, nullptr);
    // The cast holds only because the typed value brought back the concrete type, although the
    // pointer is a DlgNode.
    auto& exchange = static_cast<DlgNodeExchange&>(*read);
    EXPECT_THAT(LinesOf(exchange), testing::ElementsAre(testing::Pair(1, 101u), testing::Pair(2, 102u)));
    EXPECT_EQ(EntriesOf(exchange), EntriesOf(node));
}

TEST_F(DlgNodeExchangeTest, AnExchangeWithNotesLoadsAndWritesTheSameBytes)
{
    DlgNodeExchange node;
    FillWithLines(node);
    Ptr<Note> note;
    // The first note gets id 1, the id that the note entry set further down refers to. Without
    // this note that entry would be dropped on writing.
    ASSERT_EQ(node.GetNotes()->AddNote(&note), 1);
    note->mName = "Staging";
    Note::Entry entry;
    entry.miUniqueID = note->NextUniqueID(true);
    entry.mAuthor = "ann";
    entry.mText = "Louder here.";
    entry.mStamp.SetFromTime(1326000000);
    note->AddEntryCopy(entry);
    SetEntries(node, {{Entry::eLine, 2}, {Entry::eNote, 1}, {Entry::eLine, 1}});
    // The lines still end the stream when there are notes, so the notes must come before them.
    EXPECT_TRUE(EndsWith(Write(node), Write(*node.GetLines())));

    std::vector<uint8_t> bytes;
    OwnedNode read = RoundTripTyped(node, bytes);
    ASSERT_NE(read, nullptr);
    auto& exchange = static_cast<DlgNodeExchange&>(*read);
    EXPECT_EQ(CollectionBits(exchange), uint32_t(DlgNodeExchange::eHasNotes | DlgNodeExchange::eHasLines));
    EXPECT_EQ(EntriesOf(exchange), EntriesOf(node));
    Ptr<Note> readNote = exchange.GetNotes()->GetNote(1);
    ASSERT_NE(readNote, nullptr);
    EXPECT_EQ(readNote->mName, "Staging");
    ASSERT_EQ(readNote->mEntries.GetSize(), 1);
    EXPECT_EQ(readNote->mEntries[0]->mText, "Louder here.");
    EXPECT_EQ(readNote->mEntries[0]->mStamp.ToTime(), 1326000000);

    MetaStreamMemory again;
    ASSERT_TRUE(SerializeTypedValue(&again, &exchange));
    // Equal bytes also cover whatever the single checks above do not look at.
    EXPECT_EQ(again.GetBytes(), bytes);
    EXPECT_THAT(Texts(), testing::IsEmpty());
}

TEST_F(DlgNodeExchangeTest, AnEmptyCollectionIsLeftOutWithTheEntriesThatNamedIntoIt)
{
    DlgNodeExchange node;
    node.GetID() = DlgObjID(41);
    // Called for their side effect: each makes an empty collection and sets its bit.
    node.GetLines();
    node.GetNotes();
    // Both collections are empty, so line entries 5 and 6 and note entry 7 name nothing. Only {3,
    // 9} and {7, 1} should reach the stream, in that order.
    SetEntries(node, {{Entry::eLine, 5}, {Entry::eNote, 7}, {3, 9}, {Entry::eLine, 6}, {7, 1}});
    const std::vector<uint8_t> bytes = Write(node);

    // Stored as an exchange that never had the collections nor those entries.
    DlgNodeExchange plain;
    plain.GetID() = DlgObjID(41);
    SetEntries(plain, {{3, 9}, {7, 1}});
    EXPECT_EQ(bytes, Write(plain));
    // The node itself is left as it was.
    EXPECT_TRUE(node.HasLines());
    // Writing leaves the empty collections, their bits and all five entries in the node. Only the
    // stored form is reduced.
    EXPECT_TRUE(node.HasNotes());
    EXPECT_EQ(CollectionBits(node), uint32_t(DlgNodeExchange::eHasNotes | DlgNodeExchange::eHasLines));
    EXPECT_EQ(node.mEntries.GetSize(), 5);

    DlgNodeExchange read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_FALSE(read.HasLines());
    EXPECT_FALSE(read.HasNotes());
    EXPECT_EQ(CollectionBits(read), 0u);
    EXPECT_THAT(EntriesOf(read), testing::ElementsAre(testing::Pair(3, 9), testing::Pair(7, 1)));

    // With lines kept, the entries naming no line go as well.
    DlgNodeExchange withLines;
    FillWithLines(withLines);
    withLines.GetNotes();
    SetEntries(withLines, {{Entry::eNote, 7}, {Entry::eLine, 2}, {Entry::eLine, 8}});
    DlgNodeExchange readLines;
    EXPECT_EQ(Read(readLines, Write(withLines)), eMetaOp_Succeed);
    EXPECT_EQ(CollectionBits(readLines), uint32_t(DlgNodeExchange::eHasLines));
    EXPECT_THAT(EntriesOf(readLines), testing::ElementsAre(testing::Pair(1, 2)));
}

TEST_F(DlgNodeExchangeTest, GetEntriesOfTypeAppendsInEntryOrderAndAnswersTheCount)
{
    DlgNodeExchange node;
    DCArray<int> ids;
    // An id already in the array must stay in front, because matches are appended and the array is
    // not cleared.
    ids.Add(100);
    EXPECT_EQ(node.GetEntriesOfType(Entry::eLine, ids), 0);
    SetEntries(node, {{Entry::eLine, 5}, {Entry::eNote, 7}, {Entry::eLine, 9}});
    // The answer counts the matches of this call, 2, not the array's size, which is now 3.
    EXPECT_EQ(node.GetEntriesOfType(Entry::eLine, ids), 2);
    EXPECT_THAT(std::vector<int>(ids.begin(), ids.end()), testing::ElementsAre(100, 5, 9));
    EXPECT_EQ(node.GetEntriesOfType(Entry::eNote, ids), 1);
    EXPECT_EQ(node.GetEntriesOfType(3, ids), 0);
    EXPECT_EQ(ids.GetSize(), 4);
}

TEST_F(DlgNodeExchangeTest, DanglingEntriesAreRemovedInPlace)
{
    DlgNodeExchange node;
    // Without collections every line and note entry dangles.
    SetEntries(node, {{Entry::eLine, 1}, {Entry::eNote, 1}, {0, 1}, {3, 1}});
    node.RemoveDanglingEntries();
    EXPECT_THAT(EntriesOf(node), testing::ElementsAre(testing::Pair(0, 1), testing::Pair(3, 1)));

    node.GetLines()->mLines[3].miUniqueID = 3;
    SetEntries(node, {{Entry::eLine, 3},
                      {Entry::eLine, 4},
                      {Entry::eLine, 4},
                      {Entry::eNote, 7},
                      {3, 1},
                      {Entry::eLine, 3},
                      {Entry::eLine, 5}});
    node.RemoveDanglingEntries();
    EXPECT_THAT(EntriesOf(node), testing::ElementsAre(testing::Pair(1, 3), testing::Pair(3, 1), testing::Pair(1, 3)));
}

TEST_F(DlgNodeExchangeTest, GetLineMakesTheCollectionAndFindsNoAbsentLine)
{
    DlgNodeExchange node;
    // The lookup finds nothing yet still creates the line collection, so even a failed GetLine
    // changes the node and its bits.
    EXPECT_EQ(node.GetLine(1), nullptr);
    EXPECT_TRUE(node.HasLines());
    EXPECT_EQ(CollectionBits(node), uint32_t(DlgNodeExchange::eHasLines));
    EXPECT_EQ(node.GetLines()->GetNumLines(), 0);
    DlgLine& line = node.GetLines()->AddLine();
    // Compares addresses: the line handed out is the one in the collection, and changes made
    // through it reach the node.
    EXPECT_EQ(node.GetLine(1).get(), &line);
    EXPECT_EQ(node.GetLine(2), nullptr);
    EXPECT_EQ(node.GetLines()->GetNumLines(), 1);

    node.GetNotes();
    EXPECT_EQ(CollectionBits(node), uint32_t(DlgNodeExchange::eHasNotes | DlgNodeExchange::eHasLines));
    EXPECT_EQ(node.GetNotes()->GetNumNotes(), 0);
}

TEST_F(DlgNodeExchangeTest, TheLinesTextReferencesAreCollected)
{
    DlgNodeExchange node;
    Set<Ptr<LanguageResProxy>> references;
    EXPECT_EQ(node.CollectLanguageResources(references), 0);
    // Unlike GetLine, collecting leaves a node without lines as it is.
    EXPECT_FALSE(node.HasLines());
    FillWithLines(node);
    EXPECT_EQ(node.CollectLanguageResources(references), 2);
    EXPECT_EQ(references.size(), 2u);
    for (auto& [key, line] : node.GetLines()->mLines)
        EXPECT_EQ(references.count(Ptr<LanguageResProxy>(&line.mLangResProxy)), 1u) << key;

    // Typed collection reaches into the lines too.
    CollectTypedInfo info(GetMetaClassDescription<LanguageResProxy>());
    PerformMetaOperation(&node, GetMetaClassDescription<DlgNodeExchange>(), nullptr, eMetaOpCollectTyped,
                         &::MetaOperation_CollectTyped, &info);
    ASSERT_NE(info.mResults, nullptr);
    std::vector<void*> found(info.mResults->mpItems, info.mResults->mpItems + info.mResults->mSize);
    EXPECT_THAT(found, testing::UnorderedElementsAre(&node.GetLine(1)->mLangResProxy, &node.GetLine(2)->mLangResProxy));
}

TEST_F(DlgNodeExchangeTest, ACopyOwnsCopiesOfTheCollections)
{
    // Made through the description rather than on the stack, because the test deletes the source
    // while the copy lives on.
    auto* source = static_cast<DlgNodeExchange*>(GetMetaClassDescription<DlgNodeExchange>()->New());
    FillWithLines(*source);
    // An empty note collection is copied too. This differs from writing, which leaves empty
    // collections out.
    source->GetNotes();
    auto* copy = static_cast<DlgNodeExchange*>(CopyDlgObject(source, GetMetaClassDescription<DlgNodeExchange>()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetLines(), source->GetLines());
    EXPECT_TRUE(copy->HasNotes());
    EXPECT_NE(copy->GetNotes(), source->GetNotes());
    EXPECT_EQ(CollectionBits(*copy), CollectionBits(*source));
    EXPECT_EQ(copy->mPriority, 5.0f);
    EXPECT_EQ(EntriesOf(*copy), EntriesOf(*source));
    // Each deletes its own collections once (the sanitizer sees a second).
    GetMetaClassDescription<DlgNodeExchange>()->Delete(source);
    // The source is gone by now, so lines shared between the two would be read after they were
    // freed.
    EXPECT_THAT(LinesOf(*copy), testing::ElementsAre(testing::Pair(1, 101u), testing::Pair(2, 102u)));
    GetMetaClassDescription<DlgNodeExchange>()->Delete(copy);
}

TEST_F(DlgNodeExchangeTest, ABadExchangeFailsWithOneLineAndKeepsNoCollection)
{
    DlgNodeExchange lines;
    FillWithLines(lines);
    const std::vector<uint8_t> withLines = Write(lines);
    const size_t linesSize = Write(*lines.GetLines()).size();

    // The line bit set, nothing after the members.
    const std::vector<uint8_t> noLines(withLines.begin(), withLines.end() - long(linesSize));
    // An entry count that the stream cannot hold.
    DlgNodeExchange empty;
    std::vector<uint8_t> longCount = Write(empty);
    const uint32_t count = 1000;
    // In an exchange without collections the stream ends with the entry array, and for an empty
    // array its last four bytes are the count. Writing 1000 there promises elements that do not
    // follow.
    std::memcpy(longCount.data() + longCount.size() - 4, &count, 4);
    // The note bit set too, with no note collection before the lines.
    std::vector<uint8_t> withNotes = withLines;
    // Changes the low byte of the flags word only. Notes are read before lines, so the reader now
    // takes the bytes of the line collection for a note collection.
    withNotes[FlagsOffset(lines, withLines)] |= DlgNodeExchange::eHasNotes;

    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
        const char* line;
    } cases[] = {
        {"no lines", noLines, "Exchange node in \"\" cannot be read: its line collection is missing."},
        {"long count", longCount, "DCArray<DlgNodeExchange::Entry>: stream ended after 0 of 1000 elements"},
        {"notes", withNotes, "NoteCollection in \"\" cannot be read: 48 notes do not fit in the stream."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that exactly one message is expected every time and an earlier
        // case's line cannot be counted.
        mCapture.Clear();
        auto* read = static_cast<DlgNodeExchange*>(GetMetaClassDescription<DlgNodeExchange>()->New());
        // Gives the node a collection before the read. A failed read must drop this one as well as
        // anything it had begun to load.
        read->GetLines()->AddLine();
        bool failed = false;
        EXPECT_EQ(Read(*read, c.bytes, &failed), eMetaOp_Fail);
        EXPECT_TRUE(failed);
        EXPECT_THAT(Texts(), testing::ElementsAre(c.line));
        EXPECT_FALSE(read->HasLines());
        EXPECT_FALSE(read->HasNotes());
        EXPECT_EQ(CollectionBits(*read), 0u);
        GetMetaClassDescription<DlgNodeExchange>()->Delete(read);
    }
}

TEST_F(DlgNodeExchangeTest, EveryCutOfAStoredExchangeFailsAndKeepsNoCollection)
{
    DlgNodeExchange node;
    FillWithLines(node);
    const std::vector<uint8_t> bytes = Write(node);
    // Tries every length from nothing to one byte short. The full length is left out because that
    // read succeeds.
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // A new node for each cut, so that no state from an earlier failed read can hide or cause
        // a result.
        DlgNodeExchange read;
        bool failed = false;
        EXPECT_EQ(Read(read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)), &failed), eMetaOp_Fail);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(read.HasLines());
        EXPECT_EQ(CollectionBits(read), 0u);
    }
}

// Puts the remap back empty, as every test finds it.
class RemapGuard {
public:
    // Done in a destructor so that the shared remap is emptied even when a failed ASSERT leaves
    // the test early.
    ~RemapGuard() { ClearExchangeChoreAgentRemap(); }
};

TEST_F(DlgNodeExchangeTest, TheRemapIsReplacedByACopyAndCleared)
{
    RemapGuard guard;
    // Fetched once and used after each change below. The remap is altered in place, so this
    // pointer keeps showing the current pairs.
    Map<String, String>* remap = GetDlgExchangeChoreAgentRemap();
    ASSERT_NE(remap, nullptr);
    EXPECT_TRUE(remap->empty());
    Map<String, String> pairs;
    pairs["Guard"] = "Keeper";
    pairs["Boy"] = "Girl";
    SetDlgExchangeChoreAgentRemap(pairs);
    // Added after the remap was set. The size stays 2 because the remap holds its own copy of the
    // pairs.
    pairs["Cook"] = "Baker";
    EXPECT_EQ(remap->size(), 2u);
    EXPECT_EQ(*remap->Find("Guard"), "Keeper");
    EXPECT_EQ(*remap->Find("Boy"), "Girl");
    // The remap given itself stays as it is.
    SetDlgExchangeChoreAgentRemap(*remap);
    EXPECT_EQ(remap->size(), 2u);
    EXPECT_EQ(*remap->Find("Guard"), "Keeper");
    SetDlgExchangeChoreAgentRemap(pairs);
    EXPECT_EQ(remap->size(), 3u);
    ClearExchangeChoreAgentRemap();
    EXPECT_TRUE(GetDlgExchangeChoreAgentRemap()->empty());
}

} // namespace
} // namespace dlg_test
