#include "platform/app/app.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string_view>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include <CLI/CLI.hpp>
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
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// A whole number of at most `max`, digits only ("-1" is not 2^64 - 1).
bool ParseWhole(std::string_view s, uint64_t max, uint64_t& out) {
  if (s.empty() || s.size() > 20) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out <= max;
}
}  // namespace

namespace {
// "shots/car.png", 3 -> "shots/car-03.png".
std::string SeriesFile(const std::string& file, int index) {
  size_t slash = file.find_last_of('/');
  size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file.size();
  char n[16];
  std::snprintf(n, sizeof n, "-%02d", index);
  return file.substr(0, dot) + n + file.substr(dot);
}
}  // namespace

namespace {
// The engine's options, one row each: what --help says (and so the man page,
// made from --help) and what reading the value does come from the same row,
// so the two cannot drift. A handler returns "" or the message for bad usage.
struct EngineOption {
  const char* name;
  const char* value;  // "" for a flag
  const char* help;
  std::string (*read)(Options& o, const std::string& v);
};

const EngineOption kEngineOptions[] = {
    {"--headless", "", "run with no window and no sound device, as fast as possible",
     [](Options& o, const std::string&) {
       o.headless = true;
       return std::string();
     }},
    {"--fps", "N", "simulated frames per second when headless or taking a screenshot (default 60)",
     [](Options& o, const std::string& v) {
       double n = 0;
       if (!ParseNumber(v, n) || n < 1 || n > 1000 || n != static_cast<int>(n))
         return "--fps takes a whole number from 1 to 1000, not '" + v + "'";
       o.fps = static_cast<int>(n);
       return std::string();
     }},
    {"--frame-jitter", "MIN,MAX", "simulated frame times drawn from MIN..MAX ms (seeded by --seed)",
     [](Options& o, const std::string& v) {
       double lo = 0, hi = 0;
       size_t comma = v.find(',');
       if (comma == std::string::npos || !ParseNumber(v.substr(0, comma), lo) ||
           !ParseNumber(v.substr(comma + 1), hi) || lo < 1 || hi < lo || hi > 1000)
         return "--frame-jitter takes MIN,MAX in milliseconds, 1 <= MIN <= MAX <= 1000, not '" + v + "'";
       o.jitterMinMs = lo;
       o.jitterMaxMs = hi;
       return std::string();
     }},
    {"--scene", "NAME", "the first scene (default: the first scene of the build list)",
     [](Options& o, const std::string& v) {
       // A scene is a file under the content's scenes/ folder, named without folders.
       if (v.empty() || v.find('/') != std::string::npos || v.find('\\') != std::string::npos || v == "." ||
           v == ".." || v.find('\0') != std::string::npos)
         return "--scene takes the name of a scene in the content's scenes/ folder, not '" + v + "'";
       o.scene = v;
       return std::string();
     }},
    {"--seconds", "N", "stop after N simulated seconds",
     [](Options& o, const std::string& v) {
       double n = 0;
       if (!ParseNumber(v, n) || n < 0 || n > 1e7) return "--seconds takes a number of seconds, not '" + v + "'";
       o.seconds = n;
       return std::string();
     }},
    {"--data", "DIR", "keep progress in DIR (default: the desktop's data folder)",
     [](Options& o, const std::string& v) {
       // An empty name would quietly become the player's own data folder.
       if (v.empty()) return std::string("--data takes a folder, not an empty name");
       o.dataDir = v;
       return std::string();
     }},
    {"--seed", "N", "seed every random choice with N",
     [](Options& o, const std::string& v) {
       if (!ParseWhole(v, UINT64_MAX, o.seed))
         return "--seed takes a whole number from 0 to " + std::to_string(UINT64_MAX) + ", not '" + v + "'";
       o.seedSet = true;
       return std::string();
     }},
    {"--screenshot", "FILE", "write a PNG of the last frame (with --seconds)",
     [](Options& o, const std::string& v) {
       if (v.empty()) return std::string("--screenshot takes a file name, not an empty name");
       o.screenshot = v;
       return std::string();
     }},
    {"--screenshot-frames", "N", "with --screenshot: the last N frames, as FILE-01.png, FILE-02.png, ...",
     [](Options& o, const std::string& v) {
       double n = 0;
       if (!ParseNumber(v, n) || n < 1 || n > 240 || n != static_cast<int>(n))
         return "--screenshot-frames takes a whole number from 1 to 240, not '" + v + "'";
       o.screenshotFrames = static_cast<int>(n);
       return std::string();
     }},
    {"--size", "WxH", "window size (default 1280x720)",
     [](Options& o, const std::string& v) {
       uint64_t w = 0, h = 0;
       size_t x = v.find('x');
       if (x == std::string::npos || !ParseWhole(std::string_view(v).substr(0, x), 8192, w) ||
           !ParseWhole(std::string_view(v).substr(x + 1), 8192, h) || w < 64 || h < 64)
         return "--size takes WIDTHxHEIGHT from 64x64 to 8192x8192, e.g. 1280x720, not '" + v + "'";
       o.width = static_cast<int>(w);
       o.height = static_cast<int>(h);
       o.sizeSet = true;
       return std::string();
     }},
    {"--fullscreen", "", "start full screen",
     [](Options& o, const std::string&) {
       o.fullscreen = true;
       o.fullscreenSet = true;
       return std::string();
     }},
    {"--content", "DIR", "read the game's content from DIR",
     [](Options& o, const std::string& v) {
       o.contentDir = v;
       return std::string();
     }},
    {"--ad-server", "URL", "take ads from the ad server at URL (default: the built-in house ads)",
     [](Options& o, const std::string& v) {
       if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
         return "--ad-server takes an http:// or https:// address, not '" + v + "'";
       o.adServer = v;
       return std::string();
     }},
    {"--audio-dump", "FILE", "write the run's sound mix to FILE (WAV), in simulated time",
     [](Options& o, const std::string& v) {
       if (v.empty()) return std::string("--audio-dump takes the name of a WAV file to write");
       o.audioDump = v;
       return std::string();
     }},
};

// One line of --help: the option and its value, then what it does.
std::string UsageLine(const std::string& name, const std::string& value, const std::string& help, size_t column) {
  std::string left = "  " + name + (value.empty() ? "" : " " + value);
  if (left.size() < column) left.resize(column, ' ');
  else left += "  ";
  return left + help + "\n";
}

// A refusal from an option's own reader, carried out of the parser as is.
struct Refused : CLI::ParseError {
  explicit Refused(const std::string& message) : CLI::ParseError("Refused", message, 2) {}
};
}  // namespace

std::string Usage(const GameHooks& hooks) {
  std::string u = "usage: skyramp [options]\n";
  for (const auto& e : kEngineOptions) u += UsageLine(e.name, e.value, e.help, 22);
  for (const auto& o : hooks.options) u += UsageLine(o.name, o.value, o.help, 22);
  u += "  --help              show this text\n";
  return u;
}

bool ParseOptions(const std::vector<std::string>& args, const GameHooks& hooks, Options& o,
                  std::string& error, bool& help) {
  help = false;
  error.clear();
  CLI::App cli("skyramp", "skyramp");
  cli.set_help_flag();  // --help prints the game's own text (Usage), which the man page is made from
  cli.allow_extras();   // collected, then refused one by one in the order given
  cli.allow_windows_style_options(false);
  cli.positionals_at_end(false);
  bool wantHelp = false;
  cli.add_flag_callback("-h,--help", [&] { wantHelp = true; throw CLI::Success(); });
  // Each option's reader runs as the option is read, in the order given;
  // the first refusal ends the reading.
  std::set<std::string> valued, flags;  // the options that take a value, and the flags
  auto add = [&](const std::string& name, bool takesValue, std::function<std::string(const std::string&)> read) {
    (takesValue ? valued : flags).insert(name);
    if (takesValue) {
      cli.add_option_function<std::string>(name, [read](const std::string& v) {
           if (std::string err = read(v); !err.empty()) throw Refused(err);
         })
          ->trigger_on_parse()
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
          ->allow_extra_args(false);
    } else {
      cli.add_flag_callback(name, [read] {
           if (std::string err = read(""); !err.empty()) throw Refused(err);
         })
          ->trigger_on_parse();
    }
  };
  for (const auto& e : kEngineOptions) {
    auto reader = e.read;
    add(e.name, e.value[0] != '\0', [&o, reader](const std::string& v) { return reader(o, v); });
  }
  for (const auto& x : hooks.options) {
    if (valued.count(x.name) || flags.count(x.name)) continue;  // the engine's own row holds it
    std::string name = x.name;
    bool takesValue = !x.value.empty();
    add(name, takesValue, [&hooks, name](const std::string& v) {
      return hooks.onOption ? hooks.onOption(name, v) : std::string();
    });
  }
  // An option that takes a value takes the next argument, whatever it looks
  // like ("--seconds -inf" is a bad number, "--scene --fps" a bad scene name):
  // handed to the parser joined, so it cannot read the value as an option.
  std::vector<std::string> joined;
  for (size_t i = 0; i < args.size(); ++i) {
    // A flag takes no value, not even "--headless=false".
    if (size_t eq = args[i].find('='); args[i].rfind("--", 0) == 0 && eq != std::string::npos)
      if (flags.count(args[i].substr(0, eq))) {
        error = "unknown option '" + args[i] + "'";
        return false;
      }
    if (valued.count(args[i]) && i + 1 < args.size() && !args[i + 1].empty()) {
      joined.push_back(args[i] + "=" + args[i + 1]);
      ++i;
    } else {
      joined.push_back(args[i]);
    }
  }
  std::vector<std::string> reversed(joined.rbegin(), joined.rend());  // CLI11 reads the list from its back
  // The arguments are read in order and the first fault is the one told: an
  // unknown option met before the fault (the parser keeps those aside) wins.
  auto unknown = [&] {
    if (cli.remaining().empty()) return false;
    error = "unknown option '" + cli.remaining().front() + "'";
    return true;
  };
  try {
    cli.parse(reversed);
  } catch (const CLI::Success&) {
    if (unknown()) return false;
    help = wantHelp;
    return false;
  } catch (const Refused& e) {
    if (!unknown()) error = e.what();
    return false;
  } catch (const CLI::ArgumentMismatch& e) {
    // "--fps: 1 required TEXT missing": the last option's value is missing.
    std::string m = e.what();
    if (!unknown()) error = m.substr(0, m.find(':')) + " needs a value";
    return false;
  } catch (const CLI::ParseError& e) {
    if (!unknown()) error = e.what();
    return false;
  }
  if (unknown()) return false;
  if (!o.screenshot.empty() && o.seconds < 0) o.seconds = 3;
  return true;
}

int Run(int argc, char** argv, const GameHooks& hooks) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  std::string error;
  bool help = false;
  if (!ParseOptions(args, hooks, o, error, help)) {
    if (help) {
      std::fputs(Usage(hooks).c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "skyramp: %s\n%s", error.c_str(), Usage(hooks).c_str());
    return 2;
  }

  if (!o.contentDir.empty()) Assets::SetContentRoot(o.contentDir);
  Random::InitState(o.seedSet ? o.seed : static_cast<uint64_t>(
                                             std::chrono::steady_clock::now().time_since_epoch().count()));
  bool windowed = !o.headless;
  Application::SetHeadless(!windowed);
  Screen::SetResolution(o.width, o.height, o.fullscreen);
  Screen::SetWindowResolution(o.width, o.height);

  std::string data = o.dataDir.empty() ? PrefsStore::DefaultDataDir() : o.dataDir;
  Application::SetDataPath(data);
  PrefsStore::Open(data);
  LoadStoredControls();
  if (windowed && o.screenshot.empty()) {
    // A player's run keeps a log they can find and attach to a report; the
    // last few runs' logs stay beside it. Scripted (headless) runs have stderr.
    std::string logFile = StateDir() + "/skyramp.log";
    if (!log::OpenFile(logFile)) log::Warn("cannot write the log to ", logFile);
    RestoreWindow(o);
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
    Engine engine;
    Services services;
    std::string serr;
    if (!services.Start(engine, o, serr)) {
      std::fprintf(stderr, "skyramp: %s\n", serr.c_str());
      PrefsStore::Close();
      return 1;
    }
    if (hooks.beforeStart) hooks.beforeStart(engine, o);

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

    const bool fixedStep = !windowed || !o.screenshot.empty();
    const float fixedDt = 1.0f / static_cast<float>(o.fps);
    // Its own generator: drawing frame times must not move the game's own
    // random choices, so a run with jitter differs from one without only in
    // where its frames fall.
    std::mt19937_64 jitterRng(o.seed ^ 0x6a09e667f3bcc909ull);
    std::uniform_real_distribution<double> jitterMs(o.jitterMinMs, o.jitterMaxMs);
    const bool jitter = o.jitterMaxMs > 0;
    double simulated = 0;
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
      if (hooks.frameTime) dt = hooks.frameTime(dt);
      engine.Frame(dt);
      PrefsStore::RetryUnsaved();  // values a locked or full disk refused; never waits
      simulated += dt;
      auto now = std::chrono::steady_clock::now();
      memoryWatch.Tick(std::chrono::duration<double>(now - lastPoll).count());
      lastPoll = now;
      bool lastFrame = o.seconds >= 0 && simulated + 1e-9 >= o.seconds;
      if (!o.screenshot.empty() && o.screenshotFrames > 1 && !jitter) {
        // A series: the frames that end the run, one file each.
        long left = std::lround((o.seconds - simulated) / fixedDt);
        if (left < o.screenshotFrames) {
          std::string file = SeriesFile(o.screenshot, o.screenshotFrames - static_cast<int>(left));
          if (!services.SaveScreenshot(file, serr)) {
            std::fprintf(stderr, "skyramp: %s\n", serr.c_str());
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
      if (windowed && o.screenshot.empty()) services.Pace(last);
    }
    if (hooks.onExit) {
      int s = hooks.onExit(o);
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
  StopStoringControls();
  PrefsStore::Close();
  log::OpenFile("");
  return status;
}

}  // namespace sky::app
