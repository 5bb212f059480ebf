// What the walk animator makes for look-ats and shadows: the look-at target
// node, the eye look-at agent and the shadow agent, each placed under the
// agent.
#include "procedural/tests/lookat/LookAtTestSupport.h"
#include "procedural/walk/WalkAnimator.h"

namespace look_at_test {
namespace {

// Checks the helper nodes and agents a WalkAnimator creates from its agent's property keys.
// Animator writes the keys first and then calls Refresh, so the tests see what a bind makes of
// keys that are already there; later changes go through property callbacks or direct calls on the
// animator. Results are found by name, as extra nodes of the hero's skeleton or as agents. The
// hero stands away from the origin, so local and world positions cannot be confused.
class WalkAnimatorLookAtNodesTest : public LookAtTest {
protected:
    void SetUp() override
    {
        LookAtTest::SetUp();
        mpScene = &NewScene("A.scene");
        mpScene->Initialize();
        mHero = Body(*mpScene, "hero", Vector3(1.0f, 0.0f, 2.0f));
    }

    // The hero's walk animator, bound after `keys` set the hero's keys.
    WalkAnimator& Animator(const std::function<void(PropertySet&)>& keys)
    {
        keys(*mHero->GetAgentProps().GetObject());
        auto* animator = mHero->GetNode()->GetObjData<WalkAnimator>(Symbol(), true);
        animator->Refresh(mHero);
        return *animator;
    }

    Scene* mpScene = nullptr;
    Ptr<Agent> mHero;
};

TEST_F(WalkAnimatorLookAtNodesTest, TheLookAtTargetNodeHangsUnderTheAgentWhereTheKeySays)
{
    Animator(
        [](PropertySet& p) { p.SetKeyValue(Symbol("Look-at Target Node Position"), Vector3(0, 1.7f, 0.2f), true); });
    SklExtraNode* extra = SkeletonInstance::Find(*mHero)->FindOrAddExtraNode(Symbol("LookHere"), false);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->mpNode->GetParent(), mHero->GetNode());
    EXPECT_EQ(extra->mpNode->GetLocalTransform().mTrans, Vector3(0, 1.7f, 0.2f));
    // The agent's (1, 0, 2) plus the key's (0, 1.7, 0.2).
    EXPECT_EQ(extra->mpNode->GetWorldTransform().mTrans, Vector3(1.0f, 1.7f, 2.2f));

    // A key change moves it; the name comes from its own key.
    mHero->GetAgentProps()->SetKeyValue(Symbol("Look-at Target Node Position"), Vector3(0, 2, 0), true);
    PropertySet::UpdateAllPendingCallbacks();
    // Read through the pointer fetched before the change: the node is moved and not replaced.
    EXPECT_EQ(extra->mpNode->GetWorldTransform().mTrans, Vector3(1.0f, 2.0f, 2.0f));
}

TEST_F(WalkAnimatorLookAtNodesTest, TheTargetNodeTakesItsNameFromTheNameKey)
{
    Animator([](PropertySet& p) {
        p.SetKeyValue(Symbol("Look-at Target Node Name"), String("Aim"), true);
        p.SetKeyValue(Symbol("Look-at Target Node Position"), Vector3(0, 1, 0), true);
    });
    EXPECT_NE(SkeletonInstance::Find(*mHero)->FindOrAddExtraNode(Symbol("Aim"), false), nullptr);
    // The default name must not appear as well, or the body would have two target nodes.
    EXPECT_EQ(SkeletonInstance::Find(*mHero)->FindOrAddExtraNode(Symbol("LookHere"), false), nullptr);
}

TEST_F(WalkAnimatorLookAtNodesTest, TheEyeLookAtAgentIsMadeOnceUnderTheAgent)
{
    PropertySet& eyeProps = NewSet("eye_look.prop");
    WalkAnimator& animator = Animator([&](PropertySet& p) {
        p.SetKeyValue(Symbol("Eye Look-At Position"), Vector3(0, 1.5f, 1.5f), true);
        p.SetKeyValue(Symbol("Eye Look-At Properties"), eyeProps.GetHandle(), true);
    });
    // The agent's name is "obj_lookAt" followed by the owner's name, which keeps the agents of
    // different owners apart.
    Ptr<Agent> eye = Agent::FindAgent(Symbol("obj_lookAthero"));
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->GetNode()->GetParent(), mHero->GetNode());
    EXPECT_EQ(eye->GetNode()->GetLocalTransform().mTrans, Vector3(0, 1.5f, 1.5f));
    // Setting the same properties again must reuse the agent. A second one under the same name
    // would make lookups by name ambiguous.
    animator.SetEyeLookAtProperties(eyeProps.GetHandle());
    EXPECT_EQ(Agent::FindAgent(Symbol("obj_lookAthero")), eye);
}

TEST_F(WalkAnimatorLookAtNodesTest, TheShadowAgentSitsAtItsOffsetAndHidesWithTheAgent)
{
    PropertySet& shadowProps = NewSet("shadow.prop");
    // The offset is read from the shadow's own set, not from the hero's keys. Here it lifts the
    // shadow 0.01 above the agent's origin.
    shadowProps.SetKeyValue(Symbol("Shadow Offset"), Vector3(0, 0.01f, 0), true);
    WalkAnimator& animator =
        Animator([&](PropertySet& p) { p.SetKeyValue(Symbol("Shadow Properties"), shadowProps.GetHandle(), true); });
    Ptr<Agent> shadow = Agent::FindAgent(Symbol("hero_shadow"));
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->GetNode()->GetParent(), mHero->GetNode());
    EXPECT_EQ(shadow->GetNode()->GetLocalTransform().mTrans, Vector3(0, 0.01f, 0));
    // The animator is told directly and the hero itself is not hidden, so the shadow's state comes
    // from this call alone.
    animator.OnAgentHiddenChanged(true);
    EXPECT_TRUE(shadow->IsHidden());
    animator.OnAgentHiddenChanged(false);
    EXPECT_FALSE(shadow->IsHidden());
}

TEST_F(WalkAnimatorLookAtNodesTest, WithoutASetNothingIsMade)
{
    Animator([](PropertySet& p) {
        // Two ways of having no set: a handle that names a set nobody made, and an empty handle.
        // Neither may leave an agent behind.
        p.SetKeyValue(Symbol("Shadow Properties"), Handle<PropertySet>(String("missing.prop")), true);
        p.SetKeyValue(Symbol("Eye Look-At Properties"), Handle<PropertySet>(), true);
    });
    EXPECT_FALSE(Agent::FindAgent(Symbol("hero_shadow")));
    EXPECT_FALSE(Agent::FindAgent(Symbol("obj_lookAthero")));
}

} // namespace
} // namespace look_at_test
