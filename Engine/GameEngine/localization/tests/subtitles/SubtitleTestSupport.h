/*
 * Turns subtitle events into text that tests can compare, and supplies the databases, controllers
 * and subtitles that produce them. SetUp puts a Lua function on each of the four static callback
 * lists; every event then appends an entry to a Lua table, which Log() reads and empties. A test
 * first calls UseClassicLines(), then displays lines on controllers, and calls Frame() to let the
 * subtitles react. The fixture owns the subtitles and holds a reference to each controller it
 * makes until TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "core/seams/Seam.h"
#include "dialog/run/DialogRunLinks.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/subtitles/Subtitle.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "script/tests/ScriptTestSupport.h"
#include "script/values/LUAFunction.h"

namespace localization_test {

// The classic dialogs as far as subtitles ask: controllers' dialog
// instances and the instances' spoken flags.
class FakeDialogInstances : public DialogRunLinks {
public:
    int GetControllerDialogInstanceId(PlaybackController& controller) override
    {
        auto it = mControllers.find(&controller);
        return it == mControllers.end() ? -1 : it->second;
    }
    void SetControllerDialogInstanceId(PlaybackController& controller, int id) override
    {
        mControllers[&controller] = id;
    }
    // For an unknown id this returns false and leaves `spoken` untouched, so the caller must look
    // at the result first.
    bool GetDialogInstanceSpoken(int id, bool& spoken) override
    {
        auto it = mSpoken.find(id);
        if (it == mSpoken.end())
            return false;
        spoken = it->second;
        return true;
    }
    // Repeated ids are kept, so a test can check that the dialog was told exactly once.
    void DialogInstanceOnTimedTextDone(int id) override { mTimedTextsDone.push_back(id); }

    std::map<PlaybackController*, int> mControllers;
    std::map<int, bool> mSpoken;
    std::vector<int> mTimedTextsDone;
};

// A running script runtime, the localization types, a game database of
// classic lines and a node-graph database; the four subtitle lists log
// through Lua ("create 3", "begin 3", ...).
class SubtitleTest : public script_test::ScriptTest {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eLocalization>();
        ScriptTest::SetUp();
        // Logger('create') returns a function that appends "create 3" when it is called with 3.
        ASSERT_EQ(Run("log = {}\n"
                      "function Logger(kind) return function(id) log[#log + 1] = kind .. ' ' .. id end end\n"),
                  "");
        for (auto [list, kind] : {std::pair{&Subtitle::GetCreateCallbacks(), "create"},
                                  std::pair{&Subtitle::GetDestroyCallbacks(), "destroy"},
                                  std::pair{&Subtitle::GetBeginSequenceCallbacks(), "begin"},
                                  std::pair{&Subtitle::GetEndSequenceCallbacks(), "end"}})
            list->Add(LuaCallback(std::string("Logger('") + kind + "')"));
        mpDB = std::make_unique<LanguageDB>();
    }

    void TearDown() override
    {
        // Subtitles go first, while their controllers, lines and callbacks still exist. The script
        // runtime goes last because the callbacks were made from its state.
        mSubtitles.clear();
        mControllers.clear();
        // The callback lists and the sequence count are static, so whatever stays in them would
        // reach the next test.
        Subtitle::ClearCallbacks();
        Subtitle::ResetSequences();
        ReleaseGameLanguageDatabase();
        mpDB.reset();
        // Controllers that own subtitles complete first, which lets them go.
        PlaybackController::EndAll();
        ScriptTest::TearDown();
    }

    // The function the expression gives, as a callback.
    LUAFunction* LuaCallback(const std::string& expression)
    {
        // The value passes through a global because Run() gives back only text. The function is
        // then pushed, wrapped from the top of the stack, and the stack is emptied.
        EXPECT_EQ(Run("__callback = " + expression), "");
        lua_getfield(L(), LUA_GLOBALSINDEX, "__callback");
        auto* callback = new LUAFunction(L(), -1);
        lua_settop(L(), 0);
        return callback;
    }

    std::string Log()
    {
        // Entries come oldest first, joined with ", "; with no events the result is an empty
        // string.
        const std::string log = Eval("table.concat(log, ', ')");
        EXPECT_EQ(Run("log = {}"), "");
        return log;
    }

    // A game database of classic lines (id, text, flags).
    void UseClassicLines(std::initializer_list<std::tuple<int32_t, const char*, uint32_t>> lines)
    {
        LanguageDatabase db;
        for (const auto& [id, text, flags] : lines) {
            LanguageResource& line = db.mLanguageResources[id];
            line.SetID(id);
            line.SetText(text);
            line.mFlags.mFlags = flags;
        }
        // The local database only supplies the file, which is then set as the game's database by
        // name. A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile("game.langdb"), &db, GetMetaClassDescription<LanguageDatabase>()));
        SetGameLanguageDatabase("game.langdb");
        ASSERT_NE(GetGameLanguageDatabase().GetObject(), nullptr);
    }

    Ptr<PlaybackController> NewController(float length = 4.0f)
    {
        // The controller is returned without being played. The list's extra reference keeps it
        // alive even if the test drops its own.
        Ptr<PlaybackController> controller(PlaybackController::Create());
        controller->SetLength(length);
        mControllers.push_back(controller);
        return controller;
    }

    Subtitle& NewSubtitle()
    {
        // Each subtitle is allocated on its own, so references handed out earlier stay valid when
        // the vector grows.
        mSubtitles.push_back(std::make_unique<Subtitle>());
        return *mSubtitles.back();
    }

    // A subtitle showing classic line `id` on a new controller.
    Subtitle& Classic(int32_t id, const Ptr<PlaybackController>& controller)
    {
        Subtitle& subtitle = NewSubtitle();
        subtitle.DisplayLanguageResource(controller, Handle<LanguageResource>(String(std::to_string(id) + ".langres")));
        return subtitle;
    }

    // Runs the periodic updates only. Tests that need controller time to pass call
    // PlaybackController::UpdateAll themselves.
    static void Frame() { Periodic::UpdateAll(); }

    std::unique_ptr<LanguageDB> mpDB;
    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<std::unique_ptr<Subtitle>> mSubtitles;
};

} // namespace localization_test
