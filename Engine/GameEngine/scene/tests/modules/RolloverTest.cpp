/*
 * Checks when the rollover module loads and locks the property set named by its cursor key. An
 * agent gets the key before set-up runs, and the module object is then read back from the agent.
 * Lock counts are compared with baselines taken beforehand, following the lock from one set to the
 * next and finally to release.
 */
#include <gtest/gtest.h>

#include "scene/modules/Rollover.h"
#include "scene/tests/ModuleTestSupport.h"

namespace scene_test {
namespace {

class RolloverTest : public ModuleAgentTest {
protected:
    Agent& MakeRollover(Scene& scene, const char* name, const Handle<PropertySet>& cursor)
    {
        Ptr<Agent> agent = MakeModuleAgent(scene, name, {AgentModules::eRollover});
        agent->GetSceneProperties()->SetKeyValue(Symbol("Rollover Cursor Props"), cursor, true);
        // The key has to be in place before this call, since set-up is where the module takes its
        // cursor set.
        Agent::SetupPendingAgents();
        return *agent;
    }

    // Needs a handle that names a resource: an empty one has a null info record, as the last test
    // shows.
    static int Locks(const Handle<PropertySet>& handle) { return handle.GetHandleObjectInfo()->mLockCount; }
};

TEST_F(RolloverTest, TheCursorSetIsLoadedAtSetUpAndItsLockMovesWithTheKey)
{
    PropertySet waiting;
    waiting.SetKeyValue(Symbol("Cursor Texture"), String("hand"), true);
    ASSERT_TRUE(AgentModules::WriteModuleProps("cursor_hand.prop", waiting));
    Handle<PropertySet> hand("cursor_hand.prop");
    ASSERT_FALSE(hand.IsLoaded());
    Handle<PropertySet> look = NewSet("cursor_look.prop").GetHandle();
    // Baselines, because other holders may already have locks; the checks look at differences of
    // one.
    const int handLocks = Locks(hand);
    const int lookLocks = Locks(look);

    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Agent& door = MakeRollover(scene, "Door", hand);
    Rollover* rollover = ModuleOf<Rollover>(door);
    ASSERT_NE(rollover, nullptr);
    EXPECT_TRUE(hand.IsLoaded()) << "loaded at set-up, not at the first roll-on";
    EXPECT_EQ(Locks(hand), handLocks + 1);

    SetKey(door, "Rollover Cursor Props", look);
    EXPECT_EQ(rollover->mhCursorProps.GetHandleObjectInfo(), look.GetHandleObjectInfo());
    EXPECT_EQ(Locks(hand), handLocks);
    EXPECT_EQ(Locks(look), lookLocks + 1);

    Ptr<Agent> doomed(&door);
    // Destroying the agent takes the module with it, and the lock on the second set must go too;
    // door and rollover are not used after this.
    Agent::DestroyAgent(doomed);
    EXPECT_EQ(Locks(look), lookLocks);
}

TEST_F(RolloverTest, AnEmptyCursorSetStillMakesARolloverTarget)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Agent& rock = MakeRollover(scene, "Rock", Handle<PropertySet>());
    Rollover* rollover = ModuleOf<Rollover>(rock);
    ASSERT_NE(rollover, nullptr);
    EXPECT_EQ(rollover->mpAgent.get(), &rock);
    EXPECT_EQ(rollover->mhCursorProps.GetHandleObjectInfo(), nullptr);
}

} // namespace
} // namespace scene_test
