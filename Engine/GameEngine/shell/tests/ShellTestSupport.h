#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/platform/PlatformEffects.h"
#include "shell/window/GameWindow.h"
#include "support/ConsoleCapture.h"
#include "support/FakeClock.h"

namespace shell_test {

// The tests' one fake clock (support/FakeClock.h).
using ::FakeClock;

// A platform that counts the calls the shell makes; it is the platform
// object while it lives.
class FakePlatform : public Platform {
public:
    void SetBusy(bool busy) override { ++(busy ? mBusyOn : mBusyOff); }
    void RequestRestart() override { ++mRestarts; }
    bool IsPaused() override { return mbPaused; }

    int mBusyOn = 0;
    int mBusyOff = 0;
    int mRestarts = 0;
    bool mbPaused = false;
};

// A game window with one mouse whose cursor sits at the client origin; it is
// the game-window singleton while it lives. Tests derive from it for the
// window calls they watch.
class StubWindow : public GameWindow {
public:
    int GetMouseCount() override { return 1; }
    void GetCursorPixelPosition(WindowPoint& out, int) override { out = WindowPoint(); }
};

// The libraries up to the shell, installed for a test (their types with them).
using ShellInstall = EngineInstallWithTypes<EngineLibrary::eShell>;

// The platform's outside effects routed to a test's functions for the
// object's lifetime; a null function lets that effect through.
class TestEffects : public PlatformEffects {
public:
    using ExitFunction = void (*)(int code);
    using BoxFunction = void (*)(const char* caption, const char* text, SystemMessageBox::Icon icon);
    using SpawnFunction = bool (*)(const std::vector<std::string>& argv);

    TestEffects(ExitFunction exit, BoxFunction box, SpawnFunction spawn) : mpExit(exit), mpShowBox(box), mpSpawn(spawn)
    {
    }

    void Exit(int code) override { mpExit ? mpExit(code) : PlatformEffects::Exit(code); }
    void ShowBox(const char* caption, const char* text, SystemMessageBox::Icon icon) override
    {
        mpShowBox ? mpShowBox(caption, text, icon) : PlatformEffects::ShowBox(caption, text, icon);
    }
    bool Spawn(const std::vector<std::string>& argv) override
    {
        return mpSpawn ? mpSpawn(argv) : PlatformEffects::Spawn(argv);
    }

    ExitFunction mpExit;
    BoxFunction mpShowBox;
    SpawnFunction mpSpawn;

private:
    ScopedSwap<PlatformEffects> mInstall{this};
};

// A started engine object with an empty preference set named "prefs.prop"
// in its cache, a fresh process frame clock on fake sources, and captured
// console output.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameEngine::GetFrameTimer() = FrameTimer();
        GameEngine::GetFrameTimer().Start();
        mpEngine = std::make_unique<GameEngine>();
        mpPrefs = &NewSet("prefs.prop");
        mpEngine->mhPrefs = mpPrefs->GetHandleObjectInfo();
    }

    void TearDown() override
    {
        PropertySet::UpdateAllPendingCallbacks();
        mpEngine.reset();
    }

    // A new set in the engine's cache under `name`; the cache owns it.
    PropertySet& NewSet(const char* name)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mObjCache.AddObject<PropertySet>(name, set);
        return *set;
    }

    // Moves the fake millisecond counter on and runs one frame.
    bool Frame(uint32_t milliseconds)
    {
        FakeClock::sMilliseconds += milliseconds;
        return GameEngine::Loop();
    }

    ShellInstall mEngineInstall;
    velmora_test::ConsoleCapture mCapture;
    FakeClock mClock;
    std::unique_ptr<GameEngine> mpEngine;
    PropertySet* mpPrefs = nullptr;
};

} // namespace shell_test
