// The IK chore resources played on agents: the values a bind makes for its
// chain, the reach toward an agent's node or a target animation's pose, the
// rotation match, a restart of the controller, key changes between binds,
// agents without a skeleton, rebinding while the last binding still plays,
// the stored form and the module files.
#include <cstdio>

#include "Authoring/AnimationText.h"
#include "core/memory/Heap.h"
#include "meta/MetaStream.h"
#include "procedural/tests/ik/IKTestSupport.h"

namespace ik_test {
namespace {

// The four keys an attach resource takes its settings from. The length is stored as int32_t, the
// type the key is read back as.
void AttachKeys(PropertySet& props, const char* target, int length, const char* agent, const char* node)
{
    props.SetKeyValue(Symbol("Target Node"), Symbol(target), true);
    props.SetKeyValue(Symbol("Chain Length"), int32_t(length), true);
    props.SetKeyValue(Symbol("Attach Agent"), Symbol(agent), true);
    props.SetKeyValue(Symbol("Attach Node"), Symbol(node), true);
}

// Names in the module's own order, which runs from the target bone toward the root, so a
// comparison checks order as well as content.
std::vector<Symbol> ValueNames(const InverseKinematicsBase& module)
{
    std::vector<Symbol> names;
    for (int i = 0; i < module.GetValueCount(); ++i)
        names.push_back(module.GetValue(i)->mName);
    return names;
}

Vector3 World(Node* node)
{
    return node->GetWorldTransform().mTrans;
}

class InverseKinematicsTest : public IKTest {
protected:
    // The hero's hand reaching for the crate's root, played.
    InverseKinematicsAttach* PlayReachForTheCrate(Ptr<Agent>& hero)
    {
        // The crate is about 1.41 from the elbow at (1, 1, 0). With a chain of three the elbow and
        // wrist turn and the shoulder stays, so the hand can reach up to 2 from the elbow.
        Scene& scene = NewScene("A.scene");
        scene.Initialize();
        hero = Body(scene, "hero");
        Plain(scene, "crate", Vector3(1.0f, 2.0f, 1.0f));
        auto* reach = AddChore<InverseKinematicsAttach>(
            "reach.chore", "hero", [](PropertySet& p) { AttachKeys(p, "hand", 3, "crate", "default"); });
        Play("reach.chore");
        return reach;
    }
};

TEST_F(InverseKinematicsTest, TheHandReachesForTheNodeOfAnotherAgent)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    // The hero is moved and turned, so a mix-up of world and agent space would put the hand
    // elsewhere. The elbow stands near (2.7, 1, -0.72), 1.08 from the crate and within its reach
    // of 2.
    Ptr<Agent> hero = Body(scene, "hero", Vector3(2.0f, 0.0f, 0.0f), Quaternion(Vector3(0.0f, 1.0f, 0.0f), 0.8f));
    Ptr<Agent> crate = Plain(scene, "crate", Vector3(3.0f, 2.0f, -1.0f));
    auto* reach = AddChore<InverseKinematicsAttach>(
        "reach.chore", "hero", [](PropertySet& p) { AttachKeys(p, "hand", 3, "crate", "default"); });
    Play("reach.chore");

    EXPECT_EQ(ValueNames(*reach), (std::vector<Symbol>{Symbol("hand"), Symbol("wrist"), Symbol("elbow")}));
    SkeletonInstance* skeleton = SkeletonInstance::Find(*hero);
    EXPECT_EQ(reach->GetSkeletonInstance(), skeleton);
    for (const char* bone : {"hand", "wrist", "elbow"})
        EXPECT_NE(skeleton->FindNodeData(Symbol(bone))->mNodeFlags & SklNodeData::eNodeIK, 0u) << bone;
    // A length of 3 counts the hand itself, so the chain ends at the elbow and the shoulder must
    // stay free of the IK flag.
    EXPECT_EQ(skeleton->FindNodeData(Symbol("shoulder"))->mNodeFlags & SklNodeData::eNodeIK, 0u);
    for (int i = 0; i < reach->GetValueCount(); ++i) {
        EXPECT_EQ(reach->GetValue(i)->GetValueKind(), 3);
        EXPECT_NE(reach->GetValue(i)->mFlags & 0x200u, 0u);
    }

    // The bone nodes are written in the skeleton's update, so Pose must come before each look at
    // the hand.
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(3.0f, 2.0f, -1.0f), 0.002f);
    // The pass is over: the values wait at weight 0 for the next one.
    for (int i = 0; i < reach->GetValueCount(); ++i)
        EXPECT_EQ(reach->GetValue(i)->mWeight, 0.0f);

    // The crate moves; the next frame follows it.
    crate->GetNode()->SetLocalPosition(Vector3(2.5f, 2.5f, -0.5f));
    Frame();
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(2.5f, 2.5f, -0.5f), 0.002f);
}

// A chore's animation of other bones, in data that is not homogeneous (as
// the tools write it), binds the bones it drives alone: the chain's values,
// which are homogeneous, still bind and the hand reaches.
TEST_F(InverseKinematicsTest, TheHandReachesBesideAnAnimationOfOtherBones)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero");
    Plain(scene, "crate", Vector3(1.5f, 2.5f, 0.0f));
    auto* nod = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
    std::string error;
    // The key turns the head about x by some 0.2 radians: 0.1 and 0.99498744 squared add up to 1,
    // so the quaternion is a unit one. The translation 0 2 0 is the head's rest offset.
    ASSERT_TRUE(
        BuildAnimationFromText("length 2\nvalue head 3 Transform\nkey 0 knot 0.1 0 0 0.99498744 0 2 0\n", *nod, error))
        << error;
    // The mix this test needs: the head's value lacks the bit that the chain's values carry in the
    // test above.
    ASSERT_EQ(nod->mValues[0]->mFlags & 0x200u, 0u);
    Cache().AddObject<Animation>(String("nod.anm"), nod);
    // AddChore does not fit here, as it embeds a new object; this resource is found by name, so
    // the animation has to be in the cache first.
    auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    chore->mName = "nod.chore";
    chore->mLength = 2.0f;
    Cache().AddObject<Chore>(String("nod.chore"), chore);
    const int index = chore->CreateResource(String("nod.anm"), 0);
    chore->GetAgent(chore->AddAgent(String("hero")))->AddResourceIndex(index);
    if (KeyframedValue<float>* contribution = chore_test::FloatCurve(*chore->GetResource(index), "contribution"))
        chore_test::AddKey(*contribution, 0.0f, 1.0f);
    Play("nod.chore");
    auto* reach = AddChore<InverseKinematicsAttach>(
        "reach.chore", "hero", [](PropertySet& p) { AttachKeys(p, "hand", 3, "crate", "default"); });
    // Lines logged while the nod was built and started are dropped, so what is left comes from
    // binding the reach.
    mCapture.Clear();
    Play("reach.chore");
    EXPECT_TRUE(mCapture.Lines().empty()) << mCapture.Lines().front().text;
    EXPECT_EQ(reach->GetValueCount(), 3);
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(1.5f, 2.5f, 0.0f), 0.002f);
    SkeletonInstance* skeleton = SkeletonInstance::Find(*hero);
    EXPECT_NE(skeleton->FindNodeData(Symbol("head"))->mNodeFlags & SklNodeData::eNodeNonHomogeneous, 0u);
    EXPECT_NE(skeleton->FindNodeData(Symbol("wrist"))->mNodeFlags & SklNodeData::eNodeHomogeneous, 0u);
}

TEST_F(InverseKinematicsTest, TheDefaultAgentAndNodeAreTheOwnRoot)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero", Vector3(5.0f, 0.0f, 1.0f), Quaternion(Vector3(0.0f, 1.0f, 0.0f), 1.5707964f));
    // Here "default" stands for the hero itself and then for its root. The root lies 1 below the
    // shoulder, and a length of 4 lets the shoulder turn too, so the arm can fold back that far.
    AddChore<InverseKinematicsAttach>("reach.chore", "hero",
                                      [](PropertySet& p) { AttachKeys(p, "hand", 4, "default", "default"); });
    Play("reach.chore");
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(5.0f, 0.0f, 1.0f), 0.002f);
}

TEST_F(InverseKinematicsTest, AnAttachTargetThatCannotBeFoundLeavesTheLastOne)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero");
    auto* reach = AddChore<InverseKinematicsAttach>(
        "reach.chore", "hero", [](PropertySet& p) { AttachKeys(p, "hand", 3, "nobody", "default"); });
    Play("reach.chore");
    // No agent answers to "nobody", so nothing overwrites a target set by hand. It is set after
    // Play because the chain exists only once the resource is bound.
    reach->GetChain()->SetTarget(Transform(Quaternion(), Vector3(1.0f, 2.0f, 1.0f)));
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(1.0f, 2.0f, 1.0f), 0.002f);
}

TEST_F(InverseKinematicsTest, ChainLengthsGiveValuesUpToTheRootAndNoneForAnUnknownBone)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Body(scene, "hero");
    Plain(scene, "crate", Vector3(1.0f, 1.0f, 1.0f));
    // A length beyond the skeleton stops at the root: 10 from the hand gives five values. An
    // unknown bone and a length of 0 both give none.
    struct Case {
        const char* mTarget;
        int mLength;
        std::vector<Symbol> mValues;
    } const cases[] = {
        {"hand", 1, {Symbol("hand")}},
        {"hand", 10, {Symbol("hand"), Symbol("wrist"), Symbol("elbow"), Symbol("shoulder"), Symbol("root")}},
        {"tail", 3, {}},
        {"head", 0, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a chore name of its own, such as hand10.chore, because the earlier chores
        // were put in the same cache.
        const std::string chore = std::string(c.mTarget) + std::to_string(c.mLength) + ".chore";
        auto* reach = AddChore<InverseKinematicsAttach>(
            chore.c_str(), "hero", [&](PropertySet& p) { AttachKeys(p, c.mTarget, c.mLength, "crate", "default"); });
        Play(chore.c_str());
        EXPECT_EQ(ValueNames(*reach), c.mValues) << c.mTarget << " " << c.mLength;
        EXPECT_NE(reach->GetChain(), nullptr) << "a chain is asked for all the same";
        PlaybackController::EndAll();
        mControllers.clear();
    }
}

TEST_F(InverseKinematicsTest, AnAgentWithoutASkeletonBindsNothing)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Plain(scene, "post", Vector3());
    auto* reach = AddChore<InverseKinematicsAttach>(
        "reach.chore", "post", [](PropertySet& p) { AttachKeys(p, "hand", 3, "default", "default"); });
    Play("reach.chore");
    // Without a skeleton there is not even a chain, unlike the unknown bone above, where the agent
    // has a skeleton and the chain is still made.
    EXPECT_EQ(reach->GetValueCount(), 0);
    EXPECT_EQ(reach->GetChain(), nullptr);
    EXPECT_EQ(reach->GetSkeletonInstance(), nullptr);
}

TEST_F(InverseKinematicsTest, AKeyChangedWhileBoundWaitsForTheNextBind)
{
    Ptr<Agent> hero;
    auto* reach = PlayReachForTheCrate(hero);
    Keys("reach.chore").SetKeyValue(Symbol("Chain Length"), int32_t(2), true);
    // Key changes are queued until this call. After it the member reads 2, while the three values
    // made at the bind stay.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(reach->mChainLength, 2);
    EXPECT_EQ(reach->GetValueCount(), 3);

    // Played again while the first still plays: the new binding replaces it.
    Play("reach.chore");
    EXPECT_EQ(ValueNames(*reach), (std::vector<Symbol>{Symbol("hand"), Symbol("wrist")}));
    Frame();
    Pose(*hero);
    SkeletonInstance* skeleton = SkeletonInstance::Find(*hero);
    // The first binding had flagged the elbow. The second covers just hand and wrist, so the flag
    // must go with the values it replaced.
    EXPECT_EQ(skeleton->FindNodeData(Symbol("elbow"))->mNodeFlags & SklNodeData::eNodeIK, 0u);
}

TEST_F(InverseKinematicsTest, TheControllerGoingBackInTimeResetsTheChain)
{
    Ptr<Agent> hero;
    auto* reach = PlayReachForTheCrate(hero);
    // The module reads its time from this controller, so the test can move time by writing
    // mSampleTime, without a tick.
    PlaybackController* controller = reach->GetController();
    ASSERT_NE(controller, nullptr);
    SkeletonInstance& skeleton = *SkeletonInstance::Find(*hero);
    auto* chain = static_cast<IKChain_DLS*>(reach->GetChain());
    // The times never fall and 0.5 comes twice: standing still or leaping ahead is no step back.
    // Then 0 after 1.5 is one, and the reset stays pending because no solve runs after it.
    for (float time : {0.2f, 0.5f, 0.5f, 1.5f}) {
        controller->mSampleTime = time;
        reach->Update(skeleton);
        EXPECT_FALSE(chain->IsResetPending()) << time;
    }
    controller->mSampleTime = 0.0f;
    reach->Update(skeleton);
    EXPECT_TRUE(chain->IsResetPending());
}

// A copy made through the description has the settings and none of the
// binding: the original keeps its agent, chain, values and keys.
TEST_F(InverseKinematicsTest, ACopyHasTheSettingsAndNoneOfTheBinding)
{
    Ptr<Agent> hero;
    auto* reach = PlayReachForTheCrate(hero);

    MetaClassDescription* type = GetMetaClassDescription<InverseKinematicsAttach>();
    ASSERT_NE(type->mLifecycle->CopyConstruct, nullptr);
    // The copy is built in raw memory of the described size, so it takes two steps to remove:
    // Destroy ends the object, then Free returns the block.
    void* block = Heap::Alloc(type->mSize);
    type->CopyConstruct(block, reach);
    auto* copy = static_cast<InverseKinematicsAttach*>(block);
    EXPECT_EQ(copy->mTargetNode, Symbol("hand"));
    EXPECT_EQ(copy->mChainLength, 3);
    EXPECT_EQ(copy->mAttachAgent, Symbol("crate"));
    EXPECT_EQ(copy->mAttachNode, Symbol("default"));
    // Values, chain, skeleton, keys and controller belong to one binding. If a copy took them
    // over, destroying it below could pull them from under the original.
    EXPECT_EQ(copy->GetValueCount(), 0);
    EXPECT_EQ(copy->GetChain(), nullptr);
    EXPECT_EQ(copy->GetSkeletonInstance(), nullptr);
    EXPECT_EQ(copy->GetProps(), nullptr);
    EXPECT_EQ(copy->GetController(), nullptr);

    copy->mAttachAgent = Symbol("hero");
    EXPECT_EQ(reach->mAttachAgent, Symbol("crate"));
    // The original still listens to the chore's keys and goes to 2; the copy has no property set,
    // so it stays at 3.
    Keys("reach.chore").SetKeyValue(Symbol("Chain Length"), int32_t(2), true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(reach->mChainLength, 2);
    EXPECT_EQ(copy->mChainLength, 3);

    type->Destroy(block);
    Heap::Free(block);
    // Still three names although the length is now 2, since no bind has happened, and the solve
    // still works after the copy is gone.
    EXPECT_EQ(ValueNames(*reach), (std::vector<Symbol>{Symbol("hand"), Symbol("wrist"), Symbol("elbow")}));
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(1.0f, 2.0f, 1.0f), 0.002f);
}

// An animation whose wrist turns up a quarter: the hand's pose is the target.
class TargetAnimationTest : public IKTest {
protected:
    InverseKinematics* Setup(bool matchRotation, Ptr<Agent>& hero)
    {
        Scene& scene = NewScene("A.scene");
        scene.Initialize();
        hero = Body(scene, "hero");
        // The wrist's translation in animation space, as binding maps it.
        SklNodeData* wrist = SkeletonInstance::Find(*hero)->FindNodeData(Symbol("wrist"));
        const Vector3 t = wrist->FromNodeTranslation(Vector3(1.0f, 0.0f, 0.0f));
        char text[256];
        // Nine significant digits bring a float back unchanged from text. The quaternion has z = w
        // = sin(45 degrees), a quarter turn about z, which swings the hand from (3, 1, 0) to (2,
        // 2, 0) around the wrist at (2, 1, 0).
        std::snprintf(text, sizeof text,
                      "length 2\nvalue wrist 3 Transform\nkey 0 knot 0 0 0.70710678 0.70710678 %.9g %.9g %.9g\n",
                      double(t.x), double(t.y), double(t.z));
        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        std::string error;
        EXPECT_TRUE(BuildAnimationFromText(text, *animation, error)) << error;
        Cache().AddObject<Animation>(String("lift.anm"), animation);
        auto* ik = AddChore<InverseKinematics>("reach.chore", "hero", [&](PropertySet& p) {
            p.SetKeyValue(Symbol("Target Node"), Symbol("hand"), true);
            p.SetKeyValue(Symbol("Chain Length"), int32_t(2), true);
            p.SetKeyValue(Symbol("Match Rotation"), matchRotation, true);
        });
        // The target is set before the first Play, because a bind makes its bone records and
        // values from it.
        ik->SetTargetAnimation(Handle<Animation>(String("lift.anm")));
        return ik;
    }
};

TEST_F(TargetAnimationTest, TheTargetIsTheAnimatedPoseOfTheTargetBone)
{
    Ptr<Agent> hero;
    InverseKinematics* ik = Setup(true, hero);
    Play("reach.chore");
    EXPECT_EQ(ValueNames(*ik), (std::vector<Symbol>{Symbol("hand"), Symbol("wrist")}));
    // The records run past the two values of the chain: hand, wrist, elbow, shoulder and root,
    // because the hand's animated place depends on all its parents. The wrist at index 1 has an
    // animated value; the hand at index 0 has none.
    ASSERT_EQ(ik->GetBones().GetSize(), 5) << "entries up to the skeleton's root";
    EXPECT_NE(ik->GetBones()[1].mpValue.get(), nullptr);
    EXPECT_EQ(ik->GetBones()[0].mpValue.get(), nullptr);
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(2.0f, 2.0f, 0.0f), 0.002f);
    const Quaternion quarter(Vector3(0.0f, 0.0f, 1.0f), 1.5707964f);
    ExpectRotation(Bone(*hero, "hand")->GetWorldTransform().mRot, quarter, 1e-3f);
    ExpectRotation(Bone(*hero, "wrist")->GetLocalTransform().mRot, quarter, 1e-3f);
}

TEST_F(TargetAnimationTest, WithoutTheRotationMatchTheHandKeepsItsOwn)
{
    Ptr<Agent> hero;
    Setup(false, hero);
    Play("reach.chore");
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(2.0f, 2.0f, 0.0f), 0.002f);
    // The local rotation is checked, since in world space the hand turns along with the wrist.
    ExpectRotation(Bone(*hero, "hand")->GetLocalTransform().mRot, Quaternion(), 1e-6f);
}

TEST_F(TargetAnimationTest, ATargetAnimationThatCannotBeLoadedBindsNoValues)
{
    Ptr<Agent> hero;
    InverseKinematics* ik = Setup(true, hero);
    ik->SetTargetAnimation(Handle<Animation>(String("missing.anm")));
    Play("reach.chore");
    EXPECT_EQ(ik->GetValueCount(), 0);
    EXPECT_EQ(ik->GetChain(), nullptr);
    float length = 0.0f;
    PerformMetaOperation(ik, GetMetaClassDescription<InverseKinematics>(), nullptr, eMetaOpGetLength, nullptr, &length);
    // Without a target animation that loads, the reported length falls back to 1; with lift.anm it
    // is that animation's own 2.
    EXPECT_EQ(length, 1.0f);
    ik->SetTargetAnimation(Handle<Animation>(String("lift.anm")));
    PerformMetaOperation(ik, GetMetaClassDescription<InverseKinematics>(), nullptr, eMetaOpGetLength, nullptr, &length);
    EXPECT_EQ(length, 2.0f);
}

// The target animation is shared and locked once more by a copy; the bone
// records are copied (the copy's own bind rebuilds them).
TEST_F(TargetAnimationTest, ACopySharesTheTargetAnimationAndCopiesTheBoneRecords)
{
    Ptr<Agent> hero;
    InverseKinematics* ik = Setup(true, hero);
    Play("reach.chore");
    HandleObjectInfo* record = ik->mhTargetAnimation.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    const int32_t locks = record->mLockCount;

    MetaClassDescription* type = GetMetaClassDescription<InverseKinematics>();
    ASSERT_NE(type->mLifecycle->CopyConstruct, nullptr);
    void* block = Heap::Alloc(type->mSize);
    type->CopyConstruct(block, ik);
    auto* copy = static_cast<InverseKinematics*>(block);
    EXPECT_EQ(copy->mhTargetAnimation.GetHandleObjectInfo(), record);
    EXPECT_EQ(record->mLockCount, locks + 1);
    EXPECT_EQ(copy->mTargetNode, Symbol("hand"));
    EXPECT_EQ(copy->mChainLength, 2);
    EXPECT_TRUE(copy->mbMatchRotation);
    ASSERT_EQ(copy->GetBones().GetSize(), ik->GetBones().GetSize());
    for (int i = 0; i < copy->GetBones().GetSize(); ++i) {
        EXPECT_EQ(copy->GetBones()[i].mpValue.get(), ik->GetBones()[i].mpValue.get()) << i;
        EXPECT_EQ(copy->GetBones()[i].mRestPos, ik->GetBones()[i].mRestPos) << i;
    }
    EXPECT_EQ(copy->GetValueCount(), 0);
    EXPECT_EQ(copy->GetChain(), nullptr);

    // Emptying the copy gives back just its own lock and records; the original must keep its
    // handle and five bones.
    copy->SetTargetAnimation(Handle<Animation>());
    copy->ClearBones();
    EXPECT_EQ(ik->mhTargetAnimation.GetHandleObjectInfo(), record);
    EXPECT_EQ(ik->GetBones().GetSize(), 5);
    EXPECT_EQ(record->mLockCount, locks);
    type->Destroy(block);
    Heap::Free(block);
    Pose(*hero);
    ExpectNear(World(Bone(*hero, "hand")), Vector3(2.0f, 2.0f, 0.0f), 0.002f);
}

TEST_F(IKTest, AChoreStoresItsIKResourcesWithTheirTargetAnimation)
{
    auto* ik = AddChore<InverseKinematics>(
        "reach.chore", "hero", [](PropertySet& p) { p.SetKeyValue(Symbol("Chain Length"), int32_t(3), true); });
    // No lift.anm is made in this test. The handle has only to carry the name through the file.
    ik->SetTargetAnimation(Handle<Animation>(String("lift.anm")));
    Handle<Chore> written{String("reach.chore")};
    ASSERT_TRUE(
        MetaStream::WriteObjectFile(FolderFile("stored.chore"), written.GetObject(), GetMetaClassDescription<Chore>()));
    // The new name makes the handle load from the file instead of finding the chore still cached
    // as reach.chore.
    Handle<Chore> stored{String("stored.chore")};
    ASSERT_NE(stored.GetObject(), nullptr);
    ChoreResource* resource = stored->GetResource(0).get();
    ASSERT_TRUE(resource->mbEmbedded);
    void* object = resource->mhObject.GetObject();
    MetaClassDescription* type = resource->mhObject.GetTypeDescription();
    ASSERT_NE(object, nullptr);
    // Both locals are passed by address and come back describing the object's real class. The cast
    // below is reached only after that class has been checked.
    type->GetDynamicClassDescription(&object, &type);
    ASSERT_EQ(type, GetMetaClassDescription<InverseKinematics>());
    EXPECT_EQ(static_cast<InverseKinematics*>(object)->mhTargetAnimation.GetObjectName(), String("lift.anm"));
    int32_t length = 0;
    EXPECT_TRUE(resource->mResourceProperties.GetKeyValue(Symbol("Chain Length"), length, 0));
    EXPECT_EQ(length, 3);
}

TEST_F(IKTest, TheModuleFilesDeclareTheKeysWithTheirDefaults)
{
    InverseKinematics::CreateModuleProps();
    InverseKinematicsAttach::CreateModuleProps();
    Handle<PropertySet> ik{String("module_inversekinematics.prop")};
    Handle<PropertySet> attach{String("module_inversekinematicsattach.prop")};
    ASSERT_NE(ik.GetObject(), nullptr);
    ASSERT_NE(attach.GetObject(), nullptr);
    Symbol name;
    int32_t length = 0;
    // Starts at true so that the false expected below must have come from the key; length starts
    // at 0 for the same reason.
    bool match = true;
    EXPECT_TRUE(ik->GetKeyValue(Symbol("Target Node"), name, 0));
    EXPECT_EQ(name, Symbol("root"));
    EXPECT_TRUE(ik->GetKeyValue(Symbol("Chain Length"), length, 0));
    EXPECT_EQ(length, 1);
    EXPECT_TRUE(ik->GetKeyValue(Symbol("Match Rotation"), match, 0));
    EXPECT_FALSE(match);
    EXPECT_EQ(ik->GetNumKeys(false), 3);
    // The variable still holds root from the first file, so it is the returned true that shows
    // this key exists.
    EXPECT_TRUE(attach->GetKeyValue(Symbol("Target Node"), name, 0));
    EXPECT_EQ(name, Symbol("root"));
    EXPECT_TRUE(attach->GetKeyValue(Symbol("Attach Agent"), name, 0));
    EXPECT_EQ(name, Symbol("default"));
    EXPECT_TRUE(attach->GetKeyValue(Symbol("Attach Node"), name, 0));
    EXPECT_EQ(name, Symbol("default"));
    EXPECT_TRUE(attach->GetKeyValue(Symbol("Chain Length"), length, 0));
    EXPECT_EQ(length, 1);
    EXPECT_EQ(attach->GetNumKeys(false), 4);
}

} // namespace
} // namespace ik_test
