/*
 * Reads the command line into Options, brings up the store, engine and services, and runs the
 * frame loop until a quit, the time limit or the game's stop hook ends it. Options come first,
 * then the data folder and store, because the remembered window and the game's option check depend
 * on stored values. A headless or screenshot run advances simulated time in set steps, while a
 * player's run measures real time and is paced. The hooks in GameHooks are called at fixed points
 * along this path, and the exit status tells the outcome.
 */
#include "platform/app/app.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string_view>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <SDL.h>

#include "platform/app/low_memory_watch.h"
#include "platform/app/controls_store.h"
#include "platform/app/desktop_paths.h"
#include "platform/app/services.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/store/prefs_store.h"

namespace sky::app {

namespace {
// The window opens as the player left it, unless the command line says otherwise.
void RestoreWindow(Options& o) {
  // The store must be open by now. Width and height are taken as a pair: a stored 40x720 fails the
  // range check below and leaves both values as they were.
  if (!o.sizeSet && PrefsStore::HasKey(kWindowWidthKey) && PrefsStore::HasKey(kWindowHeightKey)) {
    int w = PrefsStore::GetInt(kWindowWidthKey), h = PrefsStore::GetInt(kWindowHeightKey);
    if (w >= 64 && h >= 64 && w <= 16384 && h <= 16384) {
      o.width = w;
      o.height = h;
    }
  }
  if (!o.fullscreenSet && PrefsStore::HasKey(kWindowFullScreenKey))
    o.fullscreen = PrefsStore::GetInt(kWindowFullScreenKey) == 1;
}

// Numbers on the command line are plain decimals: no NaN or infinity (they
// pass every range check), no hex, no spaces, no trailing junk.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty() || s.size() > 64) return false;
  // This filter is what keeps out "nan" and "inf", which from_chars would accept.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  const char* end = s.data() + s.size();
  // from_chars ignores the locale, so the decimal sign is a dot on any desktop. It refuses a
  // leading plus; the plus let through above serves exponents such as 1e+3.
  auto [p, ec] = std::from_chars(s.data(), end, out);
  // Requiring p to reach the end refuses leftovers: "1.5.2" parses as 1.5 and stops at the second
  // dot.
  return ec == std::errc() && p == end && std::isfinite(out);
}

// A whole number of at most `max`, digits only ("-1" is not 2^64 - 1).
bool ParseWhole(std::string_view s, uint64_t max, uint64_t& out) {
  // The largest 64-bit value has 20 digits, so a longer text is refused, even one padded with
  // zeros.
  if (s.empty() || s.size() > 20) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // A value above max has already been written to out, so callers may use out only when the result
  // is true.
  return ec == std::errc() && p == s.data() + s.size() && out <= max;
}
}  // namespace

namespace {
// "shots/car.png", 3 -> "shots/car-03.png".
std::string SeriesFile(const std::string& file, int index) {
  size_t slash = file.find_last_of('/');
  size_t dot = file.find_last_of('.');
  // A dot in a folder name is not an extension: in "out.d/car" the dot at 3 lies before the slash
  // at 5, so the number goes at the end, giving "out.d/car-03".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file.size();
  char n[16];
  // Two digits are a minimum, so frame 100 becomes "-100". The option's limit of 240 keeps this
  // well within the buffer.
  std::snprintf(n, sizeof n, "-%02d", index);
  return file.substr(0, dot) + n + file.substr(dot);
}
}  // namespace

std::string Usage(const GameHooks& hooks) {
  std::string u =
      "usage: skyramp [options]\n"
      "  --headless          run with no window and no sound device, as fast as possible\n"
      "  --fps N             simulated frames per second when headless or taking a screenshot (default 60)\n"
      "  --frame-jitter MIN,MAX  simulated frame times drawn from MIN..MAX ms (seeded by --seed)\n"
      "  --scene NAME        the first scene (default: the first scene of the build list)\n"
      "  --seconds N         stop after N simulated seconds\n"
      "  --data DIR          keep progress in DIR (default: the desktop's data folder)\n"
      "  --seed N            seed every random choice with N\n"
      "  --screenshot FILE   write a PNG of the last frame (with --seconds)\n"
      "  --screenshot-frames N  with --screenshot: the last N frames, as FILE-01.png, FILE-02.png, ...\n"
      "  --size WxH          window size (default 1280x720)\n"
      "  --fullscreen        start full screen\n"
      "  --content DIR       read the game's content from DIR\n"
      "  --ad-server URL     take ads from the ad server at URL (default: the built-in house ads)\n"
      "  --audio-dump FILE   write the run's sound mix to FILE (WAV), in simulated time\n";
  for (const auto& o : hooks.options) {
    std::string left = "  " + o.name + (o.value.empty() ? "" : " " + o.value);
    // Column 22 is where the built-in help texts start. "  --mode M" has 10 characters and gets 12
    // spaces.
    if (left.size() < 22) left.resize(22, ' ');
    u += left + o.help + "\n";
  }
  u += "  --help              show this text\n";
  return u;
}

// Works from left to right and stops at the first problem, leaving o partly filled. A repeated
// option overwrites the earlier value. Asking for help also returns false, with help set and error
// untouched, so callers test help first; a bad option before --help is still reported as an error.
bool ParseOptions(const std::vector<std::string>& args, const GameHooks& hooks, Options& o,
                  std::string& error, bool& help) {
  help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value so the loop doesn't read it as an option. The next argument is taken
    // whatever it looks like, which lets "--seconds -1" reach the range check and its message.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    double n = 0;
    if (a == "--help" || a == "-h") {
      help = true;
      return false;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
      o.fullscreenSet = true;
    } else if (a == "--fps") {
      if (!value(v)) return false;
      // The range is tested before the cast, which would be undefined for a number too large for
      // an int. 59.5 is refused because it differs from 59, while 6e1 passes as 60.
      if (!ParseNumber(v, n) || n < 1 || n > 1000 || n != static_cast<int>(n)) {
        error = "--fps takes a whole number from 1 to 1000, not '" + v + "'";
        return false;
      }
      o.fps = static_cast<int>(n);
    } else if (a == "--frame-jitter") {
      if (!value(v)) return false;
      double lo = 0, hi = 0;
      size_t comma = v.find(',');
      // Splits at the first comma, so "8,25" gives 8 and 25, and a second comma makes the MAX part
      // fail to parse. MIN is at least 1, which lets Run take a MAX above 0 as the sign that
      // jitter was asked for.
      if (comma == std::string::npos || !ParseNumber(v.substr(0, comma), lo) ||
          !ParseNumber(v.substr(comma + 1), hi) || lo < 1 || hi < lo || hi > 1000) {
        error = "--frame-jitter takes MIN,MAX in milliseconds, 1 <= MIN <= MAX <= 1000, not '" + v + "'";
        return false;
      }
      o.jitterMinMs = lo;
      o.jitterMaxMs = hi;
    } else if (a == "--scene") {
      if (!value(v)) return false;
      // A scene is a file under the content's scenes/ folder, named without folders.
      if (v.empty() || v.find('/') != std::string::npos || v.find('\\') != std::string::npos || v == "." ||
          v == ".." || v.find('\0') != std::string::npos) {
        error = "--scene takes the name of a scene in the content's scenes/ folder, not '" + v + "'";
        return false;
      }
      o.scene = v;
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      // 0 is accepted and ends the run after its first frame. Negative values are refused because
      // Options uses them for a run without a time limit.
      if (!ParseNumber(v, n) || n < 0 || n > 1e7) {
        error = "--seconds takes a number of seconds, not '" + v + "'";
        return false;
      }
      o.seconds = n;
    } else if (a == "--data") {
      if (!value(v)) return false;
      // An empty name would quietly become the player's own data folder.
      if (v.empty()) {
        error = "--data takes a folder, not an empty name";
        return false;
      }
      o.dataDir = v;
    } else if (a == "--content") {
      if (!value(v)) return false;
      o.contentDir = v;
    } else if (a == "--ad-server") {
      if (!value(v)) return false;
      // Looks at the scheme alone; MakeNetworkSource also refuses whitespace and addresses over
      // 512 characters.
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
        error = "--ad-server takes an http:// or https:// address, not '" + v + "'";
        return false;
      }
      o.adServer = v;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!ParseWhole(v, UINT64_MAX, o.seed)) {
        error = "--seed takes a whole number from 0 to " + std::to_string(UINT64_MAX) + ", not '" + v + "'";
        return false;
      }
      // A flag of its own is needed because 0 is a valid seed.
      o.seedSet = true;
    } else if (a == "--audio-dump") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--audio-dump takes the name of a WAV file to write";
        return false;
      }
      o.audioDump = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--screenshot takes a file name, not an empty name";
        return false;
      }
      o.screenshot = v;
    } else if (a == "--screenshot-frames") {
      if (!value(v)) return false;
      if (!ParseNumber(v, n) || n < 1 || n > 240 || n != static_cast<int>(n)) {
        error = "--screenshot-frames takes a whole number from 1 to 240, not '" + v + "'";
        return false;
      }
      o.screenshotFrames = static_cast<int>(n);
    } else if (a == "--size") {
      if (!value(v)) return false;
      uint64_t w = 0, h = 0;
      size_t x = v.find('x');
      // The upper limit is applied by ParseWhole and the lower one here. "1280x720x2" is refused
      // because its second part, "720x2", is not made of digits alone.
      if (x == std::string::npos || !ParseWhole(std::string_view(v).substr(0, x), 8192, w) ||
          !ParseWhole(std::string_view(v).substr(x + 1), 8192, h) || w < 64 || h < 64) {
        error = "--size takes WIDTHxHEIGHT from 64x64 to 8192x8192, e.g. 1280x720, not '" + v + "'";
        return false;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
      o.sizeSet = true;
    } else {
      bool known = false;
      // The game's options are looked up after the built-in ones, so a built-in name can't be
      // redefined. An option whose value text is empty is a flag: it consumes no argument and its
      // hook receives an empty string.
      for (const auto& x : hooks.options) {
        if (x.name != a) continue;
        known = true;
        if (!x.value.empty() && !value(v)) return false;
        std::string err = hooks.onOption ? hooks.onOption(a, x.value.empty() ? std::string() : v) : "";
        if (!err.empty()) {
          error = err;
          return false;
        }
      }
      if (!known) {
        error = "unknown option '" + a + "'";
        return false;
      }
    }
  }
  // A screenshot needs a last frame, so a run without a time limit gets 3 seconds. Done after the
  // loop so that the order of --seconds and --screenshot doesn't matter.
  if (!o.screenshot.empty() && o.seconds < 0) o.seconds = 3;
  return true;
}

int Run(int argc, char** argv, const GameHooks& hooks) {
  // Skips the program name, so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  std::string error;
  bool help = false;
  if (!ParseOptions(args, hooks, o, error, help)) {
    // Requested help is normal output with status 0; the same text after a mistake goes to stderr
    // with status 2.
    if (help) {
      std::fputs(Usage(hooks).c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "skyramp: %s\n%s", error.c_str(), Usage(hooks).c_str());
    return 2;
  }

  // Set this early because checkOptions and the scene lookup below may need the content.
  if (!o.contentDir.empty()) Assets::SetContentRoot(o.contentDir);
  Random::InitState(o.seedSet ? o.seed : static_cast<uint64_t>(
                                             std::chrono::steady_clock::now().time_since_epoch().count()));
  bool windowed = !o.headless;
  Application::SetHeadless(!windowed);
  Screen::SetResolution(o.width, o.height, o.fullscreen);
  Screen::SetWindowResolution(o.width, o.height);

  std::string data = o.dataDir.empty() ? PrefsStore::DefaultDataDir() : o.dataDir;
  Application::SetDataPath(data);
  // LoadStoredControls, RestoreWindow and checkOptions come after this because they work with
  // stored values.
  PrefsStore::Open(data);
  LoadStoredControls();
  // Screenshot and headless runs skip the remembered window, so their picture size depends on the
  // options alone and not on what a player last used.
  if (windowed && o.screenshot.empty()) {
    // A player's run keeps a log they can find and attach to a report; the
    // last few runs' logs stay beside it. Scripted (headless) runs have stderr.
    std::string logFile = StateDir() + "/skyramp.log";
    if (!log::OpenFile(logFile)) log::Warn("cannot write the log to ", logFile);
    RestoreWindow(o);
    // RestoreWindow may have changed o, so the size set before the store was open is set again.
    Screen::SetResolution(o.width, o.height, o.fullscreen);
    Screen::SetWindowResolution(o.width, o.height);
  }
  if (hooks.checkOptions) {
    std::string bad = hooks.checkOptions(o);
    if (!bad.empty()) {
      std::fprintf(stderr, "skyramp: %s\n%s", bad.c_str(), Usage(hooks).c_str());
      PrefsStore::Close();
      return 2;
    }
  }

  int status = 0;
  {
    // The block ends before the store closes at the bottom of Run, so in a finished run services
    // and then engine are destroyed while the store is still open.
    Engine engine;
    Services services;
    std::string serr;
    if (!services.Start(engine, o, serr)) {
      std::fprintf(stderr, "skyramp: %s\n", serr.c_str());
      PrefsStore::Close();
      return 1;
    }
    if (hooks.beforeStart) hooks.beforeStart(engine, o);

    // The command line wins, then the game's startScene hook, then the first scene of the build
    // list.
    std::string scene = o.scene;
    if (scene.empty() && hooks.startScene) scene = hooks.startScene(o);
    if (scene.empty()) scene = SceneManager::SceneNameAt(0);
    std::string loadError;
    if (scene.empty()) {
      std::fprintf(stderr, "skyramp: the build list (content/build.json) names no scene\n");
      PrefsStore::Close();
      return 3;
    }
    if (!engine.LoadSceneNow(scene, LoadSceneMode::Single, &loadError)) {
      std::fprintf(stderr, "skyramp: cannot load the start scene '%s': %s\n", scene.c_str(), loadError.c_str());
      PrefsStore::Close();
      return 3;
    }

    // With a fixed step the length of a run in frames doesn't depend on the machine's speed: at 60
    // fps each frame advances 1/60 s however long it took to compute.
    const bool fixedStep = !windowed || !o.screenshot.empty();
    const float fixedDt = 1.0f / static_cast<float>(o.fps);
    // Its own generator: drawing frame times must not move the game's own
    // random choices, so a run with jitter differs from one without only in
    // where its frames fall.
    std::mt19937_64 jitterRng(o.seed ^ 0x6a09e667f3bcc909ull);
    std::uniform_real_distribution<double> jitterMs(o.jitterMinMs, o.jitterMaxMs);
    const bool jitter = o.jitterMaxMs > 0;
    double simulated = 0;
    // Read after the scene has loaded, so loading time is not part of the first frame's dt.
    auto last = std::chrono::steady_clock::now();
    // SKYRAMP_PROC_ROOT points the watch at other figures (tests of a
    // machine running out of memory).
    const char* procRoot = std::getenv("SKYRAMP_PROC_ROOT");
    LowMemoryWatch memoryWatch(procRoot ? procRoot : "");
    auto lastPoll = last;
    while (!Application::quitRequested()) {
      float dt;
      if (fixedStep) {
        dt = jitter ? static_cast<float>(jitterMs(jitterRng) / 1000.0) : fixedDt;
      } else {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<float>(now - last).count();
        last = now;
      }
      engine.Frame(dt);
      PrefsStore::RetryUnsaved();  // values a locked or full disk refused; never waits
      simulated += dt;
      auto now = std::chrono::steady_clock::now();
      // Fed with real time and not dt, since a headless run may simulate many seconds in one real
      // second.
      memoryWatch.Tick(std::chrono::duration<double>(now - lastPoll).count());
      lastPoll = now;
      bool lastFrame = o.seconds >= 0 && simulated + 1e-9 >= o.seconds;
      // Counting the frames left needs a constant step, so with jitter the branch below saves the
      // final frame alone, under the plain name.
      if (!o.screenshot.empty() && o.screenshotFrames > 1 && !jitter) {
        // A series: the frames that end the run, one file each.
        long left = std::lround((o.seconds - simulated) / fixedDt);
        // At 60 fps, for 3 seconds and 3 frames: after frame 178 left is 2 and the file is number
        // 1, after 179 it is number 2, and after 180 left is 0 and it is number 3.
        if (left < o.screenshotFrames) {
          std::string file = SeriesFile(o.screenshot, o.screenshotFrames - static_cast<int>(left));
          if (!services.SaveScreenshot(file, serr)) {
            std::fprintf(stderr, "skyramp: %s\n", serr.c_str());
            // A failed save doesn't end the run; it is remembered in the exit status.
            status = 1;
          }
        }
      } else if (lastFrame && !o.screenshot.empty()) {
        if (!services.SaveScreenshot(o.screenshot, serr)) {
          std::fprintf(stderr, "skyramp: %s\n", serr.c_str());
          status = 1;
        }
      }
      services.Present();
      if (lastFrame) break;
      if (hooks.shouldStop && hooks.shouldStop()) break;
      // Only a player's run is held back to a frame rate; the others go as fast as they can.
      if (windowed && o.screenshot.empty()) services.Pace(last);
    }
    if (hooks.onExit) {
      int s = hooks.onExit(o);
      // A screenshot failure recorded earlier takes precedence over the hook's own status. The
      // hook is called either way, with the engine and services still alive.
      if (status == 0) status = s;
    }
    // A close the player did not ask for is explained, in the terminal and,
    // with a window, in a box they cannot miss.
    if (const std::string& why = Application::quitReason(); !why.empty()) {
      std::fprintf(stderr, "skyramp: %s\n", why.c_str());
      if (windowed && o.screenshot.empty())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Skyramp", why.c_str(), nullptr);
    }
  }
  // Comes before the store closes, because the controls are kept there.
  StopStoringControls();
  PrefsStore::Close();
  log::OpenFile("");
  return status;
}

}  // namespace sky::app
