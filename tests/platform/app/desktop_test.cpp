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

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/app/app.h"
#include "platform/app/desktop_paths.h"
#include "platform/app/services.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/store/prefs_store.h"

namespace fs = std::filesystem;

namespace sky::app {
namespace {

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class EnvVar {
 public:
  // The old value is copied into a string before the change, because the pointer from getenv may
  // not survive a setenv. An empty string sets the variable to empty; only nullopt removes it.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // Guards for the same name may be nested: they are destroyed in reverse order, so each puts back
  // what it found.
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
  const char* name_;
  // Stays empty if the variable was not set, and the destructor then removes it again instead of
  // leaving it set to an empty text.
  std::optional<std::string> old_;
};

// A file that cannot be opened reads as an empty string, so a comparison with the expected text
// fails without a separate check.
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
    // The empty path closes the log, so nothing still writes into the folder when it is removed.
    // This also covers a test that stopped early at an ASSERT.
    log::OpenFile("");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(DesktopTest, StateAndPicturesFollowTheXdgConventions) {
  std::string home = (dir_ / "home").string();
  EnvVar h("HOME", home);
  // Without this a tester's own configuration folder could be searched instead of the one under
  // the test's home.
  EnvVar c("XDG_CONFIG_HOME", std::nullopt);
  {
    // $HOME is written as plain text and the lookup has to expand it, hence the expected home +
    // "/Bilder". The temporary stream closes the file at the end of the statement, before anything
    // reads it.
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
    // With nullopt the guards unset the variables, so the tester's own environment cannot decide a
    // case.
    EnvVar s("XDG_STATE_HOME", k.state);
    EnvVar p("XDG_PICTURES_DIR", k.pictures);
    EXPECT_EQ(StateDir(), k.wantState);
    EXPECT_EQ(ScreenshotDir(), k.wantShots);
  }
  // The progress, the log and the pictures agree on the home folder, an
  // unusable (relative) $HOME included.
  for (std::optional<std::string> h2 : {std::optional<std::string>(home), std::optional<std::string>("relative/home")}) {
    SCOPED_TRACE(h2.value_or("(unset)"));
    // Hides the outer HOME for one pass; the test's home is back in place once the loop ends.
    EnvVar hh("HOME", h2);
    EnvVar d("XDG_DATA_HOME", std::nullopt);
    EnvVar s("XDG_STATE_HOME", std::nullopt);
    std::string state = StateDir();
    // Cuts the known ending off the state folder to find the home that was used:
    // "/a/.local/state/skyramp" leaves "/a". The next check proves that the part cut off really
    // was that ending.
    std::string base = state.substr(0, state.size() - std::string("/.local/state/skyramp").size());
    EXPECT_EQ(base + "/.local/state/skyramp", state);
    EXPECT_EQ(PrefsStore::DefaultDataDir(), base + "/.local/share/skyramp");
    // Which folder replaces a relative home is left open, but it has to be an absolute one.
    EXPECT_EQ(base[0], '/');
  }
  fs::remove(dir_ / "home/.config/user-dirs.dirs");
  EnvVar p("XDG_PICTURES_DIR", std::nullopt);
  // With neither the variable nor the user dirs file, the folder falls back to Pictures under the
  // home folder.
  EXPECT_EQ(ScreenshotDir(), home + "/Pictures/Skyramp");

  // Two shots in the same second get two files.
  std::string shots = (dir_ / "shots").string();
  fs::create_directories(shots);
  std::string first = NewScreenshotPath(shots);
  // The file is created before the second call, so the first name is really taken by then.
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
    // Each open moves the earlier logs one number up and keeps three of them. After five runs the
    // file holds run 5, .1 to .3 hold runs 4 to 2, and run 1 is gone.
    ASSERT_TRUE(log::OpenFile(file.string(), 3));
    log::Info("run ", run);
    log::Debug("not shown, not kept");
  }
  // Closed first, so that the complete text is on disk when it is read.
  log::OpenFile("");
  EXPECT_EQ(Read(file), "run 5\n");
  EXPECT_EQ(Read(file.string() + ".1"), "run 4\n");
  EXPECT_EQ(Read(file.string() + ".3"), "run 2\n");
  EXPECT_FALSE(fs::exists(file.string() + ".4"));  // the oldest went

  // A line repeated every frame fills the file up to its cap, not the disk.
  ASSERT_TRUE(log::OpenFile(file.string(), 3));
  std::string line(1000, 'x');
  // About 6 MB in all, meant to run well past the cap. The size check below allows 2000 bytes
  // more, room for one last line and the closing note.
  for (int i = 0; i < 6000; ++i) log::Warn(line);
  log::OpenFile("");
  log::SetEcho(true);
  EXPECT_LE(static_cast<long>(fs::file_size(file)), log::kMaxFileBytes + 2000);
  EXPECT_NE(Read(file).find("(log full; later lines are not kept)"), std::string::npos);

  // A folder that cannot be made: no file, and the game goes on.
  EXPECT_FALSE(log::OpenFile("/proc/skyramp/skyramp.log"));
  // No log file is open at this point; the call just has to return.
  log::Info("still fine");
}

// Queues one event for the next engine frame to handle. The window and key parts of an SDL_Event
// share the same memory, so only the part that belongs to the type is filled in. SDL copies the
// event, so the local one may go out of scope.
void Push(Uint32 type, Uint8 windowEvent = 0, SDL_Scancode key = SDL_SCANCODE_UNKNOWN, Uint16 mod = 0,
          int w = 0, int h = 0) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  if (type == SDL_WINDOWEVENT) {
    e.window.event = windowEvent;
    e.window.data1 = w;
    e.window.data2 = h;
  } else {
    e.key.keysym.scancode = key;
    e.key.keysym.mod = mod;
    e.key.state = SDL_PRESSED;
  }
  SDL_PushEvent(&e);
}

TEST_F(DesktopTest, WindowKeysFocusVisibilityAndTheRememberedWindow) {
  EnvVar v("SDL_VIDEODRIVER", "offscreen");
  EnvVar st("XDG_STATE_HOME", (dir_ / "state").string());
  std::string data = (dir_ / "data").string();
  // The store is opened before the services start and stays open until they are gone, so the
  // window they leave behind can be read from it afterwards.
  PrefsStore::Open(data);
  {
    // Declared before the services, so it is destroyed after them.
    Engine engine;
    Services services;
    Options o;
    o.width = 800;
    o.height = 450;
    std::string err;
    ASSERT_TRUE(services.Start(engine, o, err)) << err;
    ASSERT_FALSE(Screen::fullScreen());
    // The rows build on each other: each starts in the mode the row before left. Enter alone comes
    // while the screen is full, and must leave it so.
    const struct {
      const char* what;
      SDL_Scancode key;
      Uint16 mod;
      bool fullScreen;
    } keys[] = {
        {"F11", SDL_SCANCODE_F11, 0, true},
        {"F11 again", SDL_SCANCODE_F11, 0, false},
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, true},
        {"Enter alone", SDL_SCANCODE_RETURN, 0, true},
        {"Alt+Enter again", SDL_SCANCODE_RETURN, KMOD_RALT, false},
    };
    for (const auto& k : keys) {
      SCOPED_TRACE(k.what);
      Push(SDL_KEYDOWN, 0, k.key, k.mod);
      engine.Frame(1.0f / 60);
      EXPECT_EQ(Screen::fullScreen(), k.fullScreen);
    }

    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(Application::isFocused());
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(Application::isFocused());

    ASSERT_NE(AudioService::current(), nullptr);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(AudioService::current()->quiet());
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(AudioService::current()->quiet());

    // F12 puts a picture in the desktop's pictures folder.
    {
      EnvVar pics("XDG_PICTURES_DIR", (dir_ / "pics").string());
      Push(SDL_KEYDOWN, 0, SDL_SCANCODE_F12);
      // The picture has to be on disk when this one frame returns, as the folder is checked right
      // after it.
      engine.Frame(1.0f / 60);
      ASSERT_TRUE(fs::is_directory(dir_ / "pics/Skyramp"));
      auto shot = fs::directory_iterator(dir_ / "pics/Skyramp");
      ASSERT_NE(shot, fs::directory_iterator());
      EXPECT_EQ(shot->path().extension(), ".png");
      EXPECT_GT(fs::file_size(shot->path()), 100u);
    }

    // The player drags the window to 900x600 and quits in full screen.
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_SCANCODE_UNKNOWN, 0, 900, 600);
    // The new size arrives while the game is still in a window. Going to full screen next must not
    // replace it, so 900x600 is what the store holds below.
    engine.Frame(1.0f / 60);
    Push(SDL_KEYDOWN, 0, SDL_SCANCODE_F11);
    engine.Frame(1.0f / 60);
    ASSERT_TRUE(Screen::fullScreen());
  }
  EXPECT_EQ(PrefsStore::GetInt(kWindowWidthKey), 900);
  EXPECT_EQ(PrefsStore::GetInt(kWindowHeightKey), 600);
  EXPECT_EQ(PrefsStore::GetInt(kWindowFullScreenKey), 1);
  // Closed before Run is given the same data folder.
  PrefsStore::Close();

  // The next start opens it so, unless the command line says otherwise. The
  // screen settings belong to the run's engine: read them as it starts.
  Screen::SetResolution(1280, 720, false);
  // There is no --size here, so the remembered window applies. At 20 frames a second, 0.05 seconds
  // is a single frame.
  std::vector<std::string> args = {"skyramp", "--data", data, "--seconds", "0.05", "--fps", "20"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Resolution opened;
  bool openedFullScreen = false;
  sky::app::GameHooks hooks;
  // Both runs below share this hook, and the second overwrites what the first recorded.
  hooks.beforeStart = [&](Engine&, const sky::app::Options&) {
    opened = {Screen::width(), Screen::height()};
    openedFullScreen = Screen::fullScreen();
  };
  ASSERT_EQ(sky::app::Run(static_cast<int>(argv.size()), argv.data(), hooks), 0);
  EXPECT_TRUE(openedFullScreen);
  EXPECT_TRUE(fs::exists(dir_ / "state/skyramp/skyramp.log"));  // a player's run keeps its log
  args.push_back("--size");
  args.push_back("640x360");
  // Adding arguments may have moved the strings, so the old pointers are dropped and collected
  // again.
  argv.clear();
  for (auto& a : args) argv.push_back(a.data());
  Screen::SetResolution(1280, 720, false);
  PrefsStore::Open(data);
  // Full screen is cleared so that the run opens a window. The stored width is left alone, and the
  // 640 below shows that --size wins over it.
  PrefsStore::SetInt(kWindowFullScreenKey, 0);
  PrefsStore::Close();
  ASSERT_EQ(sky::app::Run(static_cast<int>(argv.size()), argv.data(), hooks), 0);
  EXPECT_EQ(opened.width, 640);
  EXPECT_FALSE(openedFullScreen);
  // The screen settings outlive the test, so they are put back for whatever runs next in this
  // process.
  Screen::SetResolution(1280, 720, false);
}

}  // namespace
}  // namespace sky::app
