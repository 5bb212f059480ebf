#pragma once

#include "core/text/String.h"

// The switch of the node-graph dialog system: "Dialog System Version" 2 in
// "dialog_system_info.prop", or the preference, turns it on, and once on it
// stays on. The state is read again at every engine start-up.
enum DlgSystemState : int { eDlgSystemUndetermined = -1, eDlgSystemOff = 1, eDlgSystemOn = 2 };

// Reads the switch file the first time after start-up forgot the answer,
// and only then: a file that appears or changes later counts at the next
// start-up.
bool DlgIsSystem20Enabled();
// Start-up: the next question reads the switch file again.
void DlgForgetSystem20Enabled();
// On is kept for good (and then the engine chooses its language again); off
// is refused once on. Each change is told on "Dlg System".
void DlgEnable20System(bool enable);
int DlgGetSystemState();

// The node type a script names ("choices", "Cancel Choices", any case), or
// kDlgNoNodeType.
constexpr int kDlgNoNodeType = 19;
int DlgGetNodeTypeFromName(const String& keyword);
