#pragma once

#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

class StyleGuide;

// Which agent plays which actor (".aam"): one key per actor, named by the
// actor's Symbol (so any case names the same key), whose String value is the
// agent's name; and the names of the action actors. The map in use is the one
// the preference "Actor to Agent Map" names, opened anew through the resource
// cache at every lookup, so an edited map counts once it is reloaded. Main
// thread only.
class ActorAgentMapper {
public:
    static constexpr const char* kPreferenceKey = "Actor to Agent Map";

    // Bound by name to the map the preferences name (not loaded here); empty,
    // with a warning, when they name none, and empty when there are none.
    static Handle<ActorAgentMapper> GetMapper();
    // The agent of the actor's own key in the map (its parents' keys are not
    // actors here); empty, with a warning, when there is none.
    static String ActorToAgent(const String& actor);
    static bool IsActor(const String& actor);
    // An entry of the action actors equal to `actor` ignoring case.
    static bool IsActionActor(const String& actor);
    // The map's actor keys; an empty set that never changes when there is no map.
    static PropertySet& GetActorMapProperties();
    // The ".style" file named after an actor the map (or a parent of it) holds,
    // found in the mounted folders ignoring case; empty when there is none. The
    // folders are listed once, by the first call that finds a style file.
    static Handle<StyleGuide> GetActorStyleGuide(Symbol actor);

    // Set-object-name (22): nothing is stored.
    static MetaOpResult MetaOperation_SetObjectName(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "ActorAgentMapper"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    PropertySet mActorAgentMap;
    Set<String> mActionActors;
};
