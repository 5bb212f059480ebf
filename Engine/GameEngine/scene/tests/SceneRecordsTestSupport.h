#pragma once

#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "meta/MathTypeDescriptions.h"

namespace scene_test {

inline const Vector3 kFilePosition(1.0f, 2.0f, 3.0f);
inline const Quaternion kFileRotation(0.0f, 1.0f, 0.0f, 0.0f);
inline const Vector3 kGivenPosition(7.0f, 8.0f, 9.0f);
inline const Quaternion kGivenRotation(1.0f, 0.0f, 0.0f, 0.0f);

// Scenes whose records are made the way scene files and scripts make them.
class SceneRecordsTest : public AgentTest {
protected:
    // Scenes that were never initialized may hold agents too: each scene
    // lets its agents go before they are destroyed wholesale.
    void TearDown() override
    {
        std::vector<Scene*> scenes;
        for (HandleObjectInfo* record = Cache().FirstObject(); record; record = Cache().NextObject())
            if (record->mpObject && record->mpObjectDescription == GetMetaClassDescription<Scene>())
                scenes.push_back(static_cast<Scene*>(record->mpObject));
        for (Scene* scene : scenes)
            scene->Shutdown();
        AgentTest::TearDown();
    }

    // A record as a scene file leaves it: its own keys only, no agent.
    static Scene::AgentInfo* FileRecord(Scene& scene, const char* name, const Vector3& position = kFilePosition)
    {
        Scene::AgentInfo* record = Scene::AgentInfo::Create();
        record->mAgentName = name;
        record->mAgentNameSymbol = Symbol(name);
        record->mAgentSceneProps.SetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, position, true);
        record->mAgentSceneProps.SetKeyValue<Quaternion>(AgentKeys::kSceneStartQuaterion, kFileRotation, true);
        scene.mAgentList.PushBack(record);
        scene.mAgentInfoSet.insert_unique(*record);
        return record;
    }

    static std::vector<PropertySet*> Parents(const PropertySet& set)
    {
        std::vector<PropertySet*> parents;
        for (const Handle<PropertySet>& parent : set.GetParentList())
            parents.push_back(parent.GetObject());
        return parents;
    }

    static float ValueOf(Agent& agent, const char* key)
    {
        float value = -1.0f;
        agent.GetAgentProps()->GetKeyValue<float>(Symbol(key), value, 1);
        return value;
    }

    static Vector3 LocalPosition(const Agent& agent) { return agent.GetNode()->GetLocalTransform().mTrans; }
    static Quaternion LocalRotation(const Agent& agent) { return agent.GetNode()->GetLocalTransform().mRot; }
};

} // namespace scene_test
