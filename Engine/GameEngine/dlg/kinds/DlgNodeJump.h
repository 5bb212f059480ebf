#pragma once

#include "core/text/Symbol.h"
#include "dlg/graph/DlgNodeLink.h"
#include "dlg/kinds/DlgNodeKind.h"
#include "dlg/resource/Dlg.h"
#include "resource/Handle.h"

// Continues elsewhere: at a linked node, a named node or the parent, in this
// dialog or in another. How the three choices combine is the run time's.
class DlgNodeJump : public DlgNodeKind<DlgNodeJump> {
public:
    static constexpr int kType = 7;
    static constexpr uint32_t kClassFlags = 0x02;
    static constexpr const char* kDisplayName = "Jump";

    // mJumpTargetClass.
    enum : int32_t { eToName = 1, eToParent = 2 };
    // mJumpBehavior; 3 (eReturn) is also mVisibilityBehavior's third value.
    enum : int32_t { eJumpAndExecute = 1, eJumpExecuteAndReturn = 2, eReturn = 3 };
    // mVisibilityBehavior.
    enum : int32_t { eIgnoreVisibility = 1, eObeyVisibility = 2 };

    static const char* GetMetaTypeName() { return "DlgNodeJump"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgNodeLink mJumpToLink{DlgObjID(), DlgNodeLink::eUnspecified};
    Symbol mJumpToName{uint64_t(0)};
    int32_t mJumpTargetClass = eToName;
    int32_t mJumpBehavior = eJumpAndExecute;
    int32_t mVisibilityBehavior = eIgnoreVisibility;
    Handle<Dlg> mhJumpToDlg;
};
