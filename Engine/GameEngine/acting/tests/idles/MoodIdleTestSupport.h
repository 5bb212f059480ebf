#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acting/guides/StyleGuide.h"
#include "acting/idles/MoodIdleChains.h"
#include "acting/idles/PaletteClassStatus.h"
#include "acting/idles/StyleIdleManualControl.h"
#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/resource/Animation.h"
#include "Install/EngineInstall.h"
#include "propertyset/PropertySet.h"
#include "scene/tests/AgentTestSupport.h"
#include "shell/GameEngine.h"
#include "shell/Periodic.h"

namespace mood_idle_test {

using Status = ActingPaletteClass::PaletteClassStatus;

// Agents "Alice", "Bob" and "Carol" in a scene, playback and the acting run
// time installed over the recorded seams (so the scenes' removal clears the
// statuses for real), engine preferences to set, and a style guide of two
// moods: "Calm" (default; its default group idles on "calm.anm", 2 s long)
// and "Happy" (on "happy.anm", 4 s). A frame is the engine's: the
// controllers, then the periodic objects (statuses and the monitor).
class MoodIdleTest : public scene_test::AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eActing>();
        InstallAnimation();
        InstallActing();
        mpPrefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mhPrefs = Cache().AddObject<PropertySet>("prefs.prop", mpPrefs);
        Scene& scene = NewScene("A.scene");
        for (const char* name : {"Alice", "Bob", "Carol"})
            mAgents.push_back(MakeAgent(scene, name));
        AddAnimation("calm.anm", 2.0f);
        AddAnimation("happy.anm", 4.0f);
        mpCalm = mGuide.AddPaletteClass(true);
        mpCalm->mName = "Calm";
        mpCalm->GetDefaultPaletteGroup()->mIdle.SetName("calm.anm");
        mpHappy = mGuide.AddPaletteClass(false);
        mpHappy->mName = "Happy";
        mpHappy->GetDefaultPaletteGroup()->mIdle.SetName("happy.anm");
        mControllersAtStart = PlaybackController::GetCount();
        mCapture.Clear();
    }

    void TearDown() override
    {
        ClearActingRuntimeState();
        GameEngine::SetGameName("");
        SetStyleIdleManualControl(false);
        mAgents.clear();
        PlaybackController::EndAll();
        AgentTest::TearDown();
        UninstallActing();
        UninstallAnimation();
    }

    // An animation of no values in the cache under `name`.
    Animation* AddAnimation(const char* name, float length)
    {
        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        animation->mLength = length;
        animation->mName = Symbol(name);
        Cache().AddObject<Animation>(String(name), animation);
        return animation;
    }

    static bool Request(int slot, const char* agent, ActingPaletteClass* mood, int group = -1, int owner = -1)
    {
        return ActingPaletteClass::SetActivePaletteClass(slot, String(agent), Handle<StyleGuide>(), mood, group, owner);
    }
    static Status* Current(const char* agent, int slot = 1)
    {
        return ActingPaletteClass::FindCurrentStatus(slot, String(agent));
    }
    // The agent's statuses of slot index 0 to 3, oldest first.
    static std::vector<Status*> ChainOf(const char* agent, int index = 0)
    {
        std::vector<Status*> statuses;
        if (const MoodIdleChains::Chain* chain = MoodIdleChains::Slot(index).Find(String(agent)))
            for (const Ptr<Status>& status : *chain)
                statuses.push_back(status.get());
        return statuses;
    }
    static int StatusCount() { return MoodIdleChains::CountStatuses(); }

    static void Frame(float step = 0.25f)
    {
        PlaybackController::UpdateAll(step, step);
        Periodic::UpdateAll();
    }
    // A new controller's first frame only starts it; a 0.5 s fade then takes
    // two more.
    static void FadeInFully()
    {
        for (int i = 0; i < 3; ++i)
            Frame();
    }

    void SetPref(const char* key, float value) { mpPrefs->SetKeyValue(Symbol(key), value, true); }

    PropertySet& PropsOf(const char* agent) { return *Agent::FindAgent(Symbol(agent))->GetAgentProps().GetObject(); }
    template <class T>
    T KeyOf(const char* agent, const char* key)
    {
        T value{};
        EXPECT_TRUE(PropsOf(agent).GetKeyValue<T>(Symbol(key), value, 1)) << key;
        return value;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    PropertySet* mpPrefs = nullptr;
    std::vector<Ptr<Agent>> mAgents;
    StyleGuide mGuide;
    ActingPaletteClass* mpCalm = nullptr;
    ActingPaletteClass* mpHappy = nullptr;
    int mControllersAtStart = 0;
};

} // namespace mood_idle_test
