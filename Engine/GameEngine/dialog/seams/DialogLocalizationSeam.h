#pragma once

#include "core/seams/Seam.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "resource/HandleBase.h"

class DialogExchange;
class DialogTimedText;
class LanguageResource;

// What the classic dialogs need of the language databases beyond a line's
// words (LocalizationSeam::GetLanguageResource): the whole line for a proxy,
// the line itself, its length, its shared flag, and the timed texts that show
// an exchange without a chore. Answered by localization; the stand-in reads
// only a line's words, knows no length, marks nothing, and its timed text
// shows nothing and is done at its first update.
class DialogLocalizationSeam : public Seam<DialogLocalizationSeam> {
public:
    // The seconds the line lasts (its voice, else its text's reading time);
    // false when unknown, and a chore resource of the line then keeps the
    // length its "langres" record gave it.
    // The line `id` as a proxy caches it, from `database` when that yields a
    // language database (loaded now when it can be), else from the game's
    // (loaded on demand). False when neither yields one; else `found` says
    // whether the database holds the line, whose values are then in `line`.
    // The stand-in asks LocalizationSeam for the game database's words: the
    // prefix, the text and the shared flag.
    virtual bool ReadLanguageResource(const HandleBase& database, int id, bool& found,
                                      LanguageResourceProxy::ModRes& line);
    // The line `id` of the game language database; null when there is no
    // such database or line. The stand-in has none.
    virtual LanguageResource* FindLanguageResource(int /*id*/) { return nullptr; }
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
