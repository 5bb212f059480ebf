#pragma once

// The dialog-choice agent module's schema file, "module_dialog_choice.prop":
// a selectable text ("module_selectable.prop", then "module_text.prop") that
// shows "Dialog Choice". Written by the schema tool only, through the
// replacing write every module file shares.
void CreateDialogChoiceModuleProps();
