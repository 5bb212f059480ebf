#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "Install/EngineInstall.h"
#include "navigation/tests/movers/AgentMotionTestSupport.h"
#include "procedural/idles/IdleGroup.h"
#include "procedural/idles/IdleInstance.h"
#include "procedural/idles/IdleManager.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "propertyset/PropertySet.h"

namespace idles_test {

// Playback and the procedural library (the idle manager) installed, the
// engine's preferences an empty set in the cache, and idle chores of ten
// seconds (no agents) made by name. Frames step the controllers, then sweep.
class IdleTest : public motion_test::AgentMotionTest {
protected:
    void SetUp() override
    {
        AgentMotionTest::SetUp();
        mProcedural.emplace();
        mpPrefs = &NewSet("prefs.prop");
        mpEngine->mhPrefs = mpPrefs->GetHandle();
    }

    void TearDown() override
    {
        if (IdleManager* manager = IdleManager::Get())
            manager->RemoveAllGroups();
        mpEngine->mhPrefs = Handle<PropertySet>();
        AgentMotionTest::TearDown();
        mProcedural.reset();
    }

    // A chore in the cache under the name.
    Handle<Chore> Idle(const char* name, float length = 10.0f)
    {
        if (!Cache().FindObject(name)) {
            auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
            chore->mName = name;
            chore->mLength = length;
            Cache().AddObject<Chore>(String(name), chore);
        }
        return Handle<Chore>(String(name));
    }

    // One frame: every controller advances by `seconds`, then the sweep.
    static void Frame(float seconds = 0.1f)
    {
        PlaybackController::UpdateAll(seconds, seconds);
        IdleManager::Get()->Update();
    }

    // Frames of 0.1 s until `done` holds (at most 30): how many it took.
    template <class Done>
    static int FramesUntil(Done&& done)
    {
        int frames = 0;
        while (!done() && frames < 30) {
            Frame(0.1f);
            ++frames;
        }
        return frames;
    }

    // Slot defaults as the preference writer makes them (base priority -998).
    IdleSlotDefaults& StoreDefaults(int slot, PropertySet* set = nullptr)
    {
        IdleSlotDefaults defaults;
        defaults.mBasePriority = -998;
        (set ? set : mpPrefs)->SetKeyValue(GetIdleSlotKey(slot), defaults, true);
        return *(set ? set : mpPrefs)->GetKeyValuePtr<IdleSlotDefaults>(GetIdleSlotKey(slot), false);
    }

    static bool IsEnded(const PlaybackController& controller)
    {
        return (controller.mFlags & PlaybackController::eDone) != 0 && !controller.IsActive();
    }

    PropertySet* mpPrefs = nullptr;
    std::optional<EngineInstallWithTypes<EngineLibrary::eProcedural, EngineLibrary::eProcedural>> mProcedural;
};

} // namespace idles_test
