#pragma once

// The "dialog" agent module: attaching it does nothing; its schema file
// "module_dialog.prop" names the resource, the dialog and the branch an agent
// talks with.
void CreateDialogModuleProps();
