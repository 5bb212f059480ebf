#pragma once

#include <string_view>

#include "core/text/String.h"

// The Lua command that SceneOpen and SceneAdd leave for the frame that opens
// the scene. Argument 2 is the script's own Lua text (a function name or a
// call); argument 3 is data, so it always goes in as a quoted string and can
// never end that string or add code. Pass null for an argument that is
// absent or no string.

// Without arguments 2 and 3 (argCount below 2) the scene's own function:
// the file name without its extension, called without arguments.
String BuildSceneOpenCallback(const String& sceneFileName, int argCount, const char* callback, const char* argument);
// The same without the scene's own function: no callback text is empty.
String BuildSceneAddCallback(int argCount, const char* callback, const char* argument);

// A Lua string literal that reads back as exactly `text`: in double quotes,
// with '"', '\\' and control characters escaped. Text without them only
// gains the quotes.
String QuoteLuaString(std::string_view text);
