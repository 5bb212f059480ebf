// The script runtime's part of the composition root
// (Install/EngineInstall.h): what the resource cache and the shell reach of
// the runtime (start-up, shutdown, the frame's update, queued loads, the calls
// the frame makes, the cache's full collection and loading display).
#include "core/seams/LibraryInstall.h"
#include "lua.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "script/ScriptManager.h"
#include "script/ScriptManagerInternals.h"
#include "script/values/LUAFunction.h"

namespace {

class ScriptRuntime : public ScriptRuntimeSeam {
public:
    bool Startup() override { return ScriptManager::Startup(); }
    void Shutdown() override { ScriptManager::Shutdown(); }
    void Update() override { ScriptManager::Update(); }
    void RequestLoad(const String& name, bool loaded) override { ScriptManager::RequestLoad(name, loaded); }
    bool FunctionExists(const String& name) override { return ScriptManager::FunctionExists(name); }
    void CallFunctionNoThread(const String& name) override { ScriptManager::CallFunctionNoThread(name); }
    void CallFunctionWithString(const String& name, const String& argument) override
    {
        const int ref = ScriptManager::ReferenceFunction(name);
        if (ref == 0)
            return;
        ScriptManager::ExecuteReferenceWithString(ref, argument);
        ScriptManager::ReleaseReference(ref);
    }

    void SetShutdownCallback(const String& functionName) override { mShutdownCallback.SetFunctionName(functionName); }
    void CallShutdownCallback() override { mShutdownCallback.CallWithoutArguments(); }
    void LUAFunctionReleaseAll() override { LUAFunction::ReleaseAll(); }
    // The result of a script function that reaches here without its stack:
    // the running script thread's, else the main state's.
    void LuaPushNil() override
    {
        lua_State* L = ScriptManagerInternals::Runtime().mpCurrentThreadState
                           ? ScriptManagerInternals::Runtime().mpCurrentThreadState
                           : ScriptManager::GetState();
        if (L) {
            lua_checkstack(L, 1);
            lua_pushnil(L);
        }
    }

    void CollectGarbage() override { ScriptManager::CollectGarbage(1); }
    // The cache's loading display runs its command as a plain call, never as
    // a thread that could sleep while the cache waits.
    void ExecuteLoadingCall(const String& text) override
    {
        ScriptManager::PlainCallScope plain;
        ScriptManager::ExecuteCommand(text);
    }

private:
    LUAFunction mShutdownCallback;
};

LibraryInstall sInstalled;

} // namespace

// No types of its own.
void RegisterScriptTypes() {}

void InstallScript()
{
    static ScriptRuntime sRuntime;
    sInstalled.Install(sRuntime);
}

void UninstallScript()
{
    sInstalled.Uninstall();
}
