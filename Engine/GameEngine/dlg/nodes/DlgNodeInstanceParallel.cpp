/*
 * Runs several chains side by side and joins them again. Init tests the node's elements once and
 * stores the visible ones with an executor apiece, in two lists that share their indices. The
 * first Update starts the runs, later ones step them, and the node completes when no run is left.
 * Stop, Pause and Resume go through the same executors.
 */
#include "dlg/nodes/DlgNodeInstanceParallel.h"

#include "dlg/kinds/DlgNodeParallel.h"
#include "dlg/runtime/DlgContextVisitor.h"

namespace {

using PElement = DlgNodeParallel::PElement;

// Pauses or resumes the node each of the executor's runs is on.
void ForEachCurrentNode(DlgExecutor& executor, bool pause)
{
    for (const Ptr<DlgInstance>& instance : executor.GetRunning()) {
        // The innermost instance is the one whose node is really playing when a run has nested
        // runs inside it.
        const Ptr<DlgNodeInstance> node = instance->GetInnermostInstance()->GetCurrentNodeInstance();
        if (!node)
            continue;
        if (pause)
            node->Pause();
        else
            node->Resume();
    }
}

} // namespace

MetaClassDescription* DlgNodeInstanceParallel::ElemInstanceData::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[1];
    static const MetaMemberRow kRows[1] = {
        {"mElemID", MetaMemberOffset(&ElemInstanceData::mElemID), 0, &::GetMetaClassDescription<DlgObjID>},
    };
    description->mLifecycle = &MetaLifecyclePlain<ElemInstanceData>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

DlgNodeInstanceParallel::~DlgNodeInstanceParallel()
{
    // The runs were started with the elements as their context, so the executors are dropped
    // first.
    mExecutors.clear();
    mElements.clear();
}

void DlgNodeInstanceParallel::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitParallel(Ptr<DlgNodeInstance>(this));
}

Ptr<DlgChildInstance> DlgNodeInstanceParallel::CreateChildInstance(const DlgObjID& id)
{
    Ptr<DlgChildInstance> made(new ElemInstance(*this, Handle<Dlg>(), GetNode(), id));
    made->PrepareStateKeys();
    return made;
}

void DlgNodeInstanceParallel::Init()
{
    // The lists are emptied before the node is looked up, so a node that is gone leaves a parallel
    // without elements, and not one with those of an earlier run.
    DlgNodeInstance::Init();
    SetState(kNew);
    mExecutors.clear();
    mElements.clear();
    auto* node = dynamic_cast<DlgNodeParallel*>(GetNode().get());
    if (!node)
        return;
    for (int i = 0; i < node->mPElements.GetNumChildren(); ++i) {
        const Ptr<DlgChild> child = node->mPElements.GetChild(i);
        if (!child)
            continue;
        // The cast holds because CreateChildInstance of this class makes nothing but ElemInstance
        // objects.
        const Ptr<ElemInstance> made(static_cast<ElemInstance*>(CreateChildInstance(child->GetID()).get()));
        // The element's visibility may run scripts that edit the node.
        DlgChild* element = made->GetChild();
        // Visibility is settled here for the whole run: an element hidden now stays out even if
        // its conditions change while the others play.
        if (!element || !made->Evaluate(element, *made))
            continue;
        mElements.push_back(made);
        // Added right after its element, to keep both lists the same length.
        mExecutors.push_back(std::make_unique<DlgExecutor>());
    }
}

int DlgNodeInstanceParallel::GetRunningCount() const
{
    int running = 0;
    for (const std::unique_ptr<DlgExecutor>& executor : mExecutors)
        running += executor->GetRunningCount();
    return running;
}

int DlgNodeInstanceParallel::Update()
{
    if (!GatedPrologue())
        return eEndsRun;
    if (GetState() == kNew) {
        CountExecution();
        for (size_t i = 0; i < mElements.size(); ++i) {
            const Ptr<ElemInstance> element = mElements[i];
            DlgChild* child = element->GetChild();
            // An element whose child has gone since Init starts no run, and its executor stays in
            // place so that the indices still match.
            if (child)
                mExecutors[i]->RunDlg(Ptr<DlgContext>(element.get()), child->mLink.GetID(), true);
        }
        // The first step only starts the runs. With no visible element it keeps control too, and
        // the next step finds a running count of 0 and completes.
        return eKeepsControl;
    }
    // Stepped by index: a run's step may not touch the lists, but a stop
    // from inside one may clear them.
    for (size_t i = 0; i < mExecutors.size(); ++i)
        mExecutors[i]->Update();
    return GetRunningCount() == 0 ? eCompleted : eKeepsControl;
}

void DlgNodeInstanceParallel::Stop()
{
    // The runs are stopped before Finish, so that no chain plays on after its parallel has ended.
    for (size_t i = 0; i < mExecutors.size(); ++i)
        mExecutors[i]->StopAll();
    Finish();
}

void DlgNodeInstanceParallel::Pause()
{
    for (const std::unique_ptr<DlgExecutor>& executor : mExecutors)
        ForEachCurrentNode(*executor, true);
}

void DlgNodeInstanceParallel::Resume()
{
    for (const std::unique_ptr<DlgExecutor>& executor : mExecutors)
        ForEachCurrentNode(*executor, false);
}

DlgInstance* DlgNodeInstanceParallel::GetActiveSubInstance()
{
    // The first executor stands for the whole node here; when its run has ended the result is
    // null, even if other elements still play.
    if (mExecutors.empty() || mExecutors.front()->GetRunningCount() != 1)
        return nullptr;
    return mExecutors.front()->GetRunning().front().get();
}

bool DlgNodeInstanceParallel::EvaluateDownstreamVisibility()
{
    auto* node = dynamic_cast<DlgNodeParallel*>(GetNode().get());
    if (!node)
        return false;
    DlgDownstreamVisibilityConditions& conditions = node->mVisCond.mDownstreamVisCond;
    // Presumably spent by the tests as they go, since it is passed on as a variable: what one
    // element uses up is no longer there for the next.
    int budget = conditions.mMaxNumNodeEvals;
    const Ptr<DlgContext> self(this);
    bool any = false;
    // Every element is tested, also after one succeeded; one budget for all.
    const std::vector<Ptr<ElemInstance>> elements = mElements;
    for (const Ptr<ElemInstance>& element : elements) {
        DlgChild* child = element->GetChild();
        if (child && conditions.Evaluate(self, budget, node, child))
            any = true;
        // A test may change the node, so it is looked up again after each one, and when it is gone
        // the result so far stands.
        node = dynamic_cast<DlgNodeParallel*>(GetNode().get());
        if (!node)
            return any;
    }
    // The node's own test, without a child, is made only when no element succeeded.
    return any || conditions.Evaluate(self, budget, node, nullptr);
}
