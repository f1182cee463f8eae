/*
 * Converts the clips of a loaded model into the form the sampler plays, and caches the result by
 * path. Channels are grouped by node into tracks, each channel filling one key list.
 */
#include "platform/anim/model_clips.h"

#include <map>
#include <mutex>

#include "platform/render/model.h"

namespace ys {

namespace {

// Step keys at times 0 and 1 with values A and B become (0, A), (1, A), (1, B), so interpolation
// stays flat until the jump. Values must be at least as many as times.
template <class V, class Make>
std::vector<AnimationClip::Key<V>> keysOf(const ClipChannel& c, Make make) {
  std::vector<AnimationClip::Key<V>> out;
  out.reserve(c.step ? c.times.size() * 2 : c.times.size());
  for (size_t k = 0; k < c.times.size(); ++k) {
    // A held value lasts until the next key's time, then jumps.
    if (c.step && k > 0) out.push_back({c.times[k], out.back().value});
    out.push_back({c.times[k], make(c.values[k])});
  }
  return out;
}

}  // namespace

AnimationClip clipFromModel(const ModelAsset& model, const ModelClip& clip) {
  AnimationClip out;
  out.name = clip.name;
  out.length = clip.duration;
  out.loop = clip.loop;
  std::map<int, size_t> trackOf;  // node -> track
  for (const ClipChannel& c : clip.channels) {
    if (c.node < 0 || size_t(c.node) >= model.nodes.size() || c.times.empty()) continue;
    auto [it, fresh] = trackOf.emplace(c.node, out.tracks.size());
    if (fresh) {
      out.tracks.emplace_back();
      out.tracks.back().bone = model.nodes[size_t(c.node)].name;
    }
    // Taken after the track is added, because growing the vector can move the tracks.
    AnimationClip::Track& t = out.tracks[it->second];
    auto vec = [](glm::vec4 v) { return glm::vec3(v); };
    switch (c.path) {
      case ClipChannel::Path::Translation:
        t.position = keysOf<glm::vec3>(c, vec);
        break;
      case ClipChannel::Path::Scale:
        t.scale = keysOf<glm::vec3>(c, vec);
        break;
      case ClipChannel::Path::Rotation:
        // The vector keeps w last while glm's constructor takes it first; slerp needs unit length.
        t.rotation = keysOf<glm::quat>(c, [](glm::vec4 v) { return glm::normalize(glm::quat(v.w, v.x, v.y, v.z)); });
        break;
    }
  }
  return out;
}

ClipSet clipsFromModel(const ModelAsset& model) {
  ClipSet set;
  for (const ModelClip& c : model.clips) set.push_back(std::make_shared<const AnimationClip>(clipFromModel(model, c)));
  return set;
}

ClipSet loadModelClips(const std::string& relativePath) {
  static std::mutex lock;
  static std::map<std::string, ClipSet, std::less<>> cache;
  {
    // The lock is not held while the model loads, so two threads may both convert it; emplace
    // keeps the first set and both return that one.
    std::lock_guard hold(lock);
    if (auto it = cache.find(relativePath); it != cache.end()) return it->second;
  }
  std::string error;
  auto asset = Models::load(relativePath, &error);
  if (!asset) throw FieldError(error);
  if (asset->clips.empty()) throw FieldError("model " + relativePath + " holds no animation clips");
  ClipSet set = clipsFromModel(*asset);
  std::lock_guard hold(lock);
  return cache.emplace(relativePath, std::move(set)).first->second;
}

}  // namespace ys
