#pragma once

#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;
class Scene;

// The scene module's object on the scene's own agent: binding it to the
// agent registers one callback per scene key on the agent's property set,
// each with the scene as its target (scene/modules/SceneKeys.h), and runs
// them all once so that the scene takes every setting, defaults included.
// Its destruction (the agent's module objects cleared) removes them again.
// Made only by the scene module (Create); its description makes none and
// deletes it.
class SceneInstData : public KeyCallbackTarget {
public:
    SceneInstData() = default;
    ~SceneInstData();
    SceneInstData(const SceneInstData&) = delete;
    SceneInstData& operator=(const SceneInstData&) = delete;

    // A new object on the tracked heap, where its description's Delete frees
    // it; null without memory.
    static SceneInstData* Create();

    // Binds once: a second call does nothing.
    void SetAgent(const Ptr<Agent>& agent);

    static const char* GetMetaTypeName() { return "SceneInstData"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    Scene* mpScene = nullptr;

private:
    // The set the callbacks were registered on.
    Handle<PropertySet> mhProps;
};
