#pragma once

#include "core/text/String.h"

// The fifteen languages the engine knows. Their names decide which folders
// below "Localized\" are languages rather than localizations, and give the
// language number of a text variant's tag. Main thread only.

// Whether the name is one of the language names, ignoring (ASCII) case; a
// name that only contains one, or carries a path separator, is not.
bool IsLanguageFolderName(const String& name);

// 1 to 15 for a language name written exactly as the table has it (lower
// case); 0 for anything else, a name in another case included.
int LanguageNameToNumber(const String& name);

// The "Game Language" preference, parents searched; empty when it is unset
// or no preferences are loaded.
String GetLanguagePreference();
