#pragma once

#include "shell/seams/ActingSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the ActingSeam into the shared log (see SeamRecorder).
class RecordingActing : public ActingSeam {
public:
    explicit RecordingActing(SeamRecorder& log) : mLog(log) {}
    void ClearActingRuntimeState() override { mLog.Note("ClearActingRuntimeState"); }

private:
    SeamRecorder& mLog;
};
