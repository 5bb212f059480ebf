#pragma once

#include "core/text/String.h"
#include "shell/seams/Seam.h"

class HandleBase;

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
    // The preference switch of the node-graph system: on is kept for good
    // (and then the engine chooses the language again); off is refused.
    virtual void DlgEnable20System(bool /*enable*/) {}
    // Points every loaded node-graph dialog at the shared database of the
    // new "Game Language".
    virtual void DlgRefreshAllSharedLanguageDBs(const String& /*language*/) {}
    // The preference "Choice Presentation Properties" changed: the choice
    // presentation set takes the named set as its one parent.
    virtual void OnChoicePresentationPropsChanged(const HandleBase& /*props*/) {}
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
