#pragma once

#include "core/math/Vector3.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;
class MetaClassDescription;

// An agent's walking settings: whether it may walk paths, how far one walk
// may take it, the room it takes, the side from which it is used and how far
// it has walked in all. The values live in the agent's property set; the
// module follows its keys ("module_path_to.prop"). Object data of the agent's
// root node under the empty name. Main thread only.
class PathTo : public KeyCallbackTarget {
public:
    PathTo() = default;
    // The key callbacks go with the object (KeyCallbackTarget).
    ~PathTo() = default;
    PathTo(const PathTo&) = delete;
    PathTo& operator=(const PathTo&) = delete;

    // A module for an agent whose property set inherits the module file.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_path_to.prop" with every key and its default.
    static void CreateModuleProps();
    // Follows the five keys and takes their current values.
    void SetAgent(const Ptr<Agent>& agent);

    // The agent's module, or null.
    static PathTo* GetPathTo(const Agent& agent);
    // Where `agent` should stand to use `target`: the sum of their walk radii
    // (0 for one without the module) from the target's position, along the
    // target's use direction turned by its world rotation. A target without
    // the module, or whose use direction has no length, is used from its
    // front, (0, 0, 1) in its frame. (0, 0, 0) when either agent is missing.
    static Vector3 GetUsePosition(const Ptr<Agent>& agent, const Ptr<Agent>& target);

    void SetEnablePathing(bool enable) { mEnablePathing = enable; }
    void SetDistanceTraveled(float distance) { mDistanceTraveled = distance; }
    void SetMaxPathLength(float length) { mMaxPathLength = length; }
    void SetRadius(float radius) { mRadius = radius; }
    void SetUseDir(const Vector3& direction) { mUseDir = direction; }

    static const char* GetMetaTypeName() { return "PathTo"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    bool mEnablePathing = false;
    float mDistanceTraveled = 0.0f;
    float mMaxPathLength = 0.0f;
    float mRadius = 0.0f;
    Vector3 mUseDir;
};
