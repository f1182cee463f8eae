/*
 * Checks binary glTF models from reading to moving. The first tests call Models directly, with no
 * engine: the shipped files must keep their nodes, materials, skin and clips, and damaged bytes
 * must be refused with a reason. The ModelScene tests fill a temporary content folder, activate
 * scene text against it and then inspect the objects that the Model component dressed, created or
 * animated.
 */
#include "platform/render/model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/scene_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "support/test_support.h"

namespace ys {
namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened gives an empty vector and no error, so a caller has to check the
  // size itself.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Models, TheForkliftKeepsItsPartsMaterialsAndTextures) {
  std::string err;
  auto m = Models::load("models/forklift.glb", &err);
  ASSERT_TRUE(m) << err;
  for (const char* n : {"body", "wheelFL", "wheelFR", "wheelRL", "wheelRR", "mast", "carriage", "tineLeft", "backrest"})
    EXPECT_GE(m->findNode(n), 0) << n;
  const ModelNode& carriage = m->nodes[size_t(m->findNode("carriage"))];
  // Nodes refer to each other by index: parent is a position in the same nodes vector that
  // findNode indexes.
  EXPECT_EQ(m->nodes[size_t(carriage.parent)].name, "mast");
  EXPECT_EQ(m->nodes[size_t(m->nodes[size_t(m->findNode("tineLeft"))].parent)].name, "carriage");
  const ModelNode& body = m->nodes[size_t(m->findNode("body"))];
  ASSERT_TRUE(body.mesh);
  EXPECT_GT(body.mesh->subMeshes.size(), 4u);  // paint, steel, seat, glass lamps...
  EXPECT_EQ(body.mesh->subMeshes.size(), body.materials.size());
  // The tyres carry a tread normal map, embedded in the file.
  const ModelNode& wheel = m->nodes[size_t(m->findNode("wheelFL"))];
  // One material with a normal map is enough for the tread, but each map that is there must be an
  // embedded one.
  bool tread = false;
  for (auto& mat : wheel.materials)
    if (!mat->normalTexture.empty()) {
      tread = true;
      // An embedded picture is named after its file plus a '#' part, and that whole name is the
      // key embeddedPicture looks it up by.
      EXPECT_TRUE(mat->normalTexture.name.starts_with("models/forklift.glb#"));
      EXPECT_TRUE(Models::embeddedPicture(mat->normalTexture.name));
    }
  EXPECT_TRUE(tread);
  // The paint is the yellow it was made in (sRGB), not a tint.
  bool yellow = false;
  for (auto& mat : body.materials) yellow |= mat->color.r > 0.9f && mat->color.g > 0.6f && mat->color.b < 0.2f;
  EXPECT_TRUE(yellow);
  // This compares the pointers, not the contents: a second read giving an equal model would still
  // fail.
  EXPECT_EQ(Models::load("models/forklift.glb", &err), m) << "read once, shared";
}

TEST(Models, TheWorkerHasASkinAndClipsByName) {
  std::string err;
  auto m = Models::load("models/worker.glb", &err);
  ASSERT_TRUE(m) << err;
  ASSERT_EQ(m->skins.size(), 1u);
  // Each joint needs its own inverse bind matrix, so the two lists must be equally long.
  EXPECT_EQ(m->skins[0].joints.size(), m->skins[0].inverseBind.size());
  EXPECT_GE(m->skins[0].joints.size(), 7u);
  for (const char* c : {"idle", "walk", "run", "aim", "wave"}) {
    const ModelClip* clip = m->clip(c);
    ASSERT_TRUE(clip) << c;
    EXPECT_GT(clip->duration, 0.4f);
    EXPECT_FALSE(clip->channels.empty());
  }
  EXPECT_EQ(m->clip("dance"), nullptr);
}

// Damaged copies of a good file, each refused with the file's name in the reason.
TEST(Models, DamagedFilesAreRefusedNamingTheFile) {
  auto good = readFile(std::filesystem::path(YS_CONTENT_DIR) / "models/loads.glb");
  // The cases below index into the bytes and step 30 past the start, which needs a file that was
  // really read.
  ASSERT_GT(good.size(), 1000u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))});
  // The file header takes 12 bytes and the first chunk's header 8, so JSON starts at byte 20 and
  // 30 bytes keep just its first ten.
  cases.push_back({"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
  auto badMagic = good;
  badMagic[0] = 'x';
  cases.push_back({"wrong magic", badMagic});
  auto badJson = good;
  badJson[22] = '}';  // inside the JSON chunk
  cases.push_back({"broken JSON", badJson});
  auto badLength = good;
  // Bytes 12 and 13 are the low half of the chunk's little-endian length, so the claimed length
  // becomes at least 65535.
  badLength[12] = 0xff;  // the JSON chunk claims more than the file holds
  badLength[13] = 0xff;
  cases.push_back({"chunk longer than the file", badLength});
  auto lastBytes = good;
  lastBytes.resize(good.size() - 40);  // the binary chunk lost its tail
  cases.push_back({"binary chunk cut short", lastBytes});
  for (auto& c : cases) {
    // A fresh string for each case, so a message left by an earlier one cannot satisfy the check.
    std::string err;
    // The bytes are passed in directly and the path serves for the message; no file of that name
    // is written.
    EXPECT_EQ(Models::parse(c.bytes, "content/models/broken.glb", &err), nullptr) << c.what;
    EXPECT_NE(err.find("content/models/broken.glb"), std::string::npos) << c.what << ": " << err;
  }
  std::string err;
  EXPECT_FALSE(Models::load("models/none.glb", &err));
  EXPECT_NE(err.find("none.glb"), std::string::npos) << err;
  EXPECT_FALSE(Models::load("models/../../etc/passwd.glb", &err));
}

// Gives each test its own content folder with a whole forklift and a copy cut to its first third,
// and an engine that reads from there. A test that needs another model copies it in before calling
// load.
class ModelScene : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::freshTestDir("model");
    std::filesystem::create_directories(dir / "models");
    std::filesystem::copy_file(std::filesystem::path(YS_CONTENT_DIR) / "models/forklift.glb",
                               dir / "models/forklift.glb");
    auto bytes = readFile(dir / "models/forklift.glb");
    bytes.resize(bytes.size() / 3);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the engine exists.
    std::ofstream(dir / "models/cut.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EngineOptions options;
    options.contentDir = dir;
    engine = std::make_unique<Engine>(options);
  }
  void TearDown() override {
    // The engine goes first, while the folder it was given still exists.
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  // Wraps the given objects in a scene and activates it. An empty result means the scene was
  // accepted; otherwise it is the reason for the refusal.
  std::string load(const std::string& objects) {
    return test::activateSceneText(*engine, R"({"name": "T", "objects": [)" + objects + "]}", dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(ModelScene, NodesDressTheObjectsOfTheSameNameAndKeepTheirPlace) {
  // A wheel and a tine as stand-in shapes: turned and stretched primitives with renderers.
  ASSERT_EQ(load(R"({"name": "lift", "components": [{"type": "Model", "fields": {"model": "models/forklift.glb"}}],
      "children": [
        {"name": "wheelFL", "position": [-0.7, 0.1, 0.9], "rotation": [0, 0, 90], "scale": [0.66, 0.12, 0.66],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder"}}]},
        {"name": "mast", "position": [0, 0.5, 1.4], "children": [{"name": "carriage", "position": [0, -0.7, 0],
          "children": [{"name": "tineLeft", "position": [-0.3, 0, 0.6], "scale": [0.12, 0.05, 1.1],
                        "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]}]}]}]})"),
            "");
  test::runFrames(*engine, 1);
  SceneObject* lift = engine->find("lift");
  ASSERT_TRUE(lift);
  SceneObject* wheel = engine->find("lift/wheelFL");
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->transform().localPosition(), glm::vec3(-0.7f, 0.1f, 0.9f)) << "the scene's place wins";
  EXPECT_FALSE(wheel->getComponent<MeshRenderer>()->enabled()) << "the stand-in gives way";
  SceneObject* drawn = engine->find("lift/wheelFL/wheelFL model");
  ASSERT_TRUE(drawn);
  // Drawn at the wheel's place, neither turned nor squashed by the stand-in's shape.
  glm::mat4 w = drawn->transform().localToWorld();
  for (int c = 0; c < 3; ++c) {
    // Columns 0 to 2 are the object's axes in the world: length 1 means no stretch, a diagonal of
    // 1 means no turn. Had the wheel's shape leaked through, column 0 would have length 0.66 and,
    // after the 90 degree turn about z, a diagonal entry of 0.
    EXPECT_NEAR(glm::length(glm::vec3(w[c])), 1.0f, 1e-4f) << "axis " << c;
    EXPECT_NEAR(w[c][c], 1.0f, 1e-4f) << "axis " << c;
  }
  EXPECT_NEAR(glm::length(glm::vec3(w[3]) - glm::vec3(-0.7f, 0.1f, 0.9f)), 0.0f, 1e-5f);
  SceneObject* tine = engine->find("lift/mast/carriage/tineLeft/tineLeft model");
  ASSERT_TRUE(tine);
  EXPECT_NEAR(glm::length(glm::vec3(tine->transform().localToWorld()[2])), 1.0f, 1e-4f);
  EXPECT_EQ(lift->transform().find("carriage"), nullptr) << "no second carriage beside the mast";
  // The scene gave the mast no renderer, so this one came from the model and sits on the mast
  // itself, without an extra child.
  EXPECT_TRUE(engine->find("lift/mast")->getComponent<MeshRenderer>());
  ASSERT_TRUE(engine->find("lift/body"));
  ASSERT_TRUE(engine->find("lift/wheelRR")) << "nodes without a matching child become new children";
  Model* model = lift->getComponent<Model>();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->joint("carriage"), engine->find("lift/mast/carriage"));
  // The renderers draw the model's own paint, untinted, one material per sub-mesh.
  auto* body = engine->find("lift/body")->getComponent<MeshRenderer>();
  EXPECT_EQ(body->color, glm::vec4(1.0f));
  EXPECT_EQ(body->sharedMaterials().size(), body->meshData()->subMeshes.size());
}

TEST_F(ModelScene, ASceneNamingABrokenModelIsRefusedWhole) {
  std::string err = load(R"({"name": "a", "components": [{"type": "Model", "fields": {"model": "models/cut.glb"}}]})");
  // The reason has to name both the broken file and the field that asked for it.
  EXPECT_NE(err.find("cut.glb"), std::string::npos) << err;
  EXPECT_NE(err.find("Model.model"), std::string::npos) << err;
  EXPECT_EQ(engine->find("a"), nullptr);
}

TEST_F(ModelScene, AClipMovesTheJointsAndStopsAtItsEndWhenNotLooping) {
  std::filesystem::copy_file(std::filesystem::path(YS_CONTENT_DIR) / "models/worker.glb", dir / "models/worker.glb");
  ASSERT_EQ(
      load(
          R"({"name": "w", "components": [{"type": "Model", "fields": {"model": "models/worker.glb", "node": "worker"}},
      {"type": "ModelAnimation", "fields": {"clip": "wave", "loop": false}}]})"),
      "");
  SceneObject* arm = engine->find("w/Hips/Spine/RightUpperArm");
  ASSERT_TRUE(arm);
  // Taken before any frame runs, so it is the pose the clip starts from and the measure for both
  // checks below.
  glm::quat rest = arm->transform().localRotation();
  test::runSeconds(*engine, 0.3);
  // The angle, in radians, of the turn from the rest pose to the present one: more than 1.0 is
  // over 57 degrees, while the 0.05 allowed at the end is about 3.
  EXPECT_GT(std::abs(glm::angle(arm->transform().localRotation() * glm::inverse(rest))), 1.0f) << "the arm is up";
  // This brings the total to 1.8 seconds, by which time the clip must have ended by itself.
  test::runSeconds(*engine, 1.5);
  auto* anim = engine->find("w")->getComponent<ModelAnimation>();
  EXPECT_FALSE(anim->playing);
  EXPECT_LT(std::abs(glm::angle(arm->transform().localRotation() * glm::inverse(rest))), 0.05f) << "and down again";
}

}  // namespace
}  // namespace ys
