#pragma once

#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"

class Agent;

// The rollover module: marks an agent the cursor reacts to when it moves
// onto it, and keeps the cursor property set for that moment ("Rollover
// Cursor Props") locked in the cache, loaded at set-up, so switching the
// cursor never waits for a load. The other rollover keys stay in the agent's
// set for the cursor and the script functions. Main thread only.
class Rollover : public KeyCallbackTarget {
public:
    Rollover() = default;
    // Lets the cursor set's lock go; its key callback goes with it.
    ~Rollover() = default;
    Rollover(const Rollover&) = delete;
    Rollover& operator=(const Rollover&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_rollover.prop".
    static void CreateModuleProps();
    // Binds "Rollover Cursor Props", takes its value and loads the set it
    // names when it can be loaded.
    void SetAgent(const Ptr<Agent>& agent);
    // The lock moves from the old set to the new one.
    void SetCursorProps(const Handle<PropertySet>& props) { mhCursorProps.SetLocked(props.GetHandleObjectInfo()); }

    static const char* GetMetaTypeName() { return "Rollover"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    HandleLock<PropertySet> mhCursorProps;
};
