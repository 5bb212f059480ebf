/*
 * Checks the skeleton instance as part of an agent in a scene: when set-up makes one, what it
 * holds on to, how other code finds it and in what order linked instances update. Bodies are put
 * in a scene first, Scene::Initialize then sets them up, and SkeletonInstance::Find returns the
 * result or null. Bones therefore exist only after Initialize, which matters to the tests that
 * move a bone or hang another agent on one.
 */
#include <gtest/gtest.h>

#include <string>

#include "animation/skeleton/SkeletonInstance.h"
#include "animation/tests/skeleton/SkeletonAgentTestSupport.h"
#include "Authoring/SkeletonText.h"
#include "filesys/DirectoryPosix.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStream.h"
#include "renderobjects/seams/MeshAnimationSeam.h"
#include "resource/HandleObjectInfo.h"
#include "scene/modules/AgentModules.h"
#include "scene/tests/AgentTestSupport.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace animation_test {
namespace {

// Bodies of "body.skl" (root, spine, arm).
class SkeletonModuleTest : public SkeletonAgentTest {
protected:
    // The instance of "hero", set up alone in a new scene.
    SkeletonInstance* SetUpHero(Ptr<Agent>& agent)
    {
        // The agent has to be in the scene before Initialize, and the lookup has to follow it. The
        // agent is handed back through the parameter so that the caller keeps it alive while using
        // the instance pointer.
        Scene& scene = NewScene("A.scene");
        agent = MakeBody(scene, "hero");
        scene.Initialize();
        return SkeletonInstance::Find(*agent);
    }
};

TEST_F(SkeletonModuleTest, AnAgentWithTheModuleAndAskeletonGetsLiveBonesThatKeepTheSkeletonLoaded)
{
    Ptr<Agent> agent;
    SkeletonInstance* instance = SetUpHero(agent);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mpAgent.get(), agent.get());
    ASSERT_EQ(instance->mNodes.GetSize(), 3);
    EXPECT_EQ(instance->mpRootNode->GetParent(), agent->GetNode());
    EXPECT_EQ(instance->mNodes[0].mpNode->GetParent(), instance->mpRootNode.get());
    EXPECT_EQ(instance->mNodes[2].mpNode->GetParent(), instance->mNodes[1].mpNode.get());
    EXPECT_EQ(instance->mNodes[2].mpNode->GetAgent(), agent.get());
    Skeleton* skeleton = instance->mhSkeleton.GetObject();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_TRUE(skeleton->mbHomogeneousInfoComputed);
    HandleObjectInfo* record = instance->mhSkeleton.GetHandleObjectInfo();
    EXPECT_EQ(record->mLockCount, 1);
    // The reference keeps the record readable after the agent and its instance are gone, so the
    // last check can see the lock count fall from 1 to 0.
    Ptr<HandleObjectInfo> keep(record);
    Agent::DestroyAgent(agent);
    EXPECT_EQ(record->mLockCount, 0);
}

// One way for set-up to come out without an instance. The label also serves as the agent's name.
struct AttachCase {
    const char* mLabel;
    bool mModule;
    int mKey; // 0 none, 1 a skeleton, 2 an int, 3 a skeleton that does not load
};

TEST_F(SkeletonModuleTest, WithoutTheModuleTheKeyOrALoadableSkeletonNoInstanceIsMade)
{
    const AttachCase cases[] = {
        {"no module", false, 1},
        {"no key", true, 0},
        {"int key", true, 2},
        {"missing skeleton", true, 3},
    };
    Scene& scene = NewScene("A.scene");
    std::vector<Ptr<Agent>> agents;
    for (const AttachCase& c : cases) {
        // Each case lacks a single condition: the agent without the module still gets a loadable
        // skeleton. For key 0 the callback writes nothing.
        agents.push_back(MakeBody(scene, c.mLabel, c.mModule, [&c](PropertySet& set) {
            const Symbol key("Skeleton File");
            if (c.mKey == 1)
                set.SetKeyValue(key, Handle<Skeleton>(String("body.skl")), true);
            if (c.mKey == 2)
                set.SetKeyValue(key, 7, true);
            if (c.mKey == 3)
                set.SetKeyValue(key, Handle<Skeleton>(String("missing.skl")), true);
        }));
    }
    // Cleared just before set-up so that lines from building the agents are not judged below.
    mCapture.Clear();
    scene.Initialize();
    // The agents were added in the order of the cases, so one index serves both.
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_EQ(SkeletonInstance::Find(*agents[i]), nullptr) << cases[i].mLabel;
    // The module adds no line of its own: what is printed is the set-up's
    // notes and the loader's report of the missing file.
    for (const velmora_test::ConsoleLine& line : mCapture.Lines()) {
        const std::string text = line.text;
        const bool setup = text.find("Agent::SetupAgent") == 0 || text.find("has been modified") != std::string::npos;
        EXPECT_TRUE(setup || text.find("missing.skl") != std::string::npos) << text;
    }
}

TEST_F(SkeletonModuleTest, AgentsFindBonesAndMeshesFindTheInstanceThroughTheSeams)
{
    Ptr<Agent> agent;
    SkeletonInstance* instance = SetUpHero(agent);
    ASSERT_NE(instance, nullptr);
    // The agent's lookup and the mesh seam must lead to the very same node and instance, not to
    // copies.
    EXPECT_EQ(agent->FindNode(Symbol("arm")), instance->mNodes[2].mpNode.get());
    EXPECT_EQ(MeshAnimationSeam::Get().GetSkeletonInstance(*agent), instance);
    // The root transform follows the root bone's displacement from its rest.
    agent->GetNode()->SetLocalPosition(Vector3(5, 0, 0));
    instance->mNodes[0].mpNode->SetLocalPosition(Vector3(0, 0, 3));
    // The agent's 5 on x and the root bone's shift of 3 on z add up to (5,0,3). No Update is
    // needed, as the bone's node is read where it stands.
    const Transform root = agent->GetRootTransform();
    EXPECT_EQ(root.mTrans, Vector3(5, 0, 3));
}

TEST_F(SkeletonModuleTest, AnAgentHungOnAnotherAgentsBoneUpdatesAfterIt)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> carrier = MakeBody(scene, "carrier");
    Ptr<Agent> rider = MakeBody(scene, "rider");
    scene.Initialize();
    // "below" is the instance that carries and "above" the one hanging on its arm. The attachment
    // has to wait for Initialize because it needs the carrier's bone.
    SkeletonInstance* below = SkeletonInstance::Find(*carrier);
    SkeletonInstance* above = SkeletonInstance::Find(*rider);
    ASSERT_NE(below, nullptr);
    ASSERT_NE(above, nullptr);
    ASSERT_TRUE(rider->GetNode()->AttachToParent(below->mNodes[2].mpNode.get(), false));
    GameEngine::GetFrameTimer().Update();
    const int frame = GameEngine::GetFrameTimer().GetFrameNumber();
    // Only the rider is asked to update, yet the carrier must reach this frame too; otherwise the
    // rider would be placed by a bone still in last frame's pose.
    above->Update();
    EXPECT_EQ(below->mLastUpdateFrame, frame);
    EXPECT_EQ(above->mLastUpdateFrame, frame);
    // The carrier alone does not update what hangs on it.
    GameEngine::GetFrameTimer().Update();
    below->Update();
    EXPECT_EQ(below->mLastUpdateFrame, frame + 1);
    // The dependency runs one way: the carrier moves on to frame + 1 while the rider stays at the
    // earlier frame until it is updated itself.
    EXPECT_EQ(above->mLastUpdateFrame, frame);
}

} // namespace
} // namespace animation_test
