/*
 * Keeps a list of promotion entries and fills each one's link text, show status and picture from
 * the addresses stored with it. The one surviving manager first takes cached values in onCreate,
 * then onStart starts three routines that download each kind and overwrite what they manage to
 * fetch.
 */
#include "monetisation/cp_manager.h"

#include "monetisation/promo_fetch.h"

namespace ys {

YS_COMPONENT(cpManager, t) {
  t.field("_links", &cpManager::_links);
  t.op("loadScene", &cpManager::loadScene);
}

// Strict on names, lenient on gaps: an unknown key throws, while an absent key leaves its field as
// it was. The downloaded members Link, shouldShow and CpTexture are neither read nor written by
// this codec.
void FieldCodec<Links>::read(Links& v, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected an entry {name, TextUrl, statusUrl, ImageUrl}, found " + j.dump());
  for (auto& [key, value] : j.items()) {
    if (key == "name")
      FieldCodec<std::string>::read(v.name, value, ctx);
    else if (key == "TextUrl")
      FieldCodec<std::string>::read(v.TextUrl, value, ctx);
    else if (key == "statusUrl")
      FieldCodec<std::string>::read(v.statusUrl, value, ctx);
    else if (key == "ImageUrl")
      FieldCodec<std::string>::read(v.ImageUrl, value, ctx);
    else
      throw FieldError("unknown entry field '" + key + "'");
  }
}

Json FieldCodec<Links>::write(const Links& v) {
  return {{"name", v.name}, {"TextUrl", v.TextUrl}, {"statusUrl", v.statusUrl}, {"ImageUrl", v.ImageUrl}};
}

Ref<cpManager> cpManager::instance;

void cpManager::onCreate() {
  if (instance && instance.get() != this) {
    engine().destroy(gameObject());
    // Returns before the cache is read, so a duplicate does no work.
    return;
  }
  instance = Ref<cpManager>(this);
  engine().keepAcrossLoads(gameObject());
  fillFromCache();
}

void cpManager::onStart() {
  if (instance.get() != this) return;  // a duplicate, going at the end of this frame
  startRoutine("GetShowStatus", GetShowStatus());
  startRoutine("GetTexture", GetTexture());
  startRoutine("GetText", GetText());
}

void cpManager::loadScene(std::string sceneToLoad) { engine().loadScene(sceneToLoad); }

// What an earlier run took stands in until the downloads answer (or when they never do).
void cpManager::fillFromCache() {
  for (Links& entry : _links) {
    // Assigned only when the cache has a value, so a miss keeps the entry's current text.
    if (auto text = promo::cachedText(entry.TextUrl, promo::Kind::Link)) entry.Link = *text;
    if (auto text = promo::cachedText(entry.statusUrl, promo::Kind::Status)) entry.shouldShow = *text;
    if (auto picture = promo::cachedPicture(entry.ImageUrl)) entry.CpTexture = picture;
  }
}

Routine cpManager::GetShowStatus() {
  for (size_t i = 0; i < _links.size(); ++i) {
    auto request = promo::fetch(_links[i].statusUrl, promo::Kind::Status);
    // No request for this entry: go on to the next and keep its value.
    if (!request) continue;
    co_await waitFor(request);
    if (auto text = promo::takeText(request->request(), promo::Kind::Status)) {
      log::info("{}", *text);
      // Looked up by index after the wait, so no reference into the vector is held across the
      // suspension.
      _links[i].shouldShow = *text;
    }
  }
}

Routine cpManager::GetTexture() {
  for (size_t i = 0; i < _links.size(); ++i) {
    auto request = promo::fetch(_links[i].ImageUrl, promo::Kind::Picture);
    if (!request) continue;
    co_await waitFor(request);
    // A failed download gives no picture, and the cached one stays.
    if (auto picture = promo::takePicture(request->request())) _links[i].CpTexture = picture;
  }
}

Routine cpManager::GetText() {
  // One entry at a time: the next request starts after the previous one has answered.
  for (size_t i = 0; i < _links.size(); ++i) {
    auto request = promo::fetch(_links[i].TextUrl, promo::Kind::Link);
    if (!request) continue;
    co_await waitFor(request);
    if (auto text = promo::takeText(request->request(), promo::Kind::Link)) {
      log::info("{}", *text);
      _links[i].Link = *text;
    }
  }
}

}  // namespace ys
