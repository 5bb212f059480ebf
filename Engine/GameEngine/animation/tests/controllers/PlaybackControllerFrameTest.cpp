#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/tests/controllers/ControllerTestSupport.h"
#include "scene/Scene.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using PC = PlaybackController;

using FrameTest = ControllerTest;

// One controller of length 1 played before the first frame, then stepped by
// 0.25 a frame: its time after each frame, and what its callbacks saw.
struct FrameCase {
    const char* mpName;
    uint32_t mFlags;
    std::vector<float> mTimes;
    std::vector<std::string> mLog;
    uint32_t mSetAtEnd;
    uint32_t mClearAtEnd;
};

TEST_F(FrameTest, PlayedControllersStepFromTheNextFrameAndEndOneFrameAfterTheirEnd)
{
    const FrameCase cases[] = {
        // The end is reached in frame 6 (1.25 is past it) and acted upon in frame 7.
        {"plain",
         0,
         {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f},
         {"end A", "end B", "done A", "done B"},
         PC::eDone,
         PC::eActive | PC::ePlaying | PC::eEndReached},
        // Held on its last frame: done, still active, never completed.
        {"end pause",
         PC::eEndPause,
         {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f},
         {"end A", "end B"},
         PC::eDone | PC::eActive | PC::ePlaying | PC::ePaused,
         PC::eEndReached},
        {"looping",
         PC::eLooping,
         {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f, 0.75f},
         {},
         PC::eActive | PC::ePlaying,
         PC::eDone | PC::eEndReached},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.mpName);
        mLog.clear();
        PC* controller = New(1.0f, c.mFlags);
        Log(controller->mEndCallbacks, "end A");
        Log(controller->mEndCallbacks, "end B");
        Log(controller->mCompletionCallbacks, "done A");
        Log(controller->mCompletionCallbacks, "done B");
        controller->Play();
        EXPECT_TRUE(controller->mFlags & PC::eJustStarted);
        std::vector<float> times;
        for (size_t frame = 0; frame < c.mTimes.size(); ++frame) {
            Frame();
            times.push_back(controller->GetTime());
            // Nothing is called before the frame after the end.
            if (frame < 6) {
                EXPECT_TRUE(mLog.empty()) << "frame " << frame + 1;
            }
            if (frame == 5 && !(c.mFlags & PC::eLooping)) {
                EXPECT_TRUE(controller->mFlags & PC::eEndReached);
            }
        }
        EXPECT_EQ(times, c.mTimes);
        EXPECT_EQ(mLog, c.mLog);
        EXPECT_EQ(controller->mFlags & c.mSetAtEnd, c.mSetAtEnd);
        EXPECT_EQ(controller->mFlags & c.mClearAtEnd, 0u);
        mControllers.clear();
        PlaybackController::EndAll();
    }
}

TEST_F(FrameTest, UnreferencedControllersAreGoneAfterTheNextUpdate)
{
    PC::Create(); // never referenced, never played
    Ptr<PC> held(PC::Create());
    held->SetLength(1.0f);
    held->Play();
    EXPECT_EQ(PC::GetCount(), 2);
    Frame();
    EXPECT_EQ(PC::GetCount(), 1);
    held.reset();
    EXPECT_EQ(PC::GetCount(), 1); // letting go deletes nothing by itself
    // Also in a frame where no time passes.
    PC::UpdateAll(0.0f, 0.0f);
    EXPECT_EQ(PC::GetCount(), 0);
}

TEST_F(FrameTest, AFrameWithoutTimeStepsNothing)
{
    PC* controller = New();
    controller->Play();
    PC::UpdateAll(0.0f, 0.0f);
    EXPECT_TRUE(controller->mFlags & PC::eJustStarted);
    Frame();
    Frame();
    PC::UpdateAll(0.0f, 0.0f);
    EXPECT_EQ(controller->GetTime(), 0.25f);
}

TEST_F(FrameTest, ControllersWithoutTimeSyncFollowTheRealFrameTime)
{
    PC* game = New();
    PC* real = New(1.0f, PC::eNoTimeSync);
    game->Play();
    real->Play();
    PC::UpdateAll(0.0f, 0.5f); // game time paused: only the real clock runs
    PC::UpdateAll(0.0f, 0.5f);
    EXPECT_EQ(game->GetTime(), 0.0f);
    EXPECT_TRUE(game->mFlags & PC::eJustStarted);
    EXPECT_EQ(real->GetTime(), 0.5f);
    PC::UpdateAll(0.25f, 0.125f);
    EXPECT_EQ(game->GetTime(), 0.0f);
    EXPECT_EQ(real->GetTime(), 0.625f);
}

TEST_F(FrameTest, PausedDrivenAndStoppedControllersStandStill)
{
    PC* paused = New();
    PC* driven = New(1.0f, PC::eDriven);
    PC* stopped = New();
    paused->Pause();
    driven->Play();
    stopped->Play();
    stopped->Stop();
    for (int i = 0; i < 3; ++i)
        Frame();
    for (PC* c : {paused, driven, stopped})
        EXPECT_EQ(c->GetTime(), 0.0f);
    EXPECT_TRUE(paused->IsActive());
    EXPECT_TRUE(paused->IsPaused());
    EXPECT_FALSE(stopped->IsActive());
    // Play resumes a paused controller from the frame after.
    paused->Play();
    Frame();
    EXPECT_EQ(paused->GetTime(), 0.0f);
    Frame();
    EXPECT_EQ(paused->GetTime(), 0.25f);
}

TEST_F(FrameTest, ScenesScaleTheStepOfTheControllersBoundToThem)
{
    Scene* scene = static_cast<Scene*>(GetMetaClassDescription<Scene>()->New());
    ASSERT_NE(scene, nullptr);
    PC* root = New(10.0f);
    PC* child = New(10.0f);
    child->SetParent(Ptr<PC>(root));
    child->SetScene(scene); // binds the root
    EXPECT_EQ(root->GetScene(), scene);
    EXPECT_EQ(child->GetScene(), scene);
    root->Play();
    scene->SetTimeScale(2.0f);
    // The scene's change marks the controllers whose root it is bound to.
    EXPECT_TRUE(root->mFlags & PC::eTimeChanged);
    EXPECT_TRUE(child->mFlags & PC::eTimeChanged);
    Frame();
    Frame();
    EXPECT_EQ(root->GetTime(), 0.5f);
    // Only the controller that stores the scene scales by it.
    EXPECT_EQ(root->GetEffectiveTimeScale(), 2.0f);
    EXPECT_EQ(child->GetEffectiveTimeScale(), 1.0f);
    GetMetaClassDescription<Scene>()->Delete(scene);
    EXPECT_EQ(root->GetScene(), nullptr);
    Frame();
    EXPECT_EQ(root->GetTime(), 0.75f);
    child->SetParent(nullptr);
}

} // namespace
} // namespace animation_test
