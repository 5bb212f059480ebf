/*
 * Gives mover and path tests a running scene with one agent, whose motion depends on fake time and
 * the values a test supplies. Set-up builds the base fixture, then the engine install, then the
 * clock and scene, and tear-down releases them in nearly the reverse order. Tests make controllers
 * with Play and values with Placement, step the updates themselves and compare node positions.
 * Both helpers store what they make in the fixture, so a test may drop its own pointers.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animvalues/tests/support/KeyframeTestCurves.h"
#include "Install/EngineInstall.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "scene/tests/AgentTestSupport.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "support/FakeClock.h"

namespace motion_test {

// Set-up agents of one scene with playback and the navigation library
// installed (movers, physics), on a fresh frame clock over fake time.
class AgentMotionTest : public scene_test::AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        mInstall.emplace();
        GameEngine::GetFrameTimer() = FrameTimer();
        GameEngine::GetFrameTimer().Start();
        mpScene = &NewScene("yard.scene");
        mHero = MakeAgent(*mpScene, "hero");
        mpScene->Initialize();
        // Drops whatever set-up printed, so ConsoleTexts holds only lines the test itself caused.
        mCapture.Clear();
    }

    void TearDown() override
    {
        // The fixture's controller references go first and playback ends while the agents and the
        // installed libraries still exist; the install is reset only after the base has torn down
        // its scene.
        mControllers.clear();
        PlaybackController::EndAll();
        AgentTest::TearDown();
        mInstall.reset();
        GameEngine::GetFrameTimer() = FrameTimer();
    }

    Ptr<Agent> NewAgent(const std::string& name, const Vector3& position = Vector3())
    {
        Ptr<Agent> agent = MakeAgent(*mpScene, name);
        Agent::SetupPendingAgents();
        agent->GetNode()->SetLocalPosition(position);
        return agent;
    }

    static Vector3 PositionOf(const Ptr<Agent>& agent) { return agent->GetNode()->GetLocalTransform().mTrans; }

    // Moves fake time on by `milliseconds` and steps the frame clock.
    static void Tick(uint32_t milliseconds)
    {
        FakeClock::sMilliseconds += milliseconds;
        GameEngine::GetFrameTimer().Update();
    }

    // A playing looping controller the fixture keeps.
    Ptr<PlaybackController> Play(float length = 100.0f)
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        controller->SetLength(length);
        controller->mFlags |= PlaybackController::eLooping;
        controller->Play();
        // A pass of zero length refreshes the controller without moving its time; tests repeat it
        // after changing the contribution or pausing.
        PlaybackController::UpdateAll(0.0f, 0.0f);
        mControllers.push_back(controller);
        return controller;
    }

    // A placement value holding one transform, owned by the fixture.
    AnimationValueInterfaceBase* Placement(const char* name, const Transform& value, uint32_t flags = 0)
    {
        // One key at time 0 makes the curve constant, so the playback time does not affect the
        // result.
        auto* curve = new KeyframedValue<Transform>(animvalues_test::MakeCurve<Transform>({{0.0f, value}}));
        curve->mName = Symbol(name);
        curve->SetValueKind(4);
        curve->mFlags |= flags;
        mValues.emplace_back(curve);
        return curve;
    }

    std::vector<std::string> ConsoleTexts() const
    {
        // The level is left out; a test that needs it reads mCapture.
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.channel + "|" + line.text);
        return texts;
    }

    FakeClock mClock;
    // Kept past the agents' modules, which hold them in their mixers.
    std::vector<std::unique_ptr<AnimationValueInterfaceBase>> mValues;
    std::optional<EngineInstallWithTypes<EngineLibrary::eNavigation, EngineLibrary::eAnimation>> mInstall;
    Scene* mpScene = nullptr;
    Ptr<Agent> mHero;
    std::vector<Ptr<PlaybackController>> mControllers;
};

// The tolerance holds for each axis separately, so at 1e-4 the points may lie up to about 1.7e-4
// apart.
inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace motion_test
