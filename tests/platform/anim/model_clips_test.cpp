/*
 * Takes animation clips out of binary models and checks them on the bones those models bring into
 * a scene. The fixture fills a fresh content directory with a generated two-bone strip and a copy
 * of the worker, then starts an Engine on it. Each scene is built from text through load, whose
 * result is the error message and is empty on success. After that the tests find bones by path or
 * name, run the engine and read their local transforms.
 */
#include "platform/anim/model_clips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/anim/animator.h"
#include "platform/core/scene_file.h"
#include "platform/render/model.h"
#include "support/skin_fixture.h"
#include "support/test_support.h"

namespace ys {
namespace {

float turnAboutZ(const SceneObject& o) {
  glm::quat q = o.transform().localRotation();
  // A turn about z alone has sin and cos of half the angle in q.z and q.w, so twice the atan2 is
  // the signed angle. With any turn about x or y mixed in, the result would not be the plain
  // angle.
  return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

class ModelClips : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::freshTestDir("modelclips");
    std::filesystem::create_directories(dir / "models");
    auto bytes = test::twoBoneGlb();
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the engine can read the file.
    std::ofstream(dir / "models/strip.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::filesystem::copy_file(std::filesystem::path(YS_CONTENT_DIR) / "models/worker.glb", dir / "models/worker.glb");
    EngineOptions options;
    options.contentDir = dir;
    engine = std::make_unique<Engine>(options);
  }
  void TearDown() override {
    // The engine goes first, so that nothing of it is still using the directory when that is
    // removed.
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  std::string load(const std::string& objects) {
    return test::activateSceneText(*engine, R"({"name": "T", "objects": [)" + objects + "]}", dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(ModelClips, AModelsClipDrivesItsBoneThroughTheAnimator) {
  ASSERT_EQ(load(R"({"name": "s", "components": [{"type": "Model", "fields": {"model": "models/strip.glb"}},
      {"type": "Animator", "fields": {"clips": "models/strip.glb", "defaultState": "bend",
                                      "states": [{"name": "bend", "clip": "bend", "speed": 1}]}}]})"),
            "");
  auto* anim = engine->find("s")->getComponent<Animator>();
  // The scene text names only "s"; root and tip are objects that the model adds below it.
  SceneObject* tip = engine->find("s/root/tip");
  ASSERT_TRUE(anim && tip);
  test::runSeconds(*engine, 0.5);
  EXPECT_NEAR(turnAboutZ(*tip), 45.0f, 3.0f) << "half way through the clip's quarter turn";
  EXPECT_NEAR(tip->transform().localPosition().y, 1.0f, 1e-5f) << "untouched keys keep the bone's rest";
  // Per-clip speed: at double speed the loop comes round to the start sooner.
  anim->setClipSpeed("bend", 2.0f);
  test::runSeconds(*engine, 0.2);  // 0.5 + 0.4 of the clip
  // 0.9 of a quarter turn is 81 degrees; at plain speed the clip would be at 0.7, which is 63.
  EXPECT_NEAR(turnAboutZ(*tip), 81.0f, 3.0f);
}

TEST_F(ModelClips, HeldKeysJumpAndOneShotClipsStayAtTheirEnd) {
  std::string err;
  auto asset = Models::parse(test::twoBoneGlb(), "models/strip.glb", &err);
  ASSERT_TRUE(asset) << err;
  // Converted without a scene, so length, loop flag and track names are checked apart from
  // playback.
  AnimationClip slide = clipFromModel(*asset, *asset->clip("slide"));
  EXPECT_FALSE(slide.loop);
  EXPECT_FLOAT_EQ(slide.length, 0.5f);
  ASSERT_EQ(slide.tracks.size(), 1u);
  EXPECT_EQ(slide.tracks[0].bone, "root");

  ASSERT_EQ(load(R"({"name": "s", "components": [{"type": "Model", "fields": {"model": "models/strip.glb"}},
      {"type": "Animator", "fields": {"clips": "models/strip.glb"}}]})"),
            "");
  engine->find("s")->getComponent<Animator>()->play("slide");
  SceneObject* root = engine->find("s/root");
  test::runSeconds(*engine, 0.4);
  EXPECT_FLOAT_EQ(root->transform().localPosition().x, 0.0f) << "held until the next key";
  // This makes 1.4 s in all. A loop of 0.5 s would be at 0.4 s again and read 0, so the 1 shows
  // that the clip stopped at its end.
  test::runSeconds(*engine, 1.0);
  EXPECT_FLOAT_EQ(root->transform().localPosition().x, 1.0f) << "then at the last key, and kept";
}

TEST_F(ModelClips, TheWorkerWalksRunsAimsAndFallsOnItsOwnBones) {
  // Neither transition names a state to come from. isRun stays true once isDead is set, so the run
  // transition also asks for isDead to be false; otherwise both would match for a dead worker.
  ASSERT_EQ(load(R"({"name": "w", "components": [{"type": "Model", "fields": {"model": "models/worker.glb"}},
      {"type": "Animator", "fields": {"clips": "models/worker.glb", "defaultState": "walk",
        "states": [{"name": "walk", "clip": "walk"}, {"name": "run", "clip": "run"}, {"name": "dead", "clip": "death"}],
        "transitions": [{"to": "dead", "when": {"isDead": true}}, {"to": "run", "when": {"isRun": true, "isDead": false}, "fade": 0.2}]}}]})"),
            "");
  auto* anim = engine->find("w")->getComponent<Animator>();
  ClipSet clips = anim->clips;
  for (const char* name : {"idle", "walk", "run", "aim", "reach", "death"}) EXPECT_TRUE(findClip(clips, name)) << name;
  EXPECT_FALSE(findClip(clips, "death")->loop);
  ASSERT_TRUE(anim->getBone(HumanBone::RightLowerArm)) << "the humanoid bones are the model's";
  SceneObject* leftLeg = anim->boneByName("LeftUpLeg");
  SceneObject* rightLeg = anim->boneByName("RightUpLeg");
  ASSERT_TRUE(leftLeg && rightLeg);
  // The same half-angle reading as turnAboutZ, but about x, the axis the legs swing on.
  auto pitch = [](const SceneObject* o) {
    glm::quat q = o->transform().localRotation();
    return glm::degrees(2.0f * std::atan2(q.x, q.w));
  };
  test::runSeconds(*engine, 0.5);
  float a = pitch(leftLeg);
  EXPECT_GT(std::abs(a), 15.0f) << "a leg swings";
  EXPECT_NEAR(pitch(rightLeg), -a, 4.0f) << "the other one the other way";
  anim->setBool("isRun", true);
  test::runSeconds(*engine, 0.5);
  EXPECT_EQ(anim->currentState(), "run");
  anim->setBool("isDead", true);
  test::runSeconds(*engine, 2.0);
  EXPECT_EQ(anim->currentClip(), "death");
  // The death clip does not loop, so the hips must still be low well after the fall.
  EXPECT_LT(anim->boneByName("Hips")->transform().localPosition().y, 0.3f) << "lying on the ground, and staying";
}

TEST_F(ModelClips, AModelWithoutClipsOrMissingIsRefusedNamingIt) {
  // The bad path comes back as the load's error text, so the scene is refused at load and not when
  // a clip is first played.
  std::string err =
      load(R"({"name": "a", "components": [{"type": "Animator", "fields": {"clips": "models/none.glb"}}]})");
  EXPECT_NE(err.find("none.glb"), std::string::npos) << err;
}

}  // namespace
}  // namespace ys
