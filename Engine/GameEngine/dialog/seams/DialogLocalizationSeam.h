#pragma once

#include "core/seams/Seam.h"

class DialogExchange;
class DialogTimedText;

// What the classic dialogs need of the game language database beyond a
// line's words (LocalizationSeam::GetLanguageResource): its length, its
// shared flag, and the timed texts that show an exchange without a chore.
// Answered by localization; the stand-in knows no length, marks nothing, and
// its timed text shows nothing and is done at its first update.
class DialogLocalizationSeam : public Seam<DialogLocalizationSeam> {
public:
    // The seconds the line lasts (its voice, else its text's reading time);
    // false when unknown, and a chore resource of the line then keeps the
    // length its "langres" record gave it.
    virtual bool GetLanguageResourceLength(int /*id*/, float& /*length*/) { return false; }
    // Marks a line the database holds as shared (which marks it changed).
    virtual void SetLanguageResourceShared(int /*id*/) {}
    // A new timed text showing the exchange's lines for the run; the caller
    // owns it. When it is done it has told the run (DialogInstance::
    // EndCurrentExchange). Null when none can be made.
    virtual DialogTimedText* CreateTimedText(int runId, const DialogExchange* exchange);
    // The subtitle playing for the run, when there is one, finishes at once
    // (a script asked to skip the line). The stand-in shows no subtitle.
    virtual void AdvanceSubtitleOfRun(int /*runId*/) {}
};
