#pragma once

// Writes "prefs_idle.prop" under "Properties\Preferences\" of the game-data
// location: the defaults of the background slot and the ten idle slots, each
// at base priority -998 and named after its slot. A tool's writer: nothing
// in a run calls it. The write replaces the file whole or leaves the old one
// as it was; false when it did not happen.
bool CreateIdlePrefs();

constexpr const char* kIdlePrefsFile = "prefs_idle.prop";
constexpr const char* kIdlePrefsFolder = "Properties\\Preferences\\";
