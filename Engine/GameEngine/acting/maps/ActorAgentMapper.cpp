/*
 * Answers questions about actors from the map that the preferences name. The lookups go through
 * OpenMapper, which asks GetMapper for a handle, loads it and prints a warning on failure, so each
 * caller only has to handle null. Style guides take a second step: the actor must be a key of the
 * map, and then its Symbol is looked up in a table of style files that is built once and kept.
 */
#include "acting/maps/ActorAgentMapper.h"

#include <map>
#include <set>

#include "acting/ActingConsole.h"
#include "acting/guides/StyleGuide.h"
#include "acting/maps/MapPreference.h"
#include "core/console/ConsoleBase.h"
#include "filesys/FileSysBase.h"

namespace {

constexpr int kStyleExtensionLength = 6; // ".style"

// The map in use, or null after the warning naming it.
ActorAgentMapper* OpenMapper()
{
    // The handle is kept in a local because its name is needed for the warning when the object
    // does not load.
    const Handle<ActorAgentMapper> handle = ActorAgentMapper::GetMapper();
    if (ActorAgentMapper* mapper = handle.GetObject())
        return mapper;
    if (ConsoleBase* console = ActingConsole())
        *console << "warning: unable to open actor agent map: " << handle.GetObjectName().c_str() << "\n";
    return nullptr;
}

// Symbol of a style file's name without its extension -> the file's name.
std::map<uint64_t, String>& StyleFiles()
{
    static std::map<uint64_t, String> sFiles;
    // An empty table is the sign that no listing has succeeded yet, so a call made before the file
    // system has a root does no harm and the next one tries again. Once filled, the table is not
    // refreshed.
    if (sFiles.empty() && FileSysBase::GetRoot()) {
        std::set<String> names;
        FileSysBase::GetRoot()->GetFiles(names, "*.style");
        // The length test keeps the subtraction from wrapping below zero. "bob.style" has 9
        // characters, 9 - 6 = 3, so it is filed under the Symbol of "bob".
        for (const String& name : names)
            if (name.size() >= size_t(kStyleExtensionLength))
                sFiles[Symbol(String(name.substr(0, name.size() - kStyleExtensionLength))).mCrc64] = name;
    }
    return sFiles;
}

} // namespace

Handle<ActorAgentMapper> ActorAgentMapper::GetMapper()
{
    const std::optional<String> name =
        MapNameInPreferences(kPreferenceKey, "warning: actor agent map not specified in prefs\n");
    return name ? Handle<ActorAgentMapper>(*name) : Handle<ActorAgentMapper>();
}

String ActorAgentMapper::ActorToAgent(const String& actor)
{
    ActorAgentMapper* mapper = OpenMapper();
    if (!mapper)
        return String();
    const Symbol key(actor);
    // The local test comes first to keep out keys of parent sets. A key that is there but yields
    // no String gives an empty name without the warning below.
    if (mapper->mActorAgentMap.FindLocalKey(key)) {
        String agent;
        return mapper->mActorAgentMap.GetKeyValue<String>(key, agent, 1) ? agent : String();
    }
    if (ConsoleBase* console = ActingConsole()) {
        console->mLevel = 2;
        *console << " warning: unable to find agent for actor: " << actor.c_str() << "\n";
    }
    return String();
}

bool ActorAgentMapper::IsActor(const String& actor)
{
    ActorAgentMapper* mapper = OpenMapper();
    return mapper && mapper->mActorAgentMap.FindLocalKey(Symbol(actor));
}

bool ActorAgentMapper::IsActionActor(const String& actor)
{
    ActorAgentMapper* mapper = OpenMapper();
    if (!mapper)
        return false;
    // The match must ignore case, so the entries are compared one by one.
    for (const String& entry : mapper->mActionActors)
        if (entry.IsEqualNoCase(actor))
            return true;
    return false;
}

PropertySet& ActorAgentMapper::GetActorMapProperties()
{
    if (ActorAgentMapper* mapper = OpenMapper())
        return mapper->mActorAgentMap;
    // Made once and never deleted, so the returned reference stays valid until the process ends.
    static PropertySet* sEmpty = new PropertySet;
    return *sEmpty;
}

Handle<StyleGuide> ActorAgentMapper::GetActorStyleGuide(Symbol actor)
{
    // A zero Symbol is turned away before the map is opened. The search includes parent sets,
    // unlike the one in IsActor.
    if (actor.mCrc64 == 0 || !GetActorMapProperties().ExistKey(actor, true))
        return Handle<StyleGuide>();
    const std::map<uint64_t, String>& files = StyleFiles();
    const auto found = files.find(actor.mCrc64);
    return found == files.end() ? Handle<StyleGuide>() : Handle<StyleGuide>(found->second);
}

MetaOpResult ActorAgentMapper::MetaOperation_SetObjectName(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}
