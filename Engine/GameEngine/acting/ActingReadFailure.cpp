/*
 * Limits nested readers to one console line: sDepth counts the live objects, and sReported, shared
 * by them all, is cleared when the outermost is made.
 */
#include "acting/ActingReadFailure.h"

#include "acting/ActingConsole.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaStream.h"

namespace {
int sDepth = 0;
bool sReported = false;
} // namespace

ActingReadFailure::ActingReadFailure()
{
    if (sDepth++ == 0)
        sReported = false;
}

ActingReadFailure::~ActingReadFailure()
{
    --sDepth;
}

void ActingReadFailure::Report(MetaStream& stream, const char* operation, const String& problem)
{
    stream.SetFailed();
    // With no reader alive each report is written, whatever sReported still holds.
    if (sReported && sDepth > 0)
        return;
    sReported = true;
    if (ConsoleBase* console = ActingConsole())
        *console << operation << ": \"" << stream.GetFileName().c_str() << "\": " << problem.c_str() << ".\n";
}
