#pragma once
// What both ad networks share: their run options, delivery of their notifications on the main
// thread at a due time, and the full-screen cover that a shown interstitial or rewarded ad
// puts over the game until it is closed.
//
// Run options (`--opt KEY=VALUE`):
//   ads.primary.fill, ads.secondary.fill          share of loads that get an ad, 0..1 (1)
//   ads.primary.latency, ads.secondary.latency    seconds a start or a load takes (0.5)
//   ads.primary.init-fail, ads.secondary.init-fail  the network fails to start (false)
//   ads.show-seconds   unscaled seconds a full-screen ad stays before it closes by itself, as if
//                      watched to the end (5); 0 keeps it until an AdScreen operation closes it
//
// The cover is the scene object "AdScreen": a canvas over the game with the ad and a close
// button ("AdScreen/closeButton", which closes it as watched). A headless script closes a shown
// ad with a click on that button, or with {"do": "call", "component": "AdScreen", "op":
// "closeAd"} (watched to the end), "skipAd" (closed early: no reward) or "clickAd".
#include <functional>
#include <string>

#include "platform/core/engine.h"

namespace ys::ads {

using Json = nlohmann::json;

struct NetworkOptions {
  double fill = 1.0;
  double latency = 0.5;
  bool initFail = false;
  static NetworkOptions read(const std::string& network);  // "primary" or "secondary"
};

// One line of kind "ad" in the transcript: every call into a network.
void recordCall(const char* network, const char* call, const char* idKey, const std::string& id,
                Json extra = Json::object());

// Runs fn on the main thread at the first frame `seconds` of unscaled time from now, inside the
// dispatch guard; the same frame in every run with the same script.
void deliverLater(double seconds, std::function<void()> fn);

enum class CoverEnd { Completed, Skipped };

class AdScreen;

class AdCover : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::AdCover;
  explicit AdCover(Engine& engine);
  struct Show {
    std::string network;
    std::string id;  // unit or placement
    std::function<void(CoverEnd)> onEnd;
    std::function<void()> onClick;
  };
  // False when another full-screen ad covers the screen already.
  bool show(Show s);
  void finish(CoverEnd end);
  void click();
  bool covering() const { return showing_; }
  const std::string& coveringId() const { return current_.id; }
  void input() override;

 private:
  void buildCover(SceneObject& root, AdScreen& screen);

  Engine& engine_;
  double showSeconds_;
  bool showing_ = false;
  double closeAt_ = 0.0;
  Show current_;
  Ref<SceneObject> screen_;
};

// The scene object that stands for a shown ad; its operations are how a player (or a script)
// leaves it.
class AdScreen : public Component {
 public:
  void closeAd();
  void skipAd();
  void clickAd();
};

}  // namespace ys::ads
