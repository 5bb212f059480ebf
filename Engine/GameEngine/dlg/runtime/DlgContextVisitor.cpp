/*
 * Supplies the default visits, which do nothing by themselves. Each node kind's visit hands its
 * instance to VisitNodeInstance, so a visitor that overrides just that one receives the nodes of
 * all these kinds. Overriding a kind's visit takes that kind out of the common path unless the
 * override passes it on.
 */
#include "dlg/runtime/DlgContextVisitor.h"

#include <utility>

// Pure virtual, yet it needs a body because the destructors of derived visitors call it.
DlgContextVisitor::~DlgContextVisitor() = default;

void DlgContextVisitor::VisitInstance(Ptr<DlgInstance>) {}
void DlgContextVisitor::VisitChildInstance(Ptr<DlgChildInstance>) {}
void DlgContextVisitor::VisitNodeInstance(Ptr<DlgNodeInstance>) {}

#define VELMORA_DLG_VISIT_KIND(Kind) \
    void DlgContextVisitor::Visit##Kind(Ptr<DlgNodeInstance> instance) \
    { \
        VisitNodeInstance(std::move(instance)); \
    }
VELMORA_DLG_VISIT_KIND(CancelChoices)
VELMORA_DLG_VISIT_KIND(Choices)
VELMORA_DLG_VISIT_KIND(Conditional)
VELMORA_DLG_VISIT_KIND(Chore)
VELMORA_DLG_VISIT_KIND(Exchange)
VELMORA_DLG_VISIT_KIND(Exit)
VELMORA_DLG_VISIT_KIND(Idle)
VELMORA_DLG_VISIT_KIND(Jump)
VELMORA_DLG_VISIT_KIND(Logic)
VELMORA_DLG_VISIT_KIND(Notes)
VELMORA_DLG_VISIT_KIND(Script)
VELMORA_DLG_VISIT_KIND(Sequence)
VELMORA_DLG_VISIT_KIND(Parallel)
VELMORA_DLG_VISIT_KIND(Start)
VELMORA_DLG_VISIT_KIND(Wait)
VELMORA_DLG_VISIT_KIND(Text)
VELMORA_DLG_VISIT_KIND(Marker)
#undef VELMORA_DLG_VISIT_KIND
