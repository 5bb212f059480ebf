#pragma once

#include <string>
#include <vector>

// Starts a program found on PATH with exactly the given arguments: no shell
// reads them, so no character in them has a meaning of its own. The child is
// reaped in the background when it ends; the caller does not wait for it.
namespace ProcessSpawn {

// argv[0] is the program name. False when argv is empty or the program could
// not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

} // namespace ProcessSpawn
