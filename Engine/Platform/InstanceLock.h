#pragma once

#include <string>

// One running copy per executable file name: an exclusive flock on
// "<name>.lock" in the runtime folder ($XDG_RUNTIME_DIR; without it, a
// folder "velmora-<uid>" of this user's alone in the temporary folder
// ($TMPDIR, else /tmp), so no other user can hold the lock). The kernel drops
// the lock when the process ends, also after a crash or SIGKILL, so a stale
// file never locks the game out. The descriptor stays open for the life of
// the process (and survives restarts inside it).
namespace InstanceLock {

enum class Result {
    eAcquired,      // this process is the one copy
    eHeldElsewhere, // another live process holds it
    eUnavailable,   // the lock file cannot be made; the caller may run anyway
};

// The folder of the lock files (ending with '/'); empty when the private
// folder cannot be had (another user made it, or it lets others in).
std::string LockFolder();
// The lock file's path for an executable file name (no folder part); empty
// without a folder.
std::string PathFor(const std::string& fileName);
// Takes the lock for the name; a second call in the same process that
// already holds it answers eAcquired.
Result Acquire(const std::string& fileName);

} // namespace InstanceLock
