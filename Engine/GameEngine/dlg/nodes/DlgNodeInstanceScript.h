#pragma once

#include "dlg/runtime/DlgInstances.h"

class ScriptObject;

// Runs its node's text in a live run: as a script thread it may wait for
// (blocking), or, when the node says so, among the calls made when the
// dialog ends.
class DlgNodeInstanceScript : public DlgNodeInstance {
public:
    using DlgNodeInstance::DlgNodeInstance;
    ~DlgNodeInstanceScript() override;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;

    const Ptr<ScriptObject>& GetThread() const { return mpThread; }

private:
    Ptr<ScriptObject> mpThread;
};
