#pragma once

#include "core/seams/Swappable.h"

class PlaybackController;

// What the subtitles, timed texts and voice lines ask of the classic
// dialogs' runs: the run under way, the run a line's controller belongs to (the controller's
// "dialog_instance" record), whether a run was spoken, and telling a run its
// timed text is done. Its own bodies are the dialog manager's; a test of a
// library above swaps in runs of its own.
class DialogRunLinks : public Swappable<DialogRunLinks> {
public:
    virtual ~DialogRunLinks() = default;

    // The id of the run under way (`DialogManager::GetCurrentInstanceId`);
    // -1 when none runs.
    virtual int GetCurrentDialogInstanceId();
    // The id of the run whose exchange or background chore the run time is
    // making right now (`DialogManager::GetChorePlayingId`), which the lines
    // that chore binds carry; -1 at any other moment.
    virtual int GetChorePlayingDialogInstanceId();

    // The id in the controller's "dialog_instance" record
    // (`DialogInstance::InstanceID`), -1 when it has none.
    virtual int GetControllerDialogInstanceId(PlaybackController& controller);
    // Attaches such a record with the id to the controller.
    virtual void SetControllerDialogInstanceId(PlaybackController& controller, int id);
    // The spoken flag of the run with the id; false when the manager knows
    // no such run.
    virtual bool GetDialogInstanceSpoken(int id, bool& spoken);
    // Tells the run with the id that its timed text has shown its last line;
    // nothing when no such run exists.
    virtual void DialogInstanceOnTimedTextDone(int id);
};
