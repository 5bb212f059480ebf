/*
 * A test double whose one answer, mbSystem20Enabled, steers the engine: start-up and shutdown ask
 * it to choose between the dlg manager and the calls of the DialogSeam. The other overrides just
 * leave log entries.
 */
#pragma once

#include "resource/HandleBase.h"
#include "shell/seams/DlgSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the DlgSeam into the shared log (see SeamRecorder).
class RecordingDlg : public DlgSeam {
public:
    explicit RecordingDlg(SeamRecorder& log) : mLog(log) {}
    bool DlgIsSystem20Enabled() override
    {
        mLog.Note("DlgIsSystem20Enabled");
        return mbSystem20Enabled;
    }
    void DlgForgetSystem20Enabled() override { mLog.Note("DlgForgetSystem20Enabled"); }
    void DlgManagerInitialize() override { mLog.Note("DlgManager::Initialize"); }
    void DlgManagerShutdown() override { mLog.Note("DlgManager::Shutdown"); }
    // Leaves mbSystem20Enabled as it is; a test that wants a different answer sets the field
    // itself.
    void DlgEnable20System(bool enable) override { mLog.Note("DlgEnable20System", enable); }
    void DlgRefreshAllSharedLanguageDBs(const String& language) override
    {
        mLog.Note("Dlg::RefreshAllSharedLanguageDBs", language);
    }
    void OnChoicePresentationPropsChanged(const HandleBase& props) override
    {
        // Notes the object's name, not the handle, so the entry is text a test can compare.
        mLog.Note("OnChoicePresentationPropsChanged", String(props.GetObjectName()));
    }
    void DlgSetDebuggingMode(bool on) override { mLog.Note("DlgSetDebuggingMode", on); }
    void DlgManagerStopAllAndClearRemap() override { mLog.Note("DlgManager::StopAllAndClearRemap"); }
    void ClearNoteCategories() override { mLog.Note("NoteCategory::ClearCategories"); }

    bool mbSystem20Enabled = false;

private:
    SeamRecorder& mLog;
};
