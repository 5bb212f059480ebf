#pragma once

// The platform's debug output (the debugger channel), for the libraries below
// the shell. The platform object installs a sink to its DebugPrint while it
// exists; before and after, text goes to stderr.
using PlatformDebugSink = void (*)(const char* text);

void PlatformDebugOutput(const char* text);

// Formats at most 1023 characters and hands them to PlatformDebugOutput.
void PlatformDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (null restores stderr); returns the one it replaces.
PlatformDebugSink SetPlatformDebugSink(PlatformDebugSink sink);
