#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "meta/MetaLifecycle.h"
#include "scene/agents/Agent.h"
#include "scene/agents/AgentKeys.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "SceneTestSupport.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/ProceduralSeam.h"
#include "shell/testing/RecordingScenes.h"

namespace scene_test {

// A module object of a subsystem above the scenes, attached through the seam.
template <int Kind>
struct FakeModule {
    static const char* GetMetaTypeName() { return Kind == 0 ? "FakeMesh" : "FakeCamera"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        description->mLifecycle = &MetaLifecycle<FakeModule>::kTable;
        return description;
    }
    void SetAgent(const Ptr<Agent>& agent) { mpAgent = agent; }
    Ptr<Agent> mpAgent;
};
using FakeMesh = FakeModule<0>;

// The upper modules and the skeleton as tests need them: the mesh module
// attaches by the rule, the camera step runs a test hook, every walk-animator
// call is logged, and bones are nodes the test names. The two module rows
// are registered for the object's lifetime.
class FakeUpperModules : public ProceduralSeam, public AnimationSeam {
public:
    FakeUpperModules()
    {
        spActive = this;
        for (const AgentModuleEntry& row : kRows)
            AgentModules::Register(row);
    }
    ~FakeUpperModules() override
    {
        for (const AgentModuleEntry& row : kRows)
            AgentModules::Unregister(row);
        spActive = nullptr;
    }

    void WalkAnimatorOnAgentPropertyChange(Agent& agent, bool hidden) override
    {
        mWalkAnimatorCalls.push_back(agent.GetName().ToStdString() + (hidden ? " hidden" : " shown"));
    }
    bool SkeletonInstanceFindNodeData(Agent& agent, Symbol bone, Bone& out) override
    {
        auto it = mBones.find({&agent, bone.mCrc64});
        if (it == mBones.end())
            return false;
        out.mpNode = it->second;
        out.mSkeletonTransform = mBoneTransforms[it->second];
        return true;
    }

    std::function<void(Agent&)> mOnCameraAttach;
    std::vector<std::string> mWalkAnimatorCalls;
    std::map<std::pair<Agent*, uint64_t>, Node*> mBones;
    std::map<Node*, Transform> mBoneTransforms;

private:
    static void AttachMesh(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
    {
        AgentModules::AttachModuleObject<FakeMesh>(agent, module);
    }
    static void AttachCamera(const Ptr<Agent>& agent, const Handle<PropertySet>&)
    {
        if (spActive && spActive->mOnCameraAttach)
            spActive->mOnCameraAttach(*agent);
    }

    static constexpr AgentModuleEntry kRows[] = {
        {AgentModules::eAttachRenderable, AgentModules::eSchemaNone, &AttachMesh, nullptr},
        {AgentModules::eAttachCamera, AgentModules::eSchemaNone, &AttachCamera, nullptr},
    };
    static inline FakeUpperModules* spActive = nullptr;

    ScopedSeam<ProceduralSeam> mProcedural{this};
    ScopedSeam<AnimationSeam> mSkeleton{this};
};

// The agent type as the script runtime sees it once scenes are installed,
// answered by the scene recorder for as long as the object lives.
class AgentTypeSeam {
public:
    explicit AgentTypeSeam(RecordingScenes& scenes) : mScenes(scenes)
    {
        mScenes.mpAgentDescription = GetMetaClassDescription<Agent>();
    }
    ~AgentTypeSeam() { mScenes.mpAgentDescription = nullptr; }
    AgentTypeSeam(const AgentTypeSeam&) = delete;
    AgentTypeSeam& operator=(const AgentTypeSeam&) = delete;

private:
    RecordingScenes& mScenes;
};

// Scenes with hand-built agents: each agent gets its property-set chain the
// way scene records make it (agent set -> runtime set -> scene-specific set
// -> class sets). Every agent left alive is destroyed after the scenes.
class AgentTest : public SceneTest {
protected:
    void TearDown() override
    {
        Scene::RemoveAll();
        while (Agent* agent = Agent::GetAgentList().GetHead()) {
            Ptr<Agent> doomed(agent);
            Agent::DestroyAgent(doomed);
        }
        for (Node* node : mLooseNodes)
            Node::AdjustRefCount(node, -1);
        AgentModules::ReleaseAll();
        SceneTest::TearDown();
    }

    // The scene-specific set of an agent: flagged as a record's set, with
    // the given parents.
    PropertySet& NewSceneSet(const std::string& name, const std::vector<Handle<PropertySet>>& parents = {})
    {
        PropertySet& set = NewSet((name + " scene").c_str());
        set.mPropertyFlags.Set(Agent::kScenePropsFlag, true);
        for (const Handle<PropertySet>& parent : parents)
            set.AddParent(parent, false);
        return set;
    }

    // A new agent of the scene (pending, not set up) over its chain.
    Ptr<Agent> MakeAgent(Scene& scene, const std::string& name, PropertySet* sceneSet = nullptr)
    {
        PropertySet& runtime = NewSet((name + " runtime").c_str());
        runtime.mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
        if (sceneSet)
            runtime.AddParent(sceneSet->GetHandle(), false);
        Handle<PropertySet> props = Agent::CreateAgentProperties(String(name.c_str()));
        props->AddParent(runtime.GetHandle(), false);
        Ptr<Agent> agent = Agent::Create(String(name.c_str()), Ptr<Scene>(&scene));
        agent->SetProps(props, runtime.GetHandle());
        return agent;
    }

    // A node owned by the agent (a bone), below its root; the test holds it.
    Node* AddBone(Agent& agent, const char* name, FakeUpperModules& upper)
    {
        Ptr<Node> made = Node::Create();
        Node* bone = made.get();
        Node::AdjustRefCount(bone, 1);
        mLooseNodes.push_back(bone);
        bone->mName = Symbol(name);
        bone->SetAgent(&agent);
        bone->AttachToParent(agent.GetNode(), false);
        upper.mBones[{&agent, Symbol(name).mCrc64}] = bone;
        return bone;
    }

    // Type names of the root node's object data, in attachment order.
    static std::vector<std::string> ModuleNames(const Agent& agent)
    {
        std::vector<std::string> names;
        for (const ObjOwner::ObjData* entry = agent.GetNode()->GetFirstObjData(); entry; entry = entry->mpNext)
            names.push_back(entry->mpObjDescription->GetTypeName().ToStdString());
        return names;
    }

    static bool RuntimeVisible(Agent& agent, bool& visible)
    {
        return agent.GetRuntimeProps()->GetKeyValue<bool>(AgentKeys::kRuntimeVisible, visible, 1);
    }

    std::vector<Node*> mLooseNodes;
};

} // namespace scene_test
