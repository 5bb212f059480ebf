/*
 * Decides visibility by whether a trial run from a node or child reaches a node of one of the
 * chosen types. The types are held as one bit each; Evaluate turns the set bits into criteria,
 * runs them on a context of its own and reports the node budget left to the caller.
 */
#include <array>

#include "dlg/conditions/DlgVisibilityConditions.h"
#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/runtime/DlgEvaluation.h"

namespace {

constexpr int kFirstNodeType = 1;
constexpr int kLastNodeType = 17;

// Filled once: successive powers of two by type id.
const std::array<uint32_t, kLastNodeType + 1>& NodeTypeBits()
{
    static const std::array<uint32_t, kLastNodeType + 1> sBits = [] {
        std::array<uint32_t, kLastNodeType + 1> bits{};
        // Type 1 gets bit value 1 and type 5 gets 16; entry 0 stays 0 because ids start at 1.
        for (int type = kFirstNodeType; type <= kLastNodeType; ++type)
            bits[size_t(type)] = 1u << (type - 1);
        return bits;
    }();
    return sBits;
}

} // namespace

uint32_t DlgDownstreamVisibilityConditions::NodeTypeBit(int typeId)
{
    // An id outside 1 to 17 answers 0, which keeps the table from being read out of bounds and
    // gives SetNodeType no bit to change.
    return typeId >= kFirstNodeType && typeId <= kLastNodeType ? NodeTypeBits()[size_t(typeId)] : 0;
}

void DlgDownstreamVisibilityConditions::SetNodeType(int typeId, bool on)
{
    if (on)
        mNodeTypeFlags.Set(NodeTypeBit(typeId));
    else
        mNodeTypeFlags.Clear(NodeTypeBit(typeId));
}

bool DlgDownstreamVisibilityConditions::Evaluate(const Ptr<DlgContext>& context, int& budget, DlgNode* node,
                                                 DlgChild* child) const
{
    // With no type chosen there is nothing to look for, so the answer is yes without a run and the
    // budget is untouched.
    if (mNodeTypeFlags.mFlags == 0)
        return true;
    if (!context || !context->GetDlgHandle().GetObject() || (!node && !child))
        return false;
    DlgNodeCriteria criteria;
    // Any one of the class ids added below is enough to match, and a node matching none of them
    // does not pass by default.
    criteria.mTestType.mVal = DlgNodeCriteria::EnumTestT::eRequired;
    criteria.mFlagsThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
    criteria.mCriteriaThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
    criteria.mDefaultResult.mVal = DlgNodeCriteria::EnumDefaultResultT::eDefaultToNotPass;
    for (int type = kFirstNodeType; type <= kLastNodeType; ++type)
        if (HasNodeType(type))
            criteria.AddClassID(type);
    DlgExecutor& executor = DlgGetEvaluationExecutor();
    // A new context rather than a copy: it has its own transient state and queue, so the search
    // cannot disturb the caller's. It still shares the instance properties, from which execution
    // counts are read.
    Ptr<DlgContext> fresh(new DlgContext(context->GetDlgHandle(), DlgContext::eEvaluation, &DlgContext::GetDefaultIds(),
                                         context->GetInstanceProps()));
    fresh->SetNodeCountRemaining(budget);
    bool found = false;
    if (node) {
        // A given child is followed through its link; otherwise the search starts at whatever
        // comes after the node.
        const DlgObjID start = child ? child->mLink.GetID() : node->mNext.GetID();
        found = executor.EvaluateToNodeFrom(fresh, Handle<Dlg>(), criteria, start, false).mpNode != nullptr;
    }
    // Written back whether or not a node was found, so a caller that passes the same budget on
    // continues with what is left.
    budget = fresh->GetNodeCountRemaining();
    return found;
}
