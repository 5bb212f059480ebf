#pragma once

#include "core/text/String.h"

// The one text option of the language subsystem: the engine preference
// "Strip director's comments" (bool, parents searched). The subsystem's own
// readers take it as false when it is absent or no preferences are loaded.
bool GetStripDirectorsComments();

// What every script function that hands a line's text to scripts applies
// once it has the text, so that they all show one line alike: unless the
// option is false (absent, or without preferences, the text is stripped),
// every "[...]" section and then every "{...}" section is removed, the
// spaces around it tidied, and the text trimmed.
void ApplyDirectorsCommentsOption(String& text);
