#pragma once

#include "core/text/String.h"

class MetaStream;

// One failed read of acting data says so in one line: the reader that finds
// the fault writes it, and the readers around it only fail. Each acting
// reader holds one of these while it reads; the outermost one starts a fresh
// read. Main thread only.
class ActingReadFailure {
public:
    ActingReadFailure();
    ~ActingReadFailure();
    ActingReadFailure(const ActingReadFailure&) = delete;
    ActingReadFailure& operator=(const ActingReadFailure&) = delete;

    // Fails the stream; writes `operation` + ": \"" + the stream's file name +
    // "\": " + `problem` + ".\n" unless this read has written its line.
    static void Report(MetaStream& stream, const char* operation, const String& problem);
};
