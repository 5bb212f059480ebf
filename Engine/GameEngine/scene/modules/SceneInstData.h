#pragma once

#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;
class Scene;

// The scene module's object on the scene's own agent: it binds the agent's
// scene keys to the scene. What agents need of it so far: the agent and its
// scene; the key callbacks are not here yet. Made through its description.
class SceneInstData {
public:
    void SetAgent(const Ptr<Agent>& agent);

    static const char* GetMetaTypeName() { return "SceneInstData"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    Scene* mpScene = nullptr;
};
