/*
 * Ties each engine preference to its key text, stored type and default. An EnginePref value is the
 * row number in kEnginePrefKeys, and GetEnginePrefKey uses the same number to find the Symbol
 * built from that row's text. The enum and the table must therefore keep the same order; a row out
 * of place still compiles and gives a preference another one's key.
 */
#pragma once

#include <cstdint>

#include "core/text/Symbol.h"

// The engine's preference keys: one table of key texts with the type stored
// under each key and the default its readers use when no set of the
// preference chain holds it. Keys whose type is eUntyped have no engine reader
// (games and their scripts may still use them). The Symbols are built before
// the engine starts and never change.
enum class EnginePrefType : uint8_t {
    eUntyped,
    eFloat,
    eInt,
    eBool,
    // The table's float cannot hold a default of this type or of eStringSet, so those rows carry
    // 0.0 there even when they are marked as having one.
    eString,
    eStringSet, // Set<String>
};

// The values run from 0 without gaps, which the table relies on. A new key needs its enumerator
// and its row at the same position, before ePrefCount.
enum EnginePref : int {
    ePrefSimulateTouchInput,
    // The order here differs from GameEngine::AudioLevel, so a level cannot be turned into a key
    // by adding an offset: eVolumeVoice is 1, but ePrefVolumeMaster + 1 is ePrefVolumeMusic.
    ePrefVolumeMaster,
    ePrefVolumeMusic,
    ePrefVolumeSound,
    ePrefVolumeVoice,
    ePrefVolumeAmbient,
    ePrefAudioMixMaster,
    ePrefAudioMixMusic,
    ePrefAudioMixSound,
    ePrefAudioMixVoice,
    ePrefAudioMixAmbient,
    ePrefSoundMode,
    ePrefCompressAnimations,
    ePrefEncryptMetaStreams,
    ePrefROMRuntimeLoad,
    ePrefROMErrorDialogResource,
    ePrefROMErrorTitle,
    ePrefROMErrorMessage,
    ePrefROMPackSubdirectory,
    ePrefTimedTextMinSeconds,
    ePrefTimedTextSecondsPerLetter,
    ePrefUserSpaceAsArchive,
    ePrefDisableDevelopmentFolders,
    ePrefUsageOS,
    ePrefUsageCPU,
    ePrefUsageGPU,
    ePrefUsageLaunchCount,
    ePrefUsageShutdownCount,
    ePrefUsageSessionExecutionTime,
    ePrefUsageTotalExecutionTime,
    ePrefChoreAgentGroupFilterIncludesNonskeleton,
    ePrefOpenLocalizations,
    ePrefScreenshotResolution,
    ePrefGameLanguageDatabase,
    ePrefGameLanguage,
    ePrefSystemLanguage,
    ePrefDefaultGameLogicProperties,
    ePrefProjectScript,
    ePrefLUASystemFile,
    ePrefToolScript,
    ePrefEnableSubtitles,
    ePrefScriptRequestSystemResetHardware,
    ePrefUseNewSelectionDialogs,
    ePrefContextMenuTextToFunctionMap,
    ePrefScaledFrameBufferEnabled,
    ePrefScaledFrameBufferFactor,
    ePrefLangRespectVolumeContribution,
    ePrefUserDataInMyDocuments,
    // The number of keys, 48, and not a key: GetEnginePrefKey does no range check, so passing this
    // would read past the Symbols.
    ePrefCount,
};

struct EnginePrefKeyInfo {
    const char* mpText;
    EnginePrefType mType;
    // Tells a default of zero from none: "Usage Total Execution Time" has true and 0.0, "Usage
    // Session Execution Time" false and 0.0.
    bool mbHasDefault;
    // "Chore Agent Group Filter Includes Nonskeleton" has 1.0, which means true. A float holds
    // every whole number exactly only up to 16777216, which bounds the int defaults.
    float mDefault; // float, int and bool keys (a bool as 0 or 1)
};

// The fixed size lets the compiler refuse a surplus row but not a lacking one: the last rows would
// then be zero-filled, with a null mpText that goes into a Symbol when the keys are built.
inline constexpr EnginePrefKeyInfo kEnginePrefKeys[ePrefCount] = {
    {"Simulate Touch Input", EnginePrefType::eUntyped, false, 0.0f},
    {"Volume Master", EnginePrefType::eFloat, true, 1.0f},
    {"Volume Music", EnginePrefType::eFloat, true, 1.0f},
    {"Volume Sound", EnginePrefType::eFloat, true, 1.0f},
    {"Volume Voice", EnginePrefType::eFloat, true, 1.0f},
    {"Volume Ambient", EnginePrefType::eFloat, true, 1.0f},
    {"Audio Mix Master", EnginePrefType::eFloat, true, 1.0f},
    {"Audio Mix Music", EnginePrefType::eFloat, true, 1.0f},
    {"Audio Mix Sound", EnginePrefType::eFloat, true, 1.0f},
    {"Audio Mix Voice", EnginePrefType::eFloat, true, 1.0f},
    {"Audio Mix Ambient", EnginePrefType::eFloat, true, 1.0f},
    {"Sound Mode", EnginePrefType::eUntyped, false, 0.0f},
    {"Compress Animations", EnginePrefType::eUntyped, false, 0.0f},
    {"Encrypt MetaStreams", EnginePrefType::eUntyped, false, 0.0f},
    {"ROM Runtime Load", EnginePrefType::eUntyped, false, 0.0f},
    {"ROM Error Dialog Resource", EnginePrefType::eUntyped, false, 0.0f},
    {"ROM Error Title", EnginePrefType::eUntyped, false, 0.0f},
    {"ROM Error Message", EnginePrefType::eUntyped, false, 0.0f},
    {"ROM Pack Subdirectory", EnginePrefType::eUntyped, false, 0.0f},
    {"Timed Text Min Seconds", EnginePrefType::eFloat, true, 1.0f},
    {"Timed Text Seconds Per Letter", EnginePrefType::eFloat, true, 0.075f},
    {"User space as archive", EnginePrefType::eUntyped, false, 0.0f},
    {"Disable development folders", EnginePrefType::eUntyped, false, 0.0f},
    {"Usage OS", EnginePrefType::eString, false, 0.0f},
    {"Usage CPU", EnginePrefType::eString, false, 0.0f},
    {"Usage GPU", EnginePrefType::eString, false, 0.0f},
    {"Usage Launch Count", EnginePrefType::eInt, true, 0.0f},
    {"Usage Shutdown Count", EnginePrefType::eInt, true, 0.0f},
    {"Usage Session Execution Time", EnginePrefType::eFloat, false, 0.0f},
    {"Usage Total Execution Time", EnginePrefType::eFloat, true, 0.0f},
    {"Chore Agent Group Filter Includes Nonskeleton", EnginePrefType::eBool, true, 1.0f},
    {"Open Localizations", EnginePrefType::eStringSet, true, 0.0f},
    {"Screenshot resolution", EnginePrefType::eUntyped, false, 0.0f},
    {"Game Language Database", EnginePrefType::eString, true, 0.0f},
    {"Game Language", EnginePrefType::eString, true, 0.0f},
    {"System Language", EnginePrefType::eString, false, 0.0f},
    {"Default Game Logic Properties", EnginePrefType::eString, false, 0.0f},
    {"Project Script", EnginePrefType::eString, false, 0.0f},
    {"LUA System File", EnginePrefType::eString, true, 0.0f},
    {"Tool Script", EnginePrefType::eUntyped, false, 0.0f},
    {"Enable Subtitles", EnginePrefType::eBool, true, 0.0f},
    {"Script Request System Reset Hardware", EnginePrefType::eUntyped, false, 0.0f},
    {"Use New Selection Dialogs", EnginePrefType::eUntyped, false, 0.0f},
    {"ContextMenu - Text to Function Map", EnginePrefType::eUntyped, false, 0.0f},
    {"Scaled Frame Buffer Enabled", EnginePrefType::eBool, true, 0.0f},
    {"Scaled Frame Buffer Factor", EnginePrefType::eFloat, true, 1.0f},
    {"Lang Respect Volume Contribution", EnginePrefType::eBool, true, 0.0f},
    {"User data in My Documents", EnginePrefType::eUntyped, false, 0.0f},
};

// The key Symbol of a table entry.
const Symbol& GetEnginePrefKey(EnginePref pref);
