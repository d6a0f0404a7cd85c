// Engine-wide settings the game reads and writes: screen, quality, frame
// rate, system figures, URLs and quitting. Plain state with a headless
// default; the windowed front end applies it to the real window each frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct Resolution {
  int width = 0, height = 0;
  bool operator==(const Resolution&) const = default;
};

class Screen {
 public:
  static int width();
  static int height();
  static bool fullScreen();
  // Renders at this size; the window shows the picture scaled to its own size.
  static void SetResolution(int width, int height, bool fullScreen);
  static void SetFullScreen(bool f);
  static Resolution currentResolution();  // the display's own size
  static void SetDisplaySize(int width, int height);  // set by the front end
  // The size the picture is shown at: the window's drawable area (headless:
  // the size asked for). Rendering below it is scaled up into the window.
  static Resolution windowResolution();
  static void SetWindowResolution(int width, int height);  // set by the front end
  // Seconds of no input before the screen may sleep; -1 never sleeps.
  static int sleepTimeout();
  static void SetSleepTimeout(int seconds);
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class QualitySettings {
 public:
  static const std::vector<std::string>& names();  // "LOW", "MEDIUM", "HIGH"
  static int GetQualityLevel();
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  // The level the device check gave this machine (HIGH until it runs): the
  // quality a player starts with until they choose one.
  static int deviceQualityLevel();
  static void SetDeviceQualityLevel(int level);
  static int vSyncCount();  // 0 off, 1 every frame
  static void SetVSyncCount(int n);
  static int antiAliasing();  // 0, 2, 4 or 8 samples
  static void SetAntiAliasing(int samples);
  // Per-level figures the renderer uses.
  struct Level {
    bool shadows;
    int antiAliasing;
    float viewDistance;  // metres
    int particleBudget;
    // The 3D scene's resolution as a fraction of the frame's (the UI keeps
    // the frame's): the software renderer's pixel work at LOW.
    float sceneScale;
    // The most lines the scene is drawn with (0: no limit): LOW's pixel work
    // stays what it is at 720 lines however large the window, so a 1080-line
    // window draws what a 720-line one draws and scales it up further.
    int sceneLines;
    // The fraction of a frame `frameHeight` lines tall the scene is drawn at.
    float SceneScaleFor(int frameHeight) const;
  };
  static Level CurrentLevel();
};

struct SystemInfo {
  static int systemMemorySize();    // MB
  static int graphicsMemorySize();  // MB
  static int processorCount();
  static int processorFrequency();  // MHz
  static std::string deviceModel();
  static std::string operatingSystem();
  static std::string graphicsDeviceName();
  // Tests and the front end may fill in other figures.
  static void Override(int memoryMb, int graphicsMb, int processors, int frequencyMhz);
  static void SetGraphicsDeviceName(std::string name);
  // A renderer that draws on the processor (its name says so: llvmpipe,
  // softpipe, swrast), where every pixel and every new program costs.
  static bool IsSoftwareRasteriser(std::string_view renderer);
  // The renderer reports the card's memory once it has a context; `source`
  // says which query answered ("GL_NVX_gpu_memory_info", ...). Until then (and
  // headless) graphicsMemorySize() is a fallback figure, said once in the log.
  static void SetGraphicsMemorySize(int mb, std::string source);
  static std::string graphicsMemorySource();  // "fallback" until reported
  static constexpr int kFallbackGraphicsMb = 512;

  // The kernel's figures on this machine, read from `root` (normally "/"):
  // MemTotal of proc/meminfo; the highest cpuinfo_max_freq of
  // sys/devices/system/cpu/cpu*/cpufreq, else the highest "cpu MHz" of
  // proc/cpuinfo. 0 when the file says nothing.
  static int ReadMemoryTotalMb(const std::string& root);
  static int ReadMaxFrequencyMhz(const std::string& root);
  // MemAvailable in MB; -1 when the kernel does not say.
  static int ReadMemoryAvailableMb(const std::string& root);
  // The "some avg10" share (percent) of proc/pressure/memory; -1 when absent.
  static float ReadMemoryPressure(const std::string& root);
};

class Application {
 public:
  static int targetFrameRate();  // -1 or 600: as fast as possible
  static void SetTargetFrameRate(int fps);
  static bool isHeadless();
  static void SetHeadless(bool h);
  // Opens a web page with the desktop's opener (never through a shell).
  // Headless, the address is only recorded.
  static void OpenURL(const std::string& url);
  static const std::vector<std::string>& openedURLs();
  static void Quit();
  // A quit the player did not ask for: `why` is said to them as the game closes.
  static void Quit(std::string why);
  static const std::string& quitReason();
  static bool quitRequested();
  static void ResetQuit();
  // The platform's low-memory notice; the front end or a test raises it.
  static void AddLowMemoryListener(std::function<void()> fn);
  static void RaiseLowMemory();
  static void ClearListeners();
  static const std::string& dataPath();
  static void SetDataPath(std::string dir);
  // Whether the window has the keyboard focus (headless runs always do). The
  // front end sets it; the game pauses a level when it goes.
  static bool isFocused();
  static void SetFocused(bool focused);
  // Whether a program, not a person, plays this run (the automated driver and
  // campaign): the few screens that wait for a person's tap act on their own.
  static bool isAutomated();
  static void SetAutomated(bool automated);
};

}  // namespace sky
