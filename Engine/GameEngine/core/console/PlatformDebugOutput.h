#pragma once

// The platform's debug output (the debugger channel), for the libraries below
// the shell: the platform object's DebugPrint while one exists (ShellSeam),
// stderr before and after. Any thread.
void PlatformDebugOutput(const char* text);

// Formats at most 1023 characters and hands them to PlatformDebugOutput.
void PlatformDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
