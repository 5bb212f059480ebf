#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/ResourceRegistrations.h"
#include "shell/clock/ClockSources.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/window/GameWindow.h"
#include "support/ConsoleCapture.h"

namespace shell_test {

// Clock sources the test moves by hand, installed for the object's lifetime.
// Each new clock starts from zero.
class FakeClock {
public:
    FakeClock()
    {
        sMilliseconds = 0;
        sTimeStamp = 0;
        sPerformanceCounter = 0;
        sFrequency = 1000;
        mPrevious = ClockSources::Install({&Milliseconds, &TimeStamp, &PerformanceCounter, &Frequency});
    }
    ~FakeClock() { ClockSources::Install(mPrevious); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    static inline uint32_t sMilliseconds = 0;
    static inline uint64_t sTimeStamp = 0;
    static inline uint64_t sPerformanceCounter = 0;
    static inline uint64_t sFrequency = 1000;

private:
    static uint32_t Milliseconds() { return sMilliseconds; }
    static uint64_t TimeStamp() { return sTimeStamp; }
    static uint64_t PerformanceCounter() { return sPerformanceCounter; }
    static uint64_t Frequency() { return sFrequency; }

    ClockSources mPrevious{};
};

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

inline void RegisterTypes()
{
    MetaClassDescription::RegisterAll();
    RegisterResourceTypes();
    RegisterPropertySetTypes();
}

// A started engine object with an empty preference set named "prefs.prop"
// in its cache, a fresh process frame clock on fake sources, and captured
// console output.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTypes();
        ObjCacheMgr::sHooks = {};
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

    velmora_test::ConsoleCapture mCapture;
    FakeClock mClock;
    std::unique_ptr<GameEngine> mpEngine;
    PropertySet* mpPrefs = nullptr;
};

} // namespace shell_test
