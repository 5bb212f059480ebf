#pragma once

#include "core/seams/Swappable.h"
#include "core/text/String.h"

class Agent;
class Scene;

// Every call the scene pipeline and the triggers make into the game's scripts goes through
// here. The bodies of this class are the real calls into the script
// runtime; tests install a recorder (Install, ScopedSwap) to
// watch them. Main thread only.
class SceneScriptCalls : public Swappable<SceneScriptCalls> {
public:
    // Whether the main Lua state exists.
    virtual bool HasState();
    // A full collection.
    virtual void CollectGarbage();
    // Runs the command as a script thread; its results are dropped.
    virtual void ExecuteCommand(const String& text);
    // Whether the global of that name is a function.
    virtual bool FunctionExists(const String& name);
    // Calls the global function with the script object of the scene's cache
    // record as its one argument, as a script thread (a plain protected call
    // inside a ScriptManager::PlainCallScope).
    virtual void CallFunctionWithScene(const String& name, Scene& scene);
    // Calls the global function by reference with one text argument, as a
    // plain protected call, and drops the reference.
    virtual void CallFunctionWithText(const String& name, const String& text);
    // Calls the global function with the script objects of the agents (the
    // second only when not null), as a script thread like the scene call.
    // The objects are taken before the call: the agents may die during it.
    virtual void CallFunctionWithAgents(const String& name, Agent* first, Agent* second);
    // Calls the global function without arguments, as a script thread.
    virtual void ExecuteFunction(const String& name);
    // Calls the global of that name with one text argument, as a plain
    // protected call on the main state's stack, and leaves the stack as it
    // was; a failure, or a global that is not a function, is dropped unseen.
    virtual void CallGlobalWithText(const String& name, const String& text);
};
