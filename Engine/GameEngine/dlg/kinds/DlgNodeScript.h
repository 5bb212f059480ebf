#pragma once

#include "core/text/String.h"
#include "dlg/kinds/DlgNodeKind.h"

// Runs a script text when reached, waiting for it or not.
class DlgNodeScript : public DlgNodeKind<DlgNodeScript> {
public:
    static constexpr int kType = 9;
    static constexpr uint32_t kClassFlags = 0x01;
    static constexpr const char* kDisplayName = "Script";

    // Blocking as the process-wide default says when the node is made; a copy
    // keeps its source's.
    DlgNodeScript() : mbBlocking(GetBlockingDefault()) {}
    DlgNodeScript(const DlgNodeScript&) = default;

    // Whether new Script nodes block: false at start; nodes already made keep
    // their own. Main thread only, like every dialog object.
    static void SetBlockingDefault(bool blocking);
    static bool GetBlockingDefault();

    static const char* GetMetaTypeName() { return "DlgNodeScript"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mScriptText;
    bool mbBlocking;
    bool mbExecuteOnInstanceRetire = false;
};
