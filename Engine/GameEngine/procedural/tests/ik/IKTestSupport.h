/*
 * Puts a chore with an IK resource on an agent with an arm and plays it. A test places agents with
 * Body or Plain, builds the chore in the object cache with AddChore, and starts it with Play,
 * which binds the resource and runs one frame. Pose then makes the skeleton update, after which
 * the bone nodes can be compared with the expected places. The controllers are shared state: each
 * one Play makes is kept in a list that teardown clears, and playback ends before the procedural
 * library is uninstalled.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animation/tests/chores/ChoreTestSupport.h"
#include "animation/tests/skeleton/SkeletonAgentTestSupport.h"
#include "Install/EngineInstall.h"
#include "procedural/ik/IKAnimatedValue.h"
#include "procedural/ik/IKSkeleton_DLS.h"
#include "procedural/ik/InverseKinematics.h"
#include "procedural/ik/InverseKinematicsAttach.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"

namespace ik_test {

// Agents whose skeleton ("body.skl") has an arm: a shoulder one unit above
// the root and three bones of length 1 along x (elbow, wrist, hand), with a
// thumb on the wrist and a head on the root. Animation playback is
// installed, and the procedural library's IK solver behind the skeleton
// instances' seam.
class IKTest : public animation_test::SkeletonAgentTest {
protected:
    std::string SkeletonText() const override
    {
        // In bind pose the shoulder is at (0, 1, 0) and the hand at (3, 1, 0) in the agent's
        // space. Extra text comes last, so its joints can name any of these as parent.
        return "joint root\n"
               "joint shoulder root\npos 0 1 0\n"
               "joint elbow shoulder\npos 1 0 0\n"
               "joint wrist elbow\npos 1 0 0\n"
               "joint hand wrist\npos 1 0 0\n"
               "joint thumb wrist\npos 0.5 0.5 0\n"
               "joint head root\npos 0 2 0\n" +
               mExtraSkeletonText;
    }

    void SetUp() override
    {
        SkeletonAgentTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eProcedural>();
        InstallProcedural();
    }

    void TearDown() override
    {
        // Playback goes first and the library after it: chores that still play hold IK objects and
        // solver chains that come from the procedural library.
        mControllers.clear();
        PlaybackController::EndAll();
        ObjCacheMgr::ClearFrameRenderHold();
        UninstallProcedural();
        SkeletonAgentTest::TearDown();
    }

    Ptr<Agent> Body(Scene& scene, const std::string& name, const Vector3& position = Vector3(),
                    const Quaternion& rotation = Quaternion())
    {
        Ptr<Agent> agent = MakeBody(scene, name);
        // Setup runs at once, so the agent's skeleton instance can be found as soon as this
        // returns.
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

    // A chore of one resource "reach" on `agent` whose object, stored inside
    // the chore, is a new T; `keys` fills the resource's property set.
    template <class T>
    T* AddChore(const char* name, const char* agent, const std::function<void(PropertySet&)>& keys)
    {
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = name;
        chore->mLength = 2.0f;
        Cache().AddObject<Chore>(String(name), chore);
        const int index = chore->CreateResource(String("reach"), 0);
        ChoreResource& resource = *chore->GetResource(index);
        chore->GetAgent(chore->AddAgent(String(agent)))->AddResourceIndex(index);
        if (KeyframedValue<float>* contribution = chore_test::FloatCurve(resource, "contribution"))
            chore_test::AddKey(*contribution, 0.0f, 1.0f);
        auto* object = static_cast<T*>(GetMetaClassDescription<T>()->New());
        HandleObjectInfo* record = HandleObjectInfo::Create(String("reach"), GetMetaClassDescription<T>(), object);
        // The record is made by hand for an object that exists in memory alone, so it is marked
        // loaded and kept from being purged, as there is no file to load it from again.
        record->mFlags |= HandleObjectInfo::eLoaded;
        record->SetNonPurgeable(true);
        // Whatever the resource held by name is let go before its handle is pointed at the new
        // record.
        resource.ReleaseObject();
        resource.mhObject.Clear();
        resource.mhObject.SetObjectInfo(record);
        resource.mbEmbedded = true;
        keys(resource.mResourceProperties);
        return object;
    }

    static PropertySet& Keys(const char* chore)
    {
        // The chore must already be in the cache and own a resource: the reference returned points
        // into it and outlives this local handle.
        Handle<Chore> handle{String(chore)};
        return handle->GetResource(0)->mResourceProperties;
    }

    Ptr<PlaybackController> Play(const char* chore)
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        // Callers may drop the returned pointer, since this list keeps the controller.
        mControllers.push_back(controller);
        Handle<Chore> handle{String(chore)};
        EXPECT_NE(handle->CreatePlayback(100, nullptr, controller, false), nullptr);
        controller->Play();
        Frame();
        return controller;
    }

    static void Frame()
    {
        // Controllers advance first, so the chores work with the new time.
        PlaybackController::UpdateAll(0.1f, 0.1f);
        ChoreInst::UpdateAll();
    }

    static void Pose(Agent& agent)
    {
        SkeletonInstance* skeleton = SkeletonInstance::Find(agent);
        ASSERT_NE(skeleton, nullptr);
        // Clearing the frame mark lets a test pose the same agent more than once without waiting
        // for a new frame number.
        skeleton->mLastUpdateFrame = -1;
        skeleton->Update();
    }

    static Node* Bone(Agent& agent, const char* name)
    {
        // The agent must have a skeleton; an unknown bone name gives null.
        SklNodeData* data = SkeletonInstance::Find(agent)->FindNodeData(Symbol(name));
        return data ? data->mpNode.get() : nullptr;
    }

    static void ExpectRotation(const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-4f)
    {
        // q and -q are one rotation.
        const float sign = actual.Dot(expected) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(actual.x * sign, expected.x, tolerance);
        EXPECT_NEAR(actual.y * sign, expected.y, tolerance);
        EXPECT_NEAR(actual.z * sign, expected.z, tolerance);
        EXPECT_NEAR(actual.w * sign, expected.w, tolerance);
    }

    static void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance)
    {
        EXPECT_LT((actual - expected).Length(), tolerance)
            << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") for (" << expected.x << ", " << expected.y
            << ", " << expected.z << ")";
    }

    std::string mExtraSkeletonText;
    std::vector<Ptr<PlaybackController>> mControllers;
};

} // namespace ik_test
