/*
 * Keeps the screen, quality, machine and application settings behind static getters and setters.
 * Screen and quality values live in the record Sc() gets from EngineState, most others in the
 * single process-wide record of S(). Setters only store what they are given, some after clamping
 * it, and nothing here touches a window. Memory and processor figures come from an override first,
 * then from a reading or report, then from a fixed default. OpenURL alone reaches outside, by
 * starting another process.
 */
#include "platform/core/settings.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"

// POSIX leaves this declaration to the program; OpenURL passes it on so the opener inherits the
// environment.
extern char** environ;

namespace sky {
namespace {
// The screen and quality settings: the running engine's (see EngineState).
struct ScreenState {
  int width = 1280, height = 720;
  bool fullScreen = false;
  Resolution display{1920, 1080};
  Resolution window{1280, 720};
  int sleepTimeout = Screen::SystemSetting;
  int quality = 2;
  int vsync = 1;
  // Equals the sample count of level 2 in CurrentLevel(), the starting quality, since the table's
  // figure is copied only by SetQualityLevel.
  int antiAliasing = 4;
};
ScreenState& Sc() { return EngineState<ScreenState>(); }

struct State {
  int targetFrameRate = -1;
  bool headless = false;
  bool quit = false;
  std::string quitReason;
  std::vector<std::string> urls;
  std::vector<std::function<void()>> lowMemory;
  std::string dataPath;
  bool focused = true;
  bool automated = false;
  // Zero means not overridden, so Override with 0 for a figure returns its getter to the measured
  // value.
  int memoryMb = 0, graphicsMb = 0, processors = 0, frequency = 0;
  // Kept apart from graphicsMb so that an override wins whichever of the two is set first.
  int reportedGraphicsMb = 0;
  std::string graphicsSource = "fallback";
  bool saidMemory = false, saidFrequency = false;
  std::string gpuName = "Mesa software renderer";
};
State& S() {
  static State s;
  return s;
}

// One "Key:   value" line of a /proc file, as a number; -1 when absent.
double ProcValue(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  // The largest match wins because /proc/cpuinfo repeats its keys for each processor: 800 and 3200
  // give 3200.
  double best = -1;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    auto p = line.find(':');
    if (p == std::string::npos) continue;
    try {
      // stod skips the padding and stops at the unit, so "MemTotal:   16384000 kB" gives 16384000.
      // Text that is no number throws, and the line is passed over.
      best = std::max(best, std::stod(line.substr(p + 1)));
    } catch (...) {
    }
  }
  return best;
}

// The figure a missing file or line falls back to, said once per figure so
// that a score built on a guess can be traced in the log.
int Fallback(const char* what, int value, bool& said) {
  if (!said) {
    log::Warn("system info: cannot read the ", what, "; counting ", value);
    said = true;
  }
  return value;
}
}  // namespace

int Screen::width() { return Sc().width; }
int Screen::height() { return Sc().height; }
bool Screen::fullScreen() { return Sc().fullScreen; }
void Screen::SetResolution(int w, int h, bool fs) {
  // A refused size leaves the full-screen flag unchanged too. Accepted sides are clamped
  // separately, so 10000x10 becomes 8192x64.
  if (w <= 0 || h <= 0) {
    log::Warn("Screen.SetResolution: ignoring ", w, "x", h);
    return;
  }
  // Keep sizes sane: a bad stored value must not ask for a gigapixel buffer.
  Sc().width = std::clamp(w, 64, 8192);
  Sc().height = std::clamp(h, 64, 8192);
  Sc().fullScreen = fs;
}
void Screen::SetFullScreen(bool f) { Sc().fullScreen = f; }
Resolution Screen::currentResolution() { return Sc().display; }
void Screen::SetDisplaySize(int w, int h) { Sc().display = {w, h}; }
Resolution Screen::windowResolution() { return Sc().window; }
void Screen::SetWindowResolution(int w, int h) {
  if (w > 0 && h > 0) Sc().window = {w, h};
}
int Screen::sleepTimeout() { return Sc().sleepTimeout; }
void Screen::SetSleepTimeout(int s) { Sc().sleepTimeout = s; }

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n = {"LOW", "MEDIUM", "HIGH"};
  return n;
}
int QualitySettings::GetQualityLevel() { return Sc().quality; }
void QualitySettings::SetQualityLevel(int level, bool) {
  Sc().quality = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
  // Must follow the store above, as CurrentLevel() reads the quality just set. It replaces any
  // earlier SetAntiAliasing choice, so a custom count has to be set after the level.
  Sc().antiAliasing = CurrentLevel().antiAliasing;
}
namespace {
// Held outside ScreenState, so it does not go through EngineState as the chosen quality does.
int g_deviceQuality = 2;
}  // namespace
int QualitySettings::deviceQualityLevel() { return g_deviceQuality; }
void QualitySettings::SetDeviceQualityLevel(int level) {
  g_deviceQuality = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}
int QualitySettings::vSyncCount() { return Sc().vsync; }
void QualitySettings::SetVSyncCount(int n) { Sc().vsync = std::clamp(n, 0, 4); }
int QualitySettings::antiAliasing() { return Sc().antiAliasing; }
void QualitySettings::SetAntiAliasing(int s) {
  // Rounds down to a listed count: 6 gives 4, 16 gives 8, and 1 or a negative number gives 0.
  Sc().antiAliasing = s >= 8 ? 8 : s >= 4 ? 4 : s >= 2 ? 2 : 0;
}
QualitySettings::Level QualitySettings::CurrentLevel() {
  // Rows follow the order of names() and values the order of Level's members. A new level needs a
  // name, a row and a wider clamp below.
  static const Level levels[3] = {
      {false, 0, 250.0f, 200, 0.55f, 396},
      {false, 2, 500.0f, 600, 1.0f, 0},
      {true, 4, 1000.0f, 2000, 1.0f, 0},
  };
  return levels[std::clamp(Sc().quality, 0, 2)];
}
float QualitySettings::Level::SceneScaleFor(int frameHeight) const {
  // The line cap comes after this clamp and may go below 0.25. With LOW's 0.55 and 396 lines, a
  // 720-line frame gives 0.55, 1080 gives about 0.37 and 2160 about 0.18.
  float s = std::clamp(sceneScale, 0.25f, 1.0f);
  if (sceneLines > 0 && frameHeight > 0)
    s = std::min(s, static_cast<float>(sceneLines) / static_cast<float>(frameHeight));
  return s;
}

int SystemInfo::systemMemorySize() {
  if (S().memoryMb) return S().memoryMb;
  int mb = ReadMemoryTotalMb("/");
  return mb > 0 ? mb : Fallback("memory size (/proc/meminfo MemTotal)", 4096, S().saidMemory);
}
int SystemInfo::graphicsMemorySize() {
  if (S().graphicsMb) return S().graphicsMb;
  if (S().reportedGraphicsMb > 0) return S().reportedGraphicsMb;
  // Expected wherever the driver has no memory query (EGL, headless): the
  // graphics level's own line says the figure came from here.
  return kFallbackGraphicsMb;
}
void SystemInfo::SetGraphicsMemorySize(int mb, std::string source) {
  // A figure of 0 or less withdraws the report, and graphicsMemorySize() returns to its constant
  // unless overridden.
  S().reportedGraphicsMb = mb;
  S().graphicsSource = mb > 0 ? std::move(source) : std::string("fallback");
}
std::string SystemInfo::graphicsMemorySource() { return S().graphicsMb ? "override" : S().graphicsSource; }

int SystemInfo::ReadMemoryTotalMb(const std::string& root) {
  double kb = ProcValue(root + "/proc/meminfo", "MemTotal:");
  return kb > 0 ? static_cast<int>(kb / 1024) : 0;
}
int SystemInfo::ReadMemoryAvailableMb(const std::string& root) {
  double kb = ProcValue(root + "/proc/meminfo", "MemAvailable:");
  // Zero is a real answer here, so a missing figure stays -1, unlike in ReadMemoryTotalMb.
  return kb >= 0 ? static_cast<int>(kb / 1024) : -1;
}
float SystemInfo::ReadMemoryPressure(const std::string& root) {
  std::ifstream in(root + "/proc/pressure/memory");
  std::string word;
  while (in >> word) {
    // The kernel writes the "some" line before the "full" one, so the first avg10= met is the
    // wanted share.
    if (word.rfind("avg10=", 0) == 0) {
      try {
        return std::stof(word.substr(6));
      } catch (...) {
        return -1;
      }
    }
  }
  return -1;
}
int SystemInfo::ReadMaxFrequencyMhz(const std::string& root) {
  // The rated maximum, not the current clock: an idle processor reports a
  // fraction of what it can do in "cpu MHz".
  long bestKhz = 0;
  std::error_code ec;
  // With the error code, a missing directory gives an empty loop instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(root + "/sys/devices/system/cpu", ec)) {
    std::string n = e.path().filename().string();
    // Takes cpu0 or cpu12 but not cpufreq or cpuidle, which have letters after the prefix.
    if (n.size() < 4 || n.rfind("cpu", 0) != 0 || n.find_first_not_of("0123456789", 3) != std::string::npos) continue;
    std::ifstream f(e.path() / "cpufreq" / "cpuinfo_max_freq");
    long khz = 0;
    // Cores may differ, so the fastest one counts; a core without the file is skipped.
    if (f >> khz) bestKhz = std::max(bestKhz, khz);
  }
  if (bestKhz > 0) return static_cast<int>(bestKhz / 1000);
  double mhz = ProcValue(root + "/proc/cpuinfo", "cpu MHz");
  return mhz > 0 ? static_cast<int>(mhz) : 0;
}
int SystemInfo::processorCount() {
  if (S().processors) return S().processors;
  unsigned n = std::thread::hardware_concurrency();
  // The library returns 0 when it cannot tell the count.
  return n ? static_cast<int>(n) : 1;
}
int SystemInfo::processorFrequency() {
  if (S().frequency) return S().frequency;
  int mhz = ReadMaxFrequencyMhz("/");
  return mhz > 0 ? mhz : Fallback("processor frequency (cpufreq, /proc/cpuinfo)", 2000, S().saidFrequency);
}
std::string SystemInfo::deviceModel() { return "Desktop PC"; }
std::string SystemInfo::operatingSystem() { return "Linux"; }
std::string SystemInfo::graphicsDeviceName() { return S().gpuName; }
void SystemInfo::Override(int m, int g, int p, int f) {
  S().memoryMb = m;
  S().graphicsMb = g;
  S().processors = p;
  S().frequency = f;
}
void SystemInfo::SetGraphicsDeviceName(std::string n) { S().gpuName = std::move(n); }
bool SystemInfo::IsSoftwareRasteriser(std::string_view renderer) {
  std::string lower(renderer);
  // tolower is undefined for negative values, which a plain char may hold, hence the unsigned
  // cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "software rasteriser"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
bool Application::isHeadless() { return S().headless; }
void Application::SetHeadless(bool h) { S().headless = h; }

void Application::OpenURL(const std::string& url) {
  // Only web addresses, handed to the opener as one argument: no shell ever
  // sees them, so nothing in a setting can run a command.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    log::Warn("OpenURL: not a web address, ignored: ", url);
    return;
  }
  // Recorded before the headless check and the launch, so openedURLs() also lists addresses that
  // no opener received.
  S().urls.push_back(url);
  if (S().headless) return;
  pid_t pid;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    log::Warn("OpenURL: no desktop opener for ", url);
    return;
  }
  // Reap it in the background so it leaves no zombie.
  std::thread([pid] {
    int st;
    // Blocks until the opener exits, which is why it runs off the caller's thread.
    waitpid(pid, &st, 0);
  }).detach();
}
const std::vector<std::string>& Application::openedURLs() { return S().urls; }
// Only raises the flag that quitRequested() reports; a reason given earlier stays.
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
void Application::Quit(std::string why) {
  S().quit = true;
  S().quitReason = std::move(why);
}
const std::string& Application::quitReason() { return S().quitReason; }
void Application::ResetQuit() {
  S().quit = false;
  S().quitReason.clear();
}
void Application::AddLowMemoryListener(std::function<void()> fn) { S().lowMemory.push_back(std::move(fn)); }
void Application::RaiseLowMemory() {
  // Calls go through a copy, so a listener may add or clear listeners without upsetting the loop;
  // one added now is first called at the next notice.
  auto fns = S().lowMemory;
  for (auto& f : fns) f();
}
void Application::ClearListeners() { S().lowMemory.clear(); }
const std::string& Application::dataPath() { return S().dataPath; }
void Application::SetDataPath(std::string dir) { S().dataPath = std::move(dir); }
bool Application::isFocused() { return S().focused; }
void Application::SetFocused(bool focused) { S().focused = focused; }
bool Application::isAutomated() { return S().automated; }
void Application::SetAutomated(bool automated) { S().automated = automated; }

}  // namespace sky
