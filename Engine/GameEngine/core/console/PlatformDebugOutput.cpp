#include "core/console/PlatformDebugOutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void WriteToStderr(const char* text)
{
    std::fputs(text, stderr);
}

std::atomic<PlatformDebugSink> gSink{&WriteToStderr};

} // namespace

void PlatformDebugOutput(const char* text)
{
    if (text)
        gSink.load(std::memory_order_acquire)(text);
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

PlatformDebugSink SetPlatformDebugSink(PlatformDebugSink sink)
{
    return gSink.exchange(sink ? sink : &WriteToStderr, std::memory_order_acq_rel);
}
