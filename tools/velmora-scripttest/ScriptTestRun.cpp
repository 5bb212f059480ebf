#include "ScriptTestRun.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/console/ConsoleBase.h"
#include "core/time/FixedFrameClock.h"
#include "Install/EngineInstall.h"
#include "lauxlib.h"
#include "lua.h"
#include "Platform/gfx/gl/GLSystem.h"
#include "Platform/os/SystemFiles.h"
#include "render/device/RenderDevice.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/ScriptManager.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/PlatformEffects.h"
#include "shell/window/GameWindow.h"
#include "TestDevices.h"
#include "TestFunctions.h"
#include "TestPools.h"
#include "TranscriptPrinter.h"

namespace {

int Fail(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "velmora-scripttest: %s\n", message.c_str());
    return 1;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the test chunk receives as its one argument: { name = "<file>",
// functions = { every published script function's name, in publication
// order } }, so a test can reach every function without naming each.
void PushRunInfo(lua_State* L, const std::string& name)
{
    lua_newtable(L);
    lua_pushstring(L, name.c_str());
    lua_setfield(L, -2, "name");
    lua_newtable(L);
    int index = 0;
    for (const char* function : GetScriptBindingNames()) {
        lua_pushstring(L, function);
        lua_rawseti(L, -2, ++index);
    }
    lua_setfield(L, -2, "functions");
}

// "the script failed at FILE:LINE", from the innermost Lua level of the
// coroutine's stack, which a failed run leaves in place.
void PrintFailure(lua_State* coroutine)
{
    lua_Debug info;
    for (int level = 0; lua_getstack(coroutine, level, &info); ++level) {
        lua_getinfo(coroutine, "Sl", &info);
        if (info.currentline > 0) {
            PrintRunnerLine(
                ("the script failed at " + std::string(info.short_src) + ":" + std::to_string(info.currentline))
                    .c_str());
            return;
        }
    }
    PrintRunnerLine("the script failed");
}

// Follows the test's script thread through its coroutine, which a registry
// reference keeps alive after the runtime reaps the thread. The runtime
// drops the error of a failed resume; the runner reports at least where it
// happened, since a failed test script would otherwise just stop talking.
class TestThreadWatch {
public:
    // Starts the chunk on top of L as a script thread with the run info.
    bool Start(lua_State* L, const std::string& name)
    {
        const int f = lua_gettop(L);
        PushRunInfo(L, name);
        Ptr<ScriptObject> thread = ScriptManager::StartThread(L, f);
        if (!thread || !thread->GetCoroutineState()) {
            lua_settop(L, f - 1);
            return false;
        }
        // Marks this state: a rebuilt one may come back at the same address.
        lua_pushboolean(L, 1);
        lua_setfield(L, LUA_REGISTRYINDEX, kStateMark);
        mpCoroutine = thread->GetCoroutineState();
        // Held for the whole run; the state's close frees it.
        lua_rawgeti(L, LUA_GLOBALSINDEX, thread->GetCoroutineRef());
        (void)luaL_ref(L, LUA_REGISTRYINDEX);
        if (Failed()) {
            // The first run's error text is still on the stack.
            const char* error = lua_gettop(L) >= f ? lua_tostring(L, f) : nullptr;
            PrintRunnerLine((std::string("the script failed: ") + (error ? error : "")).c_str());
            mbReported = true;
        }
        lua_settop(L, f - 1);
        return true;
    }

    // True once the thread has failed (reported once); false while the
    // state it ran in is gone (a script reload).
    bool CheckFailed()
    {
        if (mbReported)
            return true;
        if (!mpCoroutine || !IsStartState())
            return false;
        if (!Failed())
            return false;
        PrintFailure(mpCoroutine);
        mbReported = true;
        return true;
    }

private:
    bool Failed() const { return lua_status(mpCoroutine) != 0 && lua_status(mpCoroutine) != LUA_YIELD; }

    static constexpr const char* kStateMark = "velmora-scripttest state";

    // False once a script reload has replaced the state the thread ran in.
    static bool IsStartState()
    {
        lua_State* L = ScriptManager::GetState();
        if (!L)
            return false;
        lua_getfield(L, LUA_REGISTRYINDEX, kStateMark);
        const bool marked = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return marked;
    }

    lua_State* mpCoroutine = nullptr;
    bool mbReported = false;
};

bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Boxes cannot be answered in a test: their text goes to stderr.
class BoxesOnStderr : public PlatformEffects {
public:
    void ShowBox(const char* caption, const char* text, SystemMessageBox::Icon) override
    {
        std::fflush(stdout);
        std::fprintf(stderr, "velmora-scripttest: box \"%s\": %s\n", caption ? caption : "", text ? text : "");
    }
};

} // namespace

int RunScriptTest(const ScriptTestOptions& options)
{
    std::string source;
    if (!ReadFile(options.mTestPath, source))
        return Fail("cannot read \"" + options.mTestPath + "\"");
    const std::string name = BaseName(options.mTestPath);

    BoxesOnStderr boxes;
    ScopedSwap<PlatformEffects> installBoxes(&boxes);
    Platform_Linux::SetWorkingDirectoryOverride(String(options.mGameFolder.c_str()));
    GameEngine::SetExecutablePath(SystemFiles::ExecutablePath().c_str());
    EngineInstall<> engine;

    ScriptManager::SetLuaMemoryBudget(int64_t(options.mLuaBudgetMiB) << 20);
    FixedFrameClock clock;
    if (!GameEngine::Initialize("")) {
        GameEngine::Shutdown();
        return Fail("the engine did not start");
    }
    // A run asked to draw with OpenGL that would fall back to the recording
    // device would pass without testing what it was asked to.
    if (options.mbOpenGL && !dynamic_cast<GLSystem*>(RenderDevice::State().mD3D)) {
        GameEngine::Shutdown();
        return Fail("--gl: the engine has no OpenGL device on SDL's offscreen video driver");
    }
    GameEngine::StartModule();
    // Time-stamp ticks, not milliseconds: each frame is exactly 1/30 s.
    GameEngine::GetFrameTimer().SetUseMillisecondTimer(false);
    CpuClock::Initialize();
    TranscriptPrinter::SetRunFolder(options.mRunFolder);
    TranscriptPrinter::SetEngineChannels(options.mbEngineChannels);
    if (GetEngineConsole())
        TranscriptPrinter::AddTo(*GetEngineConsole());

    // The state the first frame's script update would build, made now so the
    // script can start before that frame.
    if (!ScriptManager::GetState())
        ScriptManager::Initialize();
    lua_State* L = ScriptManager::GetState();
    if (L && options.mpDevices)
        options.mpDevices->Register(L);
    if (L)
        RegisterTestFunctions(L);
    TestThreadWatch watch;
    int status = 0;
    if (!L) {
        status = Fail("the script runtime did not start");
    } else if (luaL_loadbuffer(L, source.data(), source.size(), ("@" + name).c_str()) != 0) {
        const char* error = lua_tostring(L, -1);
        status = Fail(std::string("the script does not compile: ") + (error ? error : ""));
        lua_pop(L, 1);
    } else if (!watch.Start(L, name)) {
        status = Fail("the script could not start as a script thread");
    }

    int frames = 0;
    if (status == 0) {
        while (!GameEngine::GetQuitFlag() && !watch.CheckFailed()) {
            if (frames == options.mFrameLimit) {
                PrintRunnerLine(("frame limit reached: " + std::to_string(frames) + " frames").c_str());
                break;
            }
            // The main loop's frame, without its cursor and background waits.
            clock.Advance();
            if (!GameEngine::IsSuspended())
                GameEngine::Loop();
            ++frames;
            if (Platform* platform = Platform::GetInstance())
                platform->PerFrameUpdate();
            GameEngine::PollHardwareExits(false);
            GameWindow::PumpMessages();
            // The main loop would end here and start the engine again with
            // its boot script; a test cannot go on across that.
            if (GameEngine::IsRestarting()) {
                PrintRunnerLine("the engine asked to restart: the run ends");
                GameEngine::ClearRestart();
                break;
            }
        }
    }
    // The shutdown's own lines name temporary folders and cache details; what
    // the script says in its shutdown callback is kept.
    TranscriptPrinter::SetEngineChannels(false);
    test_functions::RefillAllPools();
    GameEngine::Shutdown();
    std::fflush(stdout);
    return status;
}
