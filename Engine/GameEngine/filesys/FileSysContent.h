#pragma once

#include <cstdint>

// Changes this process made to what the mounted directories hold: a
// directory or child mounted or removed, enabled or disabled, a file
// written, moved or deleted. While the generation reads the same, an answer
// about whether a name exists still holds, so the frame need not ask the
// disk again (a file another process adds is seen once this one next
// changes something).
namespace FileSysContent {

uint64_t GetGeneration();
void NoteChange();

} // namespace FileSysContent
