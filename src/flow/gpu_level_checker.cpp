#include "flow/gpu_level_checker.h"

#include <string>

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/store/prefs_store.h"

using Level = GPULevelChecker::GraphicLevelGPUBased;

SKY_REGISTER(GPULevelChecker) {
  sky::RegisterEnum<GPULevelChecker::GraphicLevelGPUBased>({{"High", 0}, {"Standered", 1}, {"Low", 2}});
  t.Field("MaxAvrageValue", &GPULevelChecker::MaxAvrageValue);
  t.Field("HighLevelAvrage", &GPULevelChecker::HighLevelAvrage);
  t.Field("StandardLevelAvrage", &GPULevelChecker::StandardLevelAvrage);
  t.Field("isDebug", &GPULevelChecker::isDebug);
}

namespace {
constexpr float kShippedMaxAverage = 4500;
}

float GPULevelChecker::Score(int memoryMb, int graphicsMb, int processors, int frequencyMhz, float maxAverage) {
  // Written as a negation so that NaN takes the fallback too.
  if (!(maxAverage > 0)) {
    sky::log::Error("GPULevelChecker: MaxAvrageValue must be above 0, not ", maxAverage, "; using ",
                    kShippedMaxAverage);
    maxAverage = kShippedMaxAverage;
  }
  // The sum is a whole number before it is scaled, as the thresholds were tuned.
  long long sum = static_cast<long long>(memoryMb) + graphicsMb + processors + frequencyMhz;
  // With 4096, 2048, 8 and 2000 the sum is 8152, the mean 2038, and against 4500 the score is
  // about 45.3: Standered by the default thresholds.
  return static_cast<float>(static_cast<double>(sum) * 0.25 * 100.0 / maxAverage);
}

// Both limits are inclusive and tested from the top, so high must lie above standard for Standered
// to be reachable.
Level GPULevelChecker::LevelFor(float score, float high, float standard) {
  if (score >= high) return Level::High;
  if (score >= standard) return Level::Standered;
  return Level::Low;
}

bool GPULevelChecker::IsSoftwareRasteriser(std::string_view renderer) {
  return sky::SystemInfo::IsSoftwareRasteriser(renderer);
}

void GPULevelChecker::LowerOneStep() {
  if (graphicLevelGPUBased == Level::High)
    graphicLevelGPUBased = Level::Standered;
  else
    graphicLevelGPUBased = Level::Low;
}

void GPULevelChecker::Awake() {
  // One checker per run: the splash scene may be loaded again, its copy goes.
  if (Instance && Instance.get() != this) {
    sky::GameObject::Destroy(gameObject());
    return;
  }
  Instance = this;
  sky::DontDestroyOnLoad(gameObject());
}

void GPULevelChecker::Start() {
  if (Instance.get() != this) return;
  int memory = sky::SystemInfo::systemMemorySize();
  int graphics = sky::SystemInfo::graphicsMemorySize();
  int processors = sky::SystemInfo::processorCount();
  int frequency = sky::SystemInfo::processorFrequency();
  float score = Score(memory, graphics, processors, frequency, MaxAvrageValue);
  if (isDebug) {
    sky::log::Info(score, " %");
    sky::log::Info("Memory Size: ", memory);
    sky::log::Info("GPU Memory Size: ", graphics);
    sky::log::Info("Processer Count: ", processors);
    sky::log::Info("Processer Frecuency: ", frequency);
  }
  Level level = LevelFor(score, HighLevelAvrage, StandardLevelAvrage);
  // Memory and processor figures say nothing of a renderer that draws on the
  // processor: many cores score it HIGH, where it manages a third of the
  // frames LOW gets.
  const std::string renderer = sky::SystemInfo::graphicsDeviceName();
  const bool software = IsSoftwareRasteriser(renderer);
  if (software) level = Level::Low;
  graphicLevelGPUBased = level;
  sky::QualitySettings::SetQualityLevel(2 - static_cast<int>(level));
  // Slow frames may lower the run's level later; a new player's quality
  // stays what the device was given.
  sky::QualitySettings::SetDeviceQualityLevel(2 - static_cast<int>(level));
  sky::log::Info("graphics level: ", sky::QualitySettings::names()[static_cast<size_t>(2 - static_cast<int>(level))],
                 " (device score ", static_cast<int>(score), " %; graphics memory ", graphics, " MB from ",
                 sky::SystemInfo::graphicsMemorySource(), ")",
                 software ? "; " + renderer + " draws on the processor" : std::string());
  sky::Ref<GPULevelChecker> self(this);
  sky::Application::AddLowMemoryListener([self] {
    if (GPULevelChecker* c = self.get()) c->OnLowMemory();
  });
}

void GPULevelChecker::OnLowMemory() {
  sky::log::Info("Memory Low");
  sky::log::Info("Quiting Application");
  // Every set is committed as it is made; one a locked or full disk refused
  // gets its last try now, and the player is told why the game closes.
  bool saved = sky::PrefsStore::RetryUnsaved() || sky::PrefsStore::allSaved();
  sky::Application::Quit(saved ? "The game closed because the computer is running out of memory. Your progress is saved."
                               : "The game closed because the computer is running out of memory. The last progress "
                                 "could not be written to the save file.");
}
