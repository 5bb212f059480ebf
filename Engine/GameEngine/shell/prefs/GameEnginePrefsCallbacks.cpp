/*
 * Connects preference keys to the subsystems that act on them. Installing registers one small
 * function per key and subsystem on the loaded preference set; when a key's callback runs, its
 * function passes the value to a seam or to GameEngine. The language database is handed over
 * directly during installation, ahead of the language selection. The closing run of all callbacks
 * comes after registration and the area defaults, so the subsystems start from the values then in
 * force through the same path as later changes.
 */
#include "core/math/Vector2.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "propertyset/PropertySet.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/prefs/PreferenceNames.h"
#include "shell/seams/DlgSeam.h"
#include "shell/seams/LocalizationSeam.h"
#include "shell/seams/RenderSeam.h"

namespace {

using namespace PreferenceNames;

// The callbacks reach the subsystems through their seams when they run, so a
// subsystem installed after the callbacks still hears of every change.
template <GameEngine::AudioLevel kLevel>
void OnAudioLevel(float value)
{
    // A key callback receives only the value, so the level is fixed as a template argument. Each
    // level thus has a function of its own, which also lets Watch tell them apart.
    GameEngine::SetAudioLevel(kLevel, value);
}

void OnScaledFrameBufferEnabled(bool enabled)
{
    RenderSeam::Get().SetScaledFrameBufferEnabled(enabled);
}

void OnScaledFrameBufferFactor(float factor)
{
    RenderSeam::Get().SetScaledFrameBufferFactor(factor);
}

void OnGameLanguageDatabase(const String& name)
{
    LocalizationSeam::Get().SetGameLanguageDatabase(name);
}

void OnGameLanguage(const String& language)
{
    LocalizationSeam::Get().EnableLocalizedDirectory(language);
}

void OnEnableDialogSystem20(bool enable)
{
    DlgSeam::Get().DlgEnable20System(enable);
}

void OnGameLanguageForDialogs(const String& language)
{
    DlgSeam::Get().DlgRefreshAllSharedLanguageDBs(language);
}

void OnChoicePresentationProperties(const Handle<PropertySet>& props)
{
    DlgSeam::Get().OnChoicePresentationPropsChanged(props);
}

void OnDialogDebuggingMode(bool on)
{
    DlgSeam::Get().DlgSetDebuggingMode(on);
}

// In the order of GameEngine::AudioLevel.
constexpr void (*kAudioLevelCallbacks[GameEngine::eAudioLevelCount])(float) = {
    &OnAudioLevel<GameEngine::eVolumeMaster>,  &OnAudioLevel<GameEngine::eVolumeVoice>,
    &OnAudioLevel<GameEngine::eVolumeSound>,   &OnAudioLevel<GameEngine::eVolumeMusic>,
    &OnAudioLevel<GameEngine::eVolumeAmbient>, &OnAudioLevel<GameEngine::eAudioMixMaster>,
    &OnAudioLevel<GameEngine::eAudioMixVoice>, &OnAudioLevel<GameEngine::eAudioMixSound>,
    &OnAudioLevel<GameEngine::eAudioMixMusic>, &OnAudioLevel<GameEngine::eAudioMixAmbient>,
};

// Installing twice must not make a key call its function twice.
template <class Arg>
void Watch(PropertySet& prefs, const Symbol& key, void (*function)(Arg))
{
    // The new object serves first as the probe for an equal callback. If one is found the probe is
    // deleted here; otherwise the set is given it and it must not be deleted here.
    auto* callback = new Function1<Arg>(function);
    if (prefs.HasKeyCallback(key, callback)) {
        delete callback;
        return;
    }
    prefs.AddKeyCallback(key, callback);
}

void WatchEngineKeys(PropertySet& prefs)
{
    // The level number picks both the preference key and the table entry, so a reordered table
    // would send one level's value to another. A level added without an entry would leave a null
    // function pointer at the table's end.
    for (int level = 0; level < GameEngine::eAudioLevelCount; ++level) {
        const auto audioLevel = GameEngine::AudioLevel(level);
        Watch(prefs, GetEnginePrefKey(GameEngine::GetAudioLevelPref(audioLevel)), kAudioLevelCallbacks[level]);
    }
    Watch(prefs, GetEnginePrefKey(ePrefScaledFrameBufferEnabled), &OnScaledFrameBufferEnabled);
    Watch(prefs, GetEnginePrefKey(ePrefScaledFrameBufferFactor), &OnScaledFrameBufferFactor);
    Watch(prefs, GetEnginePrefKey(ePrefLangRespectVolumeContribution), &GameEngine::SetLangRespectVolumeContribution);
    Watch(prefs, GetEnginePrefKey(ePrefGameLanguageDatabase), &OnGameLanguageDatabase);
    Watch(prefs, GetEnginePrefKey(ePrefGameLanguage), &OnGameLanguage);
    Watch(prefs, Symbol(kEnableDialogSystem20), &OnEnableDialogSystem20);
    // The game language key is watched a second time on purpose: the functions differ, so Watch
    // keeps both, and a change reaches localization as well as the dialog system.
    Watch(prefs, GetEnginePrefKey(ePrefGameLanguage), &OnGameLanguageForDialogs);
    Watch(prefs, GetEnginePrefKey(ePrefChoreAgentGroupFilterIncludesNonskeleton),
          &GameEngine::SetChoreFilterIncludesNonskeleton);
    Watch(prefs, GetEnginePrefKey(ePrefOpenLocalizations), &GameEngine::ApplyLocalization);
    Watch(prefs, Symbol(kChoicePresentationProperties), &OnChoicePresentationProperties);
    Watch(prefs, Symbol(kDialogDebuggingMode), &OnDialogDebuggingMode);
}

} // namespace

void GameEngine::InstallPrefsCallbacks(bool /*reset*/)
{
    // Without an engine nothing happens. Without a loaded set, only the steps that use it are
    // skipped; the language selection, cache marking and area defaults still run.
    GameEngine* engine = spEngine;
    if (!engine)
        return;
    PropertySet* prefs = GetLoadedPrefs();
    if (prefs) {
        WatchEngineKeys(*prefs);
        String database;
        if (prefs->GetKeyValue<String>(GetEnginePrefKey(ePrefGameLanguageDatabase), database, 1))
            LocalizationSeam::Get().SetGameLanguageDatabase(database);
    }
    SelectLanguageDatabase();

    // Names the cache does not hold are passed over. SavePreferences looks up the game set in this
    // cache and saves nothing when its record is gone.
    for (const char* name : {kToolPrefs, kGamePrefs})
        if (HandleObjectInfo* record = engine->mObjCache.FindObject(name))
            record->SetNonPurgeable(true);
    // Defaults of the shipped area files; the user's own values still win.
    Handle<PropertySet> gameWindow{String(kGameWindowPrefs)};
    if (PropertySet* set = gameWindow.GetObject())
        set->SetKeyValue<Vector2>(Symbol(kFullscreenSize), Vector2(1024.0f, 768.0f), true);
    Handle<PropertySet> general{String(kGeneralPrefs)};
    if (PropertySet* set = general.GetObject())
        set->SetKeyValue<bool>(GetEnginePrefKey(ePrefEnableSubtitles), false, true);

    if (prefs)
        prefs->CallAllCallbacks(nullptr);
}
