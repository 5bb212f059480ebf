#pragma once

#include <boost/intrusive/set_hook.hpp>

#include "core/list/ListNode.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/agents/Agent.h"

class Scene;

// A scene's record of one agent (Scene::AgentInfo), whether or not the agent
// exists: its name, its scene-specific property set (start values and the
// sets it inherits from), its runtime property set and, for a borrowed
// agent, the referenced scene it comes from. A record sits in its scene's
// list (ordered) and set (by name Symbol); destroying it takes it out of the
// set, not out of the list. Records come from the tracked heap (Create,
// Destroy). Main thread only.
class SceneAgentInfo
    : public ListNode<SceneAgentInfo, 0>,
      public boost::intrusive::set_base_hook<boost::intrusive::optimize_size<true>,
                                             boost::intrusive::link_mode<boost::intrusive::auto_unlink>> {
public:
    SceneAgentInfo() = default;
    ~SceneAgentInfo() = default;
    SceneAgentInfo(const SceneAgentInfo&) = delete;
    SceneAgentInfo& operator=(const SceneAgentInfo&) = delete;

    // An empty record (no agent, no name, empty sets and handles); null when
    // the heap refuses.
    static SceneAgentInfo* Create();
    // Null does nothing. The caller has taken the record out of its list.
    static void Destroy(SceneAgentInfo* record);

    // "Scene: Transient" of the scene set, parents searched; false when absent.
    bool IsTransient();

    // Takes the other record's name, scene-set keys and parents, runtime set
    // and reference scene; never its agent nor its place in a scene.
    void CopyValuesFrom(const SceneAgentInfo& from);

    // Decides what becomes of the runtime set once the record's agent has
    // been destroyed: kept with the agent's state for the next initialization
    // and for saved games, or cleared and made purgeable (transient agents,
    // scenes left out of saves, sets that hold nothing worth keeping). A set
    // whose cache record is locked keeps its keys and the record keeps it.
    void ReleaseRuntimeProps(Scene& scene);

    static const char* GetMetaTypeName() { return "Scene::AgentInfo"; }

    Ptr<Agent> mpAgent;
    String mAgentName;
    Symbol mAgentNameSymbol;
    PropertySet mAgentSceneProps;
    Handle<PropertySet> mhAgentRuntimeProps;
    Handle<Scene> mhReferenceScene;
};
