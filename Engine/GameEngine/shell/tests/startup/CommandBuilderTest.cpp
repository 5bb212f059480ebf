/*
 * Runs command texts through the CommandBuilder and compares the return value, the outputs and the
 * recorded script calls. The registry is reached through static functions and outlives a test, so
 * the fixture registers the commands before each test and deletes them afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup/CommandBuilder.h"
#include "shell/testing/RecordingSeams.h"

namespace {

class CommandBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { CommandBuilder::RegisterAll(); }
    void TearDown() override { CommandBuilder::DeleteAll(); }

    RecordingSeams mSeams;
};

TEST_F(CommandBuilderTest, ParsesAndRunsOnlyWhatTheTextNames)
{
    struct Case {
        const char* text;
        bool result;
        std::vector<std::string> calls;
    };
    // True does not mean that a command ran: an unknown name also returns true, with no calls.
    // False comes from empty text or a missing argument. Names are case-sensitive, slashes become
    // backslashes, and an unquoted argument ends at the first space.
    const Case cases[] = {
        // No engine: the run inside the command returns at once.
        {"LoadScript \"a/b c.lua\"", true, {"ScriptManager::RequestLoad(\"a\\b c.lua\", false)"}},
        {"LoadScript   \"  x/y.lua  \"  extra", true, {"ScriptManager::RequestLoad(\"x\\y.lua\", false)"}},
        {"run", true, {}},
        {"loadscript a.lua", true, {}},
        {"Unknown a b", true, {}},
        {"LoadScript", false, {}},
        {"SetLanguageDatabase", false, {}},
        {"SetLanguageDatabase x\") os.exit() --",
         true,
         {"ScriptManager::CallFunctionWithString(\"LanguageSetDatabase\", \"x\")\")"}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        mSeams.Clear();
        DCArray<String> outputs;
        // A leftover entry shows that the outputs are emptied on each call, including those that
        // return false.
        outputs.Add(String("stale"));
        EXPECT_EQ(CommandBuilder::ParseAndExecute(c.text, outputs), c.result) << c.text;
        EXPECT_EQ(outputs.GetSize(), 0) << c.text;
        EXPECT_EQ(mSeams.Calls(), c.calls) << c.text;
    }
    DCArray<String> outputs;
    EXPECT_FALSE(CommandBuilder::ParseAndExecute(nullptr, outputs));
}

TEST_F(CommandBuilderTest, RegistryHoldsTheThreeUntilDeleted)
{
    EXPECT_EQ(CommandBuilder::GetCount(), 3);
    EXPECT_FALSE(CommandBuilder::WantsOwnThread("LoadScript a/b.lua"));
    EXPECT_FALSE(CommandBuilder::WantsOwnThread(nullptr));
    EXPECT_FALSE(CommandBuilder::WantsOwnThread(""));
    CommandBuilder::DeleteAll();
    EXPECT_EQ(CommandBuilder::GetCount(), 0);
    DCArray<String> outputs;
    mSeams.Clear();
    // With the registry empty, "LoadScript" is just another unknown name: the result is true and
    // nothing is requested.
    EXPECT_TRUE(CommandBuilder::ParseAndExecute("LoadScript a.lua", outputs));
    EXPECT_TRUE(mSeams.Calls().empty());
}

} // namespace
