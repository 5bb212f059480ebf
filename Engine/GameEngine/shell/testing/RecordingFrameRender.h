#pragma once

#include <functional>

#include "shell/seams/FrameRenderSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the FrameRenderSeam into the shared log (see SeamRecorder).
class RecordingFrameRender : public FrameRenderSeam {
public:
    explicit RecordingFrameRender(SeamRecorder& log) : mLog(log) {}

    void RenderScenesForFrame() override
    {
        mLog.Note("RenderScenesForFrame");
        if (mOnRenderScenes)
            mOnRenderScenes();
    }

    // Runs inside the frame's drawing of the scenes (a nested frame, say).
    std::function<void()> mOnRenderScenes;

private:
    SeamRecorder& mLog;
};
