// velmora-idleprefs: writes the idle slot defaults a game's preferences start
// from (the engine's idle preference writer: the background slot and the ten
// idle slots at base priority -998, each named after its slot) and prints
// such a file back as the engine loads it.
//   velmora-idleprefs write DESCRIPTION OUT.prop
//   velmora-idleprefs print FILE.prop
// The description holds comments only ('#' to the end of a line): the
// writer's content is fixed.
#include <cstdio>
#include <sstream>
#include <string>

#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "procedural/idles/IdlePrefs.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "propertyset/PropertySet.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eProcedural>;

bool OnlyComments(const std::string& text, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start != std::string::npos && line[start] != '#') {
            error = "line " + std::to_string(number) + ": the description holds comments only";
            return false;
        }
    }
    return true;
}

std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    std::string error;
    if (!OnlyComments(text, error))
        return descriptionPath + ": " + error;
    // The writer writes below the game-data folder; the file is then moved
    // to where it was asked for.
    Engine engine(outPath);
    if (!CreateIdlePrefs())
        return "cannot write \"" + outPath + "\"";
    const std::string written = engine.mFolder + "/Properties/Preferences/" + kIdlePrefsFile;
    const std::string wanted = engine.mFolder + "/" + engine.mName;
    if (written != wanted && std::rename(written.c_str(), wanted.c_str()) != 0)
        return "cannot move the written file to \"" + outPath + "\"";
    std::remove((engine.mFolder + "/Properties/Preferences").c_str());
    std::remove((engine.mFolder + "/Properties").c_str());
    return std::string();
}

std::string Print(const std::string& path)
{
    Engine engine(path);
    const Handle<PropertySet> handle{String(engine.mName.c_str())};
    PropertySet* set = handle.GetObject();
    if (!set || set->IsIncomplete())
        return "\"" + path + "\" is not a readable property set of idle slot defaults";
    for (int slot = kIdleFirstSlot; slot <= kIdleLastSlot; ++slot) {
        const IdleSlotDefaults* d = set->GetKeyValuePtr<IdleSlotDefaults>(GetIdleSlotKey(slot), false);
        if (!d)
            continue;
        std::printf("%s: base %d", GetIdleSlotKeyName(slot), int(d->mBasePriority));
        const struct {
            const char* mWord;
            const IdleTransitionSettings* mSettings;
        } transitions[] = {{"in", &d->mTransitionInDefault},
                           {"transition", &d->mTransitionDefault},
                           {"out", &d->mTransitionOutDefault}};
        for (const auto& t : transitions)
            std::printf(", %s %g s style %d", t.mWord, double(t.mSettings->mTransitionTime),
                        int(t.mSettings->mTransitionStyle));
        std::printf("\n");
    }
    return std::string();
}

constexpr tool_support::DescriptionTool kTool = {"velmora-idleprefs", "prop", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}
