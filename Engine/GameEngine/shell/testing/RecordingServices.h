/*
 * Logs calls to the HTTP, game logic, save game and Steam services, so that a test can run the
 * engine without any of them doing work. The seam's methods here return nothing, so there are no
 * answers to set.
 */
#pragma once

#include "shell/seams/ServicesSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the ServicesSeam into the shared log (see SeamRecorder).
class RecordingServices : public ServicesSeam {
public:
    explicit RecordingServices(SeamRecorder& log) : mLog(log) {}
    void HttpFetchGlobalInit() override { mLog.Note("HttpFetch::GlobalInit"); }
    void HttpFetchGlobalShutdown() override { mLog.Note("HttpFetch::GlobalShutdown"); }
    // The log names the request runner's shutdown instead of the seam's method: a cancel for a
    // restart reads "HttpRequestRunner::Shutdown(true)".
    void HttpCancelRequests(bool restarting) override { mLog.Note("HttpRequestRunner::Shutdown", restarting); }
    void SetEngineActiveFlag(bool active) override { mLog.Note("SetEngineActiveFlag", active); }
    void GameLogicInitialize() override { mLog.Note("GameLogic::Initialize"); }
    void GameLogicShutdown() override { mLog.Note("GameLogic::Shutdown"); }
    void SaveGameRestoreFromSave() override { mLog.Note("SaveGame::RestoreFromSave"); }
    void SaveGameClearAllRuntimeProperties() override { mLog.Note("SaveGame::ClearAllRuntimeProperties"); }
    void SaveGameApplyPendingAgentInfo() override { mLog.Note("SaveGame::ApplyPendingAgentInfo"); }
    void SteamUpdate() override { mLog.Note("SteamUpdate"); }

private:
    SeamRecorder& mLog;
};
