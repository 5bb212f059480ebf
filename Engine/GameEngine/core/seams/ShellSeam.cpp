/*
 * Writes the text to stderr as given, adding no newline.
 */
#include "core/seams/ShellSeam.h"

#include <cstdio>

void ShellSeam::PlatformDebugPrint(const char* text)
{
    std::fputs(text, stderr);
}
