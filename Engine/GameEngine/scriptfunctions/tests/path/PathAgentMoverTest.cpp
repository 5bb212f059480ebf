// Which path-agent functions give an agent its path mover, an object the
// frame updates: the queries look it up and make none; setting the speed
// scale makes one, so a scale set before the first walk is kept for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/paths/PathMover.h"
#include "scene/agents/Agent.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace {

class PathAgentMoverTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    void SetUp() override
    {
        ScriptFunctionTest::SetUp();
        Scene& yard = NewScene("yard.scene");
        yard.AddAgent("hero", Handle<PropertySet>());
        yard.Initialize();
        mpHero = Agent::FindAgent(Symbol("hero"));
        ASSERT_TRUE(mpHero);
    }

    PathMover* Mover() { return PathMover::Find(*mpHero, false); }

    Ptr<Agent> mpHero;
};

TEST_F(PathAgentMoverTest, QueriesMakeNoMoverAndAScaleSetBeforeTheFirstWalkIsKept)
{
    EXPECT_EQ(Results("PathAgentIsPathing('hero'), PathAgentGetSpeedScale('hero'), "
                      "PathAgentGetPathDistanceRemaining('hero'), PathAgentDoesPathReachDestination('hero'), "
                      "PathAgentIsBlocked('hero'), PathAgentSamplePath('hero', 1).x, PathAgentStop('hero')"),
              (std::vector<std::string>{"false", "1", "0", "false", "false", "0"}));
    EXPECT_EQ(Mover(), nullptr);

    // Ignored and refused scales make none either.
    Results("PathAgentSetSpeedScale('hero', 0), PathAgentSetSpeedScale('hero', -1), "
            "PathAgentSetSpeedScale('hero', 0 / 0)");
    EXPECT_EQ(Mover(), nullptr);

    // The setter gives nothing: nil in the list.
    EXPECT_EQ(Results("PathAgentSetSpeedScale('hero', 0.5), PathAgentGetSpeedScale('hero')"),
              (std::vector<std::string>{"nil", "0.5"}));
    ASSERT_NE(Mover(), nullptr);
    EXPECT_EQ(Mover()->mScale, 0.5f);
}

} // namespace
