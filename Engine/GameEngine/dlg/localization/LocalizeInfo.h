#pragma once

#include <cstdint>

#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"

class LocalizationRegistry;

// The tag of a line's text variant, or the variant a lookup asks for: the
// language number in bits 0-7 (0: no known language) and bit 8 + i for the
// localization of index i (0 to 23) of the registry of the database whose
// lines it tags; without that registry the localization bits mean nothing.
// Stored as its one word.
class LocalizeInfo {
public:
    static constexpr uint32_t kLanguageMask = 0xFF;
    static constexpr int kFirstLocalizationBit = 8;

    LocalizeInfo() = default;
    explicit LocalizeInfo(uint32_t word) : mFlags(word) {}
    LocalizeInfo& operator=(uint32_t word)
    {
        mFlags.mFlags = word;
        return *this;
    }
    bool operator==(const LocalizeInfo& other) const { return mFlags.mFlags == other.mFlags.mFlags; }

    uint32_t GetWord() const { return mFlags.mFlags; }
    int GetLanguage() const { return int(mFlags.mFlags & kLanguageMask); }
    // Replaces the language byte and keeps the localizations.
    void SetLanguage(int language);
    // Nothing for an index outside 0 to 23.
    void SetLocalization(int index);
    bool HasLocalization(int index) const;

    // How well this variant's tag fits the requested one: 0 when the
    // languages differ or the variant belongs to a localization that is not
    // requested; otherwise 1 + the number of its localizations, so the most
    // specific variant that fits scores highest.
    int Score(const LocalizeInfo& requested) const;

    // Becomes the active value: the language of the "Game Language"
    // preference and a bit for each enabled localization folder below
    // "Localized\", registering the ones the registry lacks. One that no
    // longer fits (all 24 indices in use) is named in a warning and left out.
    // Recomputed on every call. False when one was left out.
    bool SetFromActiveLocalizations(LocalizationRegistry& registry);

    static const char* GetMetaTypeName() { return "LocalizeInfo"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Flags mFlags;
};
