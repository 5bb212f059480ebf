/*
 * Reads one boolean preference and strips bracketed text from a line accordingly. Both functions
 * use the same key, built once at first use, but start from opposite defaults.
 */
#include "localization/names/TextOptions.h"

#include "core/text/Symbol.h"
#include "dlg/text/LineText.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

namespace {

const Symbol& StripDirectorsCommentsKey()
{
    static const Symbol key("Strip director's comments");
    return key;
}

} // namespace

bool GetStripDirectorsComments()
{
    bool strip = false;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<bool>(StripDirectorsCommentsKey(), strip, 1);
    return strip;
}

void ApplyDirectorsCommentsOption(String& text)
{
    // Starts true, so a missing preference strips here while GetStripDirectorsComments reports
    // false.
    bool strip = true;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<bool>(StripDirectorsCommentsKey(), strip, 1);
    // Comments first, then acting directions, as the dialogs strip them.
    if (strip)
        dialog_text::StripBracketedText(text);
}
