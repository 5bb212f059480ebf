/*
 * Lets a test script act as the player: its Lua callbacks drive a virtual pad or push key and
 * mouse events into SDL's queue. Lua calls them without an object, so the pad callbacks reach the
 * pad through a static pointer that PlugVirtualPad sets and Shutdown clears. Plugging has to come
 * before Register, which leaves the pad functions out while that pointer is null.
 */
#include "TestDevices.h"

#include <SDL.h>

#include "core/math/Vector2.h"
#include "shell/window/GameWindow.h"

VirtualPad* TestDevices::spPad = nullptr;

namespace {

// Empties the stack first, so the boolean is the callback's only result. Strings got from
// lua_tostring must not be used after this, as their arguments are gone.
int PushResult(lua_State* L, bool done)
{
    lua_settop(L, 0);
    lua_pushboolean(L, done);
    return 1;
}

// SDL answers 1 for a queued event, 0 for a filtered one and a negative number on error; only the
// first counts as done.
bool PushEvent(SDL_Event& event)
{
    return SDL_PushEvent(&event) == 1;
}

} // namespace

bool TestDevices::PlugVirtualPad()
{
    // The run's window never has the keyboard focus, without which SDL
    // drops what pads do.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL counts subsystem starts, so a second call must not start it again: Shutdown quits it
    // just once.
    if (!mbSubsystem)
        mbSubsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!mbSubsystem || !mPad.Plug(PadKind::eXbox))
        return false;
    spPad = &mPad;
    return true;
}

void TestDevices::Shutdown()
{
    // The pad is unplugged while its subsystem still runs, and the pointer is cleared before that.
    spPad = nullptr;
    mPad.Unplug();
    if (mbSubsystem)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    mbSubsystem = false;
}

void TestDevices::Register(lua_State* L)
{
    if (spPad) {
        lua_register(L, "TestPadButton", &PadButton);
        lua_register(L, "TestPadAxis", &PadAxis);
        lua_register(L, "TestPadUnplug", &PadUnplug);
        lua_register(L, "TestPadPlug", &PadPlug);
    }
    lua_register(L, "TestKey", &Key);
    lua_register(L, "TestClick", &Click);
}

int TestDevices::PadButton(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    const bool down = lua_toboolean(L, 2) != 0;
    return PushResult(L, spPad && spPad->SetButton(VirtualPad::ButtonFromName(name), down));
}

int TestDevices::PadAxis(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    // The fraction is cut off (100.9 gives 100), and an argument that is not a number gives 0.
    const int value = int(lua_tonumber(L, 2));
    return PushResult(L, spPad && spPad->SetAxis(VirtualPad::AxisFromName(name), value));
}

int TestDevices::PadUnplug(lua_State* L)
{
    // Read before unplugging, so a second call in a row answers false.
    const bool was = spPad && spPad->IsPlugged();
    if (spPad)
        spPad->Unplug();
    return PushResult(L, was);
}

int TestDevices::PadPlug(lua_State* L)
{
    return PushResult(L, spPad && !spPad->IsPlugged() && spPad->Plug(PadKind::eXbox));
}

int TestDevices::Key(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    const bool down = lua_toboolean(L, 2) != 0;
    const SDL_Keycode key = name ? SDL_GetKeyFromName(name) : SDLK_UNKNOWN;
    if (key == SDLK_UNKNOWN)
        return PushResult(L, false);
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    // Derived from the key through the current keyboard layout, so that both fields name the same
    // key.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return PushResult(L, PushEvent(event));
}

int TestDevices::Click(lua_State* L)
{
    if (!GameWindow::GetInstance())
        return PushResult(L, false);
    // Client pixels as the engine itself turns screen positions into them.
    const WindowPoint pixel =
        GameWindow::NormalizedToClient(Vector2(float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2))));
    const int x = pixel.x;
    const int y = pixel.y;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    bool done = PushEvent(motion);
    for (const bool down : {true, false}) {
        SDL_Event button{};
        button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        button.button.clicks = 1;
        button.button.x = x;
        button.button.y = y;
        // PushEvent stands left of &&, so the release is still sent when the motion or the press
        // was refused.
        done = PushEvent(button) && done;
    }
    return PushResult(L, done);
}
