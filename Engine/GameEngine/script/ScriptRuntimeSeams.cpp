#include "script/ScriptRuntimeSeams.h"

#include "resource/ObjCacheMgr.h"
#include "script/ScriptManager.h"
#include "shell/seams/ScriptRuntimeSeam.h"

namespace {

// What the shell reaches of the runtime; the rest of the seam keeps its
// stand-in until the update, the calls and the function references exist.
class ScriptRuntime : public ScriptRuntimeSeam {
public:
    void Startup() override { ScriptManager::Startup(); }
    void Shutdown() override { ScriptManager::Shutdown(); }
    void RequestLoad(const String& name, bool loaded) override { ScriptManager::RequestLoad(name, loaded); }
};

} // namespace

void InstallScriptRuntimeSeams()
{
    static ScriptRuntime sRuntime;
    ScriptRuntimeSeam::Install(&sRuntime);
    ObjCacheMgr::sHooks.mpCollectGarbage = [] { ScriptManager::CollectGarbage(1); };
}
