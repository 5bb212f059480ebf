#pragma once

#include "dialog/seams/DialogLocalizationSeam.h"

// What the classic dialogs ask of the language databases: whole lines for
// their proxies, a line's length and shared flag, the timed texts of
// exchanges without a chore and the skipping of a run's subtitle. Main
// thread only.
class ClassicDialogLines : public DialogLocalizationSeam {
public:
    bool ReadLanguageResource(const HandleBase& database, int id, bool& found,
                              LanguageResourceProxy::ModRes& line) override;
    LanguageResource* FindLanguageResource(int id) override;
    bool GetLanguageResourceLength(int id, float& length) override;
    void SetLanguageResourceShared(int id) override;
    DialogTimedText* CreateTimedText(int runId, const DialogExchange* exchange) override;
    // A script skipping the run's line ends the subtitle it shows.
    void AdvanceSubtitleOfRun(int runId) override;
};
