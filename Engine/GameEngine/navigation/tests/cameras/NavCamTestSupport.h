#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/chores/AnimOrChore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/resource/Animation.h"
#include "animvalues/ComputedValue.h"
#include "Authoring/AnimationText.h"
#include "CameraTestSupport.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/UnitWeights.h"
#include "navigation/cameras/NavCam.h"
#include "resource/ObjCacheMgr.h"
#include "shell/GameEngine.h"
#include "support/FakeClock.h"

namespace navcam_test {

// A camera that turns 20 degrees about +y and slides from x = -5 to x = 5
// at y = 1, z = -6 over two seconds.
inline const char* const kTrackText = "name cam_track.anm\n"
                                      "length 2\n"
                                      "value absoluteNode 4 Transform\n"
                                      "key 0 knot 0 0.173648 0 0.984808 -5 1 -6\n"
                                      "key 2 knot 0 0.173648 0 0.984808 5 1 -6\n";

// The two bests of a framing scan: the view that misses the point least,
// and the one among the views that hold it.
struct FramingBests {
    float mBest = 1e30f;
    float mBestTime = 0.0f;
    float mFramed = 1e30f;
    float mFramedTime = -1.0f;

    void Take(AnimationValueInterfaceBase& value, float t, const Vector3& point, const NavigationCamera& camera)
    {
        ComputedValue<Transform> record;
        value.ComputeValue(&record, t, GetUnitWeights());
        const Transform& view = record.mValue;
        const Vector3 local = view.mRot.Conjugate().Rotate(point - view.mTrans);
        const float miss = std::sqrt(local.x * local.x + local.y * local.y + (local.z > 0.0f ? 0.0f : 1e12f));
        if (miss < mBest) {
            mBest = miss;
            mBestTime = t;
        }
        if (camera.IsPointInLocalFrustum(local) && miss < mFramed) {
            mFramed = miss;
            mFramedTime = t;
        }
    }
    bool HasFramed() const { return mFramedTime >= 0.0f; }
    float Answer() const { return HasFramed() ? mFramedTime : mBestTime; }
};

// The scene "A.scene": the pushed navigation camera "cam" at its scene start
// place, the target "hero" turned a little, the conversation partner "ref";
// the average frame time 0.1 s on fake time.
class NavCamTest : public camera_test::CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        GameEngine::GetFrameTimer() = FrameTimer();
        GameEngine::GetFrameTimer().Start();
        Tick(100);
        Tick(100);
        Tick(100);
        mpScene = &NewScene("A.scene");
        mCam = MakeNavCamAgent(*mpScene, "cam", true);
        mHero = MakeAgent(*mpScene, "hero", &NewSceneSet("hero"));
        mRef = MakeAgent(*mpScene, "ref", &NewSceneSet("ref"));
        mpScene->Initialize();
        Place(*mHero, kHeroPosition, kHeroRotation);
        Place(*mRef, Vector3(4.0f, 0.0f, 6.0f), Quaternion());
        mCapture.Clear();
    }

    void TearDown() override
    {
        PlaybackController::EndAll();
        ObjCacheMgr::ClearFrameRenderHold();
        CameraTest::TearDown();
        GameEngine::GetFrameTimer() = FrameTimer();
    }

    static void Tick(uint32_t milliseconds)
    {
        FakeClock::sMilliseconds += milliseconds;
        GameEngine::GetFrameTimer().Update();
    }

    // A camera agent inheriting both module files; `push` makes it active.
    Ptr<Agent> MakeNavCamAgent(Scene& scene, const std::string& name, bool push)
    {
        PropertySet& set = NewSceneSet(
            name, {AgentModules::GetHandle(AgentModules::eCamera), AgentModules::GetHandle(AgentModules::eNavCam)});
        set.SetKeyValue(Symbol("Scene: Start Position"), kStartPosition, true);
        set.SetKeyValue(Symbol("Scene: Start Quaterion"), kStartRotation, true);
        set.SetKeyValue(Symbol("Camera Push"), push, true);
        Ptr<Agent> agent = MakeAgent(scene, name, &set);
        // Where a scene record puts it before it is set up.
        agent->GetNode()->SetLocalPosition(kStartPosition);
        agent->GetNode()->SetLocalRotation(kStartRotation);
        return agent;
    }

    void SetMode(int mode)
    {
        NavCamEnumMode value;
        value.mVal = mode;
        SetKey(*mCam, "NavCam - Mode", value);
    }

    NavCam& Nav(Agent& agent)
    {
        NavCam* navCam = NavCam::Find(agent);
        EXPECT_NE(navCam, nullptr);
        return *navCam;
    }
    NavCam& Nav() { return Nav(*mCam); }

    // The animation in the cache, from the animation text.
    Animation* AddAnimation(const char* name, const char* text)
    {
        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        std::string error;
        EXPECT_TRUE(BuildAnimationFromText(text, *animation, error)) << error;
        Cache().AddObject<Animation>(String(name), animation);
        return animation;
    }

    static AnimOrChore AnimationNamed(const char* name)
    {
        AnimOrChore value;
        value.SetAnimation(Handle<Animation>(String(name)));
        return value;
    }

    // The target point the camera frames: the hero's root plus the default
    // offset (0, 0, 0.5) in its frame.
    Vector3 TargetPoint() const { return kHeroPosition + kHeroRotation.Rotate(Vector3(0.0f, 0.0f, 0.5f)); }

    const Transform& Written() { return Nav().mpAbsoluteValue->mValue; }

    // A snapped update of the frame.
    void SnapUpdate()
    {
        SetKey(*mCam, "NavCam - Reset on Activate", true);
        NavCam::PeriodicCall();
    }

    static Transform Sample(AnimationValueInterfaceBase& value, float time)
    {
        ComputedValue<Transform> record;
        value.ComputeValue(&record, time, GetUnitWeights());
        return record.mValue;
    }

    // The best framing time by brute force at the finest step: the time of
    // the smallest miss among the views that hold the point, else among all.
    static float BruteForceFraming(AnimationValueInterfaceBase& value, float length, const Vector3& point,
                                   NavigationCamera& camera)
    {
        FramingBests bests;
        for (int i = 0; float(i) * 0.0001f < length; ++i)
            bests.Take(value, float(i) * 0.0001f, point, camera);
        return bests.Answer();
    }

    static Vector3 Facing(const Transform& t) { return t.mRot.Rotate(Vector3(0.0f, 0.0f, 1.0f)); }
    static Vector3 Direction(const Vector3& from, const Vector3& to)
    {
        const Vector3 d = to - from;
        return d / d.Length();
    }

    static inline const Vector3 kStartPosition{0.0f, 1.0f, -8.0f};
    static inline const Quaternion kStartRotation{0.0f, 0.0871557f, 0.0f, 0.9961947f}; // 10 degrees about +y
    static inline const Vector3 kHeroPosition{1.0f, 0.0f, 2.0f};
    static inline const Quaternion kHeroRotation{0.0f, 0.2588190f, 0.0f, 0.9659258f}; // 30 degrees about +y

    FakeClock mClock;
    Scene* mpScene = nullptr;
    Ptr<Agent> mCam;
    Ptr<Agent> mHero;
    Ptr<Agent> mRef;
};

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace navcam_test
