/*
 * A test double for the animation system: it plays nothing and turns calls into log entries, so a
 * test can check their order, such as EndAll coming before DeleteUnreferenced in the engine's
 * shutdown.
 */
#pragma once

#include "shell/seams/AnimationSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the AnimationSeam into the shared log (see SeamRecorder).
class RecordingAnimation : public AnimationSeam {
public:
    explicit RecordingAnimation(SeamRecorder& log) : mLog(log) {}
    void UpdateAll(float delta, float rawDelta) override
    {
        mLog.Note("PlaybackController::UpdateAll", delta, rawDelta);
    }
    void EndAll() override { mLog.Note("PlaybackController::EndAll"); }
    void DeleteUnreferenced() override { mLog.Note("PlaybackController::DeleteUnreferenced"); }
    void SetFlagOnRootControllers(uint32_t flag) override
    {
        mLog.Note("PlaybackController::SetFlagOnRootControllers", flag);
    }
    void ChoreInstUpdateAll() override { mLog.Note("ChoreInst::UpdateAll"); }
    void AnimationManagerUpdateAll(int mode) override { mLog.Note("AnimationManager::UpdateAll", mode); }
    void ResetUnitWeights() override { mLog.Note("ResetUnitWeights"); }

private:
    // Held by reference, so the recorder must outlive this object.
    SeamRecorder& mLog;
};
