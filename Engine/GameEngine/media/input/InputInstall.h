#pragma once

class LibraryInstall;

// The input room's part of the media library's install: its types, and the
// shell's InputSeam (cursors, the platform mapper) with the cursor module's
// schema row, added to the library's running install.
void RegisterInputTypes();
void InstallInput(LibraryInstall& install);
