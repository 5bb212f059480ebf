#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerValueInfo.h"
#include "animation/playback/BlockingValue.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/playback/ChoreInst.h"
#include "animation/pose/SkeletonPoseCompoundValue.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animation/tests/chores/ChoreTestSupport.h"
#include "animation/tests/mixing/MixerTestSupport.h"
#include "animation/tests/skeleton/SkeletonAgentTestSupport.h"
#include "Authoring/SkeletonText.h"
#include "filesys/DirectoryPosix.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStream.h"
#include "resource/ObjCacheMgr.h"
#include "scene/modules/AgentModules.h"
#include "scene/tests/AgentTestSupport.h"

namespace chore_playback_test {

using animation_test::FakeValue;

// Agents with skeletons ("body.skl": root, spine, arm, with resource-group
// memberships) in a scene, animation playback installed, and chores and
// animations entered into the scene's cache as a game builds them.
class ChoreInstTest : public animation_test::SkeletonAgentTest {
protected:
    std::string SkeletonText() const override
    {
        return "joint root\ngroup upper 0.5\n"
               "joint spine root\npos 0 2 0\ngroup lower 1\n"
               "joint arm spine\npos 1 0 0\ngroup upper 2\n";
    }

    void SetUp() override
    {
        SkeletonAgentTest::SetUp();
        mControllersAtStart = PlaybackController::GetCount();
        mChoreInstsAtStart = ChoreInst::GetCount();
    }

    void TearDown() override
    {
        mControllers.clear();
        PlaybackController::EndAll();
        Chore::ClearAgentRemapTable();
        ObjCacheMgr::ClearFrameRenderHold();
        SkeletonAgentTest::TearDown();
    }

    // "A.scene" with the agents, initialized.
    Scene& SceneWith(const std::vector<std::string>& agents)
    {
        Scene& scene = NewScene("A.scene");
        for (const std::string& name : agents)
            MakeBody(scene, name);
        scene.AddAgent(String("A.scene"), Handle<PropertySet>()); // the scene's own agent
        scene.Initialize();
        return scene;
    }

    // A bone value (kind 3) holding `sample`, owned by its animation.
    static AnimationValueInterfaceBase* Bone(const char* name, const Transform& sample)
    {
        auto* value = new FakeValue<Transform>(sample);
        value->mName = Symbol(name);
        value->SetValueKind(ChoreAgentInst::kKindBone);
        return value;
    }

    // An animation of the values, in the cache under `name`.
    Animation* AddAnimation(const char* name, const std::vector<AnimationValueInterfaceBase*>& values,
                            float length = 1.0f)
    {
        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        for (AnimationValueInterfaceBase* value : values)
            animation->mValues.Add(Ptr<AnimationValueInterfaceBase>(value));
        animation->mLength = length;
        animation->mName = Symbol(name);
        Cache().AddObject<Animation>(String(name), animation);
        return animation;
    }

    // A new chore in the cache under `name`.
    Chore* AddChore(const char* name)
    {
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = name;
        chore->mLength = 2.0f;
        Cache().AddObject<Chore>(String(name), chore);
        return chore;
    }

    // A resource of the chore on the agent, its curves keyed: a "time" curve
    // from 0 to 1 over the chore, "contribution" 1.
    static ChoreResource& AddResource(Chore& chore, const char* agent, const char* resource, bool timeCurve = true)
    {
        const int index = chore.CreateResource(String(resource), 0);
        ChoreResource& r = *chore.GetResource(index);
        chore.GetAgent(chore.AddAgent(String(agent)))->AddResourceIndex(index);
        if (KeyframedValue<float>* time = chore_test::FloatCurve(r, "time")) {
            if (timeCurve) {
                chore_test::AddKey(*time, 0.0f, 0.0f);
                chore_test::AddKey(*time, chore.mLength, 1.0f);
            } else {
                r.GetControlAnimation().RemoveValue(Ptr<AnimationValueInterfaceBase>(time));
            }
        }
        if (KeyframedValue<float>* contribution = chore_test::FloatCurve(r, "contribution"))
            chore_test::AddKey(*contribution, 0.0f, 1.0f);
        return r;
    }

    // A new controller referenced by the test.
    Ptr<PlaybackController> NewController()
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        mControllers.push_back(controller);
        return controller;
    }

    // The frame's steps of playback in the engine's order.
    static void Frame(float step = 0.25f)
    {
        PlaybackController::UpdateAll(step, step);
        ChoreInst::UpdateAll();
    }

    static PlaybackController* SubController(PlaybackController& chore, const char* name)
    {
        PlaybackController* found = nullptr;
        chore.ForEachChild([&](PlaybackController* c) {
            if (!found && c->mName == Symbol(name))
                found = c;
        });
        return found;
    }

    // Bytes handed out by the pools a playback draws from.
    static std::vector<size_t> PoolBytes()
    {
        return {TypeBlockPool<PlaybackController>::Get().GetUsedBytes(),
                TypeBlockPool<ChoreAgentInst::SyncValue>::Get().GetUsedBytes(),
                TypeBlockPool<ChoreAgentInst::ResourceGroupEntry>::Get().GetUsedBytes(),
                TypeBlockPool<AnimationMixerValueInfo>::Get().GetUsedBytes(),
                SkeletonPoseCompoundValue::Pool()->GetUsedBytes()};
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    std::vector<Ptr<PlaybackController>> mControllers;
    int mControllersAtStart = 0;
    int mChoreInstsAtStart = 0;
};

} // namespace chore_playback_test
