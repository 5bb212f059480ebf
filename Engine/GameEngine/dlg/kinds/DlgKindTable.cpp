/*
 * Rebuilds the node and child class registries from two fixed tables. The tables hold the
 * addresses of ClassInfo functions, not the infos themselves, so no entry is called until
 * RegisterDlgKinds walks them, node kinds before child kinds.
 */
#include "dlg/kinds/DlgKindTable.h"

#include "dlg/kinds/DlgClassRegistry.h"
#include "dlg/kinds/DlgNodeCancelChoices.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/kinds/DlgNodeConditional.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeExit.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/kinds/DlgNodeJump.h"
#include "dlg/kinds/DlgNodeLogic.h"
#include "dlg/kinds/DlgNodeMarker.h"
#include "dlg/kinds/DlgNodeNotes.h"
#include "dlg/kinds/DlgNodeParallel.h"
#include "dlg/kinds/DlgNodeScript.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/kinds/DlgNodeStart.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/kinds/DlgNodeWait.h"

namespace {

// The node kinds in registration order, which lookups by name and criteria
// follow.
DlgNodeClassInfo& (*const kNodeKinds[])() = {
    &DlgNodeCancelChoices::ClassInfo, &DlgNodeChoices::ClassInfo,  &DlgNodeConditional::ClassInfo,
    &DlgNodeChore::ClassInfo,         &DlgNodeExchange::ClassInfo, &DlgNodeExit::ClassInfo,
    &DlgNodeIdle::ClassInfo,          &DlgNodeJump::ClassInfo,     &DlgNodeLogic::ClassInfo,
    &DlgNodeNotes::ClassInfo,         &DlgNodeMarker::ClassInfo,   &DlgNodeScript::ClassInfo,
    &DlgNodeSequence::ClassInfo,      &DlgNodeParallel::ClassInfo, &DlgNodeStart::ClassInfo,
    &DlgNodeText::ClassInfo,          &DlgNodeWait::ClassInfo,
};

// The child kinds: three belong to the Choices node, one to Conditional, and one each to Sequence
// and Parallel. RegisterDlgKinds takes its child kinds from here alone, so a new one needs a row.
DlgChildClassInfo& (*const kChildKinds[])() = {
    &DlgChoice::ClassInfo,          &DlgChoicesChildPre::ClassInfo,       &DlgChoicesChildPost::ClassInfo,
    &DlgConditionalCase::ClassInfo, &DlgNodeSequence::Element::ClassInfo, &DlgNodeParallel::PElement::ClassInfo,
};

} // namespace

void RegisterDlgKinds()
{
    // Both registries are emptied before anything is added, so a second call ends with the same 17
    // node kinds and 6 child kinds, not with doubles.
    ClearNodeRegistry();
    ClearChildRegistry();
    for (auto info : kNodeKinds)
        RegisterNodeClassInfo(info());
    for (auto info : kChildKinds)
        RegisterChildClassInfo(info());
}
