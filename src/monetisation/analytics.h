#pragma once
// The game's only path to the analytics service. Level events send a progression event first
// and a design event second.
#include <string>

namespace ys {

class Analytics {
 public:
  static void initialize(bool val);
  // Sends the design event "category:name:value"; a whole value is written without a fraction.
  static void LogEvent(std::string eventCategory, std::string eventName, float value);
  static void LogLevelStart(int levelNo);
  static void LogLevelComplete(int levelNo);
  static void LogLevelFail(int levelNo);
  static void rewardedVideoFailed(std::string scene, int value);
  static void rewardGivenToUser(std::string scene, int value);
  static void GameOver();

  // The text of a value in an event id: 3 is "3", 2.5 is "2.5".
  static std::string valueText(float value);
};

}  // namespace ys
