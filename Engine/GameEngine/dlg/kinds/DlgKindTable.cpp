#include "dlg/kinds/DlgKindTable.h"

#include "dlg/kinds/DlgClassRegistry.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/kinds/DlgNodeConditional.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/kinds/DlgNodeParallel.h"
#include "dlg/kinds/DlgNodeSequence.h"

namespace {

// The node kinds in registration order, which lookups by name and criteria
// follow. A kind not built yet stands as a comment in its place.
DlgNodeClassInfo& (*const kNodeKinds[])() = {
    // "Cancel Choices" (15)
    &DlgNodeChoices::ClassInfo, &DlgNodeConditional::ClassInfo, &DlgNodeChore::ClassInfo,
    // "Exchange" (4), "Exit" (5)
    &DlgNodeIdle::ClassInfo,
    // "Jump" (7), "Logic" (8), "Notes" (14), "Marker" (17), "Script" (9)
    &DlgNodeSequence::ClassInfo, &DlgNodeParallel::ClassInfo,
    // "Start" (11), "Text" (12), "Wait" (13)
};

DlgChildClassInfo& (*const kChildKinds[])() = {
    &DlgChoice::ClassInfo,          &DlgChoicesChildPre::ClassInfo,       &DlgChoicesChildPost::ClassInfo,
    &DlgConditionalCase::ClassInfo, &DlgNodeSequence::Element::ClassInfo, &DlgNodeParallel::PElement::ClassInfo,
};

} // namespace

void RegisterDlgKinds()
{
    ClearNodeRegistry();
    ClearChildRegistry();
    for (auto info : kNodeKinds)
        RegisterNodeClassInfo(info());
    for (auto info : kChildKinds)
        RegisterChildClassInfo(info());
}
