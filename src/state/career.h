// The career's fixed numbers, named once.
#pragma once

namespace career {

inline constexpr int kLevels = 20;            // levels of the career; winning the last one returns to the menu
inline constexpr int kWinReward = 1500;  // coins a won level pays on top of those collected on the way

}  // namespace career
