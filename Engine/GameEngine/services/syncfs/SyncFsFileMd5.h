#pragma once

#include "core/text/String.h"

class FileSys_Directory;

namespace SyncFs {

// The MD5 of a file's content as 32 lower-case hex digits; "" when the file
// does not open. Any thread.
String FileMd5Hex(FileSys_Directory* directory, const String& fileName);

} // namespace SyncFs
