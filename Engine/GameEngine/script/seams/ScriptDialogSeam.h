#pragma once

#include "containers/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "shell/seams/Seam.h"

// What script threads need of the two dialog systems above the runtime: the
// end callbacks of a running node-graph dialog instance (`DlgExecutor::
// FindInstance`) and of a classic dialog instance, running, starting or
// pending (`DialogManager::GetDialogInstance`). The dialog libraries install
// the real one; the stand-in finds no instance.
class ScriptDialogSeam : public Seam<ScriptDialogSeam> {
public:
    // Appends to the instance's end callbacks, which own the callback from
    // then on. False, with the callback let go, when no such instance exists.
    virtual bool DlgInstanceAddEndCallback(int /*id*/, FunctionBase* callback)
    {
        Callbacks::DeleteIfOwned(callback);
        return false;
    }
    // Removes and deletes the first end callback of the instance that IsEqual
    // to `callback`; nothing when the instance or the callback is gone.
    virtual void DlgInstanceRemoveEndCallback(int /*id*/, const FunctionBase& /*callback*/) {}

    virtual bool DialogInstanceAddEndCallback(int /*id*/, FunctionBase* callback)
    {
        Callbacks::DeleteIfOwned(callback);
        return false;
    }
    virtual void DialogInstanceRemoveEndCallback(int /*id*/, const FunctionBase& /*callback*/) {}
};
