#pragma once

// The platform's debug output (the debugger channel). Text goes to stderr
// until the platform layer installs its own sink.
using PlatformDebugSink = void (*)(const char* text);

void PlatformDebugOutput(const char* text);

// Formats at most 1023 characters and hands them to PlatformDebugOutput.
void PlatformDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (null restores stderr); returns the one it replaces.
PlatformDebugSink SetPlatformDebugSink(PlatformDebugSink sink);
