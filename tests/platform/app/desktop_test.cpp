// The desktop conventions: where the log and screenshots go, and how the log
// keeps the last runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/app/desktop_paths.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace sky::app {
namespace {

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string Read(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skyramp-desktop-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "home/.config");
  }
  void TearDown() override {
    log::OpenFile("");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(DesktopTest, StateAndPicturesFollowTheXdgConventions) {
  std::string home = (dir_ / "home").string();
  EnvVar h("HOME", home);
  EnvVar c("XDG_CONFIG_HOME", std::nullopt);
  {
    std::ofstream(dir_ / "home/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                          << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  }
  const struct {
    const char* name;
    std::optional<std::string> state, pictures;
    std::string wantState, wantShots;
  } cases[] = {
      {"user dirs file", std::nullopt, std::nullopt, home + "/.local/state/skyramp", home + "/Bilder/Skyramp"},
      {"environment wins", "/var/st", "/pics", "/var/st/skyramp", "/pics/Skyramp"},
      // XDG: relative values are invalid and ignored.
      {"relative ignored", "rel/st", "rel/pics", home + "/.local/state/skyramp", home + "/Bilder/Skyramp"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EnvVar s("XDG_STATE_HOME", k.state);
    EnvVar p("XDG_PICTURES_DIR", k.pictures);
    EXPECT_EQ(StateDir(), k.wantState);
    EXPECT_EQ(ScreenshotDir(), k.wantShots);
  }
  fs::remove(dir_ / "home/.config/user-dirs.dirs");
  EnvVar p("XDG_PICTURES_DIR", std::nullopt);
  EXPECT_EQ(ScreenshotDir(), home + "/Pictures/Skyramp");

  // Two shots in the same second get two files.
  std::string shots = (dir_ / "shots").string();
  fs::create_directories(shots);
  std::string first = NewScreenshotPath(shots);
  std::ofstream(first) << "x";
  std::string second = NewScreenshotPath(shots);
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(second).parent_path(), fs::path(shots));
  EXPECT_EQ(fs::path(second).extension(), ".png");
}

TEST_F(DesktopTest, LogFileKeepsTheLastRunsAndStopsAtItsCap) {
  fs::path file = dir_ / "state/skyramp/skyramp.log";  // the folders do not exist yet
  log::SetEcho(false);
  for (int run = 1; run <= 5; ++run) {
    ASSERT_TRUE(log::OpenFile(file.string(), 3));
    log::Info("run ", run);
    log::Debug("not shown, not kept");
  }
  log::OpenFile("");
  EXPECT_EQ(Read(file), "run 5\n");
  EXPECT_EQ(Read(file.string() + ".1"), "run 4\n");
  EXPECT_EQ(Read(file.string() + ".3"), "run 2\n");
  EXPECT_FALSE(fs::exists(file.string() + ".4"));  // the oldest went

  // A line repeated every frame fills the file up to its cap, not the disk.
  ASSERT_TRUE(log::OpenFile(file.string(), 3));
  std::string line(1000, 'x');
  for (int i = 0; i < 6000; ++i) log::Warn(line);
  log::OpenFile("");
  log::SetEcho(true);
  EXPECT_LE(static_cast<long>(fs::file_size(file)), log::kMaxFileBytes + 2000);
  EXPECT_NE(Read(file).find("(log full; later lines are not kept)"), std::string::npos);

  // A folder that cannot be made: no file, and the game goes on.
  EXPECT_FALSE(log::OpenFile("/proc/skyramp/skyramp.log"));
  log::Info("still fine");
}

}  // namespace
}  // namespace sky::app
