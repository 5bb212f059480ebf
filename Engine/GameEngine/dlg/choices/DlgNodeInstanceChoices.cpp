/*
 * Works out which choices of a choices node are on offer and files them in the register. In a new
 * instance's live step Update clears the node's old entries, CollectVisibleChoices asks each
 * choice's instance whether it shows, and CreateChoiceInstances runs two evaluations per id on
 * copies of the context: one to see whether the choice's link reaches an action node, one to
 * gather presentation properties. The stages pass ids rather than pointers, because an evaluation
 * may change the graph; node and choice are looked up anew around them.
 */
#include "dlg/choices/DlgNodeInstanceChoices.h"

#include "dlg/choices/DlgChoiceInstance.h"
#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeJump.h"
#include "dlg/props/DlgChoicePresentation.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/visitors/DlgVisitorPropCollector.h"

namespace {

// Builds the stop condition for an evaluation. The two uses below each fill one half: class flags
// with class id 0, or a class id with no flags.
DlgNodeCriteria Criteria(uint32_t classFlags, int classId)
{
    DlgNodeCriteria criteria;
    criteria.mTestType.mVal = DlgNodeCriteria::EnumTestT::eRequired;
    criteria.mFlagsThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
    criteria.mCriteriaThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
    criteria.mDefaultResult.mVal = DlgNodeCriteria::EnumDefaultResultT::eDefaultToNotPass;
    criteria.mClassFlags = Flags(classFlags);
    // Zero stands for "no class id" and must not be added as if it were one.
    if (classId != 0)
        criteria.AddClassID(classId);
    return criteria;
}

// A copy of the context for a preview: an evaluation, which the run's
// visitors do not watch.
Ptr<DlgContext> Preview(const DlgContext& context)
{
    // The mode and the visitors are changed on the copy, so the live instance keeps its own.
    Ptr<DlgContext> copy(new DlgContext(context, Handle<Dlg>()));
    copy->SetRunMode(DlgContext::eEvaluation);
    copy->ClearVisitors();
    return copy;
}

} // namespace

DlgNodeInstanceChoices::DlgNodeInstanceChoices(const DlgContext& context, const Handle<Dlg>& dlg,
                                               const WeakPointer<DlgNode>& node)
    : DlgNodeInstance(context, dlg, node)
{
}

DlgNodeInstanceChoices::~DlgNodeInstanceChoices() = default;

void DlgNodeInstanceChoices::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitChoices(Ptr<DlgNodeInstance>(this));
}

int DlgNodeInstanceChoices::Update()
{
    // When the gate refuses the step it has filled in the result, which goes back to the caller
    // unchanged.
    if (int result = 0; !GatedLiveStep(result))
        return result;
    // In any state but kNew the step just reports that state and files nothing.
    if (GetState() != kNew)
        return GetState();
    // Counted before the node is looked up, so the execution counts even if the node is gone and
    // nothing gets filed.
    CountExecution();
    if (DlgNode* node = GetNode().get()) {
        // A node that runs again starts from a clean slate.
        DlgChoiceRegister::RemoveNodeChoicesFromRegister(this, node->GetID().mID, DlgChoiceRegister::kActive);
        DlgChoiceRegister::RemoveNodeChoicesFromRegister(this, node->GetID().mID, DlgChoiceRegister::kPending);
        ChoiceIDs ids;
        CollectVisibleChoices(ids);
        CreateChoiceInstances(ids);
    }
    return eCompleted;
}

// Searches the choices first, then the pre-choice, then the post-choice set; the first set that
// holds the id decides. Gives null when the node is gone or no set knows the id.
Ptr<DlgChildInstance> DlgNodeInstanceChoices::CreateChildInstance(const DlgObjID& id)
{
    auto* node = dynamic_cast<DlgNodeChoices*>(GetNode().get());
    if (!node)
        return Ptr<DlgChildInstance>();
    for (DlgChildSet* set : {static_cast<DlgChildSet*>(&node->mChoices), static_cast<DlgChildSet*>(&node->mPreChoice),
                             static_cast<DlgChildSet*>(&node->mPostChoice)}) {
        const Ptr<DlgChild> child = set->FindChild(id, nullptr);
        if (!child)
            continue;
        // A child of the choices set has to be a DlgChoice. Any other kind ends the search with
        // null instead of going on to the other two sets.
        if (set == &node->mChoices && !dynamic_cast<DlgChoice*>(child.get()))
            return Ptr<DlgChildInstance>();
        return child->CreateInstance(Ptr<DlgContext>(this), Handle<Dlg>(), node, id);
    }
    return Ptr<DlgChildInstance>();
}

void DlgNodeInstanceChoices::CollectVisibleChoices(ChoiceIDs& ids)
{
    ids.clear();
    auto* node = dynamic_cast<DlgNodeChoices*>(GetNode().get());
    if (!node)
        return;
    for (int i = 0; i < node->mChoices.GetNumChildren(); ++i) {
        const Ptr<DlgChild> child = node->mChoices.GetChild(i);
        // The cast also yields null for a null child, so one test covers both cases.
        if (!dynamic_cast<DlgChoice*>(child.get()))
            continue;
        const DlgObjID id = child->GetID();
        const Ptr<DlgChildInstance> instance = CreateChildInstance(id);
        // A choice for which no instance could be made has nothing to hide it and is listed.
        if (!instance || instance->IsVisible(*instance))
            ids.push_back(id);
    }
}

void DlgNodeInstanceChoices::CreateChoiceInstances(const ChoiceIDs& ids)
{
    // Both criteria are built on the first call and then shared by all instances of this class.
    static const DlgNodeCriteria sReach = Criteria(DlgNode::eClassAction, 0);
    static const DlgNodeCriteria sPresentation = Criteria(0, DlgNodeJump::kType);
    int withInput = 0;
    for (const DlgObjID& id : ids) {
        // Looked up again each time: a preview may change the graph.
        auto* node = dynamic_cast<DlgNodeChoices*>(GetNode().get());
        if (!node)
            return;
        auto* choice = dynamic_cast<DlgChoice*>(node->mChoices.FindChild(id, nullptr).get());
        if (!choice)
            continue;
        // The ids are copied out now because the evaluations below may delete the node or the
        // choice; the raw pointers must not be used again until they are looked up anew.
        const DlgObjID choiceId = choice->GetID();
        const DlgObjID nodeId = node->GetID();
        const DlgObjID start = choice->mLink.GetID();
        // The search starts at the node the choice links to, not at the choice itself. A result
        // without a node means that nothing acts along that chain.
        const bool reached =
            mEvaluator.EvaluateToNodeFrom(Preview(*this), Handle<Dlg>(), sReach, start, false).mpNode != nullptr;

        // A second copy, so that the presentation run starts from this instance's context and not
        // from where the first evaluation left off.
        Ptr<DlgContext> presentation = Preview(*this);
        const Ptr<DlgContextVisitor> visitor = presentation->AddVisitor(DlgVisitorPropCollectorFactory::Get());
        auto* collector = dynamic_cast<DlgVisitorPropCollector*>(visitor.get());
        if (collector) {
            collector->mPropsKind = DlgObjectProps::eUserProps;
            if (PropertySet* module = DlgChoicePresentation::GetProps().GetObject())
                collector->mKeyFilter.ImportKeysFrom(*module, false, false, Handle<PropertySet>());
        }
        // The returned value is not needed: what matters is what the collector picks up on the
        // way. This also runs for a choice that was not reached, as that test comes afterwards.
        mEvaluator.EvaluateToNode(presentation, Handle<Dlg>(), sPresentation, nodeId, choiceId, false);
        if (!reached)
            continue;
        // The previews may have removed the node or its choice.
        node = dynamic_cast<DlgNodeChoices*>(GetNode().get());
        choice = node ? dynamic_cast<DlgChoice*>(node->mChoices.FindChild(choiceId, nullptr).get()) : nullptr;
        if (!choice)
            continue;
        Ptr<DlgChoiceInstance> filed(new DlgChoiceInstance(*this, Handle<Dlg>(), GetNode(), choiceId, choice));
        filed->PrepareStateKeys();
        filed->SetOwner(Ptr<DlgNodeInstanceChoices>(this));
        filed->mNodeID = nodeId;
        filed->mChoiceID = choiceId;
        // The visitor pointer above keeps the collector alive until the end of this pass. Without
        // a collector the choice is filed with no presentation properties.
        filed->SetPresentationProps(collector ? &collector->mCollected : nullptr);
        DlgChoiceRegister::AddActiveChoice(filed, DlgChoiceRegister::kActive);
        int input = 0;
        if (filed->GetInputInstance(input))
            ++withInput;
    }
    // One call for the whole step, however many choices take input. With three choices filed and
    // two of them having an input condition, withInput is 2 and the callbacks run once; with none
    // they do not run.
    if (withInput > 0)
        DlgChoiceRegister::CallChoicesAvailable(miUniqueID);
}
