#pragma once

#include <cstdint>

#include "core/object/UID.h"
#include "core/object/WeakPointer.h"
#include "core/text/DlgObjID.h"
#include "dlg/resource/Dlg.h"
#include "dlg/runtime/DlgContext.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class DlgChild;
class DlgNode;

// The whole run of one dialog.
class DlgInstance : public DlgContext {};

// The run-time object that executes one node; its maker initialises it once.
class DlgNodeInstance : public DlgContext {
public:
    virtual void Initialize() = 0;
    // The node, or null once it is gone.
    virtual WeakPointer<DlgNode> GetNode() const = 0;

    // Set by a visitor that wants the run to end after this node.
    bool mbHaltRequested = false;
};

// The run-time state of one child; its maker records the child's visit.
class DlgChildInstance : public DlgContext {
public:
    virtual void RecordChildVisit() = 0;
    // The child, found through its owning node; null once either is gone.
    virtual DlgChild* GetChild() const = 0;
};

// Makes the instance of a node of that kind (type id 1 to 17) from the
// running context, the dialog holding the node and a weak pointer to it. The
// run time's instances are not built yet: this stand-in makes none and lets
// go of what it is given (docs/stand-ins.md).
Ptr<DlgNodeInstance> CreateDlgNodeInstance(int nodeType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                           WeakPointer<DlgNode> node);

// Makes the instance of a child of that kind (type id 100 and up) from the
// context, the dialog, a weak pointer to the owning node and the child's id;
// a choice's instance also reads the child itself (its conditions). The same
// stand-in.
Ptr<DlgChildInstance> CreateDlgChildInstance(int childType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                             WeakPointer<DlgNode> owner, const DlgObjID& childId, DlgChild& child);
