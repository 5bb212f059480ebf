#pragma once

#include "core/memory/TypeBlockPool.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resource/Ptr.h"
#include "scene/Node.h"

class Scene;

// A named object of a scene, owning a root transform node on which its
// module objects hang. This is the part scenes need so far: creation with a
// name and a scene, destruction, and leaving the node hierarchy; the agent
// lists, the property sets, set-up and modules are not here yet. Agents come
// from the "Agent" pool and keep no count: Ptr<Agent> only shares the
// object. Main thread only.
class Agent : public WeakPointerID {
public:
    static constexpr TypePoolCounts kBlockPool = {"Agent", 1024, 256};

    // A new agent with its root node (named like the agent); null when the
    // pool cannot supply a block.
    static Ptr<Agent> Create(const String& name, const Ptr<Scene>& scene);
    // Deletes the agent and clears the pointer; null does nothing.
    static void DestroyAgent(Ptr<Agent>& agent);
    // Sets up the agents created since the last pass whose scene is live.
    static void SetupPendingAgents();

    // Before deletion: the agents attached below this one move to this
    // one's parent (or become roots), keeping their world transforms; then
    // this one leaves its parent, keeping its world transform.
    void DetachFromHierarchy();

    const String& GetName() const { return mName; }

    String mName;
    Symbol mNameSymbol;
    Ptr<Node> mpNode;
    Ptr<Scene> mpScene; // not counted
    bool mbHidden = false;

private:
    friend class TypeBlockPool<Agent>;
    Agent() = default;
    ~Agent() override;
};
