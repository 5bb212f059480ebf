#pragma once

#include "core/text/String.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;

// The game-logic property set: the one set of the game's global logic state
// that rules test and change and scripts read and write. It is the runtime
// set "runtime_game_logic.prop", so saves keep it; its defaults come from
// the parent set the preference "Default Game Logic Properties" names. An
// agent's own set can take its place. Main thread only.
class GameLogic {
public:
    static constexpr const char* kRuntimeSetName = "runtime_game_logic.prop";
    static constexpr const char* kDefaultsPreference = "Default Game Logic Properties";

    // Start-up, after the preferences are loaded: the runtime set, with the
    // preference's set as its parent (the preference is added, empty, when
    // missing).
    static void Initialize();
    // The process-wide handle, so that callers read the set current at use.
    static Handle<PropertySet>* GetLogicProps();
    // Makes `defaults` the set's parent, unless it is one already (or a
    // grandparent): then nothing changes. Otherwise the set is cleared first,
    // even when `defaults` cannot be had.
    static void SetLogicProps(const Handle<PropertySet>& defaults);
    // Removes the set's parents and keys.
    static void Clear();
    // The agent's own property set becomes the game-logic set; null changes nothing.
    static void SetAgent(const Ptr<Agent>& agent);
    // Accepted and ignored.
    static void SetChangedCallback(const String& functionName);
    static void Shutdown();
};
