#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/resource/Animation.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/tests/support/KeyframeTestCurves.h"
#include "Authoring/SkeletonText.h"
#include "core/memory/HeapCount.h"
#include "Install/EngineInstall.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/seams/AnimationSeam.h"

namespace animation_manager_test {

using animvalues_test::Key;

// A key callback that counts the values it is called with.
class CountingCallback : public FunctionBase {
public:
    explicit CountingCallback(int& count) : mCount(count) {}
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void*, MetaClassDescription*) override { ++mCount; }

private:
    int& mCount;
};

// An agent ("hero", with a mesh object) whose property sets are chained as
// a scene makes them: the agent set over the transient set over the runtime
// set over the scene-specific set. Animations are made from curves; frames
// advance the controllers, run the managers' frame work as the engine frame
// does (through AnimationSeam, every route but the skeleton's) and flush the
// key callbacks.
class AnimationManagerTest : public meshobject_test::MeshObjectTest {
protected:
    void SetUp() override
    {
        MeshObjectTest::SetUp();
        mpMesh = &NewMeshObject("hero");
        Agent& agent = *mAgent;
        PropertySet* props = agent.GetAgentProps().GetObject();
        props->RemoveParent(agent.GetRuntimeProps(), PropertySet::eRemoveParentOnly);
        props->AddParent(agent.GetTransientProps(), false);
        agent.mAgentTransientProps.AddParent(agent.GetRuntimeProps(), false);
        mpManager = AnimationManager::FindOrCreate(mAgent);
        ASSERT_NE(mpManager, nullptr);
    }
    void TearDown() override
    {
        mControllers.clear();
        PlaybackController::EndAll();
        MeshObjectTest::TearDown();
    }

    PropertySet& SceneSet() { return *mAgent->GetSceneProperties().GetObject(); }
    PropertySet& Runtime() { return *mAgent->GetRuntimeProps().GetObject(); }
    PropertySet& Transient() { return mAgent->mAgentTransientProps; }
    PropertySet& Props() { return *mAgent->GetAgentProps().GetObject(); }

    // A curve value of the kind named `name`.
    template <class T>
    static AnimationValueInterfaceBase* Curve(const char* name, int kind, const std::vector<Key<T>>& keys,
                                              uint32_t flags = 0)
    {
        auto* value = new KeyframedValue<T>(animvalues_test::MakeCurve<T>(keys));
        value->mName = Symbol(name);
        value->SetValueKind(kind);
        value->mFlags |= flags;
        return value;
    }
    // A kind-5 value that holds `value` all along.
    static AnimationValueInterfaceBase* Constant(const char* key, float value, uint32_t flags = 0)
    {
        return Curve<float>(key, AnimationManager::kKindProperty, {{0.0f, value}}, flags);
    }

    // An animation owning the values, in the cache under `name` (its name
    // then, as a load gives it) or kept by the fixture.
    Ptr<Animation> MakeAnimation(const std::vector<AnimationValueInterfaceBase*>& values, const char* name = nullptr)
    {
        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        for (AnimationValueInterfaceBase* value : values)
            animation->mValues.Add(Ptr<AnimationValueInterfaceBase>(value));
        animation->mLength = 1.0f;
        if (name) {
            animation->mName = Symbol(name);
            Cache().AddObject<Animation>(String(name), animation);
        } else {
            mAnimations.emplace_back(animation);
        }
        return Ptr<Animation>(animation);
    }

    // A new playing controller of a one-second length, referenced by the fixture.
    Ptr<PlaybackController> Play(const char* name = "")
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        controller->SetLength(1.0f);
        controller->SetName(Symbol(name));
        controller->Play();
        mControllers.push_back(controller);
        return controller;
    }

    Ptr<PlaybackController> Apply(const Ptr<Animation>& animation, const char* name = "")
    {
        Ptr<PlaybackController> controller = Play(name);
        mpManager->ApplyAnimation(controller, animation, AnimationManager::eRouteAll);
        return controller;
    }

    static void Frame(float step = 0.25f)
    {
        GameEngine::GetFrameTimer().Update();
        PlaybackController::UpdateAll(step, step);
        AnimationSeam::Get().AnimationManagerUpdateAll(-2);
        PropertySet::UpdateAllPendingCallbacks();
    }

    // The float a set holds under the key (parents searched); NaN when none.
    static float FloatOf(PropertySet& set, const char* key)
    {
        float value = 0.0f;
        return set.GetKeyValue<float>(Symbol(key), value, 1) ? value : std::numeric_limits<float>::quiet_NaN();
    }

    static int64_t HeapTaken() { return heap_count::ThisThreadTaken(); }

    struct AnimationDeleter {
        void operator()(Animation* animation) const { GetMetaClassDescription<Animation>()->Delete(animation); }
    };

    // The libraries from the value types up to playback, over the scenes.
    EngineInstallWithTypes<EngineLibrary::eAnimation, EngineLibrary::eTypeDesc> mPlayback;
    // Counts for CountingCallbacks, which may outlive a test's own scope.
    int mWrites = 0;
    int mEnds = 0;
    RenderObject_Mesh* mpMesh = nullptr;
    AnimationManager* mpManager = nullptr;
    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<std::unique_ptr<Animation, AnimationDeleter>> mAnimations;
};

} // namespace animation_manager_test
