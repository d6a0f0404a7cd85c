/*
 * Builds per-user folder paths as text from the environment, treating unset, empty and relative
 * variables alike; no folder is created or checked here.
 */
#include "platform/core/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace sky {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir && pw->pw_dir[0] ? pw->pw_dir : ".";
}

std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? v : "";
}

std::string XdgGameDir(const char* var, const char* underHome) {
  std::string base = AbsoluteEnv(var);
  // With `var` unset and HOME=/h, ".local/share" ends up as /h/.local/share/skyramp.
  if (base.empty()) base = HomeDir() + "/" + underHome;
  return base + "/skyramp";
}

}  // namespace sky
