#pragma once

#include "core/text/String.h"

// The one text option of the language subsystem: the engine preference
// "Strip director's comments" (bool, parents searched). Absent, or with no
// preferences loaded, it counts as false.
bool GetStripDirectorsComments();

// What the functions that hand a line's text to scripts apply after they
// have the text: with the option on, every "[...]" section and then every
// "{...}" section is removed, the spaces around it tidied, and the text
// trimmed; with it off the text is left as it is.
void ApplyDirectorsCommentsOption(String& text);
