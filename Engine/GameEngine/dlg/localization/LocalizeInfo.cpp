/*
 * Packs a language number and a set of localization bits into one word, and ranks one such word
 * against another. The setters and the test share the bit layout, and SetFromActiveLocalizations
 * rebuilds the word from the engine's current settings through them. Bits are given out by the
 * registry passed in, so words are comparable only when they come from the same registry.
 */
#include "dlg/localization/LocalizeInfo.h"

#include <bit>

#include "containers/Map.h"
#include "core/console/ConsoleBase.h"
#include "dlg/localization/LocalizationRegistry.h"
#include "meta/MetaLifecycle.h"
#include "shell/GameEngine.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

bool IsLocalizationIndex(int index)
{
    return index >= 0 && index < LocalizationRegistry::kMaxLocalizations;
}

} // namespace

void LocalizeInfo::SetLanguage(int language)
{
    // Only the low byte of the number is kept: 256 is stored as 0, and -1 as 255.
    mFlags.mFlags = (mFlags.mFlags & ~kLanguageMask) | (uint32_t(language) & kLanguageMask);
}

void LocalizeInfo::SetLocalization(int index)
{
    // The check keeps the shift inside the word: index 23 gives bit 31, and a shift by 32 would be
    // undefined.
    if (IsLocalizationIndex(index))
        mFlags.Set(1u << (kFirstLocalizationBit + index));
}

bool LocalizeInfo::HasLocalization(int index) const
{
    return IsLocalizationIndex(index) && mFlags.Test(1u << (kFirstLocalizationBit + index));
}

int LocalizeInfo::Score(const LocalizeInfo& requested) const
{
    if (GetLanguage() != requested.GetLanguage())
        return 0;
    const uint32_t mine = mFlags.mFlags & ~kLanguageMask;
    const uint32_t wanted = requested.mFlags.mFlags & ~kLanguageMask;
    // A variant with bits 8 and 9 against a request with bit 8 leaves bit 9 over and scores 0.
    // With the two swapped, the variant scores 2, ahead of the 1 of a variant without
    // localizations.
    if ((mine & ~wanted) != 0)
        return 0;
    return 1 + std::popcount(mine);
}

bool LocalizeInfo::SetFromActiveLocalizations(LocalizationRegistry& registry)
{
    mFlags.mFlags = 0;
    bool whole = true;
    LocalizationSeam& names = LocalizationSeam::Get();
    SetLanguage(names.LanguageNameToNumber(names.GetLanguagePreference()));
    // Language folders carry no bit: the language byte says it.
    Map<String, bool> languages, localizations;
    GameEngine::GetLocalizations(languages, localizations);
    for (const auto& [folder, enabled] : localizations) {
        if (!enabled)
            continue;
        String name = folder;
        name.ToLower();
        // Lookup and registration use the same lowered spelling.
        int index = registry.GetIndex(name);
        if (index < 0)
            index = registry.Add(name);
        if (index >= 0) {
            SetLocalization(index);
            continue;
        }
        ConsolePrintf(0, nullptr,
                      "Warning, unable to find registration for localization \"%s\" in the given localization "
                      "registry\n",
                      name.c_str());
        whole = false;
    }
    return whole;
}

MetaClassDescription* LocalizeInfo::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[1];
    static const MetaMemberRow kRows[1] = {
        {"mFlags", MetaMemberOffset(&LocalizeInfo::mFlags), 0, &GetMetaClassDescription<Flags>},
    };
    description->mLifecycle = &MetaLifecycle<LocalizeInfo>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}
