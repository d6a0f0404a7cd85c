// Scores the device once per run from its memory and processor and sets the
// graphics level that optional effects read (High, Standered, Low) and the
// engine's quality level to match. Quits when the system runs out of memory.
#pragma once

#include <string_view>

#include "platform/core/component.h"

class GPULevelChecker : public sky::Component {
  SKY_COMPONENT(GPULevelChecker, sky::Component)
 public:
  enum class GraphicLevelGPUBased { High = 0, Standered = 1, Low = 2 };

  float MaxAvrageValue = 4500;    // divisor of the device score
  float HighLevelAvrage = 55;     // lowest score of High (percent)
  float StandardLevelAvrage = 35; // lowest score of Standered (percent)
  bool isDebug = false;           // write the measured figures to the log

  // The device's graphics level for the whole run; High until the check runs.
  static inline GraphicLevelGPUBased graphicLevelGPUBased = GraphicLevelGPUBased::High;
  static inline sky::Ref<GPULevelChecker> Instance;

  void Awake() override;
  void Start() override;

  // The mean of the four figures as a percentage of `maxAverage` (a
  // divisor of 0 or less is a content mistake: the shipped 4500 is used).
  static float Score(int memoryMb, int graphicsMb, int processors, int frequencyMhz, float maxAverage);
  // The level and engine quality level (2, 1, 0) a score gives.
  static GraphicLevelGPUBased LevelFor(float score, float high, float standard);
  // A renderer that draws on the processor (its name says so: llvmpipe,
  // softpipe, swrast) is the low end whatever the machine's figures are.
  static bool IsSoftwareRasteriser(std::string_view renderer);
  static bool IsTopLevel() { return graphicLevelGPUBased == GraphicLevelGPUBased::High; }
  // One step lower (Low stays Low).
  static void LowerOneStep();

 private:
  void OnLowMemory();
};
