/*
 * Fills one tile from the manager's shared entry that CpID selects. At start the tile uses what
 * the entry already holds and starts its own download for whatever is absent; results are written
 * back to the entry, so the manager and other tiles on it see them too. A press reads the entry at
 * that moment, so a link that came after the start still opens.
 */
#include "monetisation/load_cp.h"

#include "monetisation/cp_manager.h"
#include "monetisation/promo_fetch.h"
#include "platform/core/application.h"
#include "platform/core/reflection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"

namespace ys {

YS_COMPONENT(LoadCp, t) {
  t.field("CpID", &LoadCp::CpID);
  t.field("YourRawImage", &LoadCp::YourRawImage);
  t.field("link", &LoadCp::link);
  t.op("OpenLink", &LoadCp::OpenLink);
}

// CpID must lie within _links and the manager must exist; a negative CpID becomes a huge index,
// and at() throws.
Links& LoadCp::entry() const { return cpManager::instance->_links.at(static_cast<size_t>(CpID)); }

void LoadCp::onStart() {
  // "removeads", all lower case: a key of its own, apart from the ads-off flag.
  if (SettingsStore::current().getInt("removeads", 0) == 1) gameObject().setActive(false);
  // Hidden until a picture is there; a failed or refused download leaves it so.
  YourRawImage->setEnabled(false);
  Links& e = entry();
  if (e.CpTexture)
    showPicture();
  else
    startRoutine("GetTextureOnline", GetTextureOnline());
  if (e.Link)
    link = *e.Link;
  else
    startRoutine("GetTextOnline", GetTextOnline());
}

void LoadCp::showPicture() {
  YourRawImage->setPicture(entry().CpTexture);
  YourRawImage->setEnabled(true);
  SceneObject& tile = YourRawImage->gameObject();
  deref(tile.getComponent<Button>()).interactable = true;
  if (tile.transform().childCount() > 0) tile.transform().child(0).setActive(true);
}

Routine LoadCp::GetTextureOnline() {
  auto request = promo::fetch(entry().ImageUrl, promo::Kind::Picture);
  if (!request) co_return;
  co_await waitFor(request);
  if (auto picture = promo::takePicture(request->request())) {
    entry().CpTexture = picture;
    showPicture();
  }
}

Routine LoadCp::GetTextOnline() {
  auto request = promo::fetch(entry().TextUrl, promo::Kind::Link);
  if (!request) co_return;
  co_await waitFor(request);
  if (auto text = promo::takeText(request->request(), promo::Kind::Link)) {
    log::info("{}", *text);
    entry().Link = *text;
  }
}

void LoadCp::OpenLink() {
  const Links& e = entry();
  log::info("link is {}", e.Link.value_or(""));
  // The address came from outside: the platform opens only http, https and market ones.
  if (e.Link) Application::openURL(*e.Link);
}

}  // namespace ys
