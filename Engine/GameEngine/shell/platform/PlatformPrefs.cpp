/*
 * Holds the platform preferences as static values, so they outlast any one platform object. The
 * constructor sets a few defaults through SetPrefDefaults, LoadPrefs then overwrites whatever the
 * property set supplies, and the title and description getters pick a text by the system language
 * at the time of the call.
 */
#include "core/console/ConsoleBase.h"
#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "shell/platform/Platform.h"
#include "shell/seams/RenderSeam.h"

String Platform::sLocalizedPrefs[eLocalizedPrefCount][eLanguageCount];
String Platform::sSaveGameFile;
int Platform::sSaveGameSize = kDefaultSaveGameSize;
bool Platform::sbRequireSignIn = false;
Handle<Z6Texture> Platform::shResetTexture;

namespace {

// Indexed by LocalizedPref, so the order must match that enum. These are the English keys;
// LoadPrefs builds those of the other languages from them.
const char* const kLocalizedKeys[] = {"Save Game Title",   "Save Game Subtitle",   "Save Game Description",
                                      "Global Data Title", "Global Data Subtitle", "Global Data Description"};

// A handle value of the given handle type: copied out (true); a key of another
// type gives an empty handle; an absent key asks the parents, depth first.
bool GetHandleKeyValue(PropertySet& set, Symbol key, MetaClassDescription* handleType, HandleBase& out)
{
    // A key found here settles the search for this set: with the wrong type its parents are not
    // asked.
    if (PropertySet::KeyInfo* local = set.FindLocalKey(key)) {
        MetaClassDescription* type = local->mValue.GetType();
        if (type && local->mValue.GetValue() && type == handleType) {
            out = *static_cast<const HandleBase*>(local->mValue.GetValue());
            return true;
        }
        out.Clear();
        return false;
    }
    // A false from one parent, even one that holds the key with another type, moves on to the next
    // parent.
    for (const Handle<PropertySet>& parent : set.GetParentList())
        if (PropertySet* parentSet = parent.GetObject())
            if (GetHandleKeyValue(*parentSet, key, handleType, out))
                return true;
    return false;
}

} // namespace

void Platform::SetPrefDefaults()
{
    // Only these reset with each platform object; the other entries of the
    // tables keep their values across a restart until the next load.
    sLocalizedPrefs[eSaveGameTitle][eLanguage_English] = "Corvane Games";
    sLocalizedPrefs[eGlobalDataTitle][eLanguage_English] = "Corvane Games";
    // The reset texture is not touched here: it stays until it is released or a load finds
    // another.
    sSaveGameFile = "KRV";
    sSaveGameSize = kDefaultSaveGameSize;
    sbRequireSignIn = false;
}

void Platform::LoadPrefs()
{
    Handle<PropertySet> handle{String(kPrefsFileName)};
    PropertySet* set = handle.GetObject();
    if (!set) {
        ConsolePrintf(0, nullptr, "WARNING - Failed to load %s, using default values\n", kPrefsFileName);
        return;
    }
    for (int language = 0; language < eLanguageCount; ++language) {
        for (int pref = 0; pref < eLocalizedPrefCount; ++pref) {
            String keyText(kLocalizedKeys[pref]);
            // English uses the bare key and the others add their name: "Save Game Title" for
            // language 0, "Save Game Title french" for language 1.
            if (language > 0)
                keyText += " " + GetLanguageName(language);
            // Read into a fresh local and stored only when found, so an absent key leaves the
            // table entry as it was.
            String value;
            if (set->GetKeyValue<String>(Symbol(keyText), value, 1))
                sLocalizedPrefs[pref][language] = value;
        }
    }
    String file;
    if (set->GetKeyValue<String>(Symbol("Save Game File"), file, 1))
        sSaveGameFile = file;
    int size = 0;
    if (set->GetKeyValue<int>(Symbol("Save Game Size"), size, 1))
        sSaveGameSize = size;
    bool signIn = false;
    if (set->GetKeyValue<bool>(Symbol("Require Sign In"), signIn, 1))
        sbRequireSignIn = signIn;
    Handle<Z6Texture> texture;
    // The type to match comes from the render seam.
    if (GetHandleKeyValue(*set, Symbol("Reset Texture"), RenderSeam::Get().GetZ6TextureHandleDescription(), texture))
        shResetTexture = texture;
    ConsolePrintf(3, nullptr, "Loaded %s\n", kPrefsFileName);
}

String Platform::GetLocalizedPref(LocalizedPref pref)
{
    // A virtual call, so the running platform decides the language. An index outside the table is
    // treated as English before it is used.
    int language = GetSystemLanguage();
    if (language < 0 || language >= eLanguageCount)
        language = eLanguage_English;
    const String& entry = sLocalizedPrefs[pref][language];
    // An empty text counts as missing: a German system with no German title gets the English one,
    // which may itself be empty.
    return entry.empty() ? sLocalizedPrefs[pref][eLanguage_English] : entry;
}

String Platform::GetSaveGameTitle()
{
    return GetLocalizedPref(eSaveGameTitle);
}

String Platform::GetSaveGameSubtitle()
{
    return GetLocalizedPref(eSaveGameSubtitle);
}

String Platform::GetSaveGameDescription()
{
    return GetLocalizedPref(eSaveGameDescription);
}

String Platform::GetGlobalDataTitle()
{
    return GetLocalizedPref(eGlobalDataTitle);
}

String Platform::GetGlobalDataSubtitle()
{
    return GetLocalizedPref(eGlobalDataSubtitle);
}

String Platform::GetGlobalDataDescription()
{
    return GetLocalizedPref(eGlobalDataDescription);
}
