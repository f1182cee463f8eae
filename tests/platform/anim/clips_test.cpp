/*
 * Poses a bone from small hand-written clips and measures the angle or height it ends up with. Two
 * players share the clips of poleClips: Animator, driven through a state graph by the Barrier
 * fixture, and ClipAnimation, which plays a clip by its name. Tests run the engine for some frames
 * or seconds and then read the bone, so the expected values follow from key times, speeds and
 * elapsed time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/anim/clip_animation.h"
#include "support/test_support.h"

namespace ys {
namespace {

using test::runFrames;
using test::runSeconds;

// A pole that swings about x from 0 to 90 degrees over a second, and one that rises 2 m.
ClipSet poleClips() {
  // Each key is a time followed by three numbers. "rise" is back at 0 when it ends at 2 s, so its
  // loop has no jump and the height at 1.75 s equals the one at 0.25 s.
  Json j = Json::parse(R"([
    {"name": "swing", "length": 1.0, "loop": false,
     "tracks": [{"bone": "arm", "rotation": [[0, [0, 0, 0]], [1, [90, 0, 0]]]}]},
    {"name": "rise", "length": 2.0, "loop": true,
     "tracks": [{"bone": "arm", "position": [[0, [0, 0, 0]], [1, [0, 2, 0]], [2, [0, 0, 0]]]}]},
    {"name": "rest", "length": 1.0, "tracks": [{"bone": "arm", "rotation": [[0, [0, 0, 0]]]}]}
  ])");
  ClipSet set;
  for (auto& c : j) set.push_back(std::make_shared<const AnimationClip>(AnimationClip::fromJson(c)));
  return set;
}

float pitchOf(const SceneObject& o) {
  // A turn of +90 degrees about x takes forward.y to -1, hence the minus sign. The clamp matters
  // because rounding can push the value just past 1, where asin gives NaN.
  return glm::degrees(std::asin(std::clamp(-o.transform().forward().y, -1.0f, 1.0f)));
}

TEST(Clips, MalformedClipsAreRefusedWithWhatAndWhere) {
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {R"({"length": 1})", "needs a \"name\""},
      {R"({"name": "walk", "length": -1})", "clip 'walk': \"length\" must be a positive number"},
      {R"({"name": "walk", "tracks": [{"rotation": []}]})", "every track needs a \"bone\""},
      {R"({"name": "walk", "tracks": [{"bone": "leg", "rotation": [[1, [0, 0, 0]], [0.5, [1, 0, 0]]]}]})",
       "clip 'walk' bone 'leg' rotation: key times must rise"},
      {R"({"name": "walk", "tracks": [{"bone": "leg", "position": [[0, [0, 0]]]}]})", "expected three numbers"}};
  for (auto& c : cases) {
    try {
      AnimationClip::fromJson(Json::parse(c.json));
      ADD_FAILURE() << c.json;
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(loadClipFile("anim/none_such.json"), FieldError);
  EXPECT_THROW(loadClipFile("../secrets.json"), FieldError);
}

// The arm is a child of the object that holds the Animator, and its name is the bone name in the
// clips' tracks. The raw pointers are good only while the fixture's own engine lives.
struct Barrier {
  Barrier() {
    pole = &e.createObject("pole");
    arm = &e.createObject("arm", pole);
    anim = &pole->addComponent<Animator>();
    anim->clips = poleClips();
    anim->states = {{"closed", "rest", 1.0f}, {"open", "swing", 1.0f}};
    // A transition reads from, to, conditions, fade seconds. Opening cuts over at once, while
    // closing blends for half a second.
    anim->transitions = {{"*", "open", {{"goUp", true}}, 0.0f}, {"open", "closed", {{"goUp", false}}, 0.5f}};
    anim->defaultState = "closed";
  }
  Engine e;
  SceneObject* pole;
  SceneObject* arm;
  Animator* anim;
};

TEST(Animator, BooleanParametersDriveTheStateGraphAndSpeedScalesTime) {
  Barrier b;
  runFrames(b.e, 2);
  EXPECT_EQ(b.anim->currentState(), "closed");
  b.anim->setBool("goUp", true);
  runSeconds(b.e, 0.5);
  EXPECT_EQ(b.anim->currentState(), "open");
  EXPECT_NEAR(pitchOf(*b.arm), 45.0f, 2.0f) << "half way through the swing";
  runSeconds(b.e, 1.0);
  EXPECT_NEAR(pitchOf(*b.arm), 90.0f, 0.5f) << "a one-shot clip holds its last pose";

  // Back with a half-second cross-fade: the pose blends from the open pose to the rest.
  b.anim->setBool("goUp", false);
  runFrames(b.e, 1);
  EXPECT_EQ(b.anim->currentState(), "closed");
  EXPECT_TRUE(b.anim->isFading());
  // One frame of the fade has run already, so it is taken off here. At 0.25 s of 0.5 s both poses
  // weigh half: between 90 and 0 degrees that is 45.
  runSeconds(b.e, 0.25 - 1.0 / 60.0);
  EXPECT_NEAR(pitchOf(*b.arm), 45.0f, 3.0f);
  runSeconds(b.e, 0.3);
  EXPECT_FALSE(b.anim->isFading());
  EXPECT_NEAR(pitchOf(*b.arm), 0.0f, 0.5f);

  // Speed 0 halts the pose where it stands; a per-clip factor speeds one clip alone.
  b.anim->setBool("goUp", true);
  runSeconds(b.e, 0.25);
  b.anim->speed = 0.0f;
  const float held = pitchOf(*b.arm);
  runSeconds(b.e, 1.0);
  EXPECT_EQ(pitchOf(*b.arm), held);
  b.anim->speed = 1.0f;
  b.anim->setClipSpeed("swing", 4.0f);
  // The swing stood at about 0.25 s when it was halted; 0.2 s at four times the speed brings it to
  // 1.05 s, past its end. Without the factor it would be at 0.45 s, near 40 degrees.
  runSeconds(b.e, 0.2);
  EXPECT_NEAR(pitchOf(*b.arm), 90.0f, 0.5f);
}

TEST(Animator, UnknownStatesAreLoggedAndChangeNothing) {
  Barrier b;
  runFrames(b.e, 1);
  test::LogCapture logs;
  b.anim->play("flying");
  EXPECT_TRUE(logs.hasError("no state or clip named 'flying'"));
  EXPECT_EQ(b.anim->currentState(), "closed");
  b.anim->play("rise");  // a clip without a state plays by its name
  EXPECT_EQ(b.anim->currentClip(), "rise");
}

TEST(ClipAnimation, ClipsByNameWithTheirOwnSpeeds) {
  Engine e;
  auto& pole = e.createObject("pole");
  auto& arm = e.createObject("arm", &pole);
  auto& c = pole.addComponent<ClipAnimation>();
  c.clips = poleClips();
  c.clip = "rise";
  runSeconds(e, 0.5);
  EXPECT_TRUE(c.isPlaying("rise"));
  EXPECT_NEAR(arm.transform().localPosition().y, 1.0f, 0.05f);
  c.play("rise");  // already playing: goes on undisturbed
  EXPECT_NEAR(c.time(), 0.5f, 0.02f);
  c.setSpeed("rise", -1.0f);
  // Time runs back from 0.5 s to 0.25 s, where the rising half of the clip is at 0.5 m.
  runSeconds(e, 0.25);
  EXPECT_NEAR(arm.transform().localPosition().y, 0.5f, 0.05f) << "backwards";
  runSeconds(e, 0.5);
  EXPECT_NEAR(arm.transform().localPosition().y, 0.5f, 0.05f) << "a looping clip wraps backwards: 1.75 s";
  c.play("swing");
  c.setSpeed("swing", 2.0f);
  // At double speed 0.6 s covers 1.2 s of a clip 1 s long, so it has ended, and the arm keeps the
  // last pose.
  runSeconds(e, 0.6);
  EXPECT_FALSE(c.isPlaying()) << "a one-shot clip ends";
  EXPECT_NEAR(pitchOf(arm), 90.0f, 0.5f);
  test::LogCapture logs;
  c.play("nothing");
  EXPECT_TRUE(logs.hasError("no clip named 'nothing'"));
}

}  // namespace
}  // namespace ys
