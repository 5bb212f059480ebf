#pragma once

#include <filesystem>

#include "../idles/MoodIdleTestSupport.h"
#include "acting/style/Style.h"
#include "acting/style/StyleKeys.h"
#include "filesys/DirectoryPosix.h"
#include "scene/modules/AgentModules.h"

namespace style_test {

// The mood idles' stage with an agent "Keeper" that inherits the style
// module's file (as the schema tool writes it), and the guide "Keeper.style"
// in the cache: moods "Calm" (default) and "Happy" with a second group
// "Arms Crossed" (idling on "crossed.anm").
class StyleTest : public mood_idle_test::MoodIdleTest {
protected:
    void SetUp() override
    {
        MoodIdleTest::SetUp();
        AgentModules::CreateAllModuleProps();
        mpModules = new DirectoryPosix;
        mpModules->Init(EnginePath(mDir / "Properties/Modules"), false, 0);
        mFileSys.AddDirectory(mpModules, false);
        AgentModules::InitializeModuleKeys();
        AddAnimation("crossed.anm", 3.0f);
        AddAnimation("breath.anm", 5.0f);
        auto* guide = static_cast<StyleGuide*>(GetMetaClassDescription<StyleGuide>()->New());
        ActingPaletteClass* calm = guide->AddPaletteClass(true);
        calm->mName = "Calm";
        calm->GetDefaultPaletteGroup()->mIdle.SetName("calm.anm");
        mpGuideHappy = guide->AddPaletteClass(false);
        mpGuideHappy->mName = "Happy";
        mpGuideHappy->GetDefaultPaletteGroup()->mIdle.SetName("happy.anm");
        ActingPaletteGroup* crossed = mpGuideHappy->AddPaletteGroup(String("Arms Crossed"));
        crossed->mIdle.SetName("crossed.anm");
        mCrossedId = crossed->miUniqueID;
        Cache().AddObject<StyleGuide>("Keeper.style", guide);
        Scene& scene = NewScene("Keeper.scene");
        mpKeeper = MakeAgent(scene, "Keeper", &NewSceneSet("Keeper", {AgentModules::GetHandle(AgentModules::eStyle)}));
        scene.Initialize();
        mCapture.Clear();
    }

    void TearDown() override
    {
        Style::SetIdleManualControl(false);
        Style::SetIdleUsePersistentBehavior(false);
        mpKeeper = nullptr;
        MoodIdleTest::TearDown();
        mFileSys.RemoveDirectory(mpModules);
        delete mpModules;
    }

    Style* Module() { return Style::GetStyle(*mpKeeper); }
    PropertySet& Keeper() { return *mpKeeper->GetAgentProps().GetObject(); }
    // Sets the key and runs the callbacks it queued.
    template <class T>
    void Set(const char* key, const T& value)
    {
        Keeper().SetKeyValue(Symbol(key), value, true);
        PropertySet::UpdateAllPendingCallbacks();
    }
    void Set(const char* key, const char* value) { Set(key, String(value)); }
    void SetBaseIdle(const char* name)
    {
        AnimOrChore idle;
        idle.SetName(String(name));
        Set("Style Base Idle", idle);
    }
    // The group the keeper's slot plays, by name; "" without a status.
    std::string PlayingGroup(int slot = 1)
    {
        mood_idle_test::Status* current = Current("Keeper", slot);
        if (!current || !current->mpPaletteClass)
            return "";
        ActingPaletteGroup* group = current->mGroupID == -1
                                        ? current->mpPaletteClass->GetDefaultPaletteGroup()
                                        : current->mpPaletteClass->FindPaletteGroupByUID(current->mGroupID);
        return current->mpPaletteClass->mName.c_str() + std::string("/") + (group ? group->mName.c_str() : "?");
    }

    DirectoryPosix* mpModules = nullptr;
    Ptr<Agent> mpKeeper;
    ActingPaletteClass* mpGuideHappy = nullptr;
    int mCrossedId = -1;
};

} // namespace style_test
