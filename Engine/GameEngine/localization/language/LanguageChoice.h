#pragma once

#include "core/text/String.h"

// The game language of the node-graph dialogs: which language is chosen,
// its folder below "Localized\" and the name the scripts read. Main thread
// only.

// Whether the name can be a language folder: one plain path component (no
// separator, no "." or "..", no drive).
bool IsPlainLanguageName(const String& name);

// Chooses the language (lower-cased; "english" when empty or not a plain
// name, with a warning for the latter; from the pack, one whose databases
// exist), stores it as "Game Language" when it differs, enables its folder
// below "Localized\" when there is one and brings the open localizations in
// line.
void EnableLocalizedDirectory(const String& language);

// The first language folder below "Localized\" that is the "Game Language";
// "english" when there is none.
String GetCurrentLanguageName();
