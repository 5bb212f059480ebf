/*
 * Hands debug text to the shell seam, ignoring null. Formatted text is built in a stack buffer
 * first, and a formatting error prints nothing.
 */
#include "core/console/PlatformDebugOutput.h"

#include <cstdarg>
#include <cstdio>

#include "core/seams/ShellSeam.h"

void PlatformDebugOutput(const char* text)
{
    if (text)
        ShellSeam::Get().PlatformDebugPrint(text);
}

void PlatformDebugPrintf(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return;
    PlatformDebugOutput(buffer);
}
