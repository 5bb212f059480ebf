#pragma once

#include <cstdint>

#include <boost/intrusive/set.hpp>
#include <boost/intrusive/set_hook.hpp>

#include "containers/Callbacks.h"
#include "containers/Set.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/memory/TypeBlockPool.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaOperationId.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/nodes/Node.h"

class Camera;
class MetaClassDescription;
struct MetaMemberDescription;
class Scene;

struct TagAgentSet;
using AgentSetHook = boost::intrusive::set_base_hook<boost::intrusive::tag<TagAgentSet>,
                                                     boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

// A named object of a scene: a character, a prop, a camera, a light or the
// scene's own agent. It owns a root transform node on which its module
// objects hang as object data, and reads its values through three layered
// property sets: the agent property set (named "<name>:<name>" Agent
// Properties) redirects new keys into the runtime set, which inherits the
// scene-specific set of the agent's record.
//
// Every live agent stands in the global agent list (creation order) and, by
// name, in the agent set; the first agent of a name keeps the name: a second
// one is not found by name, and once the first is destroyed nobody is. A new
// agent waits in the pending list until its scene is live and it is set up.
//
// Agents come from the "Agent" pool and keep no count: Ptr<Agent> only
// shares the object, and DestroyAgent is the one way an agent dies. Main
// thread only.
class Agent : public WeakPointerID,
              public ListNode<Agent, 0>,
              public ListNode<Agent, 1>,
              public AgentSetHook,
              public KeyCallbackTarget {
public:
    static constexpr TypePoolCounts kBlockPool = {"Agent", 1024, 256};

    struct NameKey {
        using type = uint64_t;
        type operator()(const Agent& agent) const { return agent.mNameSymbol.mCrc64; }
    };
    using AgentList = LinkedList<Agent, 0>;
    using PendingList = LinkedList<Agent, 1>;
    using AgentSet =
        boost::intrusive::set<Agent, boost::intrusive::base_hook<AgentSetHook>, boost::intrusive::key_of_value<NameKey>,
                              boost::intrusive::constant_time_size<false>>;

    // ---- creation, lookup and destruction ----

    // A new agent with its root node (named like the agent), appended to the
    // agent list and the pending list, and entered in the agent set unless an
    // agent of that name is there already. Not set up yet. Null when the pool
    // cannot supply a block.
    static Ptr<Agent> Create(const String& name, const Ptr<Scene>& scene);
    // The agent of that name in the agent set, or null.
    static Ptr<Agent> FindAgent(Symbol name);
    // Runs the destroy callbacks, takes the agent out of every trigger,
    // deletes its module objects, lets its property sets go and deletes it;
    // the pointer is cleared. Null does nothing.
    static void DestroyAgent(Ptr<Agent>& agent);
    // Renames the agent and re-keys it in the agent set and its scene record
    // in the scene's record set.
    void SetName(const String& name);

    static AgentList& GetAgentList() { return sAgentList; }
    static PendingList& GetPendingList() { return sPendingList; }

    // ---- property sets ----

    Handle<PropertySet> GetAgentProps() const { return mhAgentProps; }
    Handle<PropertySet> GetRuntimeProps() const { return mhRuntimeProps; }
    // A handle on the embedded transient set's own cache record.
    Handle<PropertySet> GetTransientProps();
    // Replaces both sets (each held with one lock) and makes the runtime set
    // the agent set's redirect target.
    void SetProps(const Handle<PropertySet>& agentProps, const Handle<PropertySet>& runtimeProps);
    // The agent property set of the name: found or made in the cache, emptied,
    // flagged and kept from purging. A set a live agent holds is never taken:
    // a second live agent of the name gets a set of its own. Empty only when
    // no set can be made.
    static Handle<PropertySet> CreateAgentProperties(const String& name);
    // Empties the set, lets its redirect target go, makes its record purgeable
    // again and, when nothing else holds it, unloads and forgets it.
    static void ReleaseAgentProps(Handle<PropertySet>& props);
    // The agent's scene-specific set: the last set flagged as a record's scene
    // set met breadth first from the runtime set; empty when there is none.
    Handle<PropertySet> GetSceneProperties();
    // The first direct parent of the runtime set (in the set's own order), or empty.
    Handle<PropertySet> GetFirstParentProps();
    // The direct parents of that set, run-time sets left out.
    Set<Handle<PropertySet>> GetClassProperties();

    // ---- set-up and visibility ----

    // Prints the set-up line, takes the stored visibility, attaches the
    // modules the agent's sets ask for and runs the game's set-up callbacks.
    void SetupAgent();
    // Deletes every module object and sets the agent up again.
    void ResetModules();
    // The per-frame pass (and the pass after each creation): sets up the
    // pending agents whose scene is live, then attaches them as their scene
    // sets say. A pass started inside a pass returns at once.
    static void SetupPendingAgents();
    // Makes "Runtime: Visible" from "Scene: Start Visibility" (true when
    // absent) unless the runtime set or a parent already holds it.
    void InitRuntimeVisibility();
    // Stores the visibility in "Runtime: Visible" and tells the walk animator;
    // the scene's own agent hides or shows its scene. The current value does
    // nothing.
    void SetVisible(bool visible);
    void SetHidden(bool hidden) { SetVisible(!hidden); }
    bool IsHidden() const { return mbHidden; }
    // Shows or hides the agents attached below `start` (the root when null),
    // bones included, and theirs in turn.
    void SetChildrenHidden(bool hidden, Node* start);

    // ---- transform and hierarchy ----

    Vector3 GetWorldPosition();
    Quaternion GetWorldRotation();
    Transform GetWorldTransform();
    // The skeleton's bone of that name, else the node of that name in the
    // root's subtree; null when neither exists.
    Node* FindNode(Symbol name);
    // The node a set's "Scene: Attach Agent" and "Scene: Attach Node" name
    // (parents searched), or null.
    static Node* FindAttachNode(PropertySet& props);
    // Before deletion: the nodes attached below this one move to this one's
    // parent when another agent owns them (or nobody does), else become roots,
    // keeping their world transforms; then this one leaves its parent,
    // keeping its world transform.
    void DetachFromHierarchy();
    // The world transform of the skeleton's "root" bone without the bone's
    // stored skeleton transform; the root node's world transform without one.
    Transform GetRootTransform();

    const String& GetName() const { return mName; }
    Node* GetNode() const { return mpNode.get(); }
    Scene* GetScene() const { return mpScene.get(); }
    // The active camera of the agent's scene, or null.
    Camera* GetCamera() const;
    // True for the scene's own agent (named like its scene).
    bool IsSceneAgent() const;
    Callbacks& GetOnDestroyCallbacks() { return mOnDestroyCallbacks; }

    // ---- reflection ----

    static const char* GetMetaTypeName() { return "Agent"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_ScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
    static MetaOpResult MetaOperation_ScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
    static MetaOpResult MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData);

    // Property-flag bits of the sets made here.
    static constexpr uint32_t kNewAgentPropsFlag = 0x80;
    static constexpr uint32_t kAgentPropsFlags = 0x28280;
    static constexpr uint32_t kTransientPropsFlag = 0x80000;
    // A record's scene-specific set carries this bit.
    static constexpr uint32_t kScenePropsFlag = 0x1;

    Callbacks mOnDestroyCallbacks;
    String mName;
    Symbol mNameSymbol;
    Ptr<Node> mpNode;
    Ptr<Scene> mpScene; // not counted
    Handle<PropertySet> mhAgentProps;
    PropertySet mAgentTransientProps;
    Handle<PropertySet> mhRuntimeProps;
    bool mbHidden = false;
    bool mbReferenced = false;
    int32_t mScriptLockCount = 0;

private:
    friend class TypeBlockPool<Agent>;
    Agent();
    ~Agent() override;
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // Calls the game's set-up functions with the agent's script object.
    void CallScriptSetupCallbacks();
    // Attaches the root node where "Scene: Attach Agent" and "Scene: Attach
    // Node" say, or clears the two keys when they name the agent itself.
    void AttachFromSceneProps();

    bool mbDestroying = false;

    static AgentList sAgentList;
    static PendingList sPendingList;
    static AgentSet sAgentSet;
    static bool sbSetupPassRunning;
};
