/*
 * Sets an idle in one step. Update counts the execution, picks the transition's style and time,
 * and passes them with the slot and idle to the procedural seam. Outside a live run no idle is
 * set, and a missing idle group costs a warning, not the run.
 */
#include "dlg/nodes/DlgNodeInstanceIdle.h"

#include "core/console/ConsoleBase.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/seams/DlgProceduralSeam.h"

void DlgNodeInstanceIdle::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitIdle(Ptr<DlgNodeInstance>(this));
}

int DlgNodeInstanceIdle::Update()
{
    if (!GatedPrologue())
        return eEndsRun;
    if (GetState() != kNew)
        return eCompleted;
    CountExecution();
    auto* node = dynamic_cast<DlgNodeIdle*>(GetNode().get());
    if (GetRunMode() != eLiveRun || !node)
        return eCompleted;
    // Style and time are overridden separately, so a node may change one and keep the default of
    // the other (1 and -1.0f).
    const int style = node->mOverrideOptionStyle == DlgNodeIdle::eOverride ? node->mTransitionStyleOverride : 1;
    const float time = node->mOverrideOptionTime == DlgNodeIdle::eOverride ? node->mTransitionTimeOverride : -1.0f;
    if (DlgProceduralSeam::Get().IdleManagerSetIdle(GetNameSymbol(), node->mIdleSlot, node->mhIdle, style, time) ==
        DlgProceduralSeam::eNoIdleGroup)
        ConsolePrintf(0, nullptr, "Warning, Idle Node Instance unable to find idle group.  Not initiating idle...\n");
    return eCompleted;
}
