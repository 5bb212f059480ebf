#pragma once

#include "animation/chores/Chore.h"
#include "containers/Map.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "core/text/String.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"

class Agent;
class ChoreAgent;
class ChoreAgentInst;
class MetaClassDescription;
class PlaybackController;

// One playback of a chore: the chore (kept loaded), the controller that
// times it, and one agent instance per chore agent bound to a world agent.
// The controller owns the instance as object data; the instance counts the
// controller until the playback completes. While listed (from construction
// to completion) and its controller is active, UpdateAll drives its agents'
// control curves once a frame. Main thread only.
class ChoreInst : public ListNode<ChoreInst, 0> {
public:
    static constexpr TypePoolCounts kBlockPool = {"ChoreInst", 64, 64};

    ChoreInst();
    // Ends a controller it still has, deletes its agent instances and lets
    // go of the chore.
    ~ChoreInst();
    ChoreInst(const ChoreInst&) = delete;
    ChoreInst& operator=(const ChoreInst&) = delete;

    // A new instance, object data of the controller (which owns it from then
    // on); null when none can be made or attached.
    static ChoreInst* AttachTo(PlaybackController& controller);
    void SetChore(const Handle<Chore>& chore);
    Chore* GetChore() const { return mhChore.GetObject(); }
    // Stores the controller and follows its completion.
    void SetController(PlaybackController* controller);
    // Binds every chore agent to its world agent (renamed through `remap`);
    // answers the number of chore agents.
    int Build(const Map<String, String>& remap, bool quiet);
    // A new agent instance of the chore agent on the world agent (which may
    // be null), appended to this playback's.
    ChoreAgentInst* AddAgentInst(const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent);
    ChoreAgentInst* FindAgentInst(const Agent* agent) const;
    ChoreAgentInst* FindAgentInstByName(const String& name) const;
    // The world agent bound to the chore agent of that name, or the name.
    String RemapAgentName(const String& name) const;
    // The controller's completion callback.
    void PlaybackCompleted(PlaybackController* controller);

    int GetAgentInstCount() const { return mAgentInsts.GetCount(); }
    ChoreAgentInst* GetFirstAgentInst() const { return mAgentInsts.GetHead(); }

    // The control curves of every listed playback whose controller is active.
    static void UpdateAll();
    static int GetCount() { return sInsts.GetCount(); }
    static ChoreInst* GetFirst() { return sInsts.GetHead(); }
    static ChoreInst* GetNext(ChoreInst* inst) { return List::Next(inst); }

    static const char* GetMetaTypeName() { return "ChoreInst"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    HandleLock<Chore> mhChore;
    Ptr<PlaybackController> mpController;
    Map<String, String> mAgentRemap;
    LinkedList<ChoreAgentInst, 0> mAgentInsts;

private:
    using List = LinkedList<ChoreInst, 0>;

    void Unlist();

    bool mbListed = false;
    static List sInsts;
};
