#pragma once

#include <string_view>

// Script functions that write or delete files take the target from a script,
// and scripts may come from downloaded content. The meta stream already
// writes only into mounted folders (a folder it does not know sends the file
// to the game-data folder); a name that climbs out with ".." is refused
// outright. False when any component (either slash) is "..".
bool IsScriptWritablePath(std::string_view name);
