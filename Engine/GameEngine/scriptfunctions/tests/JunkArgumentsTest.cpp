// Every registered script function, called with arguments of every wrong
// kind, inside script threads: nothing may crash, raise a Lua error or trip
// the sanitizers. Functions added later are covered as they register.

#include <set>
#include <string>

#include "Install/EngineInstall.h"
#include "render/device/ScopedTestDevice.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/tests/render/RenderFunctionTestSupport.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"
#include "services/http/HttpRequest.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace scriptfunctions_test {
namespace {

class JunkArgumentsTest : public ScriptFunctionTest {
protected:
    ScopedTestDevice mTestDevice;
    void TearDown() override
    {
        // Undo what the calls changed in the engine. The request workers
        // end here, as at the engine's shutdown: a worker still running at
        // exit keeps its TLS library state, which then looks leaked.
        HttpRequestRunner::Shutdown("the test ends");
        GameEngine::SetQuitFlag(false);
        GameEngine::ClearRestart();
        GameEngine::GetFrameTimer().SetTimeScale(1.0f);
        GameEngine::SetDoPostUpdateScriptCall(false);
        ScriptManager::RequestLoad(String(), false);
        ScriptManager::SetCurrentScriptName(String());
        renderfn_test::ResetRenderSettings();
        ScriptFunctionTest::TearDown();
        MetaClassDescription::ShutdownAll();
        RegisterEngineTypes<EngineLibrary::eMeta>();
    }
};

TEST_F(JunkArgumentsTest, EveryFunctionSurvivesWrongArguments)
{
    const std::set<std::string> kAssignIntoArgument = {
        "VectorSet",           "VectorSubtractInPlace",  "VectorCrossInPlace",
        "VectorAddInPlace",    "VectorClampInPlace",     "VectorScaleInPlace",
        "VectorNegateInPlace", "VectorNormalizeInPlace", "VectorSetLengthInPlace"};
    const char* const junk[] = {
        "nil", "true", "0", "-1", "1e30", "0/0", "''", "'x'", "{}", "{x = 1}", "function() end",
    };
    const std::vector<const char*> names = GetScriptBindingNames();
    ASSERT_GE(names.size(), 43u);
    // A call that raises an error shows as a result.
    ASSERT_EQ(ScriptManager::ExecuteCommand(String("local v = {}\nmath.floor(v)")).GetSize(), 1);

    for (const std::string name : names) {
        std::vector<std::string> calls = {name + "()"};
        for (const char* value : junk) {
            calls.push_back("local v = " + std::string(value) + "\n" + name + "(v)");
            calls.push_back("local v = " + std::string(value) + "\n" + name + "(v, v, v, v)");
        }
        for (const std::string& call : calls) {
            // The chunk returns nothing, so any result is the text of an error.
            const DCArray<String> results = ScriptManager::ExecuteCommand(String(call));
            // The functions that assign into argument 1 meet Lua's own
            // indexing error when it is no table (the junk pass's list).
            if (kAssignIntoArgument.count(name) && call.find("= {") == std::string::npos) {
                ASSERT_EQ(results.GetSize(), 1) << call;
                EXPECT_NE(std::string(results[0].c_str()).find("attempt to index"), std::string::npos) << call;
                EXPECT_EQ(lua_gettop(L()), 0) << call;
                continue;
            }
            EXPECT_EQ(results.GetSize(), 0) << call << "\n -> " << (results.IsEmpty() ? "" : results[0].c_str());
            EXPECT_EQ(lua_gettop(L()), 0) << call;
        }
        Update();
    }
    for (int frame = 0; frame < 5; ++frame)
        Update();
}

} // namespace
} // namespace scriptfunctions_test
