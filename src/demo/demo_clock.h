#pragma once
// The demo scene's clock: shows a delayed call, a routine and a background scene load working,
// with its state on a text label.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

namespace ys::demo {

class DemoClock : public Component {
 public:
  float ringAfter = 1.2f;  // seconds until the delayed `ring`
  float tickEvery = 0.5f;  // seconds between the routine's ticks
  int ticks = 3;           // ticks before the routine ends
  std::string nextScene;   // loaded in the background after the last tick, when set
  Ref<Text> label;
  int rings = 0;

  void onStart() override;
  void ring();
  void loadNext();

 private:
  Routine tickRoutine(int count, float every);
  Routine loadRoutine(std::string scene);
  void show(const std::string& s);
};

}  // namespace ys::demo
