#pragma once

// The dialog editor's settings: keys of the engine preferences, each read
// only when the preferences hold it (with the type given), else the
// reader's own default; and the file that lists them with their defaults.
namespace dialog_tool_settings {

inline constexpr const char* kDefaultItemPlaybackMode = "Default Item Playback Mode";
inline constexpr const char* kDefaultBranchPersistBGChore = "Default Branch Background Chore Persist Across Jumps";
inline constexpr const char* kPostfixSoloItems = "Dialog - Postfix Solo Items";
inline constexpr const char* kPostfixTextItems = "Dialog - Postfix Text Items";
inline constexpr const char* kCutPasteWarningOn = "Cut/Paste Between Editors Warning On";
inline constexpr const char* kSuppressPostLocalizationWarning = "Suppress post-localization edit warning";
inline constexpr const char* kFileName = "tool_dialog.prop";

// A new item's playback mode: 0 (sequential looping) without the key.
int DefaultItemPlaybackMode();
// Whether a new branch keeps its background chore across jumps: true
// without the key.
bool DefaultBranchPersistBGChore();
bool PostfixSoloItems();
bool PostfixTextItems();

// Writes "tool_dialog.prop" into "Preferences" of the tool location: the six
// settings with their defaults, in order, through the replacing write, the
// file made writable first and read-only after. False when it could not be
// written; the old file then stays as it was.
bool WriteDefaultDialogToolSettings();

} // namespace dialog_tool_settings
