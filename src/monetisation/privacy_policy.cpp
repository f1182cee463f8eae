/*
 * Turns the player's answer, or the stored one, into the start of ads and analytics. onStart
 * replays an earlier acceptance through acceptPolicy, the same path a press takes; both answers
 * pass through VelmoAdHandler::initializeSDK, which acts on the first one in a run only.
 */
#include "monetisation/privacy_policy.h"

#include "monetisation/analytics.h"
#include "monetisation/velmo_ad_handler.h"
#include "platform/core/application.h"
#include "platform/core/reflection.h"
#include "platform/store/settings_store.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(PrivacyPolicy, t) {
  t.field("privacyPanel", &PrivacyPolicy::privacyPanel);
  t.field("privacyLink", &PrivacyPolicy::privacyLink);
  t.field("analyticsObject", &PrivacyPolicy::analyticsObject);
  t.op("acceptPolicy", &PrivacyPolicy::acceptPolicy);
  t.op("declinePolicy", &PrivacyPolicy::declinePolicy);
  t.op("togglePrivacyPanel", &PrivacyPolicy::togglePrivacyPanel);
  t.op("analyticsStart", &PrivacyPolicy::analyticsStart);
  t.op("visitWebsite", &PrivacyPolicy::visitWebsite);
}

bool PrivacyPolicy::asking = false;

void PrivacyPolicy::onStart() {
  // Set before the stored answer is looked at: until initializeSDK has run, Quit logs nothing.
  asking = true;
  if (SettingsStore::current().getInt(GameConstants::privacy, 0) != 1) return;
  GameConstants::policyPanelOn = true;
  privacyPanel->setActive(false);
  acceptPolicy();
}

void PrivacyPolicy::acceptPolicy() {
  privacyPanel->setActive(false);
  GameConstants::policyPanelOn = true;
  VelmoAdHandler::initializeSDK(true);
  SettingsStore& store = SettingsStore::current();
  store.setInt(GameConstants::privacy, 1);
  store.save();
  // The client itself is a platform service; the copy marks this acceptance in the scene.
  engine().createObject(analyticsObject->name());
  invoke("analyticsStart", 0.3f);
}

// The stored value is left as it was: without an earlier acceptance, the next start asks again.
void PrivacyPolicy::declinePolicy() {
  privacyPanel->setActive(false);
  VelmoAdHandler::initializeSDK(false);
}

void PrivacyPolicy::togglePrivacyPanel(bool val) {
  privacyPanel->setActive(val);
  // True means the panel is hidden, as in acceptPolicy.
  GameConstants::policyPanelOn = !val;
}

void PrivacyPolicy::analyticsStart() { Analytics::initialize(true); }

void PrivacyPolicy::visitWebsite() { Application::openURL(privacyLink); }

}  // namespace ys
