#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/elements/DialogCollectTyped.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/tests/DialogWordsSupport.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;

// An item that notes when the resource takes it out.
class RecordingItem : public DialogItem {
public:
    RecordingItem(DialogResource* owner, std::vector<std::string>& log) : DialogItem(owner), mLog(log) {}
    void RemoveChildren() override
    {
        mLog.push_back(mName.c_str());
        DialogItem::RemoveChildren();
    }

private:
    std::vector<std::string>& mLog;
};

// A dialog "Talk" with one branch: items "a", "b", enter item "in", exit
// items "out1", "out2"; each item one exchange of one line; one free text.
// Every language id says where its proxy sits.
class DialogCollectTypedTest : public DialogWordsTest {
protected:
    void SetUp() override
    {
        DialogWordsTest::SetUp();
        mResource.AddDialog(&mDialog);
        mDialog->mName = "Talk";
        mBranch = mDialog->GetBranch(0);
        int next = 100;
        auto fill = [&](const Ptr<DialogItem>& item, const char* name) {
            item->mName = name;
            item->mDispTextProxy.mLangID = next++;
            Ptr<DialogExchange> exchange = item->AddExchange();
            exchange->mDispTextProxy.mLangID = next++;
            exchange->AddLine()->mLangResProxy.mLangID = next++;
        };
        fill(mBranch->AddItem(), "a");
        fill(mBranch->AddItem(), "b");
        fill(mBranch->AddEnterItem(), "in");
        fill(mBranch->AddExitItem(), "out1");
        fill(mBranch->AddExitItem(), "out2");
        Ptr<DialogText> text;
        mResource.AddText(&text);
        text->mLangResProxy.mLangID = 900;
    }

    // The ids of the proxies the walk over `object` collects, in order.
    static std::vector<int> Collected(void* object, MetaClassDescription* type, uint32_t flags)
    {
        CollectTypedInfo request(GetMetaClassDescription<LanguageResourceProxy>());
        request.mFlags = flags;
        PerformMetaOperation(object, type, nullptr, eMetaOpCollectTyped, &::MetaOperation_CollectTyped, &request);
        std::vector<int> ids;
        for (uint32_t i = 0; request.mResults && i < request.mResults->mSize; ++i)
            ids.push_back(static_cast<LanguageResourceProxy*>(request.mResults->mpItems[i])->mLangID);
        return ids;
    }

    DialogResource mResource;
    Ptr<DialogDialog> mDialog;
    Ptr<DialogBranch> mBranch;
};

// The resource: its own members, then every element kind by kind (items,
// exchanges, lines, texts hold proxies), each in id order.
TEST_F(DialogCollectTypedTest, TheResourceWalksEveryKindInItsOrder)
{
    EXPECT_THAT(Collected(&mResource, GetMetaClassDescription<DialogResource>(), 0),
                ElementsAre(100, 103, 106, 109, 112, // items, in id order
                            101, 104, 107, 110, 113, // their exchanges
                            102, 105, 108, 111, 114, // their lines
                            900));
}

// An element alone gives its own proxies; asked for its children it goes
// down the tree: a branch's items, then enter items, then exit items, each
// item's exchanges, each exchange's lines.
TEST_F(DialogCollectTypedTest, AnElementGoesDownToItsChildrenOnlyWhenAsked)
{
    EXPECT_TRUE(Collected(mDialog.get(), GetMetaClassDescription<DialogDialog>(), 0).empty());
    EXPECT_THAT(Collected(mDialog.get(), GetMetaClassDescription<DialogDialog>(), dialog_collect::kIntoChildren),
                ElementsAre(100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114));
    Ptr<DialogItem> in = mBranch->GetEnterItem(0);
    EXPECT_THAT(Collected(in.get(), GetMetaClassDescription<DialogItem>(), 0), ElementsAre(106));
    EXPECT_THAT(Collected(in.get(), GetMetaClassDescription<DialogItem>(), dialog_collect::kIntoChildren),
                ElementsAre(106, 107, 108));
}

// The language tools work over the walk: a replaced id reaches display
// texts, lines and texts alike.
TEST_F(DialogCollectTypedTest, ReplacingAnIdGoesThroughTheWalk)
{
    mResource.ReplaceLanguageResourceID(105, 900);
    mResource.ReplaceLanguageResourceID(103, 900);
    EXPECT_THAT(Collected(&mResource, GetMetaClassDescription<DialogResource>(), 0),
                ElementsAre(100, 900, 106, 109, 112, 101, 104, 107, 110, 113, 102, 900, 108, 111, 114, 900));
}

// A removed branch takes its items out from the end of each list: items,
// then enter items, then exit items.
TEST_F(DialogCollectTypedTest, ARemovedBranchTakesItsItemsOutInReverseListOrder)
{
    std::vector<std::string> log;
    Ptr<DialogBranch> branch = mDialog->AddBranch();
    const char* names[][2] = {{"a", "b"}, {"in1", "in2"}, {"out1", "out2"}};
    DArray<int>* lists[] = {&branch->mItems, &branch->mEnterItems, &branch->mExitItems};
    int id = 500;
    for (int list = 0; list < 3; ++list) {
        for (const char* name : names[list]) {
            auto* item = new RecordingItem(&mResource, log);
            item->mName = name;
            mResource.mResItems[id] = Ptr<DialogItem>(item);
            lists[list]->Add(id++);
        }
    }
    EXPECT_TRUE(mDialog->RemoveBranch(branch));
    EXPECT_THAT(log, ElementsAre("b", "a", "in2", "in1", "out2", "out1"));
    for (int gone = 500; gone < id; ++gone)
        EXPECT_FALSE(mResource.GetResItem(gone)) << gone;
}

} // namespace
} // namespace dialog_test
