/*
 * Turns text into a style guide, an actor-to-agent map or a style-guide override map. Each builder
 * gives ReadTextStatements a callback that receives a verb and the stream of words after it, and
 * answers false for a line it can't use. The two maps need no memory between lines. A style guide
 * does: GuideBuilder remembers the class, group, palette and override level named last, so the
 * order of lines decides what a statement applies to. Changes go straight into the target, so
 * after a failure it still holds what earlier lines set.
 */
#include "Authoring/ActingText.h"

#include <sstream>

#include "acting/guides/StyleGuide.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/maps/StyleGuideMapper.h"
#include "acting/overrides/ActingOverrideKeys.h"
#include "Authoring/TextNumbers.h"
#include "core/text/TextStatements.h"
#include "propertyset/PropertySet.h"

namespace {

using text_numbers::ParseFloats;
using text_numbers::ParseInteger;

// Exactly `count` words, nothing after them.
bool Words(std::istringstream& words, std::string* out, int count)
{
    // With count 0 the loop is skipped and only the check for leftovers runs, which is how
    // "default" refuses an argument.
    for (int i = 0; i < count; ++i)
        if (!(words >> out[i]))
            return false;
    std::string extra;
    return !(words >> extra);
}

bool OneFloat(std::istringstream& words, float& out)
{
    return ParseFloats(words, &out, 1);
}

bool OneInteger(std::istringstream& words, int& out)
{
    std::string word;
    return Words(words, &word, 1) && ParseInteger(word, out);
}

// Into the level's own set: writing through the chain would change the level
// that holds the key.
bool Range(std::istringstream& words, ActingOverridablePropOwner& owner, Symbol key)
{
    float values[2];
    if (!ParseFloats(words, values, 2))
        return false;
    owner.EnsureOverrides().SetKeyValue<TRange<float>>(key, TRange<float>{values[0], values[1]}, true);
    return true;
}

// The overrides of one level.
bool Override(const std::string& verb, std::istringstream& words, ActingOverridablePropOwner& owner)
{
    float seconds = 0.0f;
    int number = 0;
    // A bad number doesn't return here: the verb then matches no later test, set stays null and
    // the result is false.
    if (verb == "priority" && OneInteger(words, number)) {
        owner.SetPriority(number);
        return true;
    }
    if (verb == "blending" && OneInteger(words, number)) {
        EnumeTangentModes mode;
        mode.mVal = number;
        owner.SetBlending(mode);
        return true;
    }
    if (verb == "scale")
        return Range(words, owner, ActingOverrideKeys::kScaleRange);
    if (verb == "contribution")
        return Range(words, owner, ActingOverrideKeys::kContributionRange);
    // Three verbs share one parse by choosing the setter first. Any other verb leaves set null, so
    // this is where unknown style-guide verbs are refused.
    void (ActingOverridablePropOwner::*set)(float) = verb == "fade"        ? &ActingOverridablePropOwner::SetFadeTime
                                                     : verb == "predelay"  ? &ActingOverridablePropOwner::SetPreDelay
                                                     : verb == "postdelay" ? &ActingOverridablePropOwner::SetPostDelay
                                                                           : nullptr;
    if (!set || !OneFloat(words, seconds))
        return false;
    (owner.*set)(seconds);
    return true;
}

class GuideBuilder {
public:
    explicit GuideBuilder(StyleGuide& guide) : mGuide(guide), mpLevel(&guide) {}

    bool Statement(const std::string& verb, std::istringstream& words)
    {
        std::string word[2];
        if (verb == "lookats") {
            if (!Words(words, word, 1) || (word[0] != "on" && word[0] != "off"))
                return false;
            mGuide.mbGeneratesLookAts = word[0] == "on";
            return true;
        }
        if (verb == "class") {
            if (!Words(words, word, 1) || !(mpClass = mGuide.AddPaletteClass(true)))
                return false;
            mpClass->mName = word[0].c_str();
            // The group and palette belong to the previous class. Kept, they would make a
            // following "idle" or "resource" edit that class instead of the new one.
            mpGroup = nullptr;
            mpPalette = nullptr;
            mpLevel = mpClass;
            return true;
        }
        // Guarantees a class for the branches below. A "group" or "palette" line before the first
        // class ends in Override, which doesn't know the verb and fails.
        if (!mpClass)
            return Override(verb, words, *mpLevel);
        if (verb == "default")
            return Words(words, word, 0) && mGuide.SetDefaultPaletteClass(mpClass->miUniqueID);
        if (verb == "alt")
            return Words(words, word, 1) && mpClass->mAlternateNames.Add(String(word[0].c_str()));
        if (verb == "group") {
            // Group names are unique within a class because palettes find their group by name: a
            // second "group calm" in one class fails, while another class may have its own.
            if (!Words(words, word, 1) || mpClass->FindPaletteGroup(word[0].c_str()))
                return false;
            return (mpGroup = mpClass->AddPaletteGroup(word[0].c_str())) != nullptr;
        }
        if (verb == "idle") {
            ActingPaletteGroup* group = mpGroup ? mpGroup : mpClass->GetDefaultPaletteGroup();
            if (!group || !Words(words, word, 1))
                return false;
            group->mIdle.SetName(word[0].c_str());
            return true;
        }
        if (verb == "palette")
            return AddPalette(words);
        if (verb == "resource") {
            // Overrides that follow go to the resource, so a palette's own must come before its
            // first resource: with "palette talk", "fade 0.2", "resource wave", "fade 0.5" the
            // palette gets 0.2 and the resource 0.5.
            ActingResource* resource =
                mpPalette && Words(words, word, 1) ? mpPalette->AddResource(word[0].c_str()) : nullptr;
            mpLevel = resource ? static_cast<ActingOverridablePropOwner*>(resource) : mpLevel;
            return resource != nullptr;
        }
        return Override(verb, words, *mpLevel);
    }

private:
    bool AddPalette(std::istringstream& words)
    {
        std::string name;
        std::string group;
        std::string extra;
        // The third word is tried only when a group was read, so one or two words pass and three
        // fail.
        if (!(words >> name) || (words >> group && words >> extra))
            return false;
        // A preceding "group" line doesn't place the palette; without a group word it goes to the
        // default group. An unknown group gives null and stops before a palette is added.
        ActingPaletteGroup* member =
            group.empty() ? mpClass->GetDefaultPaletteGroup() : mpClass->FindPaletteGroup(group.c_str());
        if (!member || !(mpPalette = mpClass->AddPalette()))
            return false;
        mpPalette->mName = name.c_str();
        mpPalette->mGroupMembershipUID = member->miUniqueID;
        mpLevel = mpPalette;
        return true;
    }

    StyleGuide& mGuide;
    ActingPaletteClass* mpClass = nullptr;
    ActingPaletteGroup* mpGroup = nullptr;
    ActingPalette* mpPalette = nullptr;
    ActingOverridablePropOwner* mpLevel;
};

} // namespace

bool BuildStyleGuideFromText(const std::string& text, StyleGuide& guide, std::string& error)
{
    // The tools have no preferences: a described guide starts from the
    // built-in defaults.
    guide.SeedOverrides(nullptr);
    GuideBuilder builder(guide);
    return ReadTextStatements(
        text, [&](const std::string& verb, std::istringstream& words) { return builder.Statement(verb, words); },
        error);
}

bool BuildActorAgentMapFromText(const std::string& text, ActorAgentMapper& map, std::string& error)
{
    return ReadTextStatements(
        text,
        [&](const std::string& verb, std::istringstream& words) {
            std::string word[2];
            // The verb is tested first because Words consumes the stream; the other order would
            // leave nothing for "action" to read.
            if (verb == "actor" && Words(words, word, 2)) {
                map.mActorAgentMap.SetKeyValue<String>(Symbol(String(word[0].c_str())), String(word[1].c_str()), true);
                return true;
            }
            if (verb == "action" && Words(words, word, 1)) {
                map.mActionActors.insert(String(word[0].c_str()));
                return true;
            }
            return false;
        },
        error);
}

bool BuildStyleGuideMapFromText(const std::string& text, StyleGuideMapper& map, std::string& error)
{
    return ReadTextStatements(
        text,
        [&](const std::string& verb, std::istringstream& words) {
            std::string word[2];
            if (verb != "override" || !Words(words, word, 2))
                return false;
            // Assigning through the index lets a later line for the same guide replace the earlier
            // one.
            map.mStyleGuideMap[Handle<StyleGuide>(String(word[0].c_str()))] =
                Handle<StyleGuide>(String(word[1].c_str()));
            return true;
        },
        error);
}
