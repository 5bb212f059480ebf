#pragma once

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/text/String.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;
class Scene;
class Selectable;

// Trigger volumes: agents whose pick box (their Selectable) reports, once a
// frame, the selectables of its scene (or one named target agent) that enter
// and leave it, by calling a script function for each move. Every trigger
// stands in one global list (new ones at the tail). The selectables of the
// scene are met in the order of the global selectable list; the scene's grid
// (SelectableGrid) leaves out those too far to touch the box.
//
// The script functions run inside the walk and may create or destroy agents,
// triggers and whole scenes: the walk keeps its next trigger and selectable
// where their destructors move them on, notices a trigger (or its box) that
// died in its own callback, and a selectable that dies leaves every inside
// list without an exit call. Main thread only.
class Trigger : public ListNode<Trigger, 0>, public KeyCallbackTarget {
public:
    using List = LinkedList<Trigger, 0>;

    // Appended to the global list, enabled, with no names.
    Trigger();
    // Leaves the global list (no exit calls) and the links back of the
    // selectables inside; its key callbacks go with it.
    ~Trigger();
    Trigger(const Trigger&) = delete;
    Trigger& operator=(const Trigger&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_trigger.prop", whose parent is "module_selectable.prop".
    static void CreateModuleProps();
    // Binds the four trigger keys of the agent's set and takes their values.
    void SetAgent(const Ptr<Agent>& agent);

    void SetEnteredCallback(const String& name) { mEnteredCallback = name; }
    void SetExitedCallback(const String& name) { mExitedCallback = name; }
    // The inside list is kept when the target changes.
    void SetTargetName(const String& name) { mTargetName = name; }
    void SetEnabled(bool enabled) { mbEnabled = enabled; }

    // The frame's test of every enabled trigger, in list order. A call made
    // while the walk runs (from a callback) returns at once.
    static void UpdateAll();
    // The same for this trigger alone (nothing while a walk runs).
    void Update();
    // One overlap test of another selectable against the trigger's own box,
    // with its enter or exit bookkeeping and call. A hidden agent is outside.
    void TestSelectable(Selectable* own, Selectable* other);
    // The script call for an entry or exit of the other selectable's agent.
    void CallEnterExitCallbacks(Selectable* other, bool entered);

    // Every trigger but the agent's own forgets the agent's selectable, with
    // no exit call (the agent is being destroyed).
    static void RemoveAgentFromAll(const Ptr<Agent>& agent);
    // Every trigger forgets what it holds inside, with no exit calls (all
    // scenes are being removed).
    static void ClearAllInsideLists();
    // Forgets the selectable, with no exit call.
    void RemoveSelectable(Selectable* selectable);
    // The same for every trigger (a selectable being destroyed).
    static void RemoveSelectableFromAll(Selectable* selectable);
    bool IsInside(const Selectable* selectable) const;

    static List& GetList() { return sList; }

    static const char* GetMetaTypeName() { return "Trigger"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    // In order of entry; compared as identities only.
    const DCArray<Selectable*>& GetAgentsInside() const { return mAgentsInside; }

    Ptr<Agent> mpAgent;
    String mEnteredCallback;
    String mExitedCallback;
    // Empty: every selectable of the trigger's scene.
    String mTargetName;
    bool mbEnabled = true;

private:
    // Written here only: each selectable named keeps a link back.
    DCArray<Selectable*> mAgentsInside;

    void AddInside(Selectable* selectable);
    // The tests of Update, inside a walk.
    void RunTests();
    // The selectables of the scene after `after` in list order that may
    // touch the box or are inside it, sorted by list order.
    void GatherCandidates(Selectable* own, Scene* scene, int64_t after, std::vector<Selectable*>& out);

    // The walk's state, moved on or cleared by the destructors.
    struct Walk {
        bool mbRunning = false;
        // An enter or exit was reported (a script may have run).
        bool mbCalledOut = false;
        Trigger* mpNext = nullptr;
        Trigger* mpCurrent = nullptr;
        Selectable* mpOwn = nullptr;
    };
    static Walk sWalk;
    static List sList;
    // The walk's candidates, kept between frames for their capacity.
    static inline std::vector<Selectable*> sCandidates;
};
