// What a sleeping thread waits for, and the wake-up callbacks that end the
// wait.

#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/seams/ScriptControllerSeam.h"
#include "script/seams/ScriptDialogSeam.h"
#include "script/threads/ScriptSleepHandler.h"
#include "script/threads/ScriptWakeCallback.h"

void ScriptObject::ClearWait()
{
    // The targets are forgotten before they are called, so a target that
    // calls back in finds nothing left to clear.
    if (PlaybackController* controller = mpController) {
        mpController = nullptr;
        // Built from the same thread and method that SleepOnController registered, so the callback
        // to remove can be named without keeping a pointer to it.
        const ControllerWakeCallback wakeUp(Ptr<ScriptObject>(this), &ScriptObject::WakeFromController);
        ScriptControllerSeam::Get().PlaybackControllerRemoveEndCallback(controller, wakeUp);
        // Gives back the count SleepOnController took, last, so the controller stays held while
        // its callback is removed.
        ScriptControllerSeam::Get().PlaybackControllerModifyRefCount(controller, -1);
    }
    if (ScriptSleepHandler* handler = mpSleepHandler) {
        mpSleepHandler = nullptr;
        // A finished handler is deleted; an unfinished one is abandoned and moves to the orphan
        // list until it is done.
        ScriptManager::ReleaseSleepHandler(handler);
    }
    if (mDialogInstanceId != -1) {
        const int id = mDialogInstanceId;
        mDialogInstanceId = -1;
        const DialogWakeCallback wakeUp(Ptr<ScriptObject>(this), &ScriptObject::WakeFromDialog);
        ScriptDialogSeam::Get().DialogInstanceRemoveEndCallback(id, wakeUp);
    }
    if (mDlgInstanceId != -1) {
        const int id = mDlgInstanceId;
        mDlgInstanceId = -1;
        const DialogWakeCallback wakeUp(Ptr<ScriptObject>(this), &ScriptObject::WakeFromDlg);
        ScriptDialogSeam::Get().DlgInstanceRemoveEndCallback(id, wakeUp);
    }
    SetWaitKind(0);
}

void ScriptObject::SetRunState(uint32_t state)
{
    // Going to sleep skips this, because the sleep calls set up the wait themselves after changing
    // the state.
    if (state == eReady || state == eDead)
        ClearWait();
    // Replaces the run-state bits alone; the wait kind and other flags share this word.
    mWaitFlags = (mWaitFlags & ~eRunStateMask) | state;
    UpdateDeadThreadEntry();
}

void ScriptObject::WakeFromController(PlaybackController*)
{
    // Resumes with no values, and has no effect if the thread is no longer sleeping.
    ScriptManager::WakeThread(Ptr<ScriptObject>(this), 0);
}

void ScriptObject::WakeFromDialog(int)
{
    ScriptManager::WakeThread(Ptr<ScriptObject>(this), 0);
}

void ScriptObject::WakeFromDlg(int)
{
    ScriptManager::WakeThread(Ptr<ScriptObject>(this), 0);
}
