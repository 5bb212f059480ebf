#pragma once

#include "shell/seams/ProceduralSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the ProceduralSeam into the shared log (see SeamRecorder).
class RecordingProcedural : public ProceduralSeam {
public:
    explicit RecordingProcedural(SeamRecorder& log) : mLog(log) {}
    void WalkAnimatorUpdateAllAgents(float delta) override { mLog.Note("WalkAnimator::UpdateAllAgents", delta); }

private:
    SeamRecorder& mLog;
};
