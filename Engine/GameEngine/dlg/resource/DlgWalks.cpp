// Walks over a dialog's chains. Links come from files, so every walk keeps
// a visited set or a step bound: a link cycle ends the walk, never hangs it.
#include <cinttypes>
#include <vector>

#include "containers/Callbacks.h"
#include "core/console/ConsoleBase.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/resource/Dlg.h"
#include "dlg/resource/DlgFolder.h"

namespace {

// Follows a dialog's links back to the head of a chain, forward along it, down into child chains,
// and from the dialog to a target as a path. Links are ids resolved through FindByID at each step,
// so a link to nothing ends or skips that branch. WalkChain hands nodes to a visitor and serves
// the context type and the chain collection. CollectIDs and VisitSubtree pass one seen set through
// their recursion, so an object reached twice is reported once. VisitSubtree sets mDumpDepth
// around its callbacks, and DumpObject reads it as indentation.
constexpr const char* kChainBroken =
    "Error, node chain ended abruptly when traversing backwards in Dlg::FindChainFirstNode\n";

// Marks the id and reports whether it was new in one step, so it cannot be used merely to ask;
// code that only asks uses count on the set.
bool FirstVisit(Set<DlgObjID, DlgObjIDLess>& seen, const DlgObjID& id)
{
    return seen.insert(id).second;
}

} // namespace

// Climbs out of nested chains until a folder holds the chain, so the result heads the outermost
// chain. If a folder entry leads to A, B, and B holds a child leading to D, E, then E goes to D,
// over the child's holder to B, then to A, which is returned. A node child's id starts at its
// holder; an unknown id or a folder entry gives null without a message.
DlgNode* Dlg::FindChainFirstNode(const DlgObjID& id) const
{
    DlgNode* node = FindByID(id);
    if (!node)
        FindParent(id, &node, nullptr);
    if (!node)
        return nullptr;
    // Each step goes to another node; more steps than nodes is a cycle.
    for (int steps = 0; node && steps <= mNodes.GetSize(); ++steps) {
        if (!node->mFlags.Test(DlgNode::eFirstOfChildChain)) {
            node = FindByID(node->mPrev.GetID());
            continue;
        }
        DlgNode* holder = nullptr;
        DlgFolder* folder = nullptr;
        FindParent(node->mPrev.GetID(), &holder, &folder);
        if (folder)
            return node;
        // Continues from the node that holds the child. Without a holder this is null, which ends
        // the loop and leads to the error line below.
        node = holder;
    }
    ConsolePrintf(0, nullptr, "%s", kChainBroken);
    return nullptr;
}

void Dlg::WalkChain(const DlgObjID& startId, const std::function<void(DlgNode&)>& visit) const
{
    DCArray<DlgNode*> stack;
    if (DlgNode* start = FindByID(startId))
        stack.Add(start);
    Set<DlgObjID, DlgObjIDLess> seen;
    while (stack.GetSize() > 0) {
        DlgNode* node = stack[stack.GetSize() - 1];
        stack.RemoveElement(stack.GetSize() - 1);
        // A node can be on the stack several times before its first visit, so the check is made
        // when it is taken off.
        if (!FirstVisit(seen, node->GetID()))
            continue;
        visit(*node);
        // Collected after the visit, so the visitor must leave the node alive, and link changes it
        // makes affect the rest of the walk.
        DCArray<DlgObjID> outgoing;
        node->CollectOutgoingIDs(outgoing);
        // Pushed in reverse so that the first id comes off first: for 1, 2, 3 the stack receives
        // 3, 2, 1, and whatever lies behind 1 is walked before 2.
        for (int i = outgoing.GetSize() - 1; i >= 0; --i)
            if (DlgNode* next = FindByID(outgoing[i]))
                stack.Add(next);
    }
}

void Dlg::WalkChain(const DlgObjID& startId, Callbacks& callbacks)
{
    WalkChain(startId, [&callbacks](DlgNode& node) {
        // Call takes the argument by address; a callback that writes through it changes this copy,
        // not the node's id.
        DlgObjID id = node.GetID();
        callbacks.Call(&id, ::GetMetaClassDescription<DlgObjID>());
    });
}

// The last action or data node in walk order decides: an action followed by a data node gives
// eData, and nodes of neither class leave the result alone. A node with both flags counts as an
// action.
int Dlg::DetermineChainContextType(const DlgObjID& startId) const
{
    int result = DlgNodeLink::eUnspecified;
    WalkChain(startId, [&result](DlgNode& node) {
        const Flags flags = node.GetClassFlags();
        if (flags.Test(DlgNode::eClassAction))
            result = DlgNodeLink::eAction;
        else if (flags.Test(DlgNode::eClassData))
            result = DlgNodeLink::eData;
    });
    return result;
}

int Dlg::ComputeChainContextType(const DlgObjID& id) const
{
    DlgObjID start = DlgObjID::GetNullID();
    if (const DlgNode* node = FindByID(id)) {
        start = node->GetID();
    } else {
        DlgNode* holder = nullptr;
        DlgFolder* folder = nullptr;
        FindParent(id, &holder, &folder);
        // A node's child is judged from the node that holds it, a folder's entry from the chain it
        // leads to. An id with no holder leaves start null, which gives eUnspecified.
        if (holder)
            start = holder->GetID();
        else if (folder)
            if (Ptr<DlgChild> child = folder->FindChild(id, nullptr))
                start = child->mLink.GetID();
    }
    return start.IsNull() ? int(DlgNodeLink::eUnspecified) : DetermineChainContextType(start);
}

void Dlg::CollectChainNodes(DCArray<DlgNode*>& out, int type) const
{
    out.Clear();
    // Types 1 to 17 filter the nodes; a number outside that range, such as 0 or 18, takes them
    // all.
    const bool anyType = type < 1 || type > 17;
    // Each entry's walk has its own seen set, so a node reachable from two entries is added twice.
    for (const Ptr<DlgFolder>& folder : mFolders)
        for (const Ptr<DlgChild>& child : folder->mChildren)
            WalkChain(child->mLink.GetID(), [&](DlgNode& node) {
                if (anyType || node.GetType() == type)
                    out.Add(&node);
            });
}

void Dlg::CollectIDs(const DlgObjID& id, DCArray<DlgObjID>& out, int mode) const
{
    Set<DlgObjID, DlgObjIDLess> seen;
    CollectIDs(id, out, mode, seen);
}

// Adds the object itself, then what the mode asks for: "chain" follows mNext, "below" descends
// into children, and eCollectChainAndBelow does both. Descending always switches to
// eCollectChainAndBelow, so a nested chain is taken whole whatever the first mode was. Ids are
// appended; out is not cleared.
void Dlg::CollectIDs(const DlgObjID& id, DCArray<DlgObjID>& out, int mode, Set<DlgObjID, DlgObjIDLess>& seen) const
{
    const bool below = mode == eCollectChainAndBelow || mode == eCollectBelow;
    const bool chain = mode == eCollectChain || mode == eCollectChainAndBelow;
    DlgNode* node = FindByID(id);
    if (!node) {
        if (Ptr<DlgChild> child = FindChildByID(id)) {
            if (!FirstVisit(seen, id))
                return;
            out.Add(id);
            // The nodes a child leads to count as its chain, so with eCollectBelow alone just the
            // child's id is added.
            if (!chain)
                return;
            node = FindByID(child->mLink.GetID());
        } else if (Ptr<DlgFolder> folder = FindFolderByID(id)) {
            if (!FirstVisit(seen, id))
                return;
            out.Add(id);
            if (below) {
                DCArray<DlgObjID> children;
                folder->CollectChildIDs(children);
                for (const DlgObjID& childId : children)
                    CollectIDs(childId, out, eCollectChainAndBelow, seen);
            }
            return;
        } else if (id == GetID()) {
            if (!FirstVisit(seen, id))
                return;
            out.Add(id);
            if (below)
                for (const Ptr<DlgFolder>& folder : mFolders)
                    CollectIDs(folder->GetID(), out, eCollectChainAndBelow, seen);
            return;
        }
    }
    // A node's children and their chains come before its successor. The loop also stops at a node
    // collected earlier, which ends cycles and avoids repeating a shared tail.
    while (node && FirstVisit(seen, node->GetID())) {
        out.Add(node->GetID());
        if (below) {
            DCArray<DlgObjID> children;
            node->CollectChildIDs(children, false);
            for (const DlgObjID& childId : children)
                CollectIDs(childId, out, eCollectChainAndBelow, seen);
        }
        if (!chain)
            return;
        node = FindByID(node->mNext.GetID());
    }
}

// With a path given, the search starts from its last element; with an empty one it starts at the
// dialog and goes through the folders. On success the path runs to the target, on failure it is
// left as it was passed in.
bool Dlg::FindPath(DCArray<DlgObjID>& path, const DlgObjID& targetId) const
{
    Set<DlgObjID, DlgObjIDLess> seen;
    if (path.GetSize() > 0)
        return SearchPath(path, targetId, seen);
    path.Add(GetID());
    if (GetID() == targetId)
        return true;
    for (const Ptr<DlgFolder>& folder : mFolders) {
        path.Add(folder->GetID());
        if (folder->GetID() == targetId)
            return true;
        for (const Ptr<DlgChild>& child : folder->mChildren) {
            // The entry itself is left out, so a path reads dialog, folder, first node, and so on,
            // while children of nodes do appear on it.
            path.Add(child->mLink.GetID());
            if (SearchPath(path, targetId, seen))
                return true;
            path.RemoveElement(path.GetSize() - 1);
        }
        path.RemoveElement(path.GetSize() - 1);
    }
    path.RemoveElement(path.GetSize() - 1);
    return false;
}

bool Dlg::SearchPath(DCArray<DlgObjID>& path, const DlgObjID& targetId, Set<DlgObjID, DlgObjIDLess>& seen) const
{
    // Depth first on a stack of our own: a chain is as long as its file
    // makes it, far deeper than the thread's stack.
    struct Step {
        DCArray<DlgObjID> candidates;
        int next = 0;
    };
    // What the search may go on to from an object: a node's children, then
    // its successor; the first node of a child's chain. A dead end stays
    // dead: an object is searched from once.
    auto expand = [&](const DlgObjID& id, Step& step) {
        if (!FirstVisit(seen, id))
            return;
        if (const DlgNode* node = FindByID(id)) {
            node->CollectChildIDs(step.candidates, false);
            if (!node->mNext.GetID().IsNull())
                step.candidates.Add(node->mNext.GetID());
        } else if (Ptr<DlgChild> child = FindChildByID(id)) {
            step.candidates.Add(child->mLink.GetID());
        }
    };
    if (path[path.GetSize() - 1] == targetId)
        return true;
    std::vector<Step> steps(1);
    expand(path[path.GetSize() - 1], steps.back());
    while (!steps.empty()) {
        // This reference is valid only until emplace_back below, which may move the steps in
        // memory.
        Step& step = steps.back();
        if (step.next == step.candidates.GetSize()) {
            steps.pop_back();
            // The object this step searched from leaves the path; the
            // first one is the caller's.
            if (!steps.empty())
                path.RemoveElement(path.GetSize() - 1);
            continue;
        }
        // Copied, and next advanced, before the vector grows; reading either through step
        // afterwards would touch freed memory.
        const DlgObjID candidate = step.candidates[step.next++];
        path.Add(candidate);
        // Tested before expand looks at the seen set, so a target reached again, or one that leads
        // nowhere, is still found.
        if (candidate == targetId)
            return true;
        steps.emplace_back();
        expand(candidate, steps.back());
    }
    return false;
}

void Dlg::VisitSubtree(const DlgObjID& id, Callbacks& callbacks)
{
    Set<DlgObjID, DlgObjIDLess> seen;
    // The depth from outside is kept and added, so a walk started inside a callback at depth 2
    // reports its own root at 2 and that root's children at 3.
    const int outer = mDumpDepth;
    VisitSubtree(
        id,
        [&](const DlgObjID& visited, int depth) {
            mDumpDepth = outer + depth;
            DlgObjID argument = visited;
            callbacks.Call(&argument, ::GetMetaClassDescription<DlgObjID>());
        },
        0, seen);
    mDumpDepth = outer;
}

void Dlg::VisitSubtree(const DlgObjID& id, const std::function<void(const DlgObjID&, int)>& visit, int depth,
                       Set<DlgObjID, DlgObjIDLess>& seen) const
{
    // Filled before visit runs, so a callback that changes a node's or folder's child set does not
    // alter which ids are walked next.
    DCArray<DlgObjID> children;
    if (const DlgNode* node = FindByID(id)) {
        node->CollectChildIDs(children, false);
    } else if (Ptr<DlgFolder> folder = FindFolderByID(id)) {
        folder->CollectChildIDs(children);
    } else if (Ptr<DlgChild> child = FindChildByID(id)) {
        if (!FirstVisit(seen, id))
            return;
        visit(id, depth);
        // A chain's nodes are siblings one level below their child: with the child at depth 1,
        // nodes A and B are both at 2 and A's children at 3. The condition only looks at seen;
        // marking the node here would make the recursive call return at once. Started from a node,
        // the walk does not follow its successors.
        for (DlgNode* next = FindByID(child->mLink.GetID()); next && !seen.count(next->GetID());
             next = FindByID(next->mNext.GetID()))
            VisitSubtree(next->GetID(), visit, depth + 1, seen);
        return;
    } else {
        return;
    }
    if (!FirstVisit(seen, id))
        return;
    visit(id, depth);
    for (const DlgObjID& childId : children)
        VisitSubtree(childId, visit, depth + 1, seen);
}

// The start itself can match, while the stop node is excluded: it is tested first, so equal target
// and stop ids give null. A child's id starts at the first node of its chain.
DlgNode* Dlg::FindNodeInChainBetween(const DlgObjID& targetId, const DlgObjID& startId, const DlgObjID& stopId) const
{
    DlgNode* node = FindByID(startId);
    if (!node)
        if (Ptr<DlgChild> child = FindChildByID(startId))
            node = FindByID(child->mLink.GetID());
    for (int steps = 0; node && steps <= mNodes.GetSize(); ++steps) {
        if (node->GetID() == stopId)
            return nullptr;
        if (node->GetID() == targetId)
            return node;
        node = FindByID(node->mNext.GetID());
    }
    return nullptr;
}

// Prints one line, indented by mDumpDepth tabs. An id that is no node, folder or child prints
// nothing.
void Dlg::DumpObject(const DlgObjID& id)
{
    String kind;
    uint64_t name = 0;
    if (const DlgNode* node = FindByID(id)) {
        kind = node->GetMetaClassDescription()->GetTypeName();
        name = node->mName.mCrc64;
    } else if (Ptr<DlgFolder> folder = FindFolderByID(id)) {
        kind = "Folder:";
        name = folder->mName.mCrc64;
    } else if (Ptr<DlgChild> child = FindChildByID(id)) {
        kind = child->GetMetaClassDescription()->GetTypeName();
        name = child->mName.mCrc64;
    } else {
        return;
    }
    // Symbols keep no text: names and ids print as their values.
    ConsolePrintf(0, nullptr, "%s%s \"%016" PRIx64 "\", ID: %016" PRIx64 "\n", String(size_t(mDumpDepth), '\t').c_str(),
                  kind.c_str(), name, id.GetID());
}

// Takes the id by pointer, as a walk hands it to its callbacks, and does nothing on null.
void Dlg::DumpVisited(DlgObjID* id)
{
    if (id)
        DumpObject(*id);
}
