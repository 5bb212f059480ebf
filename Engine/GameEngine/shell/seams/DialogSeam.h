#pragma once

#include "shell/seams/Seam.h"

// Both dialog systems: the node-graph one (`Dlg...`) and the classic one
// (`DialogManager`, `DialogUI` and the logic property sets).
class DialogSeam : public Seam<DialogSeam> {
public:
    // Whether "Dialog System Version" selects the node-graph system; the
    // answer is cached until the cache is forgotten (every start-up).
    virtual bool DlgIsSystem20Enabled() { return false; }
    virtual void DlgForgetSystem20Enabled() {}
    // Creates the manager when the node-graph system is on and none exists.
    virtual void DlgManagerInitialize() {}
    virtual void DlgManagerShutdown() {}
    // When the manager exists: stops every running instance and clears the
    // exchange chore-agent remap (scene removal); otherwise nothing.
    virtual void DlgManagerStopAllAndClearRemap() {}

    virtual void InitDialogLogicProps() {}
    virtual void InitializeDialogSystem() {}
    // Does nothing while the node-graph system is on.
    virtual void DialogManagerUpdate() {}
    virtual void DialogManagerReset() {}
    virtual void DialogUIClearPending() {}
    virtual void ReleaseDialogLogicProps() {}
    virtual void DeleteGlobalDialogProps() {}
};
