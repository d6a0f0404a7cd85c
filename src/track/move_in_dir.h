// Moves its object steadily along one axis: the world's (`global`) or its own.
#pragma once

#include "platform/core/component.h"

class MoveInDir : public sky::Component {
  SKY_COMPONENT(MoveInDir, sky::Component)
 public:
  enum class State { pos_X = 0, neg_X = 1, pos_Y = 2, neg_Y = 3, pos_Z = 4, neg_Z = 5 };
  State state = State::pos_X;
  float speed = 1;  // metres per second
  bool global = false;

  void FixedUpdate() override;
};
