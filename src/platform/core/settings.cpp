#include "platform/core/settings.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "platform/core/log.h"

extern char** environ;

namespace sky {
namespace {
struct State {
  int width = 1280, height = 720;
  bool fullScreen = false;
  Resolution display{1920, 1080};
  int sleepTimeout = Screen::SystemSetting;
  int quality = 2;
  int vsync = 1;
  int antiAliasing = 4;
  int targetFrameRate = -1;
  bool headless = false;
  bool quit = false;
  std::vector<std::string> urls;
  std::vector<std::function<void()>> lowMemory;
  std::string dataPath;
  bool focused = true;
  int memoryMb = 0, graphicsMb = 0, processors = 0, frequency = 0;
  std::string gpuName = "Mesa software renderer";
};
State& S() {
  static State s;
  return s;
}

int ReadMemInfoMb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long kb = 0;
  while (in >> key >> kb) {
    if (key == "MemTotal:") return static_cast<int>(kb / 1024);
    in.ignore(256, '\n');
  }
  return 4096;
}

int ReadCpuMhz() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu MHz", 0) == 0) {
      auto p = line.find(':');
      if (p != std::string::npos) return static_cast<int>(std::stod(line.substr(p + 1)));
    }
  }
  return 2000;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
bool Screen::fullScreen() { return S().fullScreen; }
void Screen::SetResolution(int w, int h, bool fs) {
  if (w <= 0 || h <= 0) {
    log::Warn("Screen.SetResolution: ignoring ", w, "x", h);
    return;
  }
  // Keep sizes sane: a bad stored value must not ask for a gigapixel buffer.
  S().width = std::clamp(w, 64, 8192);
  S().height = std::clamp(h, 64, 8192);
  S().fullScreen = fs;
}
void Screen::SetFullScreen(bool f) { S().fullScreen = f; }
Resolution Screen::currentResolution() { return S().display; }
void Screen::SetDisplaySize(int w, int h) { S().display = {w, h}; }
int Screen::sleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int s) { S().sleepTimeout = s; }

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n = {"LOW", "MEDIUM", "HIGH"};
  return n;
}
int QualitySettings::GetQualityLevel() { return S().quality; }
void QualitySettings::SetQualityLevel(int level, bool) {
  S().quality = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
  S().antiAliasing = CurrentLevel().antiAliasing;
}
int QualitySettings::vSyncCount() { return S().vsync; }
void QualitySettings::SetVSyncCount(int n) { S().vsync = std::clamp(n, 0, 4); }
int QualitySettings::antiAliasing() { return S().antiAliasing; }
void QualitySettings::SetAntiAliasing(int s) {
  S().antiAliasing = s >= 8 ? 8 : s >= 4 ? 4 : s >= 2 ? 2 : 0;
}
QualitySettings::Level QualitySettings::CurrentLevel() {
  static const Level levels[3] = {
      {false, 0, 250.0f, 200},
      {false, 2, 500.0f, 600},
      {true, 4, 1000.0f, 2000},
  };
  return levels[std::clamp(S().quality, 0, 2)];
}

int SystemInfo::systemMemorySize() { return S().memoryMb ? S().memoryMb : ReadMemInfoMb(); }
int SystemInfo::graphicsMemorySize() { return S().graphicsMb ? S().graphicsMb : 1024; }
int SystemInfo::processorCount() {
  if (S().processors) return S().processors;
  unsigned n = std::thread::hardware_concurrency();
  return n ? static_cast<int>(n) : 1;
}
int SystemInfo::processorFrequency() { return S().frequency ? S().frequency : ReadCpuMhz(); }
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
    waitpid(pid, &st, 0);
  }).detach();
}
const std::vector<std::string>& Application::openedURLs() { return S().urls; }
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
void Application::ResetQuit() { S().quit = false; }
void Application::AddLowMemoryListener(std::function<void()> fn) { S().lowMemory.push_back(std::move(fn)); }
void Application::RaiseLowMemory() {
  auto fns = S().lowMemory;
  for (auto& f : fns) f();
}
void Application::ClearListeners() { S().lowMemory.clear(); }
const std::string& Application::dataPath() { return S().dataPath; }
void Application::SetDataPath(std::string dir) { S().dataPath = std::move(dir); }
bool Application::isFocused() { return S().focused; }
void Application::SetFocused(bool focused) { S().focused = focused; }

}  // namespace sky
