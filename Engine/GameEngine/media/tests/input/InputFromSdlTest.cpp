#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "media/tests/input/InputDispatchTestSupport.h"
#include "resource/Handle.h"
#include "shell/window/GameWindow_SDL.h"

namespace {

using testing::ElementsAre;

// The mapper velmora-imap writes from media/fuzz/seeds/keys.txt (its tool
// test checks that it still writes these bytes).
const char* const kKeysFixture = VELMORA_SOURCE_DIR "/Engine/GameEngine/media/tests/input/data/Keys.imap";

// The game window on SDL's dummy driver, its play mode queuing what SDL reports.
class InputFromSdlTest : public input_test::InputDispatchTestBase {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        InputDispatchTestBase::SetUp();
        mpWindow = std::make_unique<GameWindow_SDL>();
        ASSERT_NE(mpWindow->GetHWND(), nullptr);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        InputMapper::DeactivateAll();
        if (mpWindow)
            mpWindow.release()->Destroy();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        InputDispatchTestBase::TearDown();
    }

    void PushKey(bool down, SDL_Scancode scancode, SDL_Keycode key)
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(mpWindow->GetHWND()));
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    std::unique_ptr<GameWindow_SDL> mpWindow;
};

TEST_F(InputFromSdlTest, AMapperMadeByTheToolCallsItsFunctionForAKeyTheShellQueued)
{
    std::filesystem::copy_file(kKeysFixture, mDir.path() + "/Keys.imap");
    Handle<InputMapper> keys(String("Keys.imap"));
    InputMapper* mapper = keys.GetObject();
    ASSERT_NE(mapper, nullptr);
    ASSERT_EQ(mapper->mMappedEvents.GetSize(), 6);
    Run("function OnEscape(e)\n"
        "  local n = 0\n"
        "  for _ in pairs(e) do n = n + 1 end\n"
        "  Note(e.code, e.type, e.x, e.y, e.controller, e.agent, '[' .. e.agentName .. ']', n)\n"
        "end");
    mapper->SetActive(true);
    PushKey(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    PushKey(false, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    GameWindow::PumpMessages();
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 2);
    InputMapper::DispatchEvents();
    // The release only; the press maps to no function. Controller 0 is the
    // mapping's override; no agent, so no "agent" key.
    EXPECT_THAT(TakeLog(), ElementsAre("27 1 0 0 0 nil [] 6"));
}

} // namespace
