// The controllers a manager holds: the variants an application widens to,
// finding controllers by name, ending them all, and what the manager's end
// leaves of them.
#include "animation/tests/manager/AnimationManagerTestSupport.h"

namespace animation_manager_test {
namespace {

using AnimationManagerControllersTest = AnimationManagerTest;

TEST_F(AnimationManagerControllersTest, CollectVariantsAddsOnlyVariantsThatLoad)
{
    Ptr<Animation> hero = MakeAnimation({Constant("Alpha", 1.0f)}, "hero_walk.anm");
    Ptr<Animation> guard = MakeAnimation({Constant("Beta", 1.0f)}, "guard_walk.anm");
    MakeAnimation({}, "guard_run.anm");
    Ptr<PlaybackController> controller = Play();

    // Without prefixes the animation stands alone.
    Set<Ptr<Animation>> found;
    mpManager->CollectVariants(controller.get(), hero, found);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_TRUE(controller->mLockedResources.IsEmpty());

    // "thief_walk.anm" does not exist; "hero_walk.anm" is the animation itself.
    for (const char* prefix : {"guard", "hero", "thief"})
        mpManager->mAnimationSet.insert(String(prefix));
    found.clear();
    mpManager->CollectVariants(controller.get(), hero, found);
    EXPECT_EQ(found, (Set<Ptr<Animation>>{hero, guard}));
    ASSERT_EQ(controller->mLockedResources.GetSize(), 1);
    EXPECT_EQ(controller->mLockedResources[0], guard->GetHandleObjectInfo());

    // An animation outside the cache has no name to vary.
    found.clear();
    Ptr<Animation> loose = MakeAnimation({});
    mpManager->CollectVariants(controller.get(), loose, found);
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(AnimationManagerControllersTest, ApplyingBindsTheVariantsToo)
{
    SceneSet().SetKeyValue(Symbol("Alpha"), 0.0f, true);
    SceneSet().SetKeyValue(Symbol("Beta"), 0.0f, true);
    Ptr<Animation> hero = MakeAnimation({Constant("Alpha", 1.0f)}, "hero_walk.anm");
    MakeAnimation({Constant("Beta", 1.0f)}, "guard_walk.anm");
    mpManager->mAnimationSet.insert(String("guard"));
    Ptr<PlaybackController> walk = Apply(hero);
    Frame();
    EXPECT_EQ(FloatOf(Runtime(), "Alpha"), 1.0f);
    EXPECT_EQ(FloatOf(Runtime(), "Beta"), 1.0f);
    // Each animation of the set locks its record; the variant once more as it is found.
    EXPECT_EQ(walk->mLockedResources.GetSize(), 3);
}

TEST_F(AnimationManagerControllersTest, FindControllerAnswersTheFirstOfTheName)
{
    Ptr<Animation> still = MakeAnimation({});
    Ptr<PlaybackController> walk = Apply(still, "walk");
    Ptr<PlaybackController> run = Apply(still, "run");
    Ptr<PlaybackController> again = Apply(still, "run");
    EXPECT_EQ(mpManager->FindController(Symbol("walk")), walk);
    const Ptr<PlaybackController> first = run < again ? run : again;
    EXPECT_EQ(mpManager->FindController(Symbol("run")), first);
    EXPECT_FALSE(mpManager->FindController(Symbol("jump")));
}

TEST_F(AnimationManagerControllersTest, RemoveAllEndsEveryController)
{
    SceneSet().SetKeyValue(Symbol("Alpha"), 0.0f, true);
    Ptr<Animation> pulse = MakeAnimation({Constant("Alpha", 1.0f)});
    std::vector<Ptr<PlaybackController>> applied = {Apply(pulse), Apply(pulse)};
    for (const Ptr<PlaybackController>& controller : applied)
        controller->mEndCallbacks.Add(new CountingCallback(mEnds));
    mCapture.Clear();
    mpManager->RemoveAll();
    EXPECT_TRUE(mpManager->mpControllers.empty());
    EXPECT_EQ(mEnds, 2);
    for (const Ptr<PlaybackController>& controller : applied) {
        EXPECT_TRUE(controller->mFlags & PlaybackController::eDone);
        EXPECT_FALSE(controller->IsActive());
        EXPECT_TRUE(controller->mValueEntries.IsEmpty());
    }
    EXPECT_EQ(mCapture.Text(), "");
}

// A controller whose completion no longer reaches the manager never leaves
// it: RemoveAll gives up once, and the manager's end unbinds it all the same.
TEST_F(AnimationManagerControllersTest, RemoveAllGivesUpOnAControllerThatNeverGoesAway)
{
    SceneSet().SetKeyValue(Symbol("Alpha"), 0.0f, true);
    Ptr<PlaybackController> stuck = Apply(MakeAnimation({Constant("Alpha", 1.0f)}));
    stuck->mCompletionCallbacks.Clear();
    stuck->mEndCallbacks.Add(new CountingCallback(mEnds));

    mCapture.Clear();
    mpManager->RemoveAll();
    EXPECT_EQ(mCapture.Text(), "Can't remove all animations!\n");
    EXPECT_EQ(mEnds, AnimationManager::kMaxStalledRemovals + 1);
    ASSERT_EQ(mpManager->mpControllers.size(), 1u);
    EXPECT_EQ(*mpManager->mpControllers.begin(), stuck);

    mCapture.Clear();
    ASSERT_TRUE(mAgent->GetNode()->RemoveObjData<AnimationManager>(Symbol()));
    mpManager = nullptr;
    EXPECT_EQ(mCapture.Text(), "Can't remove all animations!\n");
    EXPECT_TRUE(stuck->mValueEntries.IsEmpty());
    stuck->End();
}

// The manager goes with the agent's modules; the controllers it ended keep
// nothing that points back at it.
TEST_F(AnimationManagerControllersTest, AManagerThatGoesEndsItsControllers)
{
    SceneSet().SetKeyValue(Symbol("Alpha"), 0.0f, true);
    Ptr<PlaybackController> walk = Apply(MakeAnimation({Constant("Alpha", 1.0f)}));
    ASSERT_TRUE(mAgent->GetNode()->RemoveObjData<AnimationManager>(Symbol()));
    mpManager = nullptr;
    EXPECT_EQ(AnimationManager::Find(*mAgent), nullptr);
    EXPECT_TRUE(walk->mFlags & PlaybackController::eDone);
    EXPECT_TRUE(walk->mValueEntries.IsEmpty());
    EXPECT_TRUE(walk->mCompletionCallbacks.IsEmpty());
    walk->End();
    Frame();
}

TEST_F(AnimationManagerControllersTest, TheAgentKeepsOneManager)
{
    EXPECT_EQ(AnimationManager::Find(*mAgent), mpManager);
    EXPECT_EQ(AnimationManager::FindOrCreate(mAgent), mpManager);
    EXPECT_EQ(mpManager->mpAgent.get(), mAgent.get());
    EXPECT_EQ(AnimationManager::FindOrCreate(Ptr<Agent>()), nullptr);
}

} // namespace
} // namespace animation_manager_test
