/*
 * Builds keyframed clips from JSON and poses objects with them. A clip field is read by the codec,
 * which sends a model path to the model loader, another path to the cached file loader, and a list
 * straight to the parser; the JSON forms all end in fromJson. The sampler finds bones by name and
 * remembers the pose each had when bound. It fills a pose buffer from that, overwrites the
 * channels a clip has keys for, blends two such buffers if asked and writes the result to the
 * transforms. Pose buffers and the bone list share one index, so binding has to finish before a
 * buffer is filled.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/anim/model_clips.h"

namespace ys {

namespace {
// Takes degrees. Applied to a vector, the product turns about z first, then x, then y, so swapping
// factors changes every pose with more than one nonzero angle.
glm::quat eulerQuat(glm::vec3 deg) {
  glm::vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 vec3Of(const Json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 3) throw FieldError(where + ": expected three numbers");
  glm::vec3 v;
  for (int i = 0; i < 3; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) throw FieldError(where + ": expected three numbers");
    v[i] = j[static_cast<size_t>(i)].get<float>();
  }
  return v;
}

// Times may repeat but not fall, which sampleKeys relies on for its binary search. Two keys at one
// time make a jump. An empty list is accepted and later counts as an absent channel.
template <class V, class F>
std::vector<AnimationClip::Key<V>> keysOf(const Json& j, const std::string& where, F convert) {
  std::vector<AnimationClip::Key<V>> out;
  if (!j.is_array()) throw FieldError(where + ": expected a list of [time, value] keys");
  float last = -1e30f;
  for (const Json& k : j) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) throw FieldError(where + ": a key is [time, [x, y, z]]");
    float t = k[0].get<float>();
    if (!std::isfinite(t) || t < last) throw FieldError(where + ": key times must rise");
    last = t;
    out.push_back({t, convert(vec3Of(k[1], where))});
  }
  return out;
}

// The list must not be empty, which sample checks before each call. Times outside the keys hold
// the first or last value.
template <class V, class Mix>
V sampleKeys(const std::vector<AnimationClip::Key<V>>& keys, float t, Mix mix) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t. The two returns above leave t strictly between the end
  // times, so both this key and the one before it exist. With keys at 0 and 0.5, t = 0.125 mixes
  // at 0.25. At a repeated time inside the list the later key wins.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const auto& k) { return x < k.time; });
  const auto& b = *it;
  const auto& a = *(it - 1);
  const float span = b.time - a.time;
  return mix(a.value, b.value, span > 0.0f ? (t - a.time) / span : 0.0f);
}
}  // namespace

AnimationClip AnimationClip::fromJson(const Json& j) {
  if (!j.is_object()) throw FieldError("a clip must be an object");
  AnimationClip c;
  if (!j.contains("name") || !j["name"].is_string()) throw FieldError("a clip needs a \"name\"");
  c.name = j["name"].get<std::string>();
  const std::string where = "clip '" + c.name + "'";
  if (j.contains("length")) {
    // Zero is refused too; clipTime divides by the length when a clip loops.
    if (!j["length"].is_number() || !(j["length"].get<float>() > 0.0f))
      throw FieldError(where + ": \"length\" must be a positive number");
    c.length = j["length"].get<float>();
  }
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) throw FieldError(where + ": \"loop\" must be true or false");
    c.loop = j["loop"].get<bool>();
  }
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) throw FieldError(where + ": \"tracks\" must be a list");
    for (const Json& tj : j["tracks"]) {
      Track t;
      if (!tj.is_object() || !tj.contains("bone") || !tj["bone"].is_string())
        throw FieldError(where + ": every track needs a \"bone\"");
      t.bone = tj["bone"].get<std::string>();
      const std::string tw = where + " bone '" + t.bone + "'";
      auto same = [](glm::vec3 v) { return v; };
      // Each channel is optional. One left out stays an empty key list, and sample then leaves
      // that part of the bone's rest pose alone.
      if (tj.contains("position")) t.position = keysOf<glm::vec3>(tj["position"], tw + " position", same);
      if (tj.contains("rotation")) t.rotation = keysOf<glm::quat>(tj["rotation"], tw + " rotation", eulerQuat);
      if (tj.contains("scale")) t.scale = keysOf<glm::vec3>(tj["scale"], tw + " scale", same);
      c.tracks.push_back(std::move(t));
    }
  }
  return c;
}

// The first match wins if names repeat, and null entries are passed over. The pointer does not own
// the clip, so it must not outlive the set's hold on it.
const AnimationClip* findClip(const ClipSet& set, std::string_view name) {
  for (const auto& c : set)
    if (c && c->name == name) return c.get();
  return nullptr;
}

namespace {
// One malformed clip throws and the whole list is lost; no partial set comes back.
ClipSet clipsOf(const Json& list) {
  if (!list.is_array()) throw FieldError("expected a list of clips");
  ClipSet out;
  for (const Json& c : list) out.push_back(std::make_shared<const AnimationClip>(AnimationClip::fromJson(c)));
  return out;
}
}  // namespace

// The lock is held through reading and parsing, so threads asking for the same path parse it once.
// Callers get copies of the set that share the same const clips.
ClipSet loadClipFile(const std::string& relativePath) {
  // Scene loads may read fields off the main thread.
  static std::mutex lock;
  static std::map<std::string, ClipSet> cache;
  std::lock_guard<std::mutex> hold(lock);
  auto it = cache.find(relativePath);
  if (it != cache.end()) return it->second;
  if (relativePath.find("..") != std::string::npos)
    throw FieldError("clip file '" + relativePath + "' leaves the content folder");
  const auto file =
      (Engine::hasCurrent() ? Engine::current().contentDir() : std::filesystem::path(YS_CONTENT_DIR)) / relativePath;
  std::ifstream in(file);
  if (!in) throw FieldError("clip file '" + relativePath + "' cannot be read");
  // The last argument turns parse exceptions off; broken JSON comes back as a discarded value and
  // is reported with the file name below.
  Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("clips"))
    throw FieldError("clip file '" + relativePath + "' is not a {\"clips\": [...]} file");
  ClipSet set;
  // Errors from the parser name the clip but not the file, so the file name is put in front here.
  try {
    set = clipsOf(j["clips"]);
  } catch (const FieldError& e) {
    throw FieldError("clip file '" + relativePath + "': " + e.what());
  }
  // Reached only on success: a file that failed is read afresh on the next call, while one that
  // loaded is not read again in this process.
  cache.emplace(relativePath, set);
  return set;
}

// The value is assigned only once the new set is complete, so a load that throws leaves the old
// one in place.
void FieldCodec<ClipSet>::read(ClipSet& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v.clear();
  } else if (j.is_string()) {
    const std::string path = j.get<std::string>();
    v = path.ends_with(".glb") ? loadModelClips(path) : loadClipFile(path);
  } else {
    v = clipsOf(j);
  }
}

// Gives the clip names alone, without lengths, loop flags or tracks.
Json FieldCodec<ClipSet>::write(const ClipSet& v) {
  Json out = Json::array();
  for (const auto& c : v)
    if (c) out.push_back(c->name);
  return out;
}

// With repeated names, a match deep under the first child comes before a direct second child.
SceneObject* findDescendant(SceneObject& root, std::string_view name) {
  if (root.name() == name) return &root;
  Transform& t = root.transform();
  for (size_t i = 0; i < t.childCount(); ++i)
    if (SceneObject* f = findDescendant(t.child(i), name)) return f;
  return nullptr;
}

// Rounding down with floor makes negative times wrap forwards, which backwards play needs: with
// length 1, t = -0.25 gives 0.75 and t = 2.25 gives 0.25. A looping clip at exactly its length is
// back at 0.
float PoseSampler::clipTime(const AnimationClip& clip, float t) {
  if (clip.loop) return clip.length > 0.0f ? t - std::floor(t / clip.length) * clip.length : 0.0f;
  return std::clamp(t, 0.0f, clip.length);
}

// Misses are stored as well, so a missing name is searched for once and then stays missing until
// rebind. The name is the only key, so one sampler serves one root between rebinds. The returned
// pointer goes into bones_ and is void after the next new binding.
PoseSampler::Bone* PoseSampler::bone(SceneObject& root, const std::string& name) {
  for (auto& b : bones_)
    if (b.name == name) return b.object ? &b : nullptr;
  SceneObject* o = name.empty() ? &root : findDescendant(root, name);
  Bone b{name, Ref<SceneObject>(o), {}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f)};
  if (o) {
    // Whatever pose the bone has at this moment becomes its rest pose, so rebinding in the middle
    // of a clip records the animated pose.
    b.restPosition = o->transform().localPosition();
    b.restRotation = o->transform().localRotation();
    b.restScale = o->transform().localScale();
  }
  bones_.push_back(b);
  return o ? &bones_.back() : nullptr;
}

// Expects out to hold the rest pose already, since channels without keys are not written.
void PoseSampler::sample(const AnimationClip& clip, float t, SceneObject& root, std::vector<Local>& out) {
  const float ct = clipTime(clip, t);
  for (const auto& tr : clip.tracks) {
    Bone* b = bone(root, tr.bone);
    if (!b) continue;
    const size_t i = static_cast<size_t>(b - bones_.data());
    if (out.size() < bones_.size()) out.resize(bones_.size());
    Local& l = out[i];
    if (!tr.position.empty())
      l.p = sampleKeys(tr.position, ct, [](glm::vec3 a, glm::vec3 c, float f) { return glm::mix(a, c, f); });
    if (!tr.rotation.empty())
      l.r = sampleKeys(tr.rotation, ct, [](glm::quat a, glm::quat c, float f) { return glm::slerp(a, c, f); });
    if (!tr.scale.empty())
      l.s = sampleKeys(tr.scale, ct, [](glm::vec3 a, glm::vec3 c, float f) { return glm::mix(a, c, f); });
  }
}

void PoseSampler::apply(SceneObject& root, const AnimationClip* a, float ta, const AnimationClip* b, float tb,
                        float wb) {
  // Bind first so both poses have a slot for every bone.
  for (const AnimationClip* c : {a, b})
    if (c)
      for (const auto& tr : c->tracks) bone(root, tr.bone);
  auto rest = [&](std::vector<Local>& pose) {
    pose.resize(bones_.size());
    for (size_t i = 0; i < bones_.size(); ++i)
      pose[i] = {bones_[i].restPosition, bones_[i].restRotation, bones_[i].restScale};
  };
  // Every bone bound so far starts from rest, including those only an earlier clip moved, so they
  // return to rest when the clip changes.
  rest(poseA_);
  if (a) sample(*a, ta, root, poseA_);
  // Without b the result is a alone, whatever wb is.
  const bool blend = b && wb > 0.0f;
  if (blend) {
    // Starting b from rest too means a bone that only a moves fades towards its rest pose.
    rest(poseB_);
    sample(*b, tb, root, poseB_);
  }
  for (size_t i = 0; i < bones_.size(); ++i) {
    SceneObject* o = bones_[i].object.get();
    if (!o) continue;
    Local l = poseA_[i];
    if (blend) {
      const Local& m = poseB_[i];
      l = {glm::mix(l.p, m.p, wb), glm::slerp(l.r, m.r, wb), glm::mix(l.s, m.s, wb)};
    }
    Transform& t = o->transform();
    // Setters are called only for parts that differ from the current pose.
    if (t.localPosition() != l.p) t.setLocalPosition(l.p);
    if (t.localRotation() != l.r) t.setLocalRotation(l.r);
    if (t.localScale() != l.s) t.setLocalScale(l.s);
  }
}

}  // namespace ys
