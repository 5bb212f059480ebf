/*
 * Checks the requests a script makes to open, add and remove scenes, and the order in which hooks
 * and callbacks run. SceneOpen and SceneAdd only record a request; Scene::ProcessPendingOpens,
 * which stands in for the next frame, carries it out. Each test therefore looks once right after
 * the call and again after processing. The Lua globals in kGameCode write to the shared note log,
 * which TakeLog hands over for comparison.
 */
#include "scriptfunctions/tests/SceneFunctionTestSupport.h"

using scenefn_test::Names;
using scenefn_test::SceneFunctionTest;

namespace {

// Globals that note how they are called; the open-finished hook notes
// whether it got the scene's handle object (the one SceneFind gives).
const char* const kGameCode = "function town() Note('town') end\n"
                              "function OnOpen(...) Note('OnOpen', ...) end\n"
                              "function Start(n) Note('Start', n) end\n"
                              "function EngineOnSceneOpenFinished(scene)\n"
                              "  Note('finished', SceneFind('town') == scene, SceneIsActive(scene))\n"
                              "end\n";

// Defines the globals of kGameCode afresh for each test, so a hook that one test adds does not
// reach the next.
class SceneRequestFunctionsTest : public SceneFunctionTest {
protected:
    void SetUp() override
    {
        // The base comes first because Run relies on what it sets up.
        SceneFunctionTest::SetUp();
        ASSERT_EQ(Run(kGameCode), "");
    }
};

TEST_F(SceneRequestFunctionsTest, OpenRunsItsCallbackInTheNextFrameThenTheFinishedHook)
{
    struct Case {
        const char* call;
        Names calls;
    };
    // With no second argument the function called town runs; false suppresses the callback. Text
    // such as 'Start(1)' is run as a call with its own argument, and a table as third argument is
    // not passed on.
    const Case cases[] = {
        {"SceneOpen('town')", {"town"}},
        {"SceneOpen('town.scene', 'OnOpen')", {"OnOpen"}},
        {"SceneOpen('town', 'OnOpen', 'x')", {"OnOpen x"}},
        {"SceneOpen('town', 'Start(1)')", {"Start 1"}},
        {"SceneOpen('town', 'OnOpen', 7)", {"OnOpen 7"}},
        {"SceneOpen('town', 'OnOpen', {})", {"OnOpen"}},
        {"SceneOpen('town', false)", {}},
        // Argument 3 arrives as the text it is and nothing else runs.
        {"SceneOpen('town', 'OnOpen', '\") Note(\"injected\") --')", {"OnOpen \") Note(\"injected\") --"}},
        {"SceneOpen('town', 'OnOpen', 'a\\\\\"\\n]]')", {"OnOpen a\\\"\n]]"}},
    };
    NewScene("town.scene");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The request is only stored at this point, as the pending name below shows.
        EXPECT_EQ(Noted(c.call), Names{}) << "nothing runs during the call";
        EXPECT_EQ(GetPendingSceneOpen().mSceneName, String("town.scene"));
        Scene::ProcessPendingOpens();
        // The callback comes first and the finished hook last, even when there is no callback.
        Names expected = c.calls;
        expected.push_back("finished true true");
        EXPECT_EQ(TakeLog(), expected);
        // The scene is already open from the second case on, and opening it again must not leave
        // two.
        EXPECT_EQ(LiveSceneNames(), Names{"town.scene"});
    }
}

TEST_F(SceneRequestFunctionsTest, PreOpenHookSeesTheOpenPendingBeforeTheCall)
{
    NewScene("town.scene");
    NewScene("dock.scene");
    // The hook receives the name that was pending before its own call: nothing for the first,
    // dock.scene for the second. The second request then replaces the first, so only town is
    // opened.
    EXPECT_EQ(Noted("function EngineOnScenePreOpen(name) Note('pre', name) end\n"
                    "SceneOpen('dock') SceneOpen('town')"),
              (Names{"pre ", "pre dock.scene"}));
    Scene::ProcessPendingOpens();
    EXPECT_EQ(TakeLog(), (Names{"town", "finished true true"}));
    EXPECT_EQ(LiveSceneNames(), Names{"town.scene"});
}

TEST_F(SceneRequestFunctionsTest, AddQueuesANameOnceAndKeepsTheFirstCallback)
{
    NewScene("menu.scene");
    // The second request for menu is ignored along with its callback, so one entry with the first
    // call's empty command remains.
    EXPECT_EQ(Noted("function EngineOnSceneAddFinished(scene) Note('added', SceneIsActive(scene)) end\n"
                    "SceneAdd('menu') SceneAdd('menu', 'OnOpen', 'second')"),
              Names{});
    ASSERT_EQ(GetPendingSceneAdds().GetSize(), 1);
    EXPECT_EQ(GetPendingSceneAdds()[0].mSceneName, String("menu.scene"));
    EXPECT_EQ(GetPendingSceneAdds()[0].mCommand, String(""));

    Scene::ProcessPendingOpens();
    EXPECT_EQ(TakeLog(), Names{"added true"});
    EXPECT_EQ(LiveSceneNames(), Names{"menu.scene"});

    // Removal by another letter case waits for the next frame.
    EXPECT_EQ(Noted("SceneRemove('MENU') Note(SceneIsActive('menu'))"), Names{"true"});
    Scene::ProcessPendingOpens();
    EXPECT_TRUE(LiveSceneNames().empty());
    EXPECT_EQ(Noted("Note(SceneIsActive('menu'))"), Names{"false"});
}

TEST_F(SceneRequestFunctionsTest, AddWithACallbackRunsItWithItsArgument)
{
    NewScene("menu.scene");
    // Both requests are handled in one pass; the Start(2) that belongs to the unknown scene must
    // not run.
    EXPECT_EQ(Noted("SceneAdd('menu.scene', 'OnOpen', 'hi') SceneAdd('town.lua', 'Start(2)')"), Names{});
    Scene::ProcessPendingOpens();
    // The unknown scene is dropped without a call.
    EXPECT_EQ(TakeLog(), Names{"OnOpen hi"});
}

TEST_F(SceneRequestFunctionsTest, ActiveSceneNamesFollowRenderOrder)
{
    // The number is the render priority. Scenes are added as five, zero, fiveagain and listed
    // lowest first; the two with equal priority keep the order in which they were added.
    NewScene("five.scene", 5);
    NewScene("zero.scene", 0);
    NewScene("fiveagain.scene", 5);
    ASSERT_EQ(Run("SceneAdd('five') SceneAdd('zero') SceneAdd('fiveagain')"), "");
    Scene::ProcessPendingOpens();
    const char* const list = "local names = SceneGetActiveSceneNames(%s)\n"
                             "Note(#names, unpack(names))";
    auto names = [&](const char* argument) {
        char chunk[200];
        std::snprintf(chunk, sizeof(chunk), list, argument);
        return Noted(chunk);
    };
    EXPECT_EQ(names("true"), Names{"3 zero.scene five.scene fiveagain.scene"});
    // Without true the list still has one entry per active scene, but each entry names the lowest
    // scene that is not hidden.
    EXPECT_EQ(names(""), Names{"3 zero.scene zero.scene zero.scene"});
    EXPECT_EQ(Noted("Note(SceneGetBottomScene() == SceneFind('zero'))"), Names{"true"});

    ASSERT_EQ(Run("SceneHide('zero', true)"), "");
    // With zero hidden, five is the lowest visible scene and fills all three entries.
    EXPECT_EQ(names("false"), Names{"3 five.scene five.scene five.scene"});
    ASSERT_EQ(Run("SceneHide('five', true) SceneHide('fiveagain', true)"), "");
    // With every scene hidden there are still three entries, each an empty name, which leaves only
    // the separating spaces after the 3.
    EXPECT_EQ(names("nil"), Names{"3   "});
    EXPECT_EQ(Noted("Note(SceneGetBottomScene())"), Names{"nil"});

    // Takes effect within the call, unlike SceneRemove, which waits for ProcessPendingOpens.
    ASSERT_EQ(Run("SceneRemoveAll()"), "");
    EXPECT_TRUE(LiveSceneNames().empty());
    EXPECT_EQ(names("true"), Names{"0"});
}

} // namespace
