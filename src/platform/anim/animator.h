#pragma once
// An animator: named boolean, float and integer parameters that drive the object's animation
// states, a playback speed, and the component's enabled flag. Clips and state machines extend
// it; the game only sets and reads parameters. Reading a parameter never set gives false or 0.
// Main thread only.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace ys {

class Animator : public Component {
 public:
  float speed = 1.0f;

  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  // Playback position in seconds, advanced by game time times `speed` while enabled.
  double playbackTime() const { return playback_; }
  void onUpdate() override;

 private:
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  double playback_ = 0.0;
};

}  // namespace ys
