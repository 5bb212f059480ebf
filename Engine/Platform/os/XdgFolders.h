#pragma once

#include <string>

// The user's base folders as the XDG rules give them. A variable that is unset,
// empty or not absolute is ignored, as the rules say; the fallbacks are the
// home folder's ".local/share" and ".config". Results are POSIX paths ending
// with '/', or empty when no home folder can be found. Nothing is created.
namespace XdgFolders {

// $XDG_DATA_HOME, else $HOME/.local/share/.
std::string DataHome();
// $XDG_CONFIG_HOME, else $HOME/.config/.
std::string ConfigHome();
// $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp/.
std::string RuntimeDir();
// $HOME, else the password database's entry for this user.
std::string Home();

} // namespace XdgFolders
