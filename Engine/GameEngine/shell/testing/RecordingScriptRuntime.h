/*
 * Logs the engine's calls to the script runtime without running any script. The two answers,
 * whether startup succeeds and whether a function exists, come from public fields a test fills
 * beforehand. Names and arguments are written in quotes, so a test can tell which function was
 * called and with what text.
 */
#pragma once

#include <set>
#include <string>

#include "resource/seams/ScriptRuntimeSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the ScriptRuntimeSeam into the shared log (see SeamRecorder).
class RecordingScriptRuntime : public ScriptRuntimeSeam {
public:
    explicit RecordingScriptRuntime(SeamRecorder& log) : mLog(log) {}
    bool Startup() override
    {
        mLog.Note("ScriptManager::Startup");
        return mbStartupResult;
    }
    void Shutdown() override { mLog.Note("ScriptManager::Shutdown"); }
    void Update() override { mLog.Note("ScriptManager::Update"); }
    void RequestLoad(const String& name, bool loaded) override
    {
        mLog.Note("ScriptManager::RequestLoad", name, loaded);
    }
    // The question itself is logged, even when the answer is no. Names must match an entry of
    // mFunctions exactly, including case.
    bool FunctionExists(const String& name) override
    {
        mLog.Note("ScriptManager::FunctionExists", name);
        return mFunctions.count(name.ToStdString()) != 0;
    }
    void CallFunctionNoThread(const String& name) override { mLog.Note("ScriptManager::CallFunctionNoThread", name); }
    void CallFunctionWithString(const String& name, const String& argument) override
    {
        mLog.Note("ScriptManager::CallFunctionWithString", name, argument);
    }
    // The name is logged but not kept, so CallShutdownCallback writes the same plain
    // "LUAFunction::Call" whichever function was set, or none.
    void SetShutdownCallback(const String& functionName) override
    {
        mLog.Note("LUAFunction::SetFunctionName", functionName);
    }
    void CallShutdownCallback() override { mLog.Note("LUAFunction::Call"); }
    void LUAFunctionReleaseAll() override { mLog.Note("LUAFunction::ReleaseAll"); }
    void CollectGarbage() override { mLog.Note("ScriptManager::CollectGarbage"); }
    void ExecuteLoadingCall(const String& text) override { mLog.Note("ScriptManager::ExecuteCommand", text); }

    // The global functions the script state defines.
    std::set<std::string> mFunctions;
    // Set to false to make Startup report a failure; it is logged all the same.
    bool mbStartupResult = true;

private:
    SeamRecorder& mLog;
};
