/*
 * Picks the first case of a conditional node whose conditions hold and lets the organizer base run
 * its chain nested. Init makes one instance per case and keeps it in mCases under the case id.
 * Choose walks the node's cases in order and evaluates those instances; ChooseNext uses it to take
 * a case, GetActiveChildID to ask without marking anything. The nested executor holds the running
 * chain, and Stop and the queries for the active instance go to it.
 */
#include "dlg/choices/DlgNodeInstanceConditional.h"

#include "dlg/kinds/DlgNodeConditional.h"
#include "dlg/runtime/DlgContextVisitor.h"

DlgNodeInstanceConditional::~DlgNodeInstanceConditional()
{
    mCases.clear();
}

void DlgNodeInstanceConditional::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitConditional(Ptr<DlgNodeInstance>(this));
}

void DlgNodeInstanceConditional::Init()
{
    // The base goes first, because the case instances are made with this object as their context.
    DlgNodeInstance::Init();
    BuildCaseInstances();
}

void DlgNodeInstanceConditional::BuildCaseInstances()
{
    // Starting empty leaves no entry for a case that has gone from the node. If the node itself is
    // gone the map stays empty and no case can be chosen.
    mCases.clear();
    auto* node = dynamic_cast<DlgNodeConditional*>(GetNode().get());
    if (!node)
        return;
    for (int i = 0; i < node->mCases.GetNumChildren(); ++i) {
        const Ptr<DlgChild> child = node->mCases.GetChild(i);
        if (!child)
            continue;
        const Ptr<DlgChildInstance> made =
            child->CreateInstance(Ptr<DlgContext>(this), Handle<Dlg>(), node, child->GetID());
        // An instance of another type is stored as null, which the lookups below treat as a case
        // that does not hold. Two cases with the same id would share one entry, the later instance
        // replacing the earlier.
        mCases[child->GetID()] = Ptr<DlgConditionalCaseInstance>(dynamic_cast<DlgConditionalCaseInstance*>(made.get()));
    }
}

// The id is taken as given and not looked up among the node's cases.
Ptr<DlgChildInstance> DlgNodeInstanceConditional::CreateChildInstance(const DlgObjID& id)
{
    Ptr<DlgChildInstance> made(new DlgConditionalCaseInstance(*this, Handle<Dlg>(), GetNode(), id));
    made->PrepareStateKeys();
    return made;
}

// False for an id without an instance and for a case removed since the instances were built. It
// evaluates the conditions afresh, so a script condition runs on each call.
bool DlgNodeInstanceConditional::IsCaseVisible(const DlgObjID& caseId)
{
    auto* node = dynamic_cast<DlgNodeConditional*>(GetNode().get());
    const auto found = mCases.find(caseId);
    if (!node || found == mCases.end() || !found->second)
        return false;
    DlgChild* child = node->mCases.FindChild(caseId, nullptr).get();
    return child && found->second->Evaluate(child, *found->second);
}

// With cases A, B and C of which B and C hold, A is evaluated and passed over, B is chosen and C
// is not evaluated at all.
void DlgNodeInstanceConditional::Choose(DlgObjID& startId, DlgObjID& childId, bool visitChild, bool markPassed,
                                        Handle<Dlg>* dlg)
{
    // Null ids in both outputs tell the caller that no case was taken.
    startId = DlgObjID::GetNullID();
    childId = DlgObjID::GetNullID();
    auto* node = dynamic_cast<DlgNodeConditional*>(GetNode().get());
    if (!node)
        return;
    // Filled in as soon as the node is known, so it is set even when no case holds.
    if (dlg)
        *dlg = GetDlgHandle();
    for (int i = 0; i < node->mCases.GetNumChildren(); ++i) {
        const Ptr<DlgChild> child = node->mCases.GetChild(i);
        auto* theCase = dynamic_cast<DlgConditionalCase*>(child.get());
        if (!theCase)
            continue;
        const auto found = mCases.find(theCase->GetID());
        if (found == mCases.end() || !found->second)
            continue;
        // Held: the evaluation may run scripts that rebuild the cases.
        const Ptr<DlgConditionalCaseInstance> instance = found->second;
        // One evaluation decides: a script condition runs once per choice.
        if (!instance->Evaluate(theCase, *instance))
            continue;
        if (visitChild)
            instance->VisitOnce();
        if (markPassed)
            instance->MarkExecuted(theCase, *instance);
        // The chain starts at the node the case links to, while childId names the case itself. A
        // case without a link still gives a non-null childId.
        startId = theCase->mLink.GetID();
        childId = theCase->GetID();
        return;
    }
}

void DlgNodeInstanceConditional::ChooseNext(DlgObjID& startId, int, DlgObjID& childId, bool visitChild, bool markPassed,
                                            Handle<Dlg>& dlg)
{
    Choose(startId, childId, visitChild, markPassed, &dlg);
}

bool DlgNodeInstanceConditional::GetActiveChildID(DlgObjID& id)
{
    DlgObjID start;
    // Neither visited nor marked as passed, yet the conditions are evaluated, scripts included.
    Choose(start, id, false, false, nullptr);
    return !id.IsNull();
}

int DlgNodeInstanceConditional::Update()
{
    if (!GatedPrologue())
        return eEndsRun;
    return DlgNodeInstanceOrganizer::Update(*this);
}

Ptr<DlgNodeInstance> DlgNodeInstanceConditional::GetActiveNodeInstance()
{
    // With no nested run, or more than one, there is no single active node to name.
    if (GetNestedExecutor().GetRunningCount() != 1)
        return Ptr<DlgNodeInstance>();
    return GetNestedActiveNodeInstance();
}

DlgInstance* DlgNodeInstanceConditional::GetActiveSubInstance()
{
    return GetNestedExecutor().GetRunningCount() == 1 ? GetNestedInstance() : nullptr;
}

void DlgNodeInstanceConditional::Stop()
{
    // The nested chain ends first, so it is not left running under a node that has finished.
    GetNestedExecutor().StopAll();
    Finish();
}
