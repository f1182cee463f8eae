/*
 * Checks skinned models from parsing to the draw data of a frame. The parser test feeds generated
 * model files to Models::parse and looks at joints, weights and refusals. The scene tests load
 * such a file from a temporary content folder, turn a joint's transform and call prepareFrame,
 * then read the FrameData. There a batch's firstJoint and jointCount select its slice of one
 * shared matrix list, which deform applies on the CPU for comparison with geometry worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_file.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"
#include "support/skin_fixture.h"
#include "support/test_support.h"

namespace ys {
namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// loaded at once.
void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(Skins, JointsAndWeightsAreReadAndBrokenSkinsRefused) {
  std::string err;
  auto good = Models::parse(test::twoBoneGlb(), "models/strip.glb", &err);
  ASSERT_TRUE(good) << err;
  const ModelNode& body = good->nodes[size_t(good->findNode("body"))];
  ASSERT_TRUE(body.mesh && body.mesh->skinned());
  EXPECT_EQ(body.skin, 0);
  ASSERT_EQ(body.mesh->skinWeights.size(), 4u);
  EXPECT_EQ(body.mesh->skinJoints[1], glm::vec4(0, 1, 0, 0));
  EXPECT_EQ(body.mesh->skinWeights[1], glm::vec4(0.25f, 0.75f, 0, 0));
  EXPECT_TRUE(good->clip("bend")->loop);
  EXPECT_FALSE(good->clip("slide")->loop) << "marked one-shot in the file";

  // The fixture has two joints of its own, so 62 extra make 64, the largest count accepted, and
  // the 63 extra in the table below make 65.
  EXPECT_TRUE(Models::parse(test::twoBoneGlb({.extraJoints = 62}), "models/64.glb", &err)) << err;
  struct Case {
    const char* what;
    test::SkinFixture fixture;
    const char* says;
  } cases[] = {
      {"65 joints", {.extraJoints = 63}, "has 65 joints; at most 64 are drawn"},
      {"a joint past the skin", {.badJoint = 2}, "names joint 2 of a skin of 2"},
      {"joints without weights", {.dropWeights = true}, "joints without weights"},
      {"joints on a node without a skin", {.skinlessNode = true}, "a mesh with joints needs a skin"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so a message left by the one before cannot satisfy the checks.
    err.clear();
    EXPECT_FALSE(Models::parse(test::twoBoneGlb(c.fixture), "models/bad.glb", &err)) << c.what;
    EXPECT_NE(err.find("models/bad.glb"), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
  }
}

class SkinScene : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::freshTestDir("skin");
    std::filesystem::create_directories(dir / "models");
    writeFile(dir / "models/strip.glb", test::twoBoneGlb());
    EngineOptions options;
    options.contentDir = dir;
    engine = std::make_unique<Engine>(options);
    engine->activateScene(parseSceneText(R"({"name": "T", "objects": [
        {"name": "cam", "position": [10, 1, -6], "components": [{"type": "Camera"}]},
        {"name": "sun", "rotation": [50, 0, 0], "components": [{"type": "Light", "fields": {"shadows": true}}]},
        {"name": "strip", "position": [10, 0, 0], "rotation": [0, 90, 0],
         "components": [{"type": "Model", "fields": {"model": "models/strip.glb"}}]}]})",
                                         "scenes/T.json", dir));
    test::runFrames(*engine, 1);
  }
  // The engine is destroyed before its content folder is deleted, so it never outlives the files
  // it was given.
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
};

// The skinning matrices of the frame, applied to a fixture vertex as the vertex shader does.
glm::vec3 deform(const FrameData& f, const DrawBatch& b, const test::FixtureVertex& v) {
  // Joint indices are relative to the batch, so firstJoint is added. Slots with zero weight are
  // skipped and their index is never looked up; at() throws if a used one lies past the end of the
  // list.
  glm::vec4 p(v.p[0], v.p[1], v.p[2], 1.0f), out(0.0f);
  for (int k = 0; k < 4; ++k)
    if (v.weights[k] > 0.0f) out += v.weights[k] * (f.joints.at(b.firstJoint + v.joints[k]) * p);
  return glm::vec3(out);
}

TEST_F(SkinScene, VerticesFollowTheirJointsByTheirWeightsInTheShadowToo) {
  SceneObject* tip = engine->find("strip/root/tip");
  ASSERT_TRUE(tip);
  auto* r = engine->find("strip/body")->getComponent<MeshRenderer>();
  ASSERT_TRUE(r && r->skinned());
  EXPECT_EQ(r->skinJointCount(), 2u);
  // The tip bends a quarter turn about its own Z.
  tip->transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  // No engine frame runs between the turn and this call, so prepareFrame has to pick up the
  // joint's new rotation by itself.
  const FrameData& f = engine->system<Renderer>().prepareFrame(640, 360);
  ASSERT_EQ(f.joints.size(), 2u);
  ASSERT_EQ(f.passes.size(), 1u);
  const DrawBatch* drawn = nullptr;
  for (const DrawBatch& b : f.batches)
    if (b.jointCount) drawn = &b;
  ASSERT_TRUE(drawn) << "the strip is in view";
  EXPECT_EQ(drawn->jointCount, 2u);
  EXPECT_EQ(drawn->instanceCount, 1u);
  // The matrices already hold the object's place in the world, so a model matrix other than
  // identity would place the strip twice.
  EXPECT_EQ(f.instances[drawn->firstInstance].model, glm::mat4(1.0f)) << "the joints place it";
  // Sharing firstJoint with the drawn batch means that the shadow reads the very same matrices,
  // not a second pose.
  bool shadowed = false;
  for (const DrawBatch& b : f.shadowBatches)
    shadowed = shadowed || (b.jointCount == 2 && b.firstJoint == drawn->firstJoint);
  EXPECT_TRUE(shadowed) << "its shadow bends alike";

  // Reference: the object stands at x = 10 turned 90 degrees about Y; in its own frame the tip
  // turns points about (0, 1, 0) by 90 degrees about Z; the root stays.
  glm::mat4 place = glm::rotate(glm::translate(glm::mat4(1.0f), {10, 0, 0}), glm::radians(90.0f), {0, 1, 0});
  // A quarter turn sends an offset (dx, dy) from the pivot to (-dy, dx): (0.2, 1.5) is (0.2, 0.5)
  // away from (0, 1) and lands at (-0.5, 1.2).
  auto bent = [](glm::vec3 p) { return glm::vec3(-(p.y - 1.0f), 1.0f + p.x, p.z); };
  for (const auto& v : test::kFixtureVertices) {
    glm::vec3 p(v.p[0], v.p[1], v.p[2]);
    // The reference uses the first two weights only, so a fixture vertex with a third influence
    // would need this line extended.
    glm::vec3 local = v.weights[0] * (v.joints[0] == 0 ? p : bent(p)) + v.weights[1] * (v.joints[1] == 0 ? p : bent(p));
    glm::vec3 want(place * glm::vec4(local, 1.0f));
    glm::vec3 got = deform(f, *drawn, v);
    EXPECT_NEAR(glm::length(got - want), 0.0f, 1e-4f) << "vertex at " << p.x << ", " << p.y;
  }
  // The vertex weighted a quarter to the root: (0.2, 1.5) -> 0.25 (0.2, 1.5) + 0.75 (-0.5, 1.2).
  glm::vec3 mid = deform(f, *drawn, test::kFixtureVertices[1]);
  // The placement turns (-0.325, 1.275, 0) about Y before moving it, which gives (10, 1.275,
  // 0.325) in the world.
  EXPECT_NEAR(glm::length(mid - glm::vec3(place * glm::vec4(-0.325f, 1.275f, 0, 1))), 0.0f, 1e-4f);
}

TEST_F(SkinScene, EverySkinnedFigureIsPosedOnItsOwn) {
  engine->activateScene(parseSceneText(R"({"name": "T2", "objects": [
      {"name": "cam", "position": [0, 1, -6], "components": [{"type": "Camera"}]},
      {"name": "a", "components": [{"type": "Model", "fields": {"model": "models/strip.glb"}}]},
      {"name": "b", "position": [1, 0, 0], "components": [{"type": "Model", "fields": {"model": "models/strip.glb"}}]}]})",
                                       "scenes/T2.json", dir));
  test::runFrames(*engine, 1);
  engine->find("b/root/tip")->transform().setLocalRotation(glm::angleAxis(1.0f, glm::vec3(0, 0, 1)));
  const FrameData& f = engine->system<Renderer>().prepareFrame(640, 360);
  int skinnedBatches = 0;
  for (const DrawBatch& b : f.batches) skinnedBatches += b.jointCount ? 1 : 0;
  EXPECT_EQ(skinnedBatches, 2) << "two poses, two draws";
  EXPECT_EQ(engine->system<Renderer>().stats().skinned, 2);
  // Two figures of two joints make four matrices; entries 1 and 3 are the second joint of each,
  // whichever figure comes first.
  ASSERT_EQ(f.joints.size(), 4u);
  EXPECT_NE(f.joints[1], f.joints[3]) << "the tips differ";
}

}  // namespace
}  // namespace ys
