#pragma once

// The preference chain's resource and file names, and the keys the engine
// names where it uses them rather than in the key table (EnginePrefKeys).
namespace PreferenceNames {

// The cache name of the engine's run-time set; also the name of the user's
// file on disk, which the cache holds as kGamePrefs.
constexpr const char* kPrefs = "prefs.prop";
constexpr const char* kGamePrefs = "game_prefs.prop";
// The user's previous file, kept when the preferences are created afresh.
constexpr const char* kPrefsBackup = "prefs.prop.bak";
// Beside a kPrefs the engine made in place of the player's file (a reset,
// or a file that did not read): until the player's own save replaces it,
// that file is the engine's, and a further reset keeps the backup as it is.
constexpr const char* kPrefsResetMarker = "prefs.prop.reset";
// The area files shipped with the game, found beside kGameWindowPrefs.
constexpr const char* kAreaPattern = "prefs_*";
constexpr const char* kGameWindowPrefs = "prefs_gamewindow.prop";
constexpr const char* kGeneralPrefs = "prefs_general.prop";
constexpr const char* kLanguagePrefs = "prefs_language.prop";
constexpr const char* kToolPrefs = "tool_prefs.prop";

// Keys.
constexpr const char* kWindowed = "Windowed";                                           // bool
constexpr const char* kFullscreenSize = "Fullscreen Size";                              // Vector2
constexpr const char* kProjectName = "Project Name";                                    // String
constexpr const char* kEnableDialogSystem20 = "Enable Dialog System 2.0";               // bool
constexpr const char* kChoicePresentationProperties = "Choice Presentation Properties"; // Handle<PropertySet>
constexpr const char* kDialogDebuggingMode = "Dialog Debugging Mode";                   // bool

} // namespace PreferenceNames
