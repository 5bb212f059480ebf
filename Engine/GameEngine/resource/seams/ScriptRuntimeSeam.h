#pragma once

#include "core/seams/Seam.h"
#include "core/text/String.h"

// The script runtime (`ScriptManager`) and the engine's script callbacks:
// what the resource cache and the shell need of subsystem 6. The stand-in
// has no state: nothing runs, no function exists.
class ScriptRuntimeSeam : public Seam<ScriptRuntimeSeam> {
public:
    // False when the runtime cannot start (a script function name published
    // twice); the engine's start-up then stops.
    virtual bool Startup() { return true; }
    virtual void Shutdown() {}
    // The frame's script update; reads the frame delta itself.
    virtual void Update() {}
    // Queues a script file for the next update; `loaded` marks a saved game's script.
    virtual void RequestLoad(const String& /*name*/, bool /*loaded*/) {}
    // Whether the global of that name is a function; false without a state.
    virtual bool FunctionExists(const String& /*name*/) { return false; }
    // A protected call without arguments, never as a script thread; failures are silent.
    virtual void CallFunctionNoThread(const String& /*name*/) {}
    // Calls the global function with one Lua string argument, as a script
    // thread; the text is a value, never part of Lua source.
    virtual void CallFunctionWithString(const String& /*name*/, const String& /*argument*/) {}

    // The shutdown callback: names the function (its value is taken now) and
    // calls it once without arguments.
    virtual void SetShutdownCallback(const String& /*functionName*/) {}
    virtual void CallShutdownCallback() {}
    // Drops the reference of every stored script function.
    virtual void LUAFunctionReleaseAll() {}
    // Pushes one nil onto the engine's Lua stack (a script function's result).
    virtual void LuaPushNil() {}

    // ---- what the resource cache asks of the runtime ----
    // A full collection, when the cache is short of memory.
    virtual void CollectGarbage() {}
    // Runs the game's loading call (Lua text) as a plain call, never as a
    // script thread that could sleep while the cache waits.
    virtual void ExecuteLoadingCall(const String& /*text*/) {}
};
