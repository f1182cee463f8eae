#pragma once
// Sits on a load held by a breakable joint (a chain): when the joint breaks, the level fails
// (the gameplay manager turns the raised flag into its failure on its next frame).
#include "platform/core/engine.h"

namespace ys {

class ChainBreak : public Component {
 public:
  void onJointBreak(float breakForce) override;
};

}  // namespace ys
