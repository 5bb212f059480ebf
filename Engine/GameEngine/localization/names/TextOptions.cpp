#include "localization/names/TextOptions.h"

#include "core/text/Symbol.h"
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
    if (!GetStripDirectorsComments())
        return;
    // Comments first, then acting directions, as the dialogs strip them.
    text.RemoveDelimited("[", "]", true);
    text.RemoveDelimited("{", "}", true);
    text.Trim();
}
