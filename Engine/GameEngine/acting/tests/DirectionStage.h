#pragma once

// The world acting directions are parsed in, for the parser's tests, its
// fuzz target and its benchmark (no test framework here): engine preferences
// naming the two maps, the actor-to-agent map, the keeper's style guides and
// the override map, all made from the acting tool's text descriptions and
// put in the engine's cache by name, and a scene with the agent "Lantern".
#include <cstdio>
#include <memory>
#include <string>

#include "acting/guides/StyleGuide.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/maps/StyleGuideMapper.h"
#include "Authoring/ActingText.h"
#include "meta/GetMetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "shell/GameEngine.h"

namespace acting_test {

// Keeper and Guard act; "Big Boss" is added by hand (the description takes
// one-word names).
inline constexpr const char* kStageActors = R"(actor Keeper keeper_agent
actor Guard guard_01
action Guard
)";

// The keeper's moods; "Bitterly Cold" is added by hand.
inline constexpr const char* kStageKeeperGuide = R"(class Calm
alt Quiet
class Angry
class Sad
class Infuriated
)";

// The keeper's guide for the finale ("finale-grim" names its class).
inline constexpr const char* kStageFinaleGuide = R"(class Grim
)";

// The guard has no guide of its own: the keeper's stands in for it. The key
// is spelled as an actor word names it (upper-cased); the map's keys are
// compared case by case.
inline constexpr const char* kStageOverrides = R"(override GUARD.style keeper.style
)";

class DirectionStage {
public:
    // `extraActors` more actors "Actor0", "Actor1", ... join the map.
    explicit DirectionStage(int extraActors = 0) : mpEngine(std::make_unique<GameEngine>())
    {
        auto* prefs = New<PropertySet>();
        mpEngine->mhPrefs = mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", prefs);
        prefs->SetKeyValue<String>(Symbol(ActorAgentMapper::kPreferenceKey), String("actors.aam"), true);
        prefs->SetKeyValue<String>(Symbol(StyleGuideMapper::kPreferenceKey), String("overrides.sgm"), true);

        auto* actors = Described<ActorAgentMapper>(&BuildActorAgentMapFromText, kStageActors);
        actors->mActorAgentMap.SetKeyValue<String>(Symbol("Big Boss"), String("boss_agent"), true);
        for (int i = 0; i < extraActors; ++i) {
            const std::string name = "Actor" + std::to_string(i);
            actors->mActorAgentMap.SetKeyValue<String>(Symbol(name.c_str()), String(name + "_agent"), true);
        }
        mpEngine->mObjCache.AddObject<ActorAgentMapper>("actors.aam", actors);

        auto* keeper = Described<StyleGuide>(&BuildStyleGuideFromText, kStageKeeperGuide);
        keeper->AddPaletteClass(false)->mName = "Bitterly Cold";
        mpEngine->mObjCache.AddObject<StyleGuide>("keeper.style", keeper);
        mpEngine->mObjCache.AddObject<StyleGuide>("keeper-finale.style",
                                                  Described<StyleGuide>(&BuildStyleGuideFromText, kStageFinaleGuide));
        mpEngine->mObjCache.AddObject<StyleGuideMapper>(
            "overrides.sgm", Described<StyleGuideMapper>(&BuildStyleGuideMapFromText, kStageOverrides));

        mpScene = New<Scene>();
        mpScene->SetName("hall.scene");
        mpEngine->mObjCache.AddObject<Scene>("hall.scene", mpScene);
        mLantern = Agent::Create("Lantern", Ptr<Scene>(mpScene));
    }
    ~DirectionStage()
    {
        Agent::DestroyAgent(mLantern);
        mpEngine.reset();
    }
    DirectionStage(const DirectionStage&) = delete;
    DirectionStage& operator=(const DirectionStage&) = delete;

private:
    template <class T>
    static T* New()
    {
        return static_cast<T*>(GetMetaClassDescription<T>()->New());
    }

    // A new object built from its description; a description that does not
    // build is a fault of this file, said on stderr.
    template <class T>
    static T* Described(bool (*build)(const std::string&, T&, std::string&), const char* text)
    {
        T* object = New<T>();
        std::string error;
        if (!build(text, *object, error))
            std::fprintf(stderr, "DirectionStage: %s\n", error.c_str());
        return object;
    }

    std::unique_ptr<GameEngine> mpEngine;
    Scene* mpScene = nullptr;
    Ptr<Agent> mLantern;
};

} // namespace acting_test
