/*
 * Checks what the renderer prepares for a frame; no test here creates a window. Scenes are built
 * from components by RendererTest, or from scene text and material files by RenderSceneFiles. The
 * drawing tests then call prepareFrame and read passes, batches, instances, lights and sky from
 * the FrameData it returns. Several change an object and prepare again, so each call has to follow
 * the scene as it stands at that moment.
 */
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/scene_file.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sky.h"
#include "support/test_support.h"

namespace ys {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  Engine engine;
  // Members are initialised in the order they are declared, so the engine must stay above this
  // reference taken from it.
  Renderer& renderer = engine.system<Renderer>();

  // A new camera looks along +z, so one placed at z = -10 faces the origin where the tests put
  // their meshes.
  Camera& addCamera(const char* name, glm::vec3 at, float depth = 0) {
    SceneObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    auto& c = o.addComponent<Camera>();
    c.depth = depth;
    return c;
  }
  // The mesh name becomes the object's name too, so several objects may share one; tests keep the
  // returned reference instead of searching by name.
  MeshRenderer& addMesh(const char* mesh, glm::vec3 at, SceneObject* parent = nullptr) {
    SceneObject& o = engine.createObject(mesh, parent);
    o.transform().setPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.setMesh(mesh);
    return r;
  }
  // Instances the pass of camera `i` draws, by mesh name.
  int drawn(const FrameData& f, size_t pass, const char* mesh) {
    // A pass owns the run of batches from firstBatch up to firstBatch + batchCount. Each batch
    // refers to its mesh by index into Meshes::all(), and its instances are summed, so the result
    // counts objects and not draw calls. A pass number that does not exist throws.
    int n = 0;
    const CameraPass& p = f.passes.at(pass);
    for (uint32_t b = p.firstBatch; b < p.firstBatch + p.batchCount; ++b)
      if (Meshes::all()[f.batches[b].mesh]->name == mesh) n += int(f.batches[b].instanceCount);
    return n;
  }
};

TEST_F(RendererTest, SameMeshAndMaterialShareOneInstancedDrawCall) {
  addCamera("cam", {0, 0, -10});
  auto crate = Materials::define("test-crate", Material{});
  // Lays out five columns and four rows: i = 7 gives column 2 and row 1, so x = 0 and y = -1.
  for (int i = 0; i < 20; ++i) addMesh("box", {float(i % 5) - 2, float(i / 5) - 2, 0}).setMaterial(crate);
  // These keep the default material, so the 25 objects come down to two batches, one for each pair
  // of mesh and material.
  for (int i = 0; i < 5; ++i) addMesh("sphere", {float(i) - 2, 3, 0});
  const FrameData& f = renderer.prepareFrame(1280, 720);
  ASSERT_EQ(f.passes.size(), 1u);
  EXPECT_EQ(f.batches.size(), 2u);
  EXPECT_EQ(drawn(f, 0, "box"), 20);
  EXPECT_EQ(drawn(f, 0, "sphere"), 5);
  // A composed model draws one batch per material slot.
  addMesh("forklift", {0, -1, 0});
  // The stats read next describe the frame prepared last, so it has to be prepared again after the
  // forklift is added.
  renderer.prepareFrame(1280, 720);
  EXPECT_EQ(renderer.stats().batches, 2 + int(Meshes::find("forklift")->subMeshes.size()));
}

TEST_F(RendererTest, HiddenDisabledAndOutOfViewObjectsAreNotDrawn) {
  addCamera("cam", {0, 0, -10});
  SceneObject& group = engine.createObject("group");
  addMesh("box", {0, 0, 0}, &group);
  addMesh("box", {1, 0, 0}, &group);
  addMesh("box", {-1, 0, 0});
  MeshRenderer& off = addMesh("box", {0, 1, 0});
  addMesh("box", {0, 0, -30});  // behind the camera
  off.setEnabled(false);
  // Five boxes exist: the disabled one and the one behind the camera drop out, which leaves the
  // two in the group and the lone one.
  EXPECT_EQ(drawn(renderer.prepareFrame(640, 360), 0, "box"), 3);
  // The children's own state is untouched; an inactive parent is enough to hide them.
  group.setActive(false);
  EXPECT_EQ(drawn(renderer.prepareFrame(640, 360), 0, "box"), 1);
  group.setActive(true);
  off.setEnabled(true);
  EXPECT_EQ(drawn(renderer.prepareFrame(640, 360), 0, "box"), 4);
  engine.destroy(group);
  // A frame runs before the count, so the test does not require destroy to take effect at once.
  test::runFrames(engine, 1);
  EXPECT_EQ(drawn(renderer.prepareFrame(640, 360), 0, "box"), 2);
}

TEST_F(RendererTest, ActiveCamerasDrawInDepthOrder) {
  // Created in the order 5, -1, 0, so neither creation order nor its reverse would pass for depth
  // order.
  Camera& top = addCamera("top", {0, 5, -10}, 5);
  addCamera("back", {0, 0, -10}, -1);
  Camera& mid = addCamera("mid", {0, 0, -10}, 0);
  mid.rect = {0.5f, 0.5f, 0.5f, 0.5f};
  const FrameData& f = renderer.prepareFrame(1000, 500);
  ASSERT_EQ(f.passes.size(), 3u);
  EXPECT_EQ(f.passes[0].camera->name(), "back");
  EXPECT_EQ(f.passes[1].camera->name(), "mid");
  EXPECT_EQ(f.passes[2].camera->name(), "top");
  // The camera's rect is in fractions of the window: half of 1000 by 500 gives an offset and a
  // size of 500 by 250.
  EXPECT_EQ(f.passes[1].viewport, glm::ivec4(500, 250, 500, 250));
  top.gameObject().setActive(false);
  EXPECT_EQ(renderer.prepareFrame(1000, 500).passes.size(), 2u);
  EXPECT_EQ(Camera::main()->name(), "back");
}

TEST_F(RendererTest, CameraProjectsWhatItLooksAtToTheScreenCentre) {
  Camera& cam = addCamera("cam", {3, 4, -5});
  cam.transform().lookAt({0, 1, 2});
  glm::vec3 p = cam.worldToScreenPoint({0, 1, 2});
  // No frame has been prepared, so the camera must assume a 1280 by 720 screen by itself; its
  // centre is 640, 360.
  EXPECT_NEAR(p.x, 640, 0.5);
  EXPECT_NEAR(p.y, 360, 0.5);
  EXPECT_GT(p.z, 0);
  // Right of the view is right on the screen, up is up (smaller y from the top).
  glm::vec3 right = cam.worldToScreenPoint(glm::vec3(0, 1, 2) + cam.transform().right());
  glm::vec3 up = cam.worldToScreenPoint(glm::vec3(0, 1, 2) + cam.transform().up());
  EXPECT_GT(right.x, 640);
  EXPECT_LT(up.y, 360);
  glm::vec3 o, d;
  cam.screenPointToRay({640, 360}, o, d);
  // Forward has length 1, so the product is 1 only if the ray runs along it with length 1 as well.
  EXPECT_NEAR(glm::dot(d, cam.transform().forward()), 1.0f, 1e-4);
}

TEST_F(RendererTest, MaterialsSwapAtRunTimeAndOwnCopiesStayOwn) {
  addCamera("cam", {0, 0, -10});
  Material red, blue;
  red.color = {1, 0, 0, 1};
  blue.color = {0, 0, 1, 1};
  auto shared = Materials::define("test-red", red);
  Materials::define("test-blue", blue);
  MeshRenderer& a = addMesh("box", {-1, 0, 0});
  MeshRenderer& b = addMesh("box", {1, 0, 0});
  a.setMaterial(shared);
  b.setMaterial(shared);
  // One renderer's own copy changes that renderer only.
  auto own = a.material();
  // material() gave this renderer a copy, so green must reach neither the shared red nor the other
  // box. sharedMaterial() returns the common one without copying.
  own->color = {0, 1, 0, 1};
  EXPECT_EQ(shared->color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(b.sharedMaterial(), shared);
  // Swapping back and forth by name (a warning blink) and a name that does not exist.
  b.setMaterialByName("materials/test-blue");
  // The material was defined as plain "test-blue"; the lookup also takes it with "materials/" in
  // front.
  EXPECT_EQ(b.sharedMaterial()->color, glm::vec4(0, 0, 1, 1));
  test::LogCapture logs;
  b.setMaterialByName("materials/no-such");
  EXPECT_TRUE(logs.hasError("no-such"));
  // A failed lookup logs an error and leaves the previous material in place.
  EXPECT_EQ(b.sharedMaterial()->color, glm::vec4(0, 0, 1, 1));
  const FrameData& f = renderer.prepareFrame(640, 360);
  std::vector<glm::vec4> colours;
  for (auto& inst : f.instances) colours.push_back(inst.color);
  // The colours are searched for, not compared by position, as the order of instances is no part
  // of this test.
  EXPECT_NE(std::find(colours.begin(), colours.end(), glm::vec4(0, 1, 0, 1)), colours.end());
  EXPECT_NE(std::find(colours.begin(), colours.end(), glm::vec4(0, 0, 1, 1)), colours.end());
}

TEST_F(RendererTest, SkyMaterialFloatsReachTheFrame) {
  addCamera("cam", {0, 0, 0});
  // With no Sky component in the scene, the default material is the one in use.
  EXPECT_EQ(skyMaterial(), defaultSkyMaterial());
  auto mine = std::make_shared<Material>();
  mine->shader = ShaderKind::Sky;
  SceneObject& o = engine.createObject("sky");
  Sky& sky = o.addComponent<Sky>();
  sky.skyMaterial = mine;
  // The float is set through the component but lands in the material assigned above, which is why
  // the next checks find it there.
  sky.setFloat("_Rotation", 42.5f);
  EXPECT_EQ(skyMaterial(), mine);
  EXPECT_FLOAT_EQ(skyMaterial()->getFloat("_Rotation"), 42.5f);
  EXPECT_EQ(renderer.prepareFrame(640, 360).sky, mine);
}

TEST_F(RendererTest, ShadowsCoverCastersNearTheCamera) {
  addCamera("cam", {0, 2, -10});
  SceneObject& sun = engine.createObject("sun");
  sun.transform().setEulerAngles({50, 30, 0});
  sun.addComponent<Light>();
  addMesh("box", {0, 0, 0});
  // This box is far away and also casts no shadow, so the count of 1 below must be the near box
  // alone.
  addMesh("box", {0, 0, 500}).castShadows = false;
  const FrameData& f = renderer.prepareFrame(640, 360);
  ASSERT_TRUE(f.passes[0].shadows);
  EXPECT_EQ(renderer.stats().shadowInstances, 1);
  EXPECT_GT(f.lights[0].shadowStrength, 0.0f);
  sun.getComponent<Light>()->shadows = false;
  EXPECT_FALSE(renderer.prepareFrame(640, 360).passes[0].shadows);
}

// Gives each test a temporary content folder for its material files and an engine that reads from
// it. Files are written before the load that names them.
class RenderSceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("ys_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "materials");
    options.contentDir = dir;
    engine = std::make_unique<Engine>(options);
  }
  void TearDown() override {
    engine.reset();
    // Loaded materials are kept outside the engine and outlive it, so without this a later test
    // could be given an earlier test's material of the same name.
    Materials::clearLoaded();
    std::filesystem::remove_all(dir);
  }
  // Puts the components on a single object called "thing" and returns the reason for a refusal, or
  // an empty string.
  std::string load(const std::string& components) {
    return test::activateSceneText(
        *engine, R"({"name": "T", "objects": [{"name": "thing", "components": [)" + components + "]}]}", dir);
  }
  std::filesystem::path dir;
  EngineOptions options;
  std::unique_ptr<Engine> engine;
};

TEST_F(RenderSceneFiles, MeshesAndMaterialsLoadByNameOrInline) {
  std::ofstream(dir / "materials/crate.json")
      << R"({"color": [0.8, 0.5, 0.2], "tiling": [2, 3], "floats": {"_Glossiness": 0.25}})";
  EXPECT_EQ(load(R"({"type": "MeshRenderer", "fields": {"mesh": "pallet",
      "materials": ["materials/crate", {"color": [0, 1, 0, 0.5], "transparent": true}]}})"),
            "");
  auto* r = engine->find("thing")->getComponent<MeshRenderer>();
  ASSERT_TRUE(r && r->meshData());
  EXPECT_EQ(r->meshData()->name, "pallet");
  ASSERT_EQ(r->materials.size(), 2u);
  // The file gives three colour numbers and no alpha, which must then be 1.
  EXPECT_FLOAT_EQ(r->materials[0]->color.a, 1.0f);
  EXPECT_FLOAT_EQ(r->materials[0]->getFloat("_Glossiness"), 0.25f);
  EXPECT_EQ(r->materials[0]->tiling, glm::vec2(2, 3));
  EXPECT_TRUE(r->materials[1]->transparent);
  // A single name is accepted where a list of materials could stand.
  EXPECT_EQ(load(R"({"type": "MeshRenderer", "fields": {"mesh": "box", "materials": "materials/crate"}})"), "");
}

TEST_F(RenderSceneFiles, BadMeshOrMaterialRefusesTheSceneNamingIt) {
  // Valid JSON with a key that materials do not know; the next file is broken JSON, cut off inside
  // its list.
  std::ofstream(dir / "materials/odd.json") << R"({"colour": [1, 0, 0]})";
  std::ofstream(dir / "materials/broken.json") << R"({"color": [1, 0)";
  struct Case {
    const char* fields;
    const char* expect;
  } cases[] = {
      {R"({"mesh": "teapot"})", "no mesh 'teapot'"},
      {R"({"materials": "materials/missing"})", "materials/missing.json"},
      {R"({"materials": "materials/odd"})", "material key 'colour'"},
      {R"({"materials": "materials/broken"})", "broken.json"},
      {R"({"materials": [{"shader": "glass"}]})", "unknown shader 'glass'"},
  };
  // All cases share one engine, so an object left behind by one refused scene would be caught by
  // the find below.
  for (const Case& c : cases) {
    std::string err = load(std::string(R"({"type": "MeshRenderer", "fields": )") + c.fields + "}");
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.fields << " gave: " << err;
    EXPECT_NE(err.find("MeshRenderer"), std::string::npos) << err;
    EXPECT_EQ(engine->find("thing"), nullptr) << "nothing of a refused file enters the scene";
  }
}

}  // namespace
}  // namespace ys
