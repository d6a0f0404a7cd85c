/*
 * Builds the path strings for the log folder and for screenshots. The pictures folder is looked up
 * in the environment, then in user-dirs.dirs, and falls back to ~/Pictures. The screenshot
 * functions create nothing, so the caller makes the folder before saving.
 */
#include "platform/app/desktop_paths.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/core/user_dirs.h"

namespace fs = std::filesystem;

namespace sky::app {
namespace {

std::string Home() { return HomeDir(); }

// user-dirs.dirs holds lines like XDG_PICTURES_DIR="$HOME/Bilder"; only
// "$HOME/..." and absolute paths are valid there.
std::string UserDir(const std::string& key) {
  std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
  if (config.empty()) config = Home() + "/.config";
  std::ifstream f(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind(key + "=\"", 0) != 0 || line.back() != '"') continue;
    // Cuts out the text between the quotes: XDG_PICTURES_DIR="$HOME/Bilder" has 31 characters and
    // a 16-character key, so 12 are taken from position 18.
    std::string v = line.substr(key.size() + 2, line.size() - key.size() - 3);
    if (v.rfind("$HOME", 0) == 0) return Home() + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return "";
}

}  // namespace

std::string StateDir() { return XdgGameDir("XDG_STATE_HOME", ".local/state"); }

std::string ScreenshotDir() {
  std::string p = AbsoluteEnv("XDG_PICTURES_DIR");
  if (p.empty()) p = UserDir("XDG_PICTURES_DIR");
  if (p.empty()) p = Home() + "/Pictures";
  return p + "/Skyramp";
}

std::string NewScreenshotPath(const std::string& dir) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
  std::string base = dir + "/skyramp_" + stamp;
  std::string path = base + ".png";
  // The stamp is no finer than a second, so a second shot within it gets _2, a third _3.
  for (int n = 2; fs::exists(path); ++n) path = base + "_" + std::to_string(n) + ".png";
  return path;
}

}  // namespace sky::app
