#pragma once

#include "core/seams/Seam.h"

// What the classic dialogs' tools need of a line of the game language
// database beyond its words (LocalizationSeam::GetLanguageResource): its
// length and its shared flag. Answered by localization; the stand-in knows
// no length and marks nothing.
class DialogLocalizationSeam : public Seam<DialogLocalizationSeam> {
public:
    // The seconds the line lasts (its voice, else its text's reading time);
    // false when unknown, and a chore resource of the line then keeps the
    // length its "langres" record gave it.
    virtual bool GetLanguageResourceLength(int /*id*/, float& /*length*/) { return false; }
    // Marks a line the database holds as shared (which marks it changed).
    virtual void SetLanguageResourceShared(int /*id*/) {}
};
