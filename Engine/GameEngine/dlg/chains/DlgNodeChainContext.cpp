/*
 * Decides which nodes may stand in a dialog chain, from class-flag bits and the chain type stored
 * on each node. A category context applies its own bits, while the unspecified context finds the
 * type of the chain and hands the question to the context registered for it, or gives a permissive
 * answer when there is none. That lookup goes through one shared registry, so RegisterContexts has
 * to run before any forwarding can happen.
 */
#include "dlg/chains/DlgNodeChainContext.h"

#include <map>

#include "core/console/ConsoleBase.h"
#include "dlg/graph/DlgNode.h"

namespace {

// Built on first use, so it does not depend on the order of static initialisation. The pointers
// are not owned.
std::map<int, DlgNodeChainContext*>& Registry()
{
    static std::map<int, DlgNodeChainContext*> sRegistry;
    return sRegistry;
}

Dlg* Loaded(const Handle<Dlg>& dlg)
{
    return dlg.GetHandleObjectInfo() ? dlg.GetObject() : nullptr;
}

DlgNode* FindNode(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    Dlg* loaded = Loaded(dlg);
    return loaded ? loaded->FindByID(id) : nullptr;
}

void FillCriteria(DlgNodeCriteria& out, uint32_t classFlags)
{
    out.Clear();
    out.mClassFlags = Flags(classFlags);
    out.mTestType.mVal = DlgNodeCriteria::EnumTestT::eRequired;
    out.mFlagsThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
    out.mCriteriaThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
    out.mDefaultResult.mVal = DlgNodeCriteria::EnumDefaultResultT::eDefaultToNotPass;
}

// Class-flags bits that fit any chain of the node's own type.
constexpr uint32_t kFitsOwnChain = 0x2 | 0x8;

} // namespace

// The type is determined from the chain's first node, whichever object of the chain was asked
// about.
int DlgNodeChainContext::GetChainContextTypeID(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    Dlg* loaded = Loaded(dlg);
    const DlgNode* first = loaded ? loaded->FindChainFirstNode(id) : nullptr;
    return first ? loaded->DetermineChainContextType(first->GetID()) : DlgNodeLink::eUnspecified;
}

DlgNodeChainContext* DlgNodeChainContext::GetContext(int type)
{
    const auto found = Registry().find(type);
    return found != Registry().end() ? found->second : nullptr;
}

DlgNodeChainContext* DlgNodeChainContext::GetOtherContext(int type)
{
    return type == GetType() ? nullptr : GetContext(type);
}

bool DlgNodeChainContext::GetFirstInChain(const Handle<Dlg>& dlg, const DlgObjID& id, DlgNode** first)
{
    // Cleared before any check, so a failed call leaves null; callers that want just the answer
    // may pass null.
    if (first)
        *first = nullptr;
    Dlg* loaded = Loaded(dlg);
    DlgNode* node = loaded ? loaded->FindByID(id) : nullptr;
    if (!node)
        return false;
    // Each step goes to another node: more steps than nodes is a cycle.
    for (int steps = 0; node && steps <= loaded->GetNumNodes(); ++steps) {
        // The start is known by its flag, not by an empty mPrev, so a walk that runs out of nodes
        // before meeting the flag counts as a bad chain.
        if (node->mFlags.Test(DlgNode::eFirstOfChildChain)) {
            if (first)
                *first = node;
            return true;
        }
        node = loaded->FindByID(node->mPrev.GetID());
    }
    // An id that names no node has already answered false above, without this message.
    ConsolePrintf(0, nullptr, "Error in DlgNodeChainContext::GetFirstInChain - bad chain\n");
    return false;
}

void DlgNodeChainContext::RegisterContexts()
{
    // Static because the registry keeps their addresses; calling this again registers the same
    // three objects.
    static DlgNodeChainContextUnspecified sUnspecified;
    static DlgNodeChainContextAction sAction;
    static DlgNodeChainContextData sData;
    ClearContexts();
    // Each key must equal the context's GetType(), which GetOtherContext compares with the
    // requested type.
    Registry()[1] = &sUnspecified;
    Registry()[2] = &sAction;
    Registry()[3] = &sData;
}

void DlgNodeChainContext::ClearContexts()
{
    Registry().clear();
}

bool DlgNodeChainContextCategory::Fits(const DlgNode& node) const
{
    const Flags flags = node.GetClassFlags();
    // For the action context (type 2, category 0x1), a node with bit 0x1 fits whatever its stored
    // type, while one with only 0x2 fits just when its stored type is 2.
    return (flags.Test(kFitsOwnChain) && node.mChainContextTypeID == mType) || flags.Test(mCategory);
}

bool DlgNodeChainContextCategory::ValidateChain(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    DlgNode* node = nullptr;
    if (!GetFirstInChain(dlg, id, &node))
        return false;
    // Not null here, since GetFirstInChain succeeds only for a loaded dialog.
    Dlg* loaded = Loaded(dlg);
    for (int steps = 0; node; ++steps) {
        // Bounds the walk when mNext links form a cycle: with 3 nodes, a fifth visit (steps 4)
        // fails the chain.
        if (steps > loaded->GetNumNodes() || !Fits(*node))
            return false;
        node = loaded->FindByID(node->mNext.GetID());
    }
    return true;
}

void DlgNodeChainContextCategory::GetNodeCriteria(DlgNodeCriteria& out, const Handle<Dlg>&, const DlgObjID&)
{
    FillCriteria(out, mCriteriaFlags);
}

void DlgNodeChainContextCategory::GetInsertCriteria(const Handle<Dlg>&, const DlgObjID&, DlgNodeCriteria& out)
{
    // The empty handle and null id do no harm, because GetNodeCriteria here depends on
    // mCriteriaFlags alone.
    GetNodeCriteria(out, Handle<Dlg>(), DlgObjID::GetNullID());
}

bool DlgNodeChainContextCategory::IsNodeAllowed(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    const DlgNode* node = FindNode(dlg, id);
    // Wider than Fits: a node with only bit 0x2 and no chain type yet is allowed singly, but
    // ValidateChain refuses it in a chain until its type is set.
    return node && (Fits(*node) || node->mChainContextTypeID == DlgNodeLink::eUnspecified);
}

bool DlgNodeChainContextCategory::CanPlaceNode(const Handle<Dlg>& dlg, const DlgObjID&, const DlgObjID& nodeId)
{
    return IsNodeAllowed(dlg, nodeId);
}

// Null when the chain's type is unspecified or has no registered context; each caller then gives
// its own default answer.
DlgNodeChainContext* DlgNodeChainContextUnspecified::Forward(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    return GetOtherContext(GetChainContextTypeID(dlg, id));
}

bool DlgNodeChainContextUnspecified::ValidateChain(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    DlgNodeChainContext* other = Forward(dlg, id);
    return other ? other->ValidateChain(dlg, id) : true;
}

void DlgNodeChainContextUnspecified::GetNodeCriteria(DlgNodeCriteria& out, const Handle<Dlg>& dlg, const DlgObjID& id)
{
    // Without an id or a loaded dialog there is no chain to look up. The fallback mask 0xF is the
    // union of the action mask 0xB and the data mask 0xE.
    DlgNodeChainContext* other = !id.IsNull() && Loaded(dlg) ? Forward(dlg, id) : nullptr;
    if (other)
        other->GetNodeCriteria(out, Handle<Dlg>(), DlgObjID::GetNullID());
    else
        FillCriteria(out, 0xF);
}

void DlgNodeChainContextUnspecified::GetInsertCriteria(const Handle<Dlg>& dlg, const DlgObjID& id, DlgNodeCriteria& out)
{
    if (DlgNodeChainContext* other = Forward(dlg, id))
        other->GetInsertCriteria(dlg, id, out);
    else
        GetNodeCriteria(out, Handle<Dlg>(), DlgObjID::GetNullID());
}

bool DlgNodeChainContextUnspecified::IsNodeAllowed(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    if (DlgNodeChainContext* other = Forward(dlg, id))
        return other->IsNodeAllowed(dlg, id);
    // With no typed chain to restrict it, the node only has to exist.
    return FindNode(dlg, id) != nullptr;
}

bool DlgNodeChainContextUnspecified::CanPlaceNode(const Handle<Dlg>& dlg, const DlgObjID& anchorId,
                                                  const DlgObjID& nodeId)
{
    if (DlgNodeChainContext* other = Forward(dlg, anchorId))
        return other->CanPlaceNode(dlg, anchorId, nodeId);
    return true;
}
