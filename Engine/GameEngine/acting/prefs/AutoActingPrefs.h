#pragma once

class PropertySet;

// The auto-acting preferences, "prefs_auto_acting.prop" in the folder
// Properties/Preferences of the data location: a tool writes them; nothing in
// the running game does. "Auto-acted Animation Blending Default" is not among
// them: its readers take eTangentFlat when it is missing.
namespace AutoActingPrefs {

inline constexpr const char* kFileName = "prefs_auto_acting.prop";

// Puts every auto-acting key with its default value into the set.
void AddDefaultKeys(PropertySet& set);

// Writes a set of the defaults over the file through the engine's replacing
// write. A written file ends read-only, as the other schema files the tools
// write do; when the write fails the old file stays whole and keeps its mode.
// False when there is no data location, the folder cannot be made or the
// write failed.
bool Write();

} // namespace AutoActingPrefs
