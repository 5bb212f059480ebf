/*
 * Sets up agents, builds chores around a look-at or eyes object, plays them and reads the
 * resulting bones. A test places its agents, calls AddChore to put a chore in the cache, and then
 * Play, which finds that chore by name and runs the first frame. Further frames advance the
 * controllers before the chore instances, and Pose makes an agent's skeleton compute its bones
 * again so that Bone and ExpectRotation can check them. The controllers are shared state: the
 * fixture holds each one that Play makes until TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animation/tests/chores/ChoreTestSupport.h"
#include "animation/tests/skeleton/SkeletonAgentTestSupport.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "procedural/lookat/ProceduralEyes.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "scene/tests/CameraTestSupport.h"

namespace look_at_test {

// Agents whose skeleton has a neck, a head and two eyes ("body.skl"), with
// animation playback installed, and chores that hold a look-at or eyes
// stored inside them, built as the chore tool builds them.
class LookAtTest : public animation_test::SkeletonAgentTest {
protected:
    // Each joint names its parent, which comes earlier in the text, and its position is relative
    // to that parent. The head is thus 1.5 above the root, and the eyes are 1.6 above it, 0.1
    // forward along +z and 0.1 to either side.
    std::string SkeletonText() const override
    {
        return "joint root\n"
               "joint neck root\npos 0 1 0\n"
               "joint head neck\npos 0 0.5 0\n"
               "joint Eye_L head\npos -0.1 0.1 0.1\n"
               "joint Eye_R head\npos 0.1 0.1 0.1\n";
    }

    void SetUp() override
    {
        SkeletonAgentTest::SetUp();
        // The results are dropped; the calls are made so that these descriptions exist before a
        // test builds a chore. The types that the look-at uses come before the look-at itself.
        GetMetaClassDescription<Procedural_LookAt_Value>();
        GetMetaClassDescription<DCArray<Procedural_LookAt::Constraint>>();
        GetMetaClassDescription<Procedural_LookAt>();
        GetMetaClassDescription<Procedural_Eyes_Value>();
        GetMetaClassDescription<ProceduralEyes>();
    }

    void TearDown() override
    {
        // The fixture's own references go first, then the controllers still running are ended, and
        // only then does the base class take down the rest.
        mControllers.clear();
        PlaybackController::EndAll();
        ObjCacheMgr::ClearFrameRenderHold();
        SkeletonAgentTest::TearDown();
    }

    Ptr<Agent> Body(Scene& scene, const std::string& name, const Vector3& position,
                    const Quaternion& rotation = Quaternion())
    {
        // Pending agents are set up before the node is touched, and the placement is written to
        // the node afterwards.
        Ptr<Agent> agent = MakeBody(scene, name);
        Agent::SetupPendingAgents();
        agent->GetNode()->SetLocalPosition(position);
        agent->GetNode()->SetLocalRotation(rotation);
        return agent;
    }

    Ptr<Agent> Plain(Scene& scene, const std::string& name, const Vector3& position)
    {
        Ptr<Agent> agent = MakeAgent(scene, name);
        Agent::SetupPendingAgents();
        agent->GetNode()->SetLocalPosition(position);
        return agent;
    }

    // A chore of one resource "look" on `agent` whose object, stored inside
    // the chore, is `object` (on the tracked heap; the cache deletes it) or a
    // new T; `keys` fills the resource's property set.
    template <class T>
    T* AddChore(const char* name, const char* agent, const std::function<void(PropertySet&)>& keys, T* object = nullptr)
    {
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = name;
        chore->mLength = 2.0f;
        Cache().AddObject<Chore>(String(name), chore);
        const int index = chore->CreateResource(String("look"), 0);
        ChoreResource& resource = *chore->GetResource(index);
        // AddAgent returns the index of the new entry, and the resource is tied to the agent
        // through it. The agent is known to the chore by name only, so the name has to match the
        // one given to Body or Plain.
        chore->GetAgent(chore->AddAgent(String(agent)))->AddResourceIndex(index);
        // A single key of 1 at time 0 gives full weight for the whole chore, so the weight a test
        // sees comes from the controller.
        if (KeyframedValue<float>* contribution = chore_test::FloatCurve(resource, "contribution"))
            chore_test::AddKey(*contribution, 0.0f, 1.0f);
        if (!object)
            object = static_cast<T*>(GetMetaClassDescription<T>()->New());
        // The record describes the object as an Animation, so the pointer has to be converted to
        // Animation as well; T must derive from it, and the address of that base need not equal
        // the address of the T.
        MetaClassDescription* base = GetMetaClassDescription<Animation>();
        HandleObjectInfo* record = HandleObjectInfo::Create(String("look"), base, static_cast<Animation*>(object));
        // Marked as loaded by hand, because the object is handed over directly and not read
        // through a loader.
        record->mFlags |= HandleObjectInfo::eLoaded;
        record->SetNonPurgeable(true);
        // The resource lets go of its previous object and handle before it takes the new record,
        // so nothing of the old one stays in use.
        resource.ReleaseObject();
        resource.mhObject.Clear();
        resource.mhObject.SetObjectInfo(record);
        resource.mbEmbedded = true;
        // Runs last, on the resource's own property set, when the object is already in place.
        keys(resource.mResourceProperties);
        return object;
    }

    // Plays the chore and poses the agents once.
    Ptr<PlaybackController> Play(const char* chore, float contribution = 1.0f)
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        // Held here so that the controller lives on even if the test ignores the returned pointer.
        mControllers.push_back(controller);
        Handle<Chore> handle{String(chore)};
        EXPECT_NE(handle->CreatePlayback(100, nullptr, controller, false), nullptr);
        // Set before the first frame, so that even the first pose uses the weight asked for.
        controller->SetContribution(contribution);
        controller->Play();
        Frame();
        return controller;
    }

    static void Frame()
    {
        // The controllers move by 0.1 seconds first, and the chore instances then work with the
        // new time. A chore from AddChore is 2 seconds long, which leaves room for about twenty
        // frames.
        PlaybackController::UpdateAll(0.1f, 0.1f);
        ChoreInst::UpdateAll();
    }

    static void Pose(Agent& agent)
    {
        SkeletonInstance* skeleton = SkeletonInstance::Find(agent);
        ASSERT_NE(skeleton, nullptr);
        // Clearing the frame mark makes Update compute the pose again even if it has already run
        // in the current frame, so a test can move something and look at once.
        skeleton->mLastUpdateFrame = -1;
        skeleton->Update();
    }

    // Gives null for a bone the skeleton does not have. The agent itself must have a skeleton,
    // because the instance is used without a check.
    static Node* Bone(Agent& agent, const char* name)
    {
        SklNodeData* data = SkeletonInstance::Find(agent)->FindNodeData(Symbol(name));
        return data ? data->mpNode.get() : nullptr;
    }

    // The sign is taken from the dot product, so (0, 0, 0, -1) matches (0, 0, 0, 1): the product
    // is -1 and each component is flipped before the comparison.
    static void ExpectRotation(const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-4f)
    {
        // q and -q are one rotation.
        const float sign = actual.Dot(expected) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(actual.x * sign, expected.x, tolerance);
        EXPECT_NEAR(actual.y * sign, expected.y, tolerance);
        EXPECT_NEAR(actual.z * sign, expected.z, tolerance);
        EXPECT_NEAR(actual.w * sign, expected.w, tolerance);
    }

    // Covers each yaw from -180 to 180 and each pitch from -90 to 90 without offsets, so the
    // angles reach the bones unlimited.
    static DCArray<Procedural_LookAt::Constraint> Wide()
    {
        DCArray<Procedural_LookAt::Constraint> constraints;
        constraints.Add(Procedural_LookAt::Constraint{180.0f, -180.0f, 90.0f, -90.0f, 0.0f, 0.0f});
        return constraints;
    }

    scene_test::FakeCameras mCameras;
    std::vector<Ptr<PlaybackController>> mControllers;
};

} // namespace look_at_test
