/*
 * A test double that does no dialog work and leaves only log entries. The engine's shutdown
 * reaches DialogManagerReset, DialogUIClearPending and ReleaseDialogLogicProps only when
 * DlgIsSystem20Enabled answers false, so their presence in the log shows which branch ran.
 */
#pragma once

#include "shell/seams/DialogSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the DialogSeam into the shared log (see SeamRecorder).
class RecordingDialog : public DialogSeam {
public:
    explicit RecordingDialog(SeamRecorder& log) : mLog(log) {}
    void InitDialogLogicProps() override { mLog.Note("InitDialogLogicProps"); }
    void InitializeDialogSystem() override { mLog.Note("InitializeDialogSystem"); }
    void DialogManagerUpdate() override { mLog.Note("DialogManager::Update"); }
    void DialogManagerReset() override { mLog.Note("DialogManager::Reset"); }
    void DialogUIClearPending() override { mLog.Note("DialogUI::ClearPending"); }
    void ReleaseDialogLogicProps() override { mLog.Note("ReleaseDialogLogicProps"); }
    void DeleteGlobalDialogProps() override { mLog.Note("DeleteGlobalDialogProps"); }
    void DialogUIClearDlgTestCallback() override { mLog.Note("DialogUI::ClearDlgTestCallback"); }

private:
    SeamRecorder& mLog;
};
