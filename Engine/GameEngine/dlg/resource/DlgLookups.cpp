// The dialog's tables and the queries that resolve ids through them.
#include "dlg/graph/DlgNode.h"
#include "dlg/props/DlgObjectProps.h"
#include "dlg/resource/Dlg.h"
#include "dlg/resource/DlgFolder.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

// Indexes a dialog's nodes by id and by name, records which node or folder holds each child, and
// answers id queries from those tables. AddNodeToLookups fills the two node tables and
// RebuildParentTable derives mParents by scanning folders and nodes; the finders read them, so an
// object not yet entered is missed by the table look-ups. FindParent is the hinge: it turns a
// child's id into a holder, which FindChildByID then asks for the child itself. Folders have no
// table and are scanned in array order.
void Dlg::AddNodeToLookups(DlgNode* node)
{
    if (!node)
        return;
    // A later node with the same id replaces the earlier one here, while the list under a name
    // keeps growing, so nodes may share a name.
    mByID[node->GetID()] = node;
    mByName[node->mName].Add(Ptr<DlgNode>(node));
}

// Folders go first and nodes second, so a child id found under both ends up with the node as its
// parent.
void Dlg::RebuildParentTable()
{
    for (Ptr<DlgFolder>& folder : mFolders)
        for (Ptr<DlgChild>& child : folder->mChildren)
            mParents[child->GetID()] = folder->GetID();
    for (Ptr<DlgNode>& node : mNodes) {
        if (!node->GetClassFlags().Test(DlgNode::eClassHasChildSets))
            continue;
        Set<Ptr<DlgChild>> children;
        node->CollectChildren(children);
        for (const Ptr<DlgChild>& child : children)
            mParents[child->GetID()] = node->GetID();
    }
}

DlgNode* Dlg::FindByID(const DlgObjID& id) const
{
    const auto found = mByID.find(id);
    return found == mByID.end() ? nullptr : found->second;
}

// Of several nodes with one name, the first one added wins. An entry whose list is empty counts as
// not found.
DlgNode* Dlg::FindNodeByName(Symbol name) const
{
    const auto found = mByName.find(name);
    return found == mByName.end() || found->second.GetSize() == 0 ? nullptr : found->second[0].get();
}

namespace {

// The first folder, in array order, that `matches`; its index into outIndex.
template <class Matches>
Ptr<DlgFolder> FirstFolder(const DCArray<Ptr<DlgFolder>>& folders, int* outIndex, Matches&& matches)
{
    for (int i = 0; i < folders.GetSize(); ++i) {
        if (matches(*folders[i])) {
            if (outIndex)
                *outIndex = i;
            return folders[i];
        }
    }
    // Without a match outIndex keeps the caller's value, so only the returned pointer tells
    // whether the index means anything.
    return Ptr<DlgFolder>();
}

} // namespace

Ptr<DlgFolder> Dlg::FindFolderByID(const DlgObjID& id, int* outIndex) const
{
    return FirstFolder(mFolders, outIndex, [&](const DlgFolder& folder) { return folder.GetID() == id; });
}

Ptr<DlgFolder> Dlg::FindFolderByName(const String& name, int* outIndex) const
{
    // Folder names are Symbols, so the text is converted once before the scan instead of once per
    // folder.
    const Symbol wanted(name);
    return FirstFolder(mFolders, outIndex, [&](const DlgFolder& folder) { return folder.mName == wanted; });
}

Ptr<DlgFolder> Dlg::FindFolderContainingChild(const DlgObjID& childId) const
{
    return FirstFolder(mFolders, nullptr,
                       [&](const DlgFolder& folder) { return bool(folder.FindChild(childId, nullptr)); });
}

// Compares the nodes that the entries link to, where FindFolderContainingChild compares the ids of
// the entries themselves.
Ptr<DlgFolder> Dlg::FindFolderWithChildLinkingTo(const DlgObjID& nodeId) const
{
    return FirstFolder(mFolders, nullptr,
                       [&](const DlgFolder& folder) { return bool(folder.FindChildLinkingTo(nodeId)); });
}

// Clears both outputs, then fills at most one, trying nodes before folders. Either pointer may be
// null if the caller has no use for it; the result still tells whether a holder exists. A table
// entry whose holder cannot be found gives false.
bool Dlg::FindParent(const DlgObjID& childId, DlgNode** outNode, DlgFolder** outFolder) const
{
    if (outNode)
        *outNode = nullptr;
    if (outFolder)
        *outFolder = nullptr;
    const auto found = mParents.find(childId);
    if (found == mParents.end())
        return false;
    if (DlgNode* node = FindByID(found->second)) {
        if (outNode)
            *outNode = node;
        return true;
    }
    // The raw pointer stays valid after the temporary Ptr is gone because mFolders still holds the
    // folder.
    DlgFolder* folder = FindFolderByID(found->second).get();
    if (outFolder)
        *outFolder = folder;
    return folder != nullptr;
}

// A child held by a folder gives the null id as well, since only a node is asked for.
DlgObjID Dlg::GetParentNodeID(const DlgObjID& childId) const
{
    DlgNode* node = nullptr;
    FindParent(childId, &node, nullptr);
    return node ? node->GetID() : DlgObjID::GetNullID();
}

// Depends on mParents: a child without an entry there is not found even if some set holds it, so
// the table must be current after child sets change.
Ptr<DlgChild> Dlg::FindChildByID(const DlgObjID& childId) const
{
    DlgNode* node = nullptr;
    DlgFolder* folder = nullptr;
    FindParent(childId, &node, &folder);
    if (node) {
        Set<Ptr<DlgChild>> children;
        node->CollectChildren(children);
        for (const Ptr<DlgChild>& child : children)
            if (child->GetID() == childId)
                return child;
        return Ptr<DlgChild>();
    }
    return folder ? folder->FindChild(childId, nullptr) : Ptr<DlgChild>();
}

// Entries of folders are not searched. With equal names, the child of the earliest node in mNodes
// is returned.
Ptr<DlgChild> Dlg::FindChildByNameInNodes(Symbol name) const
{
    for (const Ptr<DlgNode>& node : mNodes) {
        if (!node->GetClassFlags().Test(DlgNode::eClassHasChildSets))
            continue;
        if (Ptr<DlgChild> child = node->FindChildByName(name))
            return child;
    }
    return Ptr<DlgChild>();
}

Ptr<DlgChild> Dlg::FindChildLinkingTo(const DlgObjID& nodeId) const
{
    DlgNode* node = FindByID(nodeId);
    // In the first node of a chain, mPrev names the child that leads to the chain, not a node. The
    // answer is final: if that child cannot be found, the scans below are not tried.
    if (node && node->mFlags.Test(DlgNode::eFirstOfChildChain))
        return FindChildByID(node->mPrev.GetID());
    for (const Ptr<DlgFolder>& folder : mFolders)
        if (Ptr<DlgChild> child = folder->FindChildLinkingTo(nodeId))
            return child;
    for (const Ptr<DlgNode>& holder : mNodes) {
        if (!holder->GetClassFlags().Test(DlgNode::eClassHasChildSets))
            continue;
        Set<Ptr<DlgChildSet>> sets;
        holder->CollectChildSets(sets);
        for (const Ptr<DlgChildSet>& set : sets)
            if (Ptr<DlgChild> child = set->FindChildLinkingTo(nodeId))
                return child;
    }
    return Ptr<DlgChild>();
}

// Goes back along mPrev to the first node and returns the child that leads there. With child X
// leading to A, B, C, asking for C visits C, B and A, then looks up X. A child's id returns that
// child; a chain that breaks off gives null.
Ptr<DlgChild> Dlg::GetChildOfChain(const DlgObjID& id) const
{
    DlgNode* node = FindByID(id);
    if (!node)
        return FindChildByID(id);
    // Each step goes to another node, so more steps than nodes is a cycle.
    for (int steps = 0; node && steps <= mNodes.GetSize(); ++steps) {
        if (node->mFlags.Test(DlgNode::eFirstOfChildChain))
            return FindChildByID(node->mPrev.GetID());
        node = FindByID(node->mPrev.GetID());
    }
    return Ptr<DlgChild>();
}

DlgObjID Dlg::GetPrevID(const DlgObjID& nodeId) const
{
    const DlgNode* node = FindByID(nodeId);
    return node ? node->mPrev.GetID() : DlgObjID::GetNullID();
}

// For a child the next object is the first node of its chain, which mirrors the way that node's
// mPrev names the child.
DlgObjID Dlg::GetNextID(const DlgObjID& id) const
{
    if (const DlgNode* node = FindByID(id))
        return node->mNext.GetID();
    if (Ptr<DlgChild> child = FindChildByID(id))
        return child->mLink.GetID();
    return DlgObjID::GetNullID();
}

bool Dlg::ContainsObject(const DlgObjID& id) const
{
    return GetObjectClass(id) != nullptr;
}

MetaClassDescription* Dlg::GetObjectClass(const DlgObjID& id) const
{
    if (id == GetID())
        return GetMetaClassDescription();
    if (const DlgNode* node = FindByID(id))
        return node->GetMetaClassDescription();
    if (Ptr<DlgFolder> folder = FindFolderByID(id))
        return folder->GetMetaClassDescription();
    if (Ptr<DlgChild> child = FindChildByID(id))
        return child->GetMetaClassDescription();
    return nullptr;
}

// Adds to whatever the set already holds, whereas CollectChildIDsOfNode empties its set first.
void Dlg::CollectNodeIDsOfType(Set<DlgObjID, DlgObjIDLess>& out, int type) const
{
    for (const Ptr<DlgNode>& node : mNodes)
        if (type == kAnyNodeType || node->GetType() == type)
            out.insert(node->GetID());
}

void Dlg::CollectChildIDsOfNode(const DlgObjID& nodeId, Set<DlgObjID, DlgObjIDLess>& out) const
{
    out.clear();
    const DlgNode* node = FindByID(nodeId);
    if (!node)
        return;
    DCArray<DlgObjID> ids;
    node->CollectChildIDs(ids, false);
    for (const DlgObjID& id : ids)
        out.insert(id);
}

// Works in two passes: the meta operation gathers proxies from the dialog, then the property
// objects of nodes, node children and folder entries are asked one by one. The set keeps a proxy
// met in both passes once.
void Dlg::CollectLanguageResources(Set<Ptr<LanguageResProxy>>& out)
{
    CollectTypedInfo info(::GetMetaClassDescription<LanguageResProxy>());
    PerformMetaOperation(this, GetMetaClassDescription(), nullptr, eMetaOpCollectTyped, &::MetaOperation_CollectTyped,
                         &info);
    // The results pointer is tested in the loop condition, so a null list simply adds nothing.
    for (uint32_t i = 0; info.mResults && i < info.mResults->mSize; ++i)
        out.insert(Ptr<LanguageResProxy>(static_cast<LanguageResProxy*>(info.mResults->mpItems[i])));
    const auto props = [&out](DlgObjectPropsOwner& owner) { owner.mDlgObjectProps.CollectAllLanguageResources(out); };
    for (Ptr<DlgNode>& node : mNodes) {
        props(*node);
        Set<Ptr<DlgChild>> children;
        node->CollectChildren(children);
        for (const Ptr<DlgChild>& child : children)
            props(*child);
    }
    for (Ptr<DlgFolder>& folder : mFolders)
        for (Ptr<DlgChild>& child : folder->mChildren)
            props(*child);
}
