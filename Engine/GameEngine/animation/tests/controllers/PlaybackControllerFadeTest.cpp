#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/tests/controllers/ControllerTestSupport.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using PC = PlaybackController;

class FadeTest : public ControllerTest {
protected:
    // A playing root of length 10, past its first frame.
    PC* Playing()
    {
        PC* controller = New(10.0f);
        controller->Play();
        Frame();
        return controller;
    }

    static void ExpectContribution(PC* controller, float contribution)
    {
        EXPECT_FLOAT_EQ(controller->mContribution, contribution);
        EXPECT_FLOAT_EQ(controller->mEffectiveContribution, contribution);
        EXPECT_FLOAT_EQ(controller->mActiveContribution, contribution);
    }
};

// A fade from 0.2 to 1 over 1 s, sampled after a quarter and half of it.
struct CurveCase {
    int32_t mCurve;
    float mQuarter;
    float mHalf;
};

TEST_F(FadeTest, BothCurvesFollowTheirFormulas)
{
    const CurveCase cases[] = {
        // Linear: the share of the duration that passed.
        {PC::eFadeLinear, 0.2f + 0.25f * 0.8f, 0.2f + 0.5f * 0.8f},
        // Eased: -u^3 + 1.5u^2 + 0.5u of the way.
        {PC::eFadeEased, 0.2f + 0.203125f * 0.8f, 0.2f + 0.5f * 0.8f},
        // Any other curve drops to 0 at the first step.
        {7, 0.0f, 0.0f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.mCurve);
        PC* controller = Playing();
        controller->FadeTo(1.0f, 0.2f, 1.0f, false, c.mCurve);
        ExpectContribution(controller, 0.2f);
        EXPECT_TRUE(controller->mFlags & PC::eFading);
        Frame();
        ExpectContribution(controller, c.mQuarter);
        Frame();
        ExpectContribution(controller, c.mHalf);
    }
}

TEST_F(FadeTest, AnEasedFadeRunsOnTheControllersOwnTime)
{
    PC* controller = Playing();
    controller->mTimeScale = 0.5f;
    controller->FadeTo(1.0f, 0.0f, 1.0f, false, PC::eFadeEased);
    Frame(0.5f); // a quarter of the fade on the controller's time
    ExpectContribution(controller, 0.203125f);
    controller->Pause();
    Frame(0.5f);
    Frame(0.5f);
    ExpectContribution(controller, 0.203125f);
}

TEST_F(FadeTest, AFinishedFadeSettlesOnItsTargetAndCallsItsCallbacksOnce)
{
    // FadeIn starts the controller: the fade moves from the frame after.
    PC* controller = New(10.0f);
    Log(controller->mFadeCallbacks, "faded");
    controller->FadeIn(0.5f, PC::eFadeLinear);
    EXPECT_TRUE(controller->mFlags & PC::eFadingIn);
    EXPECT_TRUE(controller->IsActive());
    ExpectContribution(controller, 0.0f);
    Frame();
    ExpectContribution(controller, 0.0f);
    Frame();
    ExpectContribution(controller, 0.5f);
    EXPECT_TRUE(mLog.empty());
    Frame();
    ExpectContribution(controller, 1.0f);
    EXPECT_THAT(mLog, ElementsAre("faded"));
    EXPECT_FALSE(controller->mFlags & (PC::eFading | PC::eFadingIn));
    EXPECT_EQ(controller->mFadeDuration, 0.0f);
    EXPECT_EQ(controller->mFadeTo, 0.0f);
    Frame();
    EXPECT_THAT(mLog, ElementsAre("faded"));
}

TEST_F(FadeTest, AFadeCallbackMayStartTheNextFade)
{
    PC* controller = Playing();
    AddCall(controller->mFadeCallbacks, [this](PC* c) {
        mLog.push_back("faded");
        if (mLog.size() == 1)
            c->FadeTo(0.5f, c->mContribution, 0.0f, false, PC::eFadeLinear);
    });
    controller->FadeTo(0.25f, 0.5f, 1.0f, false, PC::eFadeLinear);
    Frame();
    ExpectContribution(controller, 1.0f);
    EXPECT_TRUE(controller->mFlags & PC::eFading);
    EXPECT_EQ(controller->mFadeDuration, 0.5f);
    Frame();
    ExpectContribution(controller, 0.5f);
    Frame();
    ExpectContribution(controller, 0.0f);
    EXPECT_THAT(mLog, ElementsAre("faded", "faded"));
    EXPECT_EQ(controller->mFadeDuration, 0.0f);
}

TEST_F(FadeTest, AFadeOutEndsAndCompletesTheFrameAfterItReachesZero)
{
    PC* controller = Playing();
    Log(controller->mFadeCallbacks, "faded");
    Log(controller->mEndCallbacks, "end");
    Log(controller->mCompletionCallbacks, "done");
    controller->FadeOut(0.5f, PC::eFadeLinear);
    Frame();
    ExpectContribution(controller, 0.5f);
    Frame();
    EXPECT_THAT(mLog, ElementsAre("faded"));
    EXPECT_TRUE(controller->mFlags & PC::eEndReached);
    EXPECT_TRUE(controller->IsActive());
    Frame();
    EXPECT_THAT(mLog, ElementsAre("faded", "end", "done"));
    EXPECT_TRUE(controller->mFlags & PC::eDone);
    EXPECT_FALSE(controller->IsActive());
}

TEST_F(FadeTest, AFadeOutWithNothingToFadeCompletesInTheCall)
{
    PC* noTime = Playing();
    PC* silent = Playing();
    silent->SetContribution(0.0f);
    for (PC* controller : {noTime, silent}) {
        mLog.clear();
        Log(controller->mCompletionCallbacks, "done");
        Log(controller->mFadeCallbacks, "faded");
        controller->FadeOut(noTime == controller ? 0.0f : 1.0f, PC::eFadeEased);
        EXPECT_THAT(mLog, ElementsAre("done"));
        EXPECT_TRUE(controller->mFlags & PC::eDone);
        EXPECT_FALSE(controller->IsActive());
    }
}

TEST_F(FadeTest, FadesWithNothingToDoSetTheirTargetAtOnce)
{
    PC* controller = Playing();
    Log(controller->mFadeCallbacks, "faded");
    controller->FadeTo(0.0f, 1.0f, 0.25f, false, PC::eFadeLinear);
    ExpectContribution(controller, 0.25f);
    controller->FadeTo(1.0f, 0.5f, 0.5f, false, PC::eFadeLinear);
    ExpectContribution(controller, 0.5f);
    EXPECT_FALSE(controller->mFlags & PC::eFading);
    EXPECT_TRUE(mLog.empty());
    // Asked to pause when faded, it pauses now.
    controller->FadeTo(-1.0f, 0.5f, 0.75f, true, PC::eFadeLinear);
    EXPECT_TRUE(controller->mFlags & PC::ePaused);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(FadeTest, PauseWhenFadedPausesAtTheTarget)
{
    PC* controller = Playing();
    Log(controller->mFadeCallbacks, "faded");
    controller->FadeTo(0.5f, 1.0f, 0.0f, true, PC::eFadeLinear);
    Frame();
    Frame();
    ExpectContribution(controller, 0.0f);
    EXPECT_THAT(mLog, ElementsAre("faded"));
    EXPECT_TRUE(controller->mFlags & PC::ePaused);
    EXPECT_FALSE(controller->mFlags & (PC::ePauseWhenFaded | PC::eFading | PC::eEndReached));
    const float time = controller->GetTime();
    Frame();
    Frame();
    EXPECT_EQ(controller->GetTime(), time);
    EXPECT_FALSE(controller->mFlags & PC::eDone);
}

TEST_F(FadeTest, AChildFadesOnItsEffectiveContribution)
{
    // Built as the fade rules stand: a step starts from the effective
    // contribution but stores the child's own, and the end is tested on the
    // effective one. Under a parent at 0.5 a fade-in towards the child's
    // effective 0.5 settles at 0.5 of its own, 0.25 in effect, and never ends.
    PC* parent = Playing();
    parent->SetContribution(0.5f);
    for (int32_t curve : {PC::eFadeLinear, PC::eFadeEased}) {
        SCOPED_TRACE(curve);
        mLog.clear();
        PC* child = New(100.0f);
        Log(child->mFadeCallbacks, "faded");
        child->SetParent(Ptr<PC>(parent));
        child->SetPlaying(true); // Play under an active parent would not set it
        child->FadeIn(0.5f, curve);
        EXPECT_EQ(child->mFadeTo, 0.5f);
        for (int frame = 0; frame < 40; ++frame)
            Frame();
        EXPECT_TRUE(child->mFlags & PC::eFading);
        EXPECT_TRUE(mLog.empty());
        EXPECT_NEAR(child->mContribution, 0.5f, 1e-6f);
        EXPECT_NEAR(child->mEffectiveContribution, 0.25f, 1e-6f);
        // A fade-out still reaches 0 and ends it.
        child->FadeOut(0.5f, curve);
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        EXPECT_THAT(mLog, ElementsAre("faded"));
        EXPECT_TRUE(child->mFlags & PC::eDone);
        child->SetParent(nullptr);
    }
}

TEST_F(FadeTest, CrossFadesFadeOneOutAndTheOtherToTheTarget)
{
    PC* out = Playing();
    out->SetContribution(0.8f);
    PC* in = New(10.0f);
    in->SetContribution(0.0f);
    PC::CrossFade(Ptr<PC>(out), Ptr<PC>(in), 1.0f, -1.0f, PC::eFadeLinear);
    EXPECT_TRUE(out->mFlags & PC::eFadingOut);
    EXPECT_EQ(out->mFadeTo, 0.0f);
    // The incoming one goes to the outgoing one's contribution, and is not started.
    EXPECT_TRUE(in->mFlags & PC::eFading);
    EXPECT_EQ(in->mFadeFrom, 0.0f);
    EXPECT_FLOAT_EQ(in->mFadeTo, 0.8f);
    EXPECT_FALSE(in->IsActive());
    in->Play();
    Frame(); // the incoming one's first frame after Play
    Frame();
    EXPECT_FLOAT_EQ(out->mContribution, 0.8f - 2.0f * 0.25f * 0.8f);
    EXPECT_FLOAT_EQ(in->mContribution, 0.25f * 0.8f);

    // Without an outgoing controller the target is full contribution; a
    // target of its own is taken as given.
    PC* alone = New(10.0f);
    alone->SetContribution(0.0f);
    PC::CrossFade(nullptr, Ptr<PC>(alone), 1.0f, -1.0000005f, PC::eFadeLinear);
    EXPECT_EQ(alone->mFadeTo, 1.0f);
    PC* given = New(10.0f);
    PC::CrossFade(nullptr, Ptr<PC>(given), 1.0f, 0.5f, PC::eFadeLinear);
    EXPECT_EQ(given->mFadeTo, 0.5f);
}

} // namespace
} // namespace animation_test
