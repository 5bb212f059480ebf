#pragma once

#include "containers/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "core/seams/Seam.h"
#include "core/text/String.h"

class HandleBase;

// The node-graph dialogs (`Dlg`, `DlgManager`, subsystems 13 and 14): what
// the shell, the scenes and the script runtime need of them. The stand-in
// runs no dialog, and the classic system is the one in use.
class DlgSeam : public Seam<DlgSeam> {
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
    // The preference "Dialog Debugging Mode" changed.
    virtual void DlgSetDebuggingMode(bool /*on*/) {}
    // When the manager exists: stops every running instance and clears the
    // exchange chore-agent remap (scene removal); otherwise nothing.
    virtual void DlgManagerStopAllAndClearRemap() {}

    // A running dialog instance (`DlgExecutor::FindInstance`) a script
    // thread waits on, by id. Appends to the instance's end callbacks, which
    // own the callback from then on; false, with the callback let go, when no
    // such instance exists.
    virtual bool DlgInstanceAddEndCallback(int /*id*/, FunctionBase* callback)
    {
        Callbacks::DeleteIfOwned(callback);
        return false;
    }
    // Removes and deletes the first end callback of the instance that IsEqual
    // to `callback`; nothing when the instance or the callback is gone.
    virtual void DlgInstanceRemoveEndCallback(int /*id*/, const FunctionBase& /*callback*/) {}
    // Empties the note-category registry; the shutdown calls it after the
    // sound system has stopped.
    virtual void ClearNoteCategories() {}
};
