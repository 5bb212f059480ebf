#pragma once

#include "containers/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "core/seams/Seam.h"

// The classic dialogs (`DialogManager`, `DialogUI` and the logic property
// sets, subsystem 15): what the shell, the scenes and the script runtime need
// of them. The stand-in runs no dialog.
class DialogSeam : public Seam<DialogSeam> {
public:
    virtual void InitDialogLogicProps() {}
    virtual void InitializeDialogSystem() {}
    // Does nothing while the node-graph system is on.
    virtual void DialogManagerUpdate() {}
    virtual void DialogManagerReset() {}
    virtual void DialogUIClearPending() {}
    virtual void ReleaseDialogLogicProps() {}
    virtual void DeleteGlobalDialogProps() {}
    // The script runtime's shutdown.
    virtual void DialogUIClearDlgTestCallback() {}

    // A classic dialog instance, running, starting or pending
    // (`DialogManager::GetDialogInstance`), that a script thread waits on, by
    // id. Appends to the instance's end callbacks, which own the callback from
    // then on; false, with the callback let go, when no such instance exists.
    virtual bool DialogInstanceAddEndCallback(int /*id*/, FunctionBase* callback)
    {
        Callbacks::DeleteIfOwned(callback);
        return false;
    }
    // Removes and deletes the first end callback of the instance that IsEqual
    // to `callback`; nothing when the instance or the callback is gone.
    virtual void DialogInstanceRemoveEndCallback(int /*id*/, const FunctionBase& /*callback*/) {}
    // The id of the classic dialog run under way (`DialogManager::GetCurrentInstanceId`),
    // which owns the moods requested meanwhile; -1 when none runs.
    virtual int GetCurrentDialogInstanceId() { return -1; }
};
