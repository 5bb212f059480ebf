/*
 * Runs a script state for the length of one dialog test and lets the test run Lua chunks and read
 * back, in call order, what a Lua recorder wrote.
 */
#pragma once

#include <string>
#include <vector>

#include "dialog/tests/run/DialogRunTestSupport.h"
#include "propertyset/PropertySet.h"
#include "script/ScriptManager.h"
#include "script/tests/ScriptChunks.h"

namespace dialog_run_test {

// A live script state whose global `Note` appends its arguments to `log`.
class DialogScriptTest : public DialogRunTest {
protected:
    void SetUp() override
    {
        DialogRunTest::SetUp();
        ASSERT_TRUE(ScriptManager::Initialize());
        // Note('a', 5) is logged as a|5; select('#', ...) counts nil arguments too.
        ASSERT_EQ(Lua("log = {}\n"
                      "function Note(...)\n"
                      "  local parts = {}\n"
                      "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
                      "  log[#log + 1] = table.concat(parts, '|')\n"
                      "end"),
                  "");
        // Drops what setting up captured, so a test checks its own output.
        mCapture.Clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: scripts stop before the base fixture goes.
        ScriptManager::Shutdown();
        PropertySet::UpdateAllPendingCallbacks();
        DialogRunTest::TearDown();
    }
    static std::string Lua(const std::string& chunk) { return script_test::RunChunk(chunk); }
    static std::vector<std::string> ScriptLog() { return script_test::GlobalStrings("log"); }
};

} // namespace dialog_run_test
