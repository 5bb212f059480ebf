// An animation applied to an agent's manager reaches the parts of the agent
// its values name: bones the skeleton instance, texture values the mesh
// object, placement values the mover, kind-5 values the agent's property
// keys; the controller's completion takes each out again.
#include "animation/tests/manager/AnimationManagerTestSupport.h"

#include <cmath>

#include "shell/seams/NavigationSeam.h"

namespace animation_manager_test {
namespace {

// A mover that takes every controller and records what it is given.
class RecordingMover : public NavigationSeam {
public:
    bool MoverAddController(Agent&, PlaybackController* controller) override
    {
        mControllers.push_back(controller);
        return true;
    }
    bool MoverAddValue(Agent&, PlaybackController*, AnimationValueInterfaceBase* value) override
    {
        mValues.push_back(value);
        return true;
    }

    std::vector<PlaybackController*> mControllers;
    std::vector<AnimationValueInterfaceBase*> mValues;
};

class AnimationManagerRoutesTest : public AnimationManagerTest {
protected:
    // The agent's skeleton: a root and an arm one unit along x.
    SkeletonInstance& AddSkeleton()
    {
        auto* skeleton = static_cast<Skeleton*>(GetMetaClassDescription<Skeleton>()->New());
        std::string error;
        EXPECT_TRUE(BuildSkeletonFromText("joint root\njoint arm root\npos 1 0 0\n", *skeleton, error)) << error;
        skeleton->ComputeHomogeneousInfo();
        Handle<Skeleton> handle(Cache().AddObject<Skeleton>(String("hero.skl"), skeleton));
        SkeletonInstance* instance =
            SkeletonInstance::BuildNodes(*skeleton, mAgent, Ptr<Node>(mAgent->GetNode()), handle);
        EXPECT_EQ(SkeletonInstance::Find(*mAgent), instance);
        return *instance;
    }

    static Quaternion ArmRotation(SkeletonInstance& skeleton)
    {
        return skeleton.mNodes[1].mpNode->GetLocalTransform().mRot;
    }
};

const Quaternion kQuarterTurn(0.0f, 0.0f, 0.70710677f, 0.70710677f);

TEST_F(AnimationManagerRoutesTest, BoneValuesReachTheSkeletonInstanceWhichTheRendererUpdates)
{
    SkeletonInstance& skeleton = AddSkeleton();
    Ptr<PlaybackController> walk = Apply(MakeAnimation(
        {Curve<Transform>("arm", AnimationManager::kKindBone, {{0.0f, Transform(kQuarterTurn, Vector3(1, 0, 0))}},
                          AnimationMixerBase::eValueHomogeneous)}));
    ASSERT_NE(skeleton.GetPoseMixer(), nullptr);
    EXPECT_NE(skeleton.GetPoseMixer()->FindEntry(walk.get(), false), nullptr);

    // The frame's update leaves the bones to the renderer; so does a hidden agent's.
    Frame();
    EXPECT_EQ(ArmRotation(skeleton), Quaternion::Identity);
    mAgent->mbHidden = true;
    mpManager->Update(AnimationManager::eRouteSkeleton);
    EXPECT_EQ(ArmRotation(skeleton), Quaternion::Identity);
    mAgent->mbHidden = false;
    mpManager->Update(AnimationManager::eRouteSkeleton);
    const Quaternion turned = ArmRotation(skeleton);
    EXPECT_NEAR(turned.z, kQuarterTurn.z, 1e-5f);
    EXPECT_NEAR(turned.w, kQuarterTurn.w, 1e-5f);

    walk->End();
    EXPECT_EQ(skeleton.GetPoseMixer()->FindEntry(walk.get(), false), nullptr);
    EXPECT_TRUE(mpManager->mpControllers.empty());
}

TEST_F(AnimationManagerRoutesTest, TextureValuesReachTheMeshObject)
{
    AddTexture("water.d3dtx");
    SetKey(*mAgent, "D3D Mesh", AddMesh(Triangles({"water"}), "pool.d3dmesh"));
    Ptr<PlaybackController> scroll =
        Apply(MakeAnimation({Curve<float>("water.d3dtx", 17, {{0.0f, 0.0f}, {1.0f, 1.0f}})}));
    RenderObject_Mesh::TextureInstance* water = mpMesh->GetTextureInstanceAt(0);
    ASSERT_NE(water, nullptr);

    // A controller starts moving the frame after it was played.
    for (float expected : {0.0f, 0.25f, 0.5f}) {
        Frame();
        EXPECT_FLOAT_EQ(water->mMoveU, expected);
    }
    scroll->End();
    water->mMoveU = 5.0f;
    Frame();
    EXPECT_EQ(water->mMoveU, 5.0f);
}

TEST_F(AnimationManagerRoutesTest, PlacementValuesGoToTheMoverThroughNavigation)
{
    const auto apply = [&](uint32_t routes) {
        Ptr<PlaybackController> controller = Play();
        mpManager->ApplyAnimation(
            controller,
            MakeAnimation({Curve<Transform>("absoluteNode", AnimationManager::kKindPlacement, {{0.0f, Transform()}}),
                           Constant("Alpha", 1.0f)}),
            routes);
        return controller;
    };
    // Without navigation agents have no mover: nothing is handed on.
    apply(AnimationManager::eRouteAll);

    RecordingMover mover;
    ScopedSeam<NavigationSeam> installed(&mover);
    Ptr<PlaybackController> placed = apply(AnimationManager::eRouteAll);
    ASSERT_EQ(mover.mControllers.size(), 1u);
    EXPECT_EQ(mover.mControllers[0], placed.get());
    ASSERT_EQ(mover.mValues.size(), 1u);
    EXPECT_EQ(mover.mValues[0]->mName, Symbol("absoluteNode"));

    apply(AnimationManager::eRouteAll & ~uint32_t(AnimationManager::eRouteMover));
    EXPECT_EQ(mover.mControllers.size(), 1u);
}

TEST_F(AnimationManagerRoutesTest, AControllerWithoutASceneTakesTheAgents)
{
    Ptr<PlaybackController> controller = Apply(MakeAnimation({}));
    EXPECT_EQ(controller->GetScene(), mAgent->GetScene());
    EXPECT_NE(controller->GetScene(), nullptr);
}

TEST_F(AnimationManagerRoutesTest, KindFiveValuesAnimateARuntimeOrTransientKey)
{
    SceneSet().SetKeyValue(Symbol("Alpha"), 0.25f, true);
    SceneSet().SetKeyValue(Symbol("Glow"), 0.25f, true);
    Apply(MakeAnimation(
        {Curve<float>("Alpha", 5, {{0.0f, 0.0f}, {1.0f, 1.0f}}),
         Curve<float>("Glow", 5, {{0.0f, 0.0f}, {1.0f, 1.0f}}, AnimationManager::eValueTransientProperty)}));
    ASSERT_EQ(std::distance(mpManager->mRuntimeKeys.begin(), mpManager->mRuntimeKeys.end()), 1);
    ASSERT_EQ(std::distance(mpManager->mTransientKeys.begin(), mpManager->mTransientKeys.end()), 1);
    EXPECT_EQ(mpManager->mRuntimeKeys.begin()->mpMixer->mName, Symbol("Alpha"));

    for (float expected : {0.0f, 0.25f, 0.5f}) {
        Frame();
        EXPECT_FLOAT_EQ(FloatOf(Runtime(), "Alpha"), expected);
        EXPECT_FLOAT_EQ(FloatOf(Transient(), "Glow"), expected);
        // The transient key shadows the runtime one, which keeps its value.
        EXPECT_NE(Transient().FindLocalKey(Symbol("Glow")), nullptr);
        EXPECT_EQ(Runtime().FindLocalKey(Symbol("Glow")), nullptr);
        EXPECT_FLOAT_EQ(FloatOf(Props(), "Glow"), expected);
    }
}

// A value for a key the agent lacks, or of another type than its key, makes
// neither a key nor an entry.
TEST_F(AnimationManagerRoutesTest, AKeyTheAgentLacksGetsNoEntry)
{
    SceneSet().SetKeyValue(Symbol("Label"), String("calm"), true);
    Apply(MakeAnimation({Constant("Missing", 1.0f), Constant("Label", 1.0f),
                         Constant("Hidden", 1.0f, AnimationManager::eValueTransientProperty)}));
    Frame();
    EXPECT_TRUE(mpManager->mRuntimeKeys.empty());
    EXPECT_TRUE(mpManager->mTransientKeys.empty());
    for (const char* key : {"Missing", "Hidden"}) {
        EXPECT_FALSE(mAgent->GetAgentProps()->ExistKey(Symbol(key), true)) << key;
        EXPECT_FALSE(Transient().ExistKey(Symbol(key), true)) << key;
    }
    String label;
    EXPECT_TRUE(mAgent->GetAgentProps()->GetKeyValue<String>(Symbol("Label"), label, 1));
    EXPECT_EQ(label, String("calm"));
}

// After the first update each write only happens when the mixed value differs
// from the key's; a new contribution forces one write again.
TEST_F(AnimationManagerRoutesTest, TheFirstUpdateWritesEvenAnEqualValueLaterEqualValuesAreNotWritten)
{
    SceneSet().SetKeyValue(Symbol("Alpha"), 0.5f, true);
    Ptr<Animation> steady = MakeAnimation({Constant("Alpha", 0.5f)});
    Apply(steady);
    Runtime().AddKeyCallback(Symbol("Alpha"), new CountingCallback(mWrites));
    PropertySet::UpdateAllPendingCallbacks();
    mWrites = 0;

    Frame();
    EXPECT_EQ(mWrites, 1);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mWrites, 1);
    EXPECT_EQ(FloatOf(Runtime(), "Alpha"), 0.5f);

    Apply(steady);
    Frame();
    EXPECT_EQ(mWrites, 2);
    Frame();
    EXPECT_EQ(mWrites, 2);

    // A moving value is written every frame, and the frame takes nothing
    // from the heap once it runs.
    Apply(MakeAnimation({Curve<float>("Alpha", 5, {{0.0f, 0.0f}, {1.0f, 1.0f}})}));
    Frame();
    Frame();
    const int before = mWrites;
    const int64_t taken = HeapTaken();
    for (int frame = 0; frame < 3; ++frame) {
        GameEngine::GetFrameTimer().Update();
        PlaybackController::UpdateAll(0.125f, 0.125f);
        AnimationSeam::Get().AnimationManagerUpdateAll(-2);
    }
    EXPECT_EQ(HeapTaken() - taken, 0);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(mWrites, before + 1); // pending callbacks run once per flush
}

// A controller that runs to its end takes its contributions out: the
// transient key goes, the runtime key keeps the last value written.
TEST_F(AnimationManagerRoutesTest, ACompletedControllerLeavesNoContributionOrTransientKeyBehind)
{
    SceneSet().SetKeyValue(Symbol("Alpha"), 0.25f, true);
    SceneSet().SetKeyValue(Symbol("Glow"), 0.25f, true);
    Ptr<PlaybackController> fade = Apply(MakeAnimation(
        {Curve<float>("Alpha", 5, {{0.0f, 0.0f}, {1.0f, 1.0f}}),
         Curve<float>("Glow", 5, {{0.0f, 0.0f}, {1.0f, 1.0f}}, AnimationManager::eValueTransientProperty)}));
    Frame();
    Frame();
    EXPECT_NE(Transient().FindLocalKey(Symbol("Glow")), nullptr);
    for (int frame = 0; frame < 6 && !(fade->mFlags & PlaybackController::eDone); ++frame)
        Frame();
    ASSERT_TRUE(fade->mFlags & PlaybackController::eDone);

    EXPECT_TRUE(mpManager->mpControllers.empty());
    for (AnimatedPropertyValue* entry : {&*mpManager->mRuntimeKeys.begin(), &*mpManager->mTransientKeys.begin()})
        EXPECT_TRUE(entry->IsEmpty());
    EXPECT_EQ(Transient().FindLocalKey(Symbol("Glow")), nullptr);
    EXPECT_FLOAT_EQ(FloatOf(Props(), "Glow"), 0.25f);
    EXPECT_FLOAT_EQ(FloatOf(Runtime(), "Alpha"), 1.0f);
    EXPECT_TRUE(fade->mValueEntries.IsEmpty());
    for (FunctionBase* callback = fade->mCompletionCallbacks.GetHead(); callback; callback = Callbacks::Next(callback))
        EXPECT_NE(callback->GetTarget(), mpManager);

    // A transient key set since, which no animation drives, outlives another
    // controller's completion.
    Transient().SetKeyValue(Symbol("Glow"), 0.75f, true);
    Apply(MakeAnimation({Constant("Alpha", 0.5f)}))->End();
    EXPECT_FLOAT_EQ(FloatOf(Transient(), "Glow"), 0.75f);
    EXPECT_NE(Transient().FindLocalKey(Symbol("Glow")), nullptr);
}

} // namespace
} // namespace animation_manager_test
