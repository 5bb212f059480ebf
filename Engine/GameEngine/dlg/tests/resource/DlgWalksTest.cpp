/*
 * Exercises the ways to move through a dialog's graph: forward walks, backward searches, id
 * collection, paths, and subtree visits with a dump. The fixture builds one graph used by most
 * tests: folder F holds FC, whose chain starts at S; CH offers C1, leading to T1 and CH2, and CH2
 * offers C2, leading to X. Walks report through callbacks, with IdRecorder collecting the
 * announced ids in order. Other tests bend the links into cycles or build a very long chain, to
 * show that each walk ends and does not recurse along it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "containers/Callbacks.h"
#include "dlg/resource/DlgMethod.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"

namespace dlg_test {
namespace {

constexpr const char* kChainBroken =
    "Error, node chain ended abruptly when traversing backwards in Dlg::FindChainFirstNode";

// Records the ids a walk announces, or dumps them.
class IdRecorder : public FunctionBase {
public:
    // The vector is held by reference and must outlive the callback. A null dump means record
    // only.
    IdRecorder(std::vector<DlgObjID>& out, Dlg* dump) : mOut(out), mpDump(dump) {}
    // Identity is enough here: two recorders are never the same callback, even when they fill the
    // same vector.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription* description) override
    {
        // On a mismatch the assertion returns from Call, so the cast below is not reached with a
        // value of another type.
        ASSERT_EQ(description, GetMetaClassDescription<DlgObjID>());
        mOut.push_back(*static_cast<DlgObjID*>(value));
        if (mpDump)
            mpDump->DumpObject(mOut.back());
    }

private:
    std::vector<DlgObjID>& mOut;
    Dlg* mpDump;
};

std::vector<DlgObjID> Ids(std::initializer_list<const char*> texts)
{
    std::vector<DlgObjID> out;
    for (const char* text : texts)
        out.push_back(Id(text));
    return out;
}

std::vector<DlgObjID> ToVector(const DCArray<DlgObjID>& ids)
{
    return std::vector<DlgObjID>(ids.begin(), ids.end());
}

class DlgWalksTest : public DlgTest {
protected:
    DlgWalksTest()
    {
        mDlg.mDlgObjID = Id("D");
        DlgGraphBuilder(mDlg).EveryKind();
    }

    std::vector<DlgObjID> Walk(const DlgObjID& start)
    {
        // Declared ahead of the callbacks, so it is destroyed after the recorder that refers to
        // it.
        std::vector<DlgObjID> ids;
        Callbacks callbacks;
        callbacks.Add(new IdRecorder(ids, nullptr));
        mDlg.WalkChain(start, callbacks);
        return ids;
    }

    Dlg mDlg;
};

TEST_F(DlgWalksTest, AWalkVisitsTheChildrensChainsBeforeTheNodesSuccessor)
{
    // CH's choice is followed to its end (T1, CH2, X) before CH's own successor T. Only nodes are
    // announced: the choices C1 and C2 are passed through without being reported.
    EXPECT_EQ(Walk(Id("S")), Ids({"S", "CH", "T1", "CH2", "X", "T", "K2", "K3", "K4", "K6", "K7", "K8", "K9", "K10",
                                  "K13", "K14", "K15", "K16", "K17"}));
    EXPECT_TRUE(Walk(Id("nothing")).empty());
}

TEST_F(DlgWalksTest, TheFirstNodeOfAChainTwoLevelsDownIsTheFolderChainsFirst)
{
    // From X the search climbs through C2, CH2, T1, C1 and CH up to S. A choice such as C2 is
    // accepted as a start too, while an unknown id gives null without printing the broken chain
    // line.
    EXPECT_EQ(mDlg.FindChainFirstNode(Id("X")), mDlg.FindByID(Id("S")));
    EXPECT_EQ(mDlg.FindChainFirstNode(Id("C2")), mDlg.FindByID(Id("S")));
    EXPECT_EQ(mDlg.FindChainFirstNode(Id("K17")), mDlg.FindByID(Id("S")));
    EXPECT_EQ(mDlg.FindChainFirstNode(Id("nothing")), nullptr);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DlgWalksTest, ResolvingIdsAnswersTheObjectTheLinksName)
{
    // The chain of CH2 begins at T1, which hangs from C1, so C1 is the answer. Given a child, as
    // on the next line, the call returns that child itself.
    EXPECT_EQ(mDlg.GetChildOfChain(Id("CH2")), mDlg.FindChildByID(Id("C1")));
    EXPECT_EQ(mDlg.GetChildOfChain(Id("C2"))->GetID(), Id("C2"));
    EXPECT_EQ(mDlg.FindChildLinkingTo(Id("T1"))->GetID(), Id("C1"));
    EXPECT_EQ(mDlg.FindChildLinkingTo(Id("S"))->GetID(), Id("FC"));
    EXPECT_EQ(mDlg.FindFolderWithChildLinkingTo(Id("S"))->GetID(), Id("F"));
    // For a choice the next id is the head of the chain it leads to; for a node it is the
    // successor, not the child's chain, so CH gives T and not T1.
    EXPECT_EQ(mDlg.GetNextID(Id("C1")), Id("T1"));
    EXPECT_EQ(mDlg.GetNextID(Id("CH")), Id("T"));
    EXPECT_EQ(mDlg.GetPrevID(Id("CH")), Id("S"));
    EXPECT_EQ(mDlg.GetNextID(Id("nothing")), DlgObjID::GetNullID());
    EXPECT_EQ(mDlg.GetObjectClass(Id("D")), GetMetaClassDescription<Dlg>());
    EXPECT_EQ(mDlg.GetObjectClass(Id("F")), GetMetaClassDescription<DlgFolder>());
    EXPECT_EQ(mDlg.GetObjectClass(Id("FC")), GetMetaClassDescription<DlgFolderChild>());
    EXPECT_EQ(mDlg.GetObjectClass(Id("C1")), GetMetaClassDescription<DlgChoice>());
    EXPECT_EQ(mDlg.GetObjectClass(Id("K9")), GetMetaClassDescription<DlgNodeScript>());
    EXPECT_FALSE(mDlg.ContainsObject(Id("nothing")));
    // An index no folder can have, so the 0 checked below must have been written by the call.
    int index = -1;
    EXPECT_EQ(mDlg.FindFolderByID(Id("F"), &index), mDlg.GetFolderAt(0));
    EXPECT_EQ(index, 0);
}

TEST_F(DlgWalksTest, TheDialogsLineReferencesAreCollectedFromEveryNode)
{
    static_cast<DlgNodeText*>(mDlg.FindByID(Id("T")))->mLangResProxy = LanguageResProxy(11);
    static_cast<DlgNodeText*>(mDlg.FindByID(Id("T1")))->mLangResProxy = LanguageResProxy(12);
    Set<Ptr<LanguageResProxy>> lines;
    mDlg.CollectLanguageResources(lines);
    std::vector<uint32_t> ids;
    for (const Ptr<LanguageResProxy>& line : lines)
        ids.push_back(uint32_t(line->mID));
    // std::includes needs both ranges sorted, and the set is ordered by its pointers rather than
    // by line id. Inclusion is tested instead of equality because other nodes may contribute lines
    // of their own.
    std::sort(ids.begin(), ids.end());
    const std::vector<uint32_t> wanted = {11, 12};
    EXPECT_TRUE(std::includes(ids.begin(), ids.end(), wanted.begin(), wanted.end())) << ::testing::PrintToString(ids);
}

TEST_F(DlgWalksTest, ANameSharedByTwoNodesFindsTheOneAddedFirst)
{
    DlgGraphBuilder builder(mDlg);
    DlgNode& later = builder.Node<DlgNodeText>("T9", "K17");
    later.mName = Symbol("T");
    // The name was changed after the node was built, so it is registered again to make "T" truly
    // shared; the older node must still win.
    mDlg.AddNodeToLookups(&later);
    EXPECT_EQ(mDlg.FindNodeByName(Symbol("T")), mDlg.FindByID(Id("T")));
}

TEST_F(DlgWalksTest, CollectingIdsFollowsTheModes)
{
    DCArray<DlgObjID> chain;
    // The start comes first even when it is a folder child. Chain mode stays on one level, so C1,
    // T1, CH2, C2 and X are absent.
    mDlg.CollectIDs(Id("FC"), chain, Dlg::eCollectChain);
    EXPECT_EQ(ToVector(chain), Ids({"FC", "S", "CH", "T", "K2", "K3", "K4", "K6", "K7", "K8", "K9", "K10", "K13", "K14",
                                    "K15", "K16", "K17"}));
    DCArray<DlgObjID> below;
    // Below mode is the counterpart: CH and everything under it, but not its successor T.
    mDlg.CollectIDs(Id("CH"), below, Dlg::eCollectBelow);
    EXPECT_EQ(ToVector(below), Ids({"CH", "C1", "T1", "CH2", "C2", "X"}));
    DCArray<DlgObjID> all;
    mDlg.CollectIDs(Id("D"), all, Dlg::eCollectChainAndBelow);
    // The dialog, one folder, one folder child, two choices, and the nodes.
    EXPECT_EQ(all.GetSize(), 1 + 1 + 1 + 2 + mDlg.GetNumNodes());

    Set<DlgObjID, DlgObjIDLess> every, texts;
    mDlg.CollectNodeIDsOfType(every, Dlg::kAnyNodeType);
    EXPECT_EQ(int(every.size()), mDlg.GetNumNodes());
    mDlg.CollectNodeIDsOfType(texts, DlgNodeText::kType);
    EXPECT_EQ(texts, (Set<DlgObjID, DlgObjIDLess>{Id("T"), Id("T1")}));
    Set<DlgObjID, DlgObjIDLess> children{Id("stale")};
    mDlg.CollectChildIDsOfNode(Id("CH"), children);
    // The id put in beforehand is gone, so the call replaces the set's contents. C2 is absent
    // because it belongs to CH2, not directly to CH.
    EXPECT_EQ(children, (Set<DlgObjID, DlgObjIDLess>{Id("C1")}));

    DCArray<DlgNode*> textNodes;
    mDlg.CollectChainNodes(textNodes, DlgNodeText::kType);
    ASSERT_EQ(textNodes.GetSize(), 2);
    // The nodes come in walk order, children before successors, so T1 under CH precedes T.
    EXPECT_EQ(textNodes[0]->GetID(), Id("T1"));
    EXPECT_EQ(textNodes[1]->GetID(), Id("T"));
}

TEST_F(DlgWalksTest, APathLeadsFromTheDialogThroughFolderChildrenAndChoices)
{
    DCArray<DlgObjID> path;
    ASSERT_TRUE(mDlg.FindPath(path, Id("X")));
    // The path names only what has to be passed: S and CH on the upper level, then the choices. FC
    // is left out although the folder reaches S through it.
    EXPECT_EQ(ToVector(path), Ids({"D", "F", "S", "CH", "C1", "T1", "CH2", "C2", "X"}));
    DCArray<DlgObjID> none;
    EXPECT_FALSE(mDlg.FindPath(none, Id("nothing")));
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_EQ(mDlg.FindNodeInChainBetween(Id("K4"), Id("FC"), Id("K9")), mDlg.FindByID(Id("K4")));
    // K10 lies after K9, so the search stops at the end id before meeting it.
    EXPECT_EQ(mDlg.FindNodeInChainBetween(Id("K10"), Id("S"), Id("K9")), nullptr);
}

// Chains are as long as their files make them: no walk recurses along one.
TEST_F(DlgWalksTest, WalksAlongAChainOfTwoHundredThousandNodesEndWithoutExhaustingTheStack)
{
    constexpr int kLength = 200000;
    Dlg dlg;
    dlg.mDlgObjID = Id("D");
    DlgGraphBuilder builder(dlg);
    // Links hold ids, so the head can name N0 before that node exists.
    builder.Head<DlgFolderChild>(builder.Folder("F", "folder"), "FC", "N0");
    // Made bare (no set-up after creation): the links are all the walks read.
    DlgNode* previous = nullptr;
    for (int i = 0; i < kLength; ++i) {
        auto* node = static_cast<DlgNodeMarker*>(GetMetaClassDescription<DlgNodeMarker>()->New());
        node->mDlgObjID = Id("N" + std::to_string(i));
        node->mPrev = DlgNodeLink(previous ? previous->GetID() : Id("FC"), DlgNodeLink::eUnspecified);
        if (previous)
            previous->mNext = DlgNodeLink(node->GetID(), DlgNodeLink::eUnspecified);
        else
            node->mFlags.Set(DlgNode::eFirstOfChildChain);
        dlg.AddNode(node);
        previous = node;
    }
    // Done once after the loop, when the links are complete and before the first query.
    dlg.RebuildParentTable();
    const DlgObjID last = Id("N" + std::to_string(kLength - 1));

    DCArray<DlgObjID> path;
    ASSERT_TRUE(dlg.FindPath(path, last));
    // The dialog, the folder and the 200000 nodes; FC is again not part of the path.
    ASSERT_EQ(path.GetSize(), kLength + 2);
    EXPECT_EQ(path[0], Id("D"));
    EXPECT_EQ(path[1], Id("F"));
    EXPECT_EQ(path[2], Id("N0"));
    EXPECT_EQ(path[kLength + 1], last);
    // A search from within the chain continues from the path's last id.
    DCArray<DlgObjID> from;
    from.Add(Id("N1"));
    ASSERT_TRUE(dlg.FindPath(from, last));
    // N1 stays as the first entry and N2 to N199999 follow, which makes 199999.
    EXPECT_EQ(from.GetSize(), kLength - 1);
    DCArray<DlgObjID> none;
    EXPECT_FALSE(dlg.FindPath(none, Id("nothing")));
    EXPECT_EQ(none.GetSize(), 0);

    int walked = 0;
    dlg.WalkChain(Id("N0"), [&walked](DlgNode&) { ++walked; });
    EXPECT_EQ(walked, kLength);
    DCArray<DlgObjID> ids;
    dlg.CollectIDs(Id("D"), ids, Dlg::eCollectChainAndBelow);
    // Three more than the nodes: the dialog, the folder and the folder child. The subtree visit
    // below starts at the folder and so gives only two more.
    EXPECT_EQ(ids.GetSize(), kLength + 3);
    EXPECT_EQ(dlg.FindChainFirstNode(last), dlg.FindByID(Id("N0")));
    EXPECT_EQ(dlg.DetermineChainContextType(Id("N0")), DlgNodeLink::eAction);
    // The end id does not exist, so the search runs to the chain's end and still finds the last
    // node.
    EXPECT_EQ(dlg.FindNodeInChainBetween(last, Id("FC"), Id("nothing")), dlg.FindByID(last));
    std::vector<DlgObjID> visited;
    Callbacks callbacks;
    callbacks.Add(new IdRecorder(visited, nullptr));
    dlg.VisitSubtree(Id("F"), callbacks);
    EXPECT_EQ(int(visited.size()), kLength + 2);
}

TEST_F(DlgWalksTest, TheChainContextTypeIsThatOfTheLastNodeWithACategory)
{
    Dlg dlg;
    DlgGraphBuilder builder(dlg);
    builder.Head<DlgFolderChild>(builder.Folder("F", "folder"), "FC", "CH");
    builder.Node<DlgNodeChoices>("CH", "FC", true);
    builder.Node<DlgNodeText>("T", "CH");
    dlg.RebuildParentTable();
    EXPECT_EQ(dlg.DetermineChainContextType(Id("CH")), DlgNodeLink::eData);
    EXPECT_EQ(dlg.ComputeChainContextType(Id("FC")), DlgNodeLink::eData);
    EXPECT_EQ(dlg.ComputeChainContextType(Id("nothing")), DlgNodeLink::eUnspecified);
    // The fixture's chain also holds a text node behind CH, as the small chain does, yet the nodes
    // after it turn the answer into eAction: the last one decides, not the first.
    EXPECT_EQ(mDlg.DetermineChainContextType(Id("S")), DlgNodeLink::eAction);
}

TEST_F(DlgWalksTest, ABrokenBackLinkPrintsTheLineOnceAndAnswersNull)
{
    // Breaks the link on the upper level, so a search from X climbs two levels before it meets the
    // missing id.
    mDlg.FindByID(Id("CH"))->mPrev = DlgNodeLink(Id("gone"), DlgNodeLink::eUnspecified);
    EXPECT_EQ(mDlg.FindChainFirstNode(Id("X")), nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{kChainBroken});
    // T's previous node is CH, so this search runs into the same missing id.
    EXPECT_EQ(mDlg.GetChildOfChain(Id("T")), nullptr);
}

TEST_F(DlgWalksTest, LinkCyclesEndEveryWalk)
{
    // Forward: the last node leads back to the first; backward: two nodes
    // name each other as their previous one.
    mDlg.FindByID(Id("K17"))->mNext = DlgNodeLink(Id("S"), DlgNodeLink::eUnspecified);
    mDlg.FindByID(Id("K3"))->mPrev = DlgNodeLink(Id("K4"), DlgNodeLink::eUnspecified);
    mDlg.FindByID(Id("K4"))->mPrev = DlgNodeLink(Id("K3"), DlgNodeLink::eUnspecified);

    // Each of the 19 nodes is announced once although K17 leads back to S.
    EXPECT_EQ(int(Walk(Id("S")).size()), 19);
    DCArray<DlgObjID> chain;
    mDlg.CollectIDs(Id("S"), chain, Dlg::eCollectChainAndBelow);
    EXPECT_EQ(chain.GetSize(), mDlg.GetNumNodes() + 2);
    DCArray<DlgObjID> path;
    EXPECT_FALSE(mDlg.FindPath(path, Id("nothing")));
    EXPECT_EQ(mDlg.FindNodeInChainBetween(Id("nothing"), Id("S"), Id("nothing")), nullptr);
    // K3 and K4 name each other as previous, so a backward search from either never reaches a
    // child or a first node and has to give up.
    EXPECT_EQ(mDlg.GetChildOfChain(Id("K4")), nullptr);
    EXPECT_EQ(mDlg.FindChainFirstNode(Id("K4")), nullptr);
    // Only one line in total: FindChainFirstNode reports the cycle, and the walks around it print
    // nothing.
    EXPECT_EQ(Texts(), std::vector<std::string>{kChainBroken});
    std::vector<DlgObjID> visited;
    Callbacks callbacks;
    callbacks.Add(new IdRecorder(visited, nullptr));
    mDlg.VisitSubtree(Id("F"), callbacks);
    // Folder and folder child, two choices, 19 nodes.
    EXPECT_EQ(int(visited.size()), 2 + 2 + 19);
}

TEST_F(DlgWalksTest, TheDumpOfASubtreeIndentsEachObjectByItsDepth)
{
    std::vector<DlgObjID> visited;
    Callbacks callbacks;
    callbacks.Add(new IdRecorder(visited, &mDlg));
    mDlg.VisitSubtree(Id("F"), callbacks);
    const std::vector<std::string> lines = Texts();
    // One line for each object announced, so an index into one list also fits the other.
    ASSERT_EQ(lines.size(), visited.size());
    ASSERT_EQ(lines.size(), 2u + 2u + 19u);
    EXPECT_EQ(lines[0].rfind("Folder: \"", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("\tDlgFolderChild \"", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("\t\tDlgNodeStart \"", 0), 0u) << lines[2];
    // X sits under C2, under CH2, under C1, under CH.
    EXPECT_EQ(lines[8].rfind("\t\t\t\t\t\tDlgNodeExit \"", 0), 0u) << lines[8];
}

// The dialog's own member as the walk's callback: the same dump, and the
// callback is told apart by member and dialog.
TEST_F(DlgWalksTest, ADialogsOwnMemberServesAsTheWalksCallback)
{
    Callbacks callbacks;
    // The raw pointer is kept for the comparisons below, which run while the callbacks are still
    // in scope.
    auto* dump = new DlgMethod(Ptr<Dlg>(&mDlg), &Dlg::DumpVisited);
    callbacks.Add(dump);
    EXPECT_EQ(dump->GetArgumentDescription(), GetMetaClassDescription<DlgObjID>());
    mDlg.VisitSubtree(Id("F"), callbacks);
    const std::vector<std::string> lines = Texts();
    ASSERT_EQ(lines.size(), 2u + 2u + 19u);
    EXPECT_EQ(lines[0].rfind("Folder: \"", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("\t\tDlgNodeStart \"", 0), 0u) << lines[2];

    Dlg other;
    // A separate object with the same dialog and member must compare equal, unlike IdRecorder,
    // which goes by identity.
    const DlgMethod same(Ptr<Dlg>(&mDlg), &Dlg::DumpVisited);
    const DlgMethod otherDialog(Ptr<Dlg>(&other), &Dlg::DumpVisited);
    const DlgMethod noMember(Ptr<Dlg>(&mDlg), nullptr);
    EXPECT_TRUE(dump->IsEqual(&same));
    EXPECT_FALSE(dump->IsEqual(&otherDialog));
    EXPECT_FALSE(dump->IsEqual(&noMember));
    EXPECT_FALSE(dump->IsEqual(nullptr));
    // A call without an id dumps nothing.
    mCapture.Clear();
    callbacks.Call(nullptr, nullptr);
    EXPECT_TRUE(Texts().empty());
}

} // namespace
} // namespace dlg_test
