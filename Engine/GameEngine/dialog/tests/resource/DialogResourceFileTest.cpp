/*
 * Checks how a DialogResource is loaded from a .dlg file and written back: a full round trip, the
 * clean-up of unreferenced elements, repeated ids, rule names and damaged input. A test puts a
 * file in place, either from the stored fixture or from a resource built in memory, then opens it
 * by name through a Handle and inspects the object and the console lines. RawPayload and WriteRaw
 * produce files that still contain what a regular write would have cleaned up, so that the loader
 * has to deal with it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/resource/DialogResource.h"
#include "dlg/rules/Rule.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "resource/HandleObjectInfo.h"
#include "resource/tests/MountedCacheTest.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;

// velmora-dlg writes it from Talk.dlg.txt beside it (the tool's test keeps
// the two in step).
const char* const kTalkFixture = VELMORA_SOURCE_DIR "/Engine/GameEngine/dialog/tests/data/Talk.dlg";

// Keeps the order of the list, which is the order of reference. KeysOf below gives the stored ids
// in ascending order instead.
std::vector<int> Ids(const DArray<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

// The stored ids as given, then every element's record in id order.
template <class T>
void WriteKind(const Map<int, Ptr<T>>& table, const std::vector<int>& ids, MetaStream& stream)
{
    // All ids come before the first record. They are not checked against the table's keys, so a
    // caller can store a record under another id, but there must be as many ids as records.
    for (int id : ids)
        stream.WriteData(&id, 4);
    for (const auto& [key, stored] : table) {
        T* element = stored.get();
        PerformMetaOperation(element, GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                             &::MetaOperation_Serialize, &stream);
    }
}

template <class T>
std::vector<int> KeysOf(const Map<int, Ptr<T>>& table)
{
    std::vector<int> ids;
    for (const auto& [id, element] : table)
        ids.push_back(id);
    return ids;
}

class DialogResourceFileTest : public MountedCacheTest<EngineLibrary::eDialog> {
protected:
    // Local handles are gone by now. The cache is flushed while the mounted set-up still stands,
    // and handle records are deleted last, once nothing refers to them.
    void TearDown() override
    {
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    // What the classic dialogs said.
    std::vector<velmora_test::ConsoleLine> DialogLines() const
    {
        // The capture holds the output of other channels too; only "Dialog System" lines count
        // here.
        std::vector<velmora_test::ConsoleLine> lines;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines()) {
            if (line.channel == "Dialog System")
                lines.push_back(line);
        }
        return lines;
    }

    std::string Fixture() const { return velmora_test::TempDir::ReadFile(kTalkFixture); }

    // The payload as the resource would write it, but without its clean-up,
    // and with the branch ids as given (a repeated one, say).
    static std::vector<uint8_t> RawPayload(DialogResource& resource, std::vector<int> branchIds = {})
    {
        // Passing an empty list is the same as passing none: the branches keep their own ids.
        if (branchIds.empty())
            branchIds = KeysOf(resource.mResBranches);
        MetaStreamMemory writer;
        ::MetaOperation_Serialize(&resource, GetMetaClassDescription<DialogResource>(), nullptr, &writer);
        // Layout of the payload: the resource's own members, six counts, then six blocks of ids
        // and records. The counts must follow the same order as the WriteKind calls below. The
        // branch count comes from branchIds, so a list shorter or longer than the table would put
        // the blocks out of step.
        uint32_t counts[6] = {uint32_t(resource.mResDialogs.size()), uint32_t(branchIds.size()),
                              uint32_t(resource.mResItems.size()),   uint32_t(resource.mResExchanges.size()),
                              uint32_t(resource.mResLines.size()),   uint32_t(resource.mResTexts.size())};
        for (uint32_t& count : counts)
            writer.WriteData(&count, 4);
        WriteKind(resource.mResDialogs, KeysOf(resource.mResDialogs), writer);
        WriteKind(resource.mResBranches, branchIds, writer);
        WriteKind(resource.mResItems, KeysOf(resource.mResItems), writer);
        WriteKind(resource.mResExchanges, KeysOf(resource.mResExchanges), writer);
        WriteKind(resource.mResLines, KeysOf(resource.mResLines), writer);
        WriteKind(resource.mResTexts, KeysOf(resource.mResTexts), writer);
        return writer.GetBytes();
    }

    void WriteRaw(DialogResource& resource, const std::string& name, std::vector<int> branchIds = {})
    {
        WriteRawFileOf(resource, name, RawPayload(resource, branchIds));
    }
};

// Acceptance: a tool-made file reads back whole, and a write of what was
// read gives the tool's bytes.
TEST_F(DialogResourceFileTest, AToolWrittenFileReadsBackWholeAndWritesTheSameBytes)
{
    const std::string fixture = Fixture();
    ASSERT_FALSE(fixture.empty());
    mDir.WriteFile("Talk.dlg", fixture);
    const Handle<DialogResource> handle("Talk.dlg");
    DialogResource* resource = handle.GetObject();
    ASSERT_NE(resource, nullptr);
    // The handle asked for "Talk.dlg", yet the loaded resource carries the name in lower case.
    EXPECT_EQ(resource->GetResourceName(), "talk.dlg");
    EXPECT_THAT(Ids(resource->mDialogs), ElementsAre(1, 2));
    EXPECT_THAT(Ids(resource->mSoloItems), ElementsAre(6));
    EXPECT_THAT(Ids(resource->mTexts), ElementsAre(1, 2));
    // The lookup ignores case: "greeting" finds the dialog named "Greeting".
    EXPECT_EQ(resource->FindDialog("greeting")->mName, "Greeting");
    const Ptr<DialogBranch> start = resource->GetResBranch(1);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->mName, "Start");
    EXPECT_THAT(Ids(start->mEnterItems), ElementsAre(1));
    EXPECT_THAT(Ids(start->mItems), ElementsAre(2));
    EXPECT_THAT(Ids(start->mExitItems), ElementsAre(3));
    const Ptr<DialogItem> ask = resource->GetResItem(2);
    EXPECT_EQ(ask->mName, "Ask about the garden");
    ASSERT_EQ(ask->mExchanges.GetSize(), 2);
    const Ptr<DialogExchange> exchange = resource->GetResExchange(ask->mExchanges[0]);
    ASSERT_EQ(exchange->mElems.GetSize(), 3);
    // The type of an exchange element decides where its id is looked up: a note's in the
    // exchange's own mNotes, a line's in the resource's line table.
    EXPECT_EQ(exchange->mElems[1].mType, DialogExchange::ExchangeElem::eNote);
    EXPECT_EQ(resource->GetResLine(exchange->mElems[2].mID)->mLangResProxy.mLangID, 103);
    EXPECT_EQ(exchange->mNotes.GetNote(exchange->mElems[1].mID)->mEntries[0]->mText, "Louder here.");
    EXPECT_EQ(resource->FindText("plaque")->mLangResProxy.mLangID, 202);
    EXPECT_EQ(resource->mResLines.size(), 8u);
    // Every branch's parent is its dialog; a solo item has none.
    for (const auto& [id, dialog] : resource->mResDialogs) {
        for (int branch : dialog->mBranches)
            EXPECT_EQ(resource->GetResBranch(branch)->GetParent(), dialog.get());
    }
    EXPECT_EQ(resource->GetResItem(6)->mParentUID, 0u);
    // Parents lead upwards one level at a time: from the line to its exchange, then to the item.
    EXPECT_EQ(resource->GetResLine(1)->GetParent()->GetParent(), resource->GetResItem(1).get());

    ASSERT_TRUE(
        MetaStream::WriteObjectFile(FolderFile("Again.dlg"), resource, GetMetaClassDescription<DialogResource>()));
    const std::vector<uint8_t> again = FileBytes("Again.dlg");
    // Equal bytes show that loading and writing kept all stored values and their order.
    EXPECT_EQ(std::string(again.begin(), again.end()), fixture);
    // Writing renames the resource after the target file, this time with the case kept.
    EXPECT_EQ(resource->GetResourceName(), "Again.dlg");
    // Neither the load nor the write found anything to remove, or a line would have been printed.
    EXPECT_TRUE(DialogLines().empty());
}

TEST_F(DialogResourceFileTest, OrphansOfEachKindGoWithTheirLinesInOrder)
{
    {
        // The source resource lives only in this block, so the checks further down see only what
        // came out of the file.
        DialogResource resource;
        Ptr<DialogDialog> kept, lost;
        // Creating an element stores it in the resource's table; only adding its id to a list
        // makes it referenced. The dialog "Lost" below is never added and so becomes an orphan.
        resource.mDialogs.Add(resource.NewDialog(&kept));
        resource.NewDialog(&lost);
        lost->mName = "Lost";
        Ptr<DialogBranch> branch, stray;
        kept->mBranches.Add(resource.NewBranch(Ptr<DialogBranch>(), &branch));
        resource.NewBranch(Ptr<DialogBranch>(), &stray);
        stray->mName = "Stray";
        Ptr<DialogItem> item, legacyEnter, legacyExit, loose;
        branch->mItems.Add(resource.NewItem(Ptr<DialogItem>(), &item));
        // Items get ids in order of creation: 1 for the listed one, 2 and 3 for the enter and exit
        // items, 4 for "Loose". Items 2 and 3 are referenced only through these single-id fields,
        // which must be enough to save them.
        branch->mEnterItemID = resource.NewItem(Ptr<DialogItem>(), &legacyEnter);
        branch->mExitItemID = resource.NewItem(Ptr<DialogItem>(), &legacyExit);
        resource.NewItem(Ptr<DialogItem>(), &loose);
        loose->mName = "Loose";
        Ptr<DialogExchange> exchange;
        item->mExchanges.Add(resource.NewExchange(Ptr<DialogExchange>(), &exchange));
        // Gets exchange id 2, which no item refers to.
        resource.NewExchange(Ptr<DialogExchange>());
        exchange->mElems.Add({resource.NewLine(nullptr), DialogExchange::ExchangeElem::eLine});
        resource.NewLine(nullptr);
        resource.mTexts.Add(resource.NewText(nullptr, "Sign"));
        resource.NewText(nullptr, "Unlisted");
        // The raw write skips the clean-up, so the orphans really reach the file.
        WriteRaw(resource, "orphans.dlg");
    }
    // From here on the capture holds only what the load prints.
    mCapture.Clear();
    const Handle<DialogResource> handle("orphans.dlg");
    DialogResource* resource = handle.GetObject();
    ASSERT_NE(resource, nullptr);
    // The lost dialog takes nothing with it; the stray branch, the loose
    // item, the second exchange and line go in their own passes.
    const auto line = [](const char* text) { return velmora_test::ConsoleLine{0, "Dialog System", text}; };
    // The order is part of the check: dialogs, branches, items, exchanges, lines, then texts. The
    // two spaces in the message about the dialog line belong to the expected text.
    EXPECT_THAT(DialogLines(), ElementsAre(line("Removing unreferenced dialog Lost from resource orphans.dlg"),
                                           line("Removing unreferenced dialog branch Stray from resource orphans.dlg"),
                                           line("Removing unreferenced dialog item Loose from resource orphans.dlg"),
                                           line("Removing unreferenced dialog exchange from resource orphans.dlg"),
                                           line("Removing unreferenced dialog line  from resource orphans.dlg"),
                                           line("Removing unreferenced text Unlisted from resource orphans.dlg")));
    EXPECT_THAT(KeysOf(resource->mResDialogs), ElementsAre(1));
    EXPECT_THAT(KeysOf(resource->mResBranches), ElementsAre(1));
    // Ids are not renumbered after the clean-up: 1, 2 and 3 stay and only 4 is gone.
    EXPECT_THAT(KeysOf(resource->mResItems), ElementsAre(1, 2, 3));
    EXPECT_THAT(KeysOf(resource->mResExchanges), ElementsAre(1));
    EXPECT_THAT(KeysOf(resource->mResLines), ElementsAre(1));
    EXPECT_THAT(KeysOf(resource->mResTexts), ElementsAre(1));
    // The older single enter and exit items moved into their lists.
    const Ptr<DialogBranch> branch = resource->GetResBranch(1);
    // Item 2 came from mEnterItemID and item 3 from mExitItemID. Both fields are then reset to 0,
    // so each item is referenced only once.
    EXPECT_THAT(Ids(branch->mEnterItems), ElementsAre(2));
    EXPECT_THAT(Ids(branch->mExitItems), ElementsAre(3));
    EXPECT_EQ(branch->mEnterItemID, 0);
    EXPECT_EQ(branch->mExitItemID, 0);
}

TEST_F(DialogResourceFileTest, ARepeatedBranchIdKeepsTheLaterBranch)
{
    {
        DialogResource resource;
        Ptr<DialogDialog> dialog;
        resource.mDialogs.Add(resource.NewDialog(&dialog));
        Ptr<DialogBranch> first, second;
        dialog->mBranches.Add(resource.NewBranch(Ptr<DialogBranch>(), &first));
        // In memory this branch has id 2 and no dialog lists it. The ids {1, 1} given to WriteRaw
        // store it under 1, which the dialog does list, so it is not removed as an orphan.
        resource.NewBranch(Ptr<DialogBranch>(), &second);
        first->mName = "Earlier";
        second->mName = "Later";
        // Both records stored under id 1, the earlier first.
        WriteRaw(resource, "Twice.dlg", {1, 1});
    }
    const Handle<DialogResource> handle("Twice.dlg");
    DialogResource* resource = handle.GetObject();
    ASSERT_NE(resource, nullptr);
    // The two records end up in a single entry, and the one read last wins.
    ASSERT_EQ(resource->mResBranches.size(), 1u);
    EXPECT_EQ(resource->GetResBranch(1)->mName, "Later");
    EXPECT_EQ(resource->GetResBranch(1)->GetOwner(), resource);
}

TEST_F(DialogResourceFileTest, RulesAreNamedAfterTheFileAndTheElementAndEmptyOnesDropped)
{
    {
        DialogResource resource;
        Ptr<DialogDialog> dialog;
        resource.mDialogs.Add(resource.NewDialog(&dialog));
        Ptr<DialogBranch> branch;
        dialog->mBranches.Add(resource.NewBranch(Ptr<DialogBranch>(), &branch));
        branch->mName = "Start";
        // One key among the conditions is enough for the rule to count as filled and to survive.
        branch->GetRule()->mConditions.GetItem(String(), true)->SetKeyValue(Symbol("has key"), true, true);
        Ptr<DialogItem> item;
        branch->mItems.Add(resource.NewItem(Ptr<DialogItem>(), &item));
        // Called for its side effect: it gives the item a rule with nothing in it, which must be
        // gone after loading.
        item->GetRule();
        // This is the regular write, not WriteRaw, so the test covers writing and loading together
        // and does not tell which of them drops the empty rule.
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile("rules.dlg"), &resource, GetMetaClassDescription<DialogResource>()));
    }
    const Handle<DialogResource> handle("rules.dlg");
    DialogResource* resource = handle.GetObject();
    ASSERT_NE(resource, nullptr);
    ASSERT_TRUE(resource->GetResBranch(1)->HasRule());
    // The name is built from the file name, a colon and the name of the branch.
    EXPECT_EQ(resource->GetResBranch(1)->GetRule()->mName, "rules.dlg:Start");
    EXPECT_FALSE(resource->GetResItem(1)->HasRule());
}

// Acceptance: cut and damaged copies of the tool's file fail with a line
// naming it, or load; nothing crashes and a failed load leaves nothing.
TEST_F(DialogResourceFileTest, CutAndDamagedFilesFailCleanly)
{
    const std::string fixture = Fixture();
    // More than 64 bytes guarantees that both loops do real work: at least ten cuts (0, 7, up to
    // 63) and thirteen changed bytes (0, 5, up to 60).
    ASSERT_GT(fixture.size(), 64u);
    int loaded = 0;
    // The size stays below the full length, so each of these files is incomplete, starting with an
    // empty one, and none may load.
    for (size_t size = 0; size < fixture.size(); size += 7) {
        // Each case has its own file name, so a handle cannot be answered with an object cached
        // for an earlier case.
        const std::string name = "cut" + std::to_string(size) + ".dlg";
        mDir.WriteFile(name, fixture.substr(0, size));
        // Cleared per file, so the name found below must come from this load's own message.
        mCapture.Clear();
        const Handle<DialogResource> handle{String(name.c_str())};
        EXPECT_EQ(handle.GetObject(), nullptr) << size;
        const std::string said = mCapture.Text();
        EXPECT_NE(said.find(name), std::string::npos) << size << ": " << said;
    }
    for (size_t at = 0; at < fixture.size(); at += 5) {
        std::string damaged = fixture;
        // The mask is not zero, so the byte always changes; 0x00 becomes 0xA5, for example.
        damaged[at] = char(damaged[at] ^ 0xA5);
        const std::string name = "flip" + std::to_string(at) + ".dlg";
        mDir.WriteFile(name, damaged);
        const Handle<DialogResource> handle{String(name.c_str())};
        // Either result is accepted for a single file. The loop mainly shows that loading returns
        // at all, and the count keeps it from passing when everything is refused.
        loaded += handle.GetObject() != nullptr;
    }
    // Most bytes are names and numbers: some damage still loads.
    EXPECT_GT(loaded, 0);
}

} // namespace
} // namespace dialog_test
