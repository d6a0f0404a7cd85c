// Where the game keeps its files on a Linux desktop, by the XDG base
// directory and user directory conventions (the rule itself is in
// platform/core/user_dirs.h). Progress stays where PrefsStore puts it
// ($XDG_DATA_HOME/skyramp); these are the others.
#pragma once

#include <string>

namespace sky::app {

// $XDG_STATE_HOME/skyramp, else ~/.local/state/skyramp: the log.
std::string StateDir();
// The desktop's pictures folder ($XDG_PICTURES_DIR, as the environment or
// user-dirs.dirs gives it, else ~/Pictures) with a "Skyramp" folder in it.
std::string ScreenshotDir();
// A new file name in `dir` for a screenshot taken now, never an existing one.
std::string NewScreenshotPath(const std::string& dir);

}  // namespace sky::app
