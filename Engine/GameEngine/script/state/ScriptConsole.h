#pragma once

#include <string_view>

// Writes text (line ends included) on the console with a level and a channel
// (null: none). Unlike ConsolePrintf it never cuts long texts, and the text
// is never a format. Main thread only; nothing without a console.
void ScriptConsoleWrite(int level, const char* channel, std::string_view text);
