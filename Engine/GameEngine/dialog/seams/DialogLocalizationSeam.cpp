/*
 * Stands in for the dialogs' localization with the little LocalizationSeam offers. A timed text
 * made here shows nothing, yet its first update still ends the run's exchange, so a run waiting on
 * it can go on.
 */
#include "dialog/seams/DialogLocalizationSeam.h"

#include "animation/controllers/PlaybackController.h"
#include "dialog/run/DialogManager.h"
#include "dialog/ui/DialogTimedText.h"
#include "shell/Periodic.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

// Shows nothing; at its first update it is done and ends its run's exchange.
class SilentTimedText : public DialogTimedText, public Periodic {
public:
    explicit SilentTimedText(int runId) : mRunId(runId) {}

    int GetRunId() const override { return mRunId; }
    bool IsDone() const override { return mbDone; }
    Ptr<PlaybackController> GetController() const override { return {}; }
    void EndForRun(bool) override {}

    void Update() override
    {
        if (mbDone)
            return;
        // Set before the call into the run, so an update reached from inside it returns at once
        // and the exchange is ended only once.
        mbDone = true;
        DialogManager* manager = DialogManager::Get();
        if (DialogInstance* run = manager ? manager->GetDialogInstance(mRunId) : nullptr)
            run->EndCurrentExchange();
    }

private:
    int mRunId;
    bool mbDone = false;
};

} // namespace

bool DialogLocalizationSeam::ReadLanguageResource(const HandleBase&, int id, bool& found,
                                                  LanguageResourceProxy::ModRes& line)
{
    HandleBase database;
    LocalizationSeam::Get().GetGameLanguageDatabase(database);
    // False means no database at all; a line missing from a loaded one gives true with found
    // false.
    if (!database.GetObject())
        return false;
    found = LocalizationSeam::Get().GetLanguageResource(id, line.mPrefix, line.mText, line.mbShared);
    return true;
}

DialogTimedText* DialogLocalizationSeam::CreateTimedText(int runId, const DialogExchange*)
{
    return new SilentTimedText(runId);
}
