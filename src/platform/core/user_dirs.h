// Where the game's files go in the player's home, by the XDG base directory
// convention: worked out here only, so the progress (the store), the log and
// the screenshots can never disagree about which home or which rule.
#pragma once

#include <string>

namespace sky {

// $HOME when it is an absolute path, else the account's home folder from the
// password database, else the working folder (".").
std::string HomeDir();

// The value of the environment variable `name` when it is an absolute path,
// else "": XDG says a relative value is invalid and must be ignored.
std::string AbsoluteEnv(const char* name);

// The game's folder under an XDG base directory: $`var`/skyramp when `var` is
// an absolute path, else HomeDir()/`underHome`/skyramp
// (XdgGameDir("XDG_DATA_HOME", ".local/share") is the progress).
std::string XdgGameDir(const char* var, const char* underHome);

}  // namespace sky
