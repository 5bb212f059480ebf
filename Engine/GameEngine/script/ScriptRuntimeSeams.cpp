#include "script/ScriptRuntimeSeams.h"

#include "resource/ObjCacheMgr.h"
#include "script/ScriptManager.h"
#include "shell/seams/ScriptRuntimeSeam.h"

namespace {

// What the shell reaches of the runtime; the shutdown callback, the
// function references and the result push keep their stand-ins until the
// value bridge exists.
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
};

// The cache's loading display runs its command as a plain call, never as a
// thread that could sleep while the cache waits.
void ExecuteLoadingCall(const String& text)
{
    const bool threadCalls = ScriptManager::sbThreadCalls;
    ScriptManager::sbThreadCalls = false;
    ScriptManager::ExecuteCommand(text);
    ScriptManager::sbThreadCalls = threadCalls;
}

} // namespace

void InstallScriptRuntimeSeams()
{
    static ScriptRuntime sRuntime;
    ScriptRuntimeSeam::Install(&sRuntime);
    ObjCacheMgr::sHooks.mpCollectGarbage = [] { ScriptManager::CollectGarbage(1); };
    ObjCacheMgr::sHooks.mpExecuteLoadingCall = &ExecuteLoadingCall;
}
