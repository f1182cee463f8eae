/*
 * Covers the game with a plain labelled screen as an ad and reports how it ended. show takes one
 * ad and builds the cover; finish, reached by the deadline in input or by the AdScreen operations,
 * removes it and calls the ad's onEnd. The AdScreen operations just forward to the AdCover system.
 * Beside them are helpers for the ad networks: their run options, a transcript record of a call
 * and notifications delivered later.
 */
#include "platform/ads/ad_cover.h"

#include <algorithm>

#include "platform/core/reflection.h"
#include "platform/core/run_options.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace ys::ads {

YS_COMPONENT(AdScreen, t) {
  t.op("closeAd", &AdScreen::closeAd);
  t.op("skipAd", &AdScreen::skipAd);
  t.op("clickAd", &AdScreen::clickAd);
}

namespace {
[[maybe_unused]] const bool described = [] {
  for (const char* n : {"primary", "secondary"}) {
    std::string p = std::string("ads.") + n;
    RunOptions::describe(p + ".fill", std::string("share of the ") + n + " ad network's loads that get an ad, 0..1 (1)",
                         RunOptions::numberIn(0, 1));
    RunOptions::describe(p + ".latency",
                         std::string("seconds the ") + n + " ad network takes to start or load, 0..60 (0.5)",
                         RunOptions::numberIn(0, 60));
    RunOptions::describe(p + ".init-fail", std::string("the ") + n + " ad network fails to start (false)",
                         RunOptions::boolean());
  }
  RunOptions::describe("ads.show-seconds",
                       "seconds a full-screen ad covers the game before it closes as watched (5; 0: until "
                       "AdScreen.closeAd or skipAd), at most 3600",
                       RunOptions::numberIn(0, 3600));
  return true;
}();
}  // namespace

NetworkOptions NetworkOptions::read(const std::string& network) {
  NetworkOptions o;
  const std::string p = "ads." + network;
  // Limits are applied again here: a fill of 1.5 counts as 1, a latency of -2 as 0.
  o.fill = std::clamp(RunOptions::getNumber(p + ".fill", 1.0), 0.0, 1.0);
  o.latency = std::max(0.0, RunOptions::getNumber(p + ".latency", 0.5));
  o.initFail = RunOptions::getBool(p + ".init-fail", false);
  return o;
}

void recordCall(const char* network, const char* call, const char* idKey, const std::string& id, Json extra) {
  Json fields = {{"network", network}, {"call", call}};
  // A null idKey leaves the id out; a key in extra replaces a field of the same name.
  if (idKey) fields[idKey] = id;
  for (auto& [k, v] : extra.items()) fields[k] = v;
  Engine::current().transcript().record("ad", std::move(fields));
}

void deliverLater(double seconds, std::function<void()> fn) {
  Engine& e = Engine::current();
  // A negative delay counts as none; the ticket's time is unscaled.
  auto ticket = e.bridge().expect(e.unscaledTime() + std::max(0.0, seconds));
  e.bridge().deliver(ticket, [fn = std::move(fn)] { Engine::guarded(nullptr, "ad network notification", fn); });
}

AdCover::AdCover(Engine& engine)
    : engine_(engine), showSeconds_(std::max(0.0, RunOptions::getNumber("ads.show-seconds", 5.0))) {}

bool AdCover::show(Show s) {
  // One ad at a time: the refused one gets false and its onEnd is not called here, so the caller
  // must deal with it.
  if (showing_) {
    log::info("{} ad network: '{}' not shown, '{}' covers the screen", s.network, s.id, current_.id);
    return false;
  }
  showing_ = true;
  current_ = std::move(s);
  // In unscaled time, which a paused game does not stop: shown at 12.0 with 5 s, it is due at
  // 17.0.
  closeAt_ = engine_.unscaledTime() + showSeconds_;
  SceneObject& o = engine_.createObject("AdScreen");
  engine_.keepAcrossLoads(o);
  AdScreen& screen = o.addComponent<AdScreen>();
  buildCover(o, screen);
  screen_ = &o;
  return true;
}

void AdCover::buildCover(SceneObject& root, AdScreen& screen) {
  // Over everything else; its background takes every touch meant for the game below.
  root.addComponent<Canvas>().sortOrder = 1000;
  // Anchors at 0 and 1 with no extra size make the rect fill its parent.
  auto stretch = [](SceneObject& o) -> UiRect& {
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = glm::vec2(0.0f);
    r.anchorMax = glm::vec2(1.0f);
    r.sizeDelta = glm::vec2(0.0f);
    return r;
  };
  SceneObject& background = engine_.createObject("background", &root);
  stretch(background);
  background.addComponent<Image>().color = glm::vec4(0.05f, 0.05f, 0.08f, 0.96f);
  SceneObject& label = engine_.createObject("label", &root);
  stretch(label);
  Text& text = label.addComponent<Text>();
  text.text = current_.network + " ad: " + current_.id;
  text.fontSize = 32.0f;
  SceneObject& close = engine_.createObject("closeButton", &root);
  UiRect& r = close.addComponent<UiRect>();
  // Anchors and pivot share the (1, 1) corner, so the 96-unit square sits 24 units in from both
  // edges.
  r.anchorMin = r.anchorMax = r.pivot = glm::vec2(1.0f);
  r.anchoredPosition = glm::vec2(-24.0f);
  r.sizeDelta = glm::vec2(96.0f);
  close.addComponent<Image>().color = glm::vec4(0.9f, 0.9f, 0.9f, 1.0f);
  OpBinding closeAd;
  closeAd.target = Ref<Component>(&screen);
  closeAd.op = screen.typeInfo()->op("closeAd");
  close.addComponent<Button>().onClick.push_back(closeAd);
}

// The state is cleared and the cover destroyed before onEnd runs, so that onEnd can show the next
// ad at once and a second finish does nothing.
void AdCover::finish(CoverEnd end) {
  if (!showing_) return;
  showing_ = false;
  Show done = std::move(current_);
  current_ = {};
  if (SceneObject* o = screen_.get()) engine_.destroy(*o);
  screen_.reset();
  if (done.onEnd) done.onEnd(end);
}

void AdCover::click() {
  if (showing_ && current_.onClick) current_.onClick();
}

void AdCover::input() {
  // With 0 seconds there is no deadline, and the cover stays until closeAd or skipAd.
  if (showing_ && showSeconds_ > 0.0 && engine_.unscaledTime() + 1e-9 >= closeAt_)
    Engine::guarded(nullptr, "ad screen", [&] { finish(CoverEnd::Completed); });
}

void AdScreen::closeAd() { engine().system<AdCover>().finish(CoverEnd::Completed); }
void AdScreen::skipAd() { engine().system<AdCover>().finish(CoverEnd::Skipped); }
void AdScreen::clickAd() { engine().system<AdCover>().click(); }

}  // namespace ys::ads
