#pragma once

#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "shell/prefs/PreferenceNames.h"

// How choices are presented: an agent-module property set, whose one parent
// the preference "Choice Presentation Properties" names, declaring the
// per-choice keys.
namespace DlgChoicePresentation {

inline constexpr const char* kModuleFileName = "module_dlg_choice_presentation.prop";
inline constexpr const char* kDisplayTextKey = "Choice Display Text";
inline constexpr const char* kIconKey = "Choice Icon";

// The module set, by name (nothing is loaded).
Handle<PropertySet> GetProps();

// The preference named another set: the module set drops every parent and
// takes that one. Nothing changes when the handle is empty or its set, or the
// module set, cannot be loaded.
void OnPropsChanged(const Handle<PropertySet>& parent);

// The schema tool's step: writes the module file with its two keys at their
// empty values through the engine's replacing write (a failed write leaves
// the old file whole).
void WriteModuleProps();

} // namespace DlgChoicePresentation

// The preference area of the dialogs, "prefs_dlg.prop".
namespace DlgPrefs {

inline constexpr const char* kFileName = "prefs_dlg.prop";
inline constexpr const char* kDebuggingModeKey = PreferenceNames::kDialogDebuggingMode;

// Puts the area's three keys with their defaults into the set.
void AddDefaultKeys(PropertySet& set);

// "Dialog Debugging Mode" as the preference callback last gave it (false
// until it runs); the engine only keeps it.
void SetDebuggingMode(bool on);
bool IsDebuggingMode();

} // namespace DlgPrefs
