/*
 * Logs the camera, mover and agent calls of the navigation seam and performs none of them.
 * Arguments such as the frame's delta become part of the log text, so a test checks them together
 * with the order.
 */
#pragma once

#include "shell/seams/NavigationSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the NavigationSeam into the shared log (see SeamRecorder).
class RecordingNavigation : public NavigationSeam {
public:
    explicit RecordingNavigation(SeamRecorder& log) : mLog(log) {}
    void NavCamPeriodicCall() override { mLog.Note("NavCam::PeriodicCall"); }
    void MoverUpdateAll(float delta) override { mLog.Note("Mover::UpdateAll", delta); }
    void CameraUpdateAllProjections() override { mLog.Note("Camera::UpdateAllProjections"); }
    void PhysicsStopAllMovingAgents(bool resetTargets) override
    {
        mLog.Note("Physics::StopAllMovingAgents", resetTargets);
    }

private:
    SeamRecorder& mLog;
};
