#pragma once

#include "core/text/String.h"

class FileSys_Directory;

// The file steps of synchronisation over the file system's folders.
namespace SyncFs {

// Moves or copies a file into another folder under a new name; false when
// the target name exists or either folder is not a disk folder.
bool MoveAs(FileSys_Directory* from, const String& name, const String& newName, FileSys_Directory* to);
bool CopyAs(FileSys_Directory* from, const String& name, const String& newName, FileSys_Directory* to);
// Renames `name` over `target` in one step, so the target is either the old
// file or the new one, never missing.
bool ReplaceFile(FileSys_Directory* directory, const String& name, const String& target);
// Deletes the file when the folder holds it, then unloads its cached object.
void DeleteIfExists(FileSys_Directory* directory, const String& name);
// Unloads the cached object of that name when nothing needs it now: loaded,
// not locked, not kept, not used in this frame.
void UncacheObject(const String& name);

} // namespace SyncFs
