#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "media/input/Cursor.h"
#include "media/input/InputMapper.h"
#include "media/tests/input/CursorTestSupport.h"
#include "media/tests/input/MappingTestSupport.h"
#include "scene/agents/Agent.h"
#include "scene/tests/AgentTestSupport.h"
#include "script/ScriptManager.h"
#include "shell/seams/SceneSeam.h"
#include "shell/tests/ShellTestSupport.h"

namespace input_test {

// A window whose cursor 0 the test places; picking answers what the test
// says is under the cursor.
class PickWindow : public shell_test::StubWindow, public SceneSeam {
public:
    PickWindow() { SetClientRect(Rect{0, 0, 800, 600}); }
    void GetCursorPixelPosition(WindowPoint& out, int) override { out = mCursor; }

    Agent* SelectablePick(int, int, bool, Scene*) override { return mpUnderCursor; }
    MetaClassDescription* GetAgentDescription() override { return GetMetaClassDescription<Agent>(); }
    Handle<PropertySet> AgentGetAgentProps(Agent* agent) override
    {
        return agent ? agent->GetAgentProps() : Handle<PropertySet>();
    }
    String AgentGetName(Agent* agent) override { return agent ? agent->GetName() : String(); }

    WindowPoint mCursor{400, 300};
    Agent* mpUnderCursor = nullptr;

private:
    ScopedSeam<SceneSeam> mInstall{this};
};

inline std::vector<std::string>& Notes()
{
    static std::vector<std::string> sNotes;
    return sNotes;
}

// Lua: Note(...) keeps its arguments as one line, each through tostring and
// joined by blanks.
inline int Note(lua_State* L)
{
    std::string line;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        line += (i > 1 ? " " : "") + std::string(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    Notes().push_back(line);
    return 0;
}

// Mappers dispatching into a live script state whose game code notes what it
// sees through Note(...). Input is on; every mapper is inactive after.
class InputDispatchTestBase : public scene_test::AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        mpEngine->mhPrefs = NewSet("prefs.prop").GetHandleObjectInfo();
        ASSERT_TRUE(ScriptManager::Initialize());
        lua_register(L(), "Note", &Note);
        Notes().clear();
        Cursor::EnsurePrimaryCursor();
        InputMapper::SetInputEnabled(true);
        mCapture.Clear();
    }

    void TearDown() override
    {
        InputMapper::DeactivateAll();
        InputMapper::SetInputEnabled(false);
        ScriptManager::Shutdown();
        ScopedInput::Reset();
        AgentTest::TearDown();
    }

    static lua_State* L() { return ScriptManager::GetState(); }

    static void Run(const std::string& chunk)
    {
        ASSERT_EQ(luaL_loadstring(L(), chunk.c_str()), 0) << lua_tostring(L(), -1);
        ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
    }

    // What the game code noted, emptied.
    static std::vector<std::string> TakeLog() { return std::exchange(Notes(), {}); }

    // The lines of one console channel.
    std::vector<std::string> ChannelLines(const char* channel) const
    {
        std::vector<std::string> lines;
        for (const auto& line : mCapture.Lines())
            if (line.channel == channel)
                lines.push_back(line.text);
        return lines;
    }

    static void Queue(int code, int type, Agent* agent = nullptr, int controller = -1)
    {
        InputMapper::QueueRawEvent(code, type, 0.25f, 0.75f, agent, controller);
    }

    ScopedInput mInput;
};

// The same over a window whose cursor and picks the test sets.
class PickedInputTestBase : public InputDispatchTestBase {
protected:
    PickWindow mWindow;
};

} // namespace input_test
