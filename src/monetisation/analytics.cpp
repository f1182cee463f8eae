/*
 * Turns game events into calls on the shared AnalyticsClient. The three level methods send a
 * progression event and then go through LogEvent, which joins category, name and value into one
 * id; the ad and session methods call the client directly.
 */
#include "monetisation/analytics.h"

#include "platform/analytics/analytics_client.h"
#include "platform/core/log.h"

namespace ys {

std::string Analytics::valueText(float value) { return fmt::format("{}", value); }

// The argument is ignored, so passing false starts the client just the same.
void Analytics::initialize(bool) {
  // Said every time: the consent screen starts the client again after each acceptance.
  log::info("Analytics initialize");
  AnalyticsClient::get().initialize();
}

void Analytics::LogEvent(std::string eventCategory, std::string eventName, float value) {
  // LogLevelStart(4) ends up here as "LevelStart:levelNumber:4".
  AnalyticsClient::get().addDesignEvent(eventCategory + ":" + eventName + ":" + valueText(value));
}

void Analytics::LogLevelStart(int levelNo) {
  AnalyticsClient::get().addProgressionEvent(ProgressionStatus::Start, "LevelStart", "Level", levelNo);
  // The cast is exact for level numbers up to 16777216, beyond which a float skips whole numbers.
  LogEvent("LevelStart", "levelNumber", static_cast<float>(levelNo));
}

void Analytics::LogLevelComplete(int levelNo) {
  AnalyticsClient::get().addProgressionEvent(ProgressionStatus::Complete, "LevelComplete", "Level", levelNo);
  LogEvent("LevelComplete", "levelNumber", static_cast<float>(levelNo));
}

void Analytics::LogLevelFail(int levelNo) {
  AnalyticsClient::get().addProgressionEvent(ProgressionStatus::Fail, "LevelFail", "Level", levelNo);
  LogEvent("LevelFail", "levelNumber", static_cast<float>(levelNo));
}

void Analytics::rewardedVideoFailed(std::string scene, int value) {
  // The number is sent as text, so 5 goes out as "5".
  AnalyticsClient::get().addAdEvent(AdAction::FailedShow, AdType::RewardedVideo, scene, std::to_string(value));
}

void Analytics::rewardGivenToUser(std::string scene, int value) {
  AnalyticsClient::get().addAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, scene, std::to_string(value));
}

void Analytics::GameOver() { AnalyticsClient::get().endSession(); }

}  // namespace ys
