// velmora-acting: writes style guides (".style"), actor-to-agent maps
// (".aam") and style-guide override maps (".sgm") from a small text
// description (see Authoring/ActingText.h) through the engine's writers, and
// prints them back as the engine loads them. The output's extension says
// which it is.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "acting/guides/StyleGuide.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/maps/StyleGuideMapper.h"
#include "Authoring/ActingText.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eActing>;

enum class Kind { eNone, eGuide, eActors, eOverrides };

// The extension is what follows the last dot, compared without regard to case: "Hero.STYLE" gives
// eGuide. A path with no dot gives the empty text and so eNone. The whole path is searched, so
// "a.style/out" yields "style/out", which matches nothing.
Kind KindOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const String extension(dot == std::string::npos ? std::string() : path.substr(dot + 1));
    if (extension.IsEqualNoCase("style"))
        return Kind::eGuide;
    if (extension.IsEqualNoCase("aam"))
        return Kind::eActors;
    if (extension.IsEqualNoCase("sgm"))
        return Kind::eOverrides;
    return Kind::eNone;
}

// The kind comes from the output path, not from the description, so renaming the output sends the
// same text to a different parser. Each case pairs a resource type with its own build function,
// and WriteDescribed does the mounting, building and saving.
std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    using tool_support::WriteDescribed;
    switch (KindOf(outPath)) {
    case Kind::eGuide:
        return WriteDescribed<Engine, StyleGuide>(&BuildStyleGuideFromText, descriptionPath, text, outPath);
    case Kind::eActors:
        return WriteDescribed<Engine, ActorAgentMapper>(&BuildActorAgentMapFromText, descriptionPath, text, outPath);
    case Kind::eOverrides:
        return WriteDescribed<Engine, StyleGuideMapper>(&BuildStyleGuideMapFromText, descriptionPath, text, outPath);
    case Kind::eNone: break;
    }
    // Any text returned here counts as failure: DescriptionTool::Run prints it and exits with
    // status 1. No engine has been set up at this point.
    return "\"" + outPath + "\" ends in none of .style, .aam, .sgm";
}

// The values a level sets itself, in a fixed order; what it inherits is not shown.
void PrintOverrides(const char* indent, ActingOverridablePropOwner& owner)
{
    // A level without a set prints nothing, and neither does one whose set holds none of the keys
    // below.
    PropertySet* set = owner.GetOverrides();
    if (!set)
        return;
    std::string line;
    char text[128];
    int number = 0;
    float seconds = 0.0f;
    TRange<float> range;
    EnumeTangentModes mode;
    // The comma operator runs snprintf first and then yields the buffer, so each value is appended
    // before the next one reuses `text`. A priority of 5 adds a tab and "priority 5".
    if (set->GetKeyValue<int>(Symbol("Priority"), number, 0))
        line += (std::snprintf(text, sizeof(text), "\tpriority %d", number), text);
    // The key is both the name looked up and the label printed, so editing it changes both. A fade
    // time of 0.5 adds a tab and "Fade Time 0.5".
    for (const char* key : {"Fade Time", "Pre-Delay", "Post-Delay"})
        if (set->GetKeyValue<float>(Symbol(key), seconds, 0))
            line += (std::snprintf(text, sizeof(text), "\t%s %g", key, double(seconds)), text);
    if (set->GetKeyValue<EnumeTangentModes>(Symbol("Blending"), mode, 0))
        line += (std::snprintf(text, sizeof(text), "\tblending %d", mode.mVal), text);
    for (const char* key : {"Scale Range", "Contribution Range"})
        if (set->GetKeyValue<TRange<float>>(Symbol(key), range, 0))
            line += (std::snprintf(text, sizeof(text), "\t%s %g %g", key, double(range.min), double(range.max)), text);
    if (!line.empty())
        std::printf("%soverrides%s\n", indent, line.c_str());
}

// Walks the guide top down: its classes, then each class's alternate names, groups and palettes,
// then each palette's resources. A level's overrides follow its own line directly, before its
// children. Palettes name their group by id, to be matched against the group lines printed above
// them.
void PrintGuide(StyleGuide& guide)
{
    std::printf("guide\tclasses\t%d\tdefault\t%d\tlookats\t%s\tnext id\t%d\n", guide.GetPaletteClassCount(),
                int(guide.mDefPaletteClassID), guide.mbGeneratesLookAts ? "on" : "off", guide.miNextUniqueID);
    PrintOverrides("", guide);
    for (Ptr<ActingPaletteClass>& paletteClass : guide.mPaletteClassPtrs) {
        std::printf("class\t%d\t%s\tdefault group\t%d\n", paletteClass->miUniqueID, paletteClass->mName.c_str(),
                    int(paletteClass->mDefaultPaletteGroupID));
        PrintOverrides("  ", *paletteClass);
        for (const String& alternate : paletteClass->mAlternateNames)
            std::printf("  alt\t%s\n", alternate.c_str());
        for (Ptr<ActingPaletteGroup>& group : paletteClass->mPaletteGroupPtrs)
            std::printf("  group\t%d\t%s\tidle\t%s\n", group->miUniqueID, group->mName.c_str(),
                        group->mIdle.GetName().c_str());
        for (Ptr<ActingPalette>& palette : paletteClass->mPalettePtrs) {
            std::printf("  palette\t%d\t%s\tgroup\t%d\n", palette->miUniqueID, palette->mName.c_str(),
                        int(palette->mGroupMembershipUID));
            PrintOverrides("    ", *palette);
            for (Ptr<ActingResource>& resource : palette->mResourcePtrs) {
                std::printf("    resource\t%s\n", resource->GetResourceName().c_str());
                PrintOverrides("      ", *resource);
            }
        }
    }
}

// Actor keys are Symbols: their checksums stand for the names.
void PrintActors(ActorAgentMapper& map)
{
    std::printf("actors\t%d\n", map.mActorAgentMap.GetNumKeys(false));
    for (PropertySet::KeyInfo& key : map.mActorAgentMap.mKeyMap) {
        String agent;
        // `agent` is made anew for each key, so a lookup that stores nothing cannot repeat the
        // previous actor's agent.
        map.mActorAgentMap.GetKeyValue<String>(key.mKeyName, agent, 0);
        std::printf("actor\t%016" PRIx64 "\t%s\n", key.mKeyName.mCrc64, agent.c_str());
    }
    for (const String& actor : map.mActionActors)
        std::printf("action\t%s\n", actor.c_str());
}

// Prints the number of pairs, then each pair with the map's key first and the guide that replaces
// it second.
void PrintOverrideMap(StyleGuideMapper& map)
{
    std::printf("overrides\t%d\n", int(map.mStyleGuideMap.size()));
    for (const auto& [guide, replacement] : map.mStyleGuideMap)
        std::printf("override\t%s\t%s\n", guide.GetObjectName().c_str(), replacement.GetObjectName().c_str());
}

// Mounts the file's folder, loads the file by its bare name through a Handle and passes the object
// to `print`. The engine must be declared before the handle: locals are destroyed in reverse
// order, so the handle goes while the cache still exists. A null object becomes an error text, and
// nothing is printed.
template <class T>
std::string PrintLoaded(const std::string& path, const char* what, void (*print)(T&))
{
    Engine engine(path);
    const Handle<T> handle{String(engine.mName.c_str())};
    T* object = handle.GetObject();
    if (!object)
        return "\"" + path + "\" is not a readable " + what;
    print(*object);
    return std::string();
}

// Takes the same kinds as Write, so a new Kind needs a case in both. `what` only fills in the
// error message.
std::string Print(const std::string& path)
{
    switch (KindOf(path)) {
    case Kind::eGuide: return PrintLoaded<StyleGuide>(path, "style guide", &PrintGuide);
    case Kind::eActors: return PrintLoaded<ActorAgentMapper>(path, "actor-to-agent map", &PrintActors);
    case Kind::eOverrides: return PrintLoaded<StyleGuideMapper>(path, "style-guide override map", &PrintOverrideMap);
    case Kind::eNone: break;
    }
    return "\"" + path + "\" ends in none of .style, .aam, .sgm";
}

// The second field is joined after "OUT." and "FILE." in the usage line, giving
// "OUT.style|aam|sgm". It is display text only; KindOf decides what is accepted, so keep the two
// in step.
constexpr tool_support::DescriptionTool kTool{"velmora-acting", "style|aam|sgm", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}
