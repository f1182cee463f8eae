#pragma once
// A small skinned model written in memory as a .glb: a strip of four vertices on two bones, "root"
// at the origin and "tip" one metre up, with the clips "bend" (tip turns 90 degrees about Z over
// one second) and "slide" (root held at x = 0, then at x = 1 from 0.5 s; a one-shot clip). Options
// break it in the ways a loader must refuse.
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ys::test {

struct SkinFixture {
  int extraJoints = 0;        // more joints in the skin (dummy nodes under root)
  int badJoint = -1;          // a vertex names this joint number
  bool dropWeights = false;   // JOINTS_0 without WEIGHTS_0
  bool skinlessNode = false;  // the mesh with joints on a node without a skin
};

// Vertex positions and their (joint, weight) pairs, as the fixture writes them.
struct FixtureVertex {
  float p[3];
  uint16_t joints[4];
  float weights[4];
};
inline const FixtureVertex kFixtureVertices[4] = {
    {{0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}, {1.0f, 0, 0, 0}},
    {{0.2f, 1.5f, 0.0f}, {0, 1, 0, 0}, {0.25f, 0.75f, 0, 0}},
    {{0.0f, 2.0f, 0.0f}, {1, 0, 0, 0}, {1.0f, 0, 0, 0}},
    {{0.3f, 0.5f, 0.0f}, {0, 0, 0, 0}, {1.0f, 0, 0, 0}},
};

inline std::vector<uint8_t> twoBoneGlb(const SkinFixture& o = {}) {
  using nlohmann::json;
  std::vector<uint8_t> bin;
  json views = json::array(), accessors = json::array();
  auto add = [&](const void* data, size_t bytes, int component, const char* type, size_t count) {
    while (bin.size() % 4) bin.push_back(0);
    views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}});
    const auto* b = static_cast<const uint8_t*>(data);
    bin.insert(bin.end(), b, b + bytes);
    accessors.push_back(
        {{"bufferView", views.size() - 1}, {"componentType", component}, {"count", count}, {"type", type}});
    return int(accessors.size() - 1);
  };
  std::vector<float> pos, nrm, wts;
  std::vector<uint16_t> jts;
  for (const auto& v : kFixtureVertices) {
    pos.insert(pos.end(), v.p, v.p + 3);
    nrm.insert(nrm.end(), {0.0f, 0.0f, 1.0f});
    jts.insert(jts.end(), v.joints, v.joints + 4);
    wts.insert(wts.end(), v.weights, v.weights + 4);
  }
  if (o.badJoint >= 0) jts[8] = uint16_t(o.badJoint);  // vertex 2's first joint
  uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  json attributes = {{"POSITION", add(pos.data(), pos.size() * 4, 5126, "VEC3", 4)},
                     {"NORMAL", add(nrm.data(), nrm.size() * 4, 5126, "VEC3", 4)},
                     {"JOINTS_0", add(jts.data(), jts.size() * 2, 5123, "VEC4", 4)}};
  if (!o.dropWeights) attributes["WEIGHTS_0"] = add(wts.data(), wts.size() * 4, 5126, "VEC4", 4);
  int indices = add(idx, sizeof idx, 5123, "SCALAR", 6);

  json nodes = json::array();
  nodes.push_back({{"name", "body"}, {"mesh", 0}});
  if (!o.skinlessNode) nodes[0]["skin"] = 0;
  nodes.push_back({{"name", "root"}, {"children", json::array({2})}});
  nodes.push_back({{"name", "tip"}, {"translation", {0.0, 1.0, 0.0}}});
  json joints = json::array({1, 2});
  std::vector<float> ibm(16 * size_t(2 + o.extraJoints), 0.0f);
  for (size_t j = 0; j < size_t(2 + o.extraJoints); ++j)
    for (int d = 0; d < 4; ++d) ibm[j * 16 + size_t(d) * 5] = 1.0f;
  ibm[16 + 13] = -1.0f;  // tip: undo its height
  for (int e = 0; e < o.extraJoints; ++e) {
    nodes[1]["children"].push_back(nodes.size());
    joints.push_back(nodes.size());
    nodes.push_back({{"name", "extra" + std::to_string(e)}});
  }
  int ibmAcc = add(ibm.data(), ibm.size() * 4, 5126, "MAT4", size_t(2 + o.extraJoints));

  float bendTimes[2] = {0.0f, 1.0f};
  const float h = 0.70710678f;
  float bendRot[8] = {0, 0, 0, 1, 0, 0, h, h};
  float slideTimes[2] = {0.0f, 0.5f};
  float slidePos[6] = {0, 0, 0, 1, 0, 0};
  int bt = add(bendTimes, sizeof bendTimes, 5126, "SCALAR", 2), br = add(bendRot, sizeof bendRot, 5126, "VEC4", 2);
  int st = add(slideTimes, sizeof slideTimes, 5126, "SCALAR", 2), sp = add(slidePos, sizeof slidePos, 5126, "VEC3", 2);
  accessors[size_t(bt)]["min"] = {0.0};
  accessors[size_t(bt)]["max"] = {1.0};
  accessors[size_t(st)]["min"] = {0.0};
  accessors[size_t(st)]["max"] = {0.5};
  accessors[0]["min"] = {0.0, 0.0, 0.0};
  accessors[0]["max"] = {0.3, 2.0, 0.0};
  while (bin.size() % 4) bin.push_back(0);

  json doc = {
      {"asset", {{"version", "2.0"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0, 1}}}}},
      {"nodes", nodes},
      {"meshes", {{{"name", "strip"}, {"primitives", {{{"attributes", attributes}, {"indices", indices}}}}}}},
      {"skins", {{{"name", "strip"}, {"joints", joints}, {"inverseBindMatrices", ibmAcc}}}},
      {"animations",
       {{{"name", "bend"},
         {"samplers", {{{"input", bt}, {"output", br}, {"interpolation", "LINEAR"}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}},
        {{"name", "slide"},
         {"extras", {{"loop", false}}},
         {"samplers", {{{"input", st}, {"output", sp}, {"interpolation", "STEP"}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}}}}},
      {"accessors", accessors},
      {"bufferViews", views},
      {"buffers", {{{"byteLength", bin.size()}}}},
  };
  std::string js = doc.dump();
  while (js.size() % 4) js.push_back(' ');
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  };
  u32(0x46546C67);
  u32(2);
  u32(uint32_t(12 + 8 + js.size() + 8 + bin.size()));
  u32(uint32_t(js.size()));
  u32(0x4E4F534A);
  out.insert(out.end(), js.begin(), js.end());
  u32(uint32_t(bin.size()));
  u32(0x004E4942);
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

}  // namespace ys::test
