#pragma once

#include "dialog/seams/DialogLocalizationSeam.h"

// What the classic dialogs ask of the language databases: whole lines for
// their proxies, a line's length and shared flag, and the timed texts of
// exchanges without a chore. Main thread only.
class ClassicDialogLines : public DialogLocalizationSeam {
public:
    bool ReadLanguageResource(const HandleBase& database, int id, bool& found,
                              LanguageResourceProxy::ModRes& line) override;
    LanguageResource* FindLanguageResource(int id) override;
    bool GetLanguageResourceLength(int id, float& length) override;
    void SetLanguageResourceShared(int id) override;
    DialogTimedText* CreateTimedText(int runId, const DialogExchange* exchange) override;
};
