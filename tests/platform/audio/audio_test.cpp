/*
 * Checks the sound code from file to mixer. The first tests work on plain data: stock files are
 * compared with freshly generated clips, WAV bytes are encoded, damaged and decoded, and a bare
 * mixer is fed one voice at a time. The fixture then runs a whole engine, where sources are
 * created by a helper, frames move their clocks, and the mixed output is measured without a
 * device. In those tests a change to a source or listener is followed by a frame before the output
 * is measured again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sound_synth.h"
#include "support/test_support.h"

namespace ys {
namespace {

// Reads the whole file as bytes. A file that can't be opened gives an empty vector, not an error,
// so the caller checks that it exists first.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes each stock file and compares it sample by sample with what its generator makes now.
// Changing a generator without writing its file again fails here.
TEST(StockSounds, CommittedFilesAreSmallAndMatchTheGenerator) {
  for (const auto& s : SoundSynth::stockSounds()) {
    SCOPED_TRACE(s.file);
    auto path = std::filesystem::path(YS_CONTENT_DIR) / s.file;
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_LT(std::filesystem::file_size(path), 200u * 1024u);
    std::string err;
    auto clip = decodeWav(readFile(path), &err);
    ASSERT_TRUE(clip) << err;
    AudioClip made = s.make();
    // The loop below indexes both clips by the generated length, so unequal lengths must end the
    // test before it starts.
    ASSERT_EQ(clip->samples.size(), made.samples.size());
    float worst = 0, peak = 0;
    for (size_t i = 0; i < made.samples.size(); ++i) {
      worst = std::max(worst, std::abs(clip->samples[i] - made.samples[i]));
      peak = std::max(peak, std::abs(clip->samples[i]));
    }
    // Allows for 16-bit rounding: one step is 1/32768, so a sample may be off by just under two
    // steps, about 0.00006.
    EXPECT_LT(worst, 2.0f / 32768.0f) << "the file differs from what the generator makes";
    EXPECT_GT(peak, 0.3f) << "the sound is (nearly) silent";
  }
}

TEST(Wav, RefusesWhatItCannotPlayAndSaysWhy) {
  AudioClip stereo;
  stereo.channels = 2;
  stereo.sampleRate = 8000;
  stereo.samples = {0.5f, -0.5f, 0.25f, -0.25f};
  std::string err;
  // The round trip must work first, because the refused cases below are made by damaging these
  // same encoded bytes. Four interleaved samples in two channels come back as two frames.
  auto back = decodeWav(encodeWav(stereo), &err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->frames(), 2u);
  EXPECT_NEAR(back->samples[1], -0.5f, 1e-4);

  std::vector<uint8_t> good = encodeWav(stereo);
  std::vector<uint8_t> threeChannels = good;
  // Byte 22 is the low byte of the channel count in a plain WAV header, so this changes the count
  // from 2 to 3 and leaves the rest as it was.
  threeChannels[22] = 3;
  // The RIFF header takes 12 bytes and the format chunk 24, so a cut at 36 keeps both and drops
  // the data chunk.
  std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
  struct Case {
    std::vector<uint8_t> bytes;
    const char* expect;
  } cases[] = {
      {{'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "not a RIFF WAVE"},
      {noData, "no data chunk"},
      {threeChannels, "3 channels"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so a message left by the case before can't satisfy the search below.
    err.clear();
    EXPECT_FALSE(decodeWav(c.bytes, &err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

// A clip at half the device's rate lasts twice as many device frames; a one-shot then falls
// silent, a loop goes on.
TEST(Mixer, ResamplesAndEndsOrLoops) {
  auto clip = std::make_shared<AudioClip>();
  // 100 frames at 22050 Hz fill 200 frames at 44100 Hz. The buffer holds 400, so a one-shot is
  // loud for the first half and a loop for all of it.
  clip->sampleRate = 22050;
  clip->samples.assign(100, 0.5f);
  struct Case {
    bool loop;
    int expectLoud;
  } cases[] = {{false, 200}, {true, 400}};
  for (const Case& c : cases) {
    AudioMixer mixer;
    mixer.setVoices({Voice{1, clip, 0, 0.5f, 1.0f, c.loop}}, 1.0f);
    std::vector<float> out(400 * 2);
    mixer.mix(out.data(), 400, 44100);
    int loud = 0;
    // A sample of 0.5 at a voice volume of 0.5 comes out as 0.25. Only the left value of each
    // stereo pair is counted, and the count may be off by two, which leaves room for blending at
    // the clip's ends.
    for (int i = 0; i < 400; ++i) loud += std::abs(out[size_t(i) * 2] - 0.25f) < 1e-4f;
    EXPECT_NEAR(loud, c.expectLoud, 2) << (c.loop ? "loop" : "one-shot");
  }
}

class AudioTest : public ::testing::Test {
 protected:
  Engine engine;
  // A source set up while its object is hidden, then shown: playOnAwake plays it.
  AudioSource& source(const char* clip, bool loop = false, bool awake = true) {
    SceneObject& o = engine.createObject("speaker");
    o.setActive(false);
    auto& s = o.addComponent<AudioSource>();
    s.clip = AssetRef{clip};
    s.loop = loop;
    s.playOnAwake = awake;
    o.setActive(true);
    return s;
  }
  // Mixes 2048 stereo frames, about 46 ms at 44100 Hz, and returns the highest absolute sample;
  // exactly 0 means full silence.
  float loudness() {
    std::vector<float> buf(2 * 2048);
    engine.system<AudioSystem>().mix(buf.data(), 2048, 44100);
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::abs(v));
    return peak;
  }
};

TEST_F(AudioTest, SourcesPlayOnceOrLoopOnTheUnscaledClock) {
  AudioSource& click = source("sounds/click.wav");
  AudioSource& hum = source("sounds/engine_hum.wav", true);
  EXPECT_TRUE(click.isPlaying());
  engine.setTimeScale(0);      // a paused game still plays its sounds out
  test::runFrames(engine, 6);  // 0.1 s: the 0.05 s click is over
  EXPECT_FALSE(click.isPlaying());
  // With the 6 frames before, 156 frames of 1/60 s make 2.6 s. The 2 s hum has wrapped once and
  // stands near 0.6 s, which is why its time is below 1.
  test::runFrames(engine, 150);  // 2.5 s: the 2 s hum wraps around
  EXPECT_TRUE(hum.isPlaying());
  EXPECT_LT(hum.time(), 1.0);
  hum.pause();
  // The time is kept to show that a paused source holds its place while frames go on.
  double at = hum.time();
  test::runFrames(engine, 10);
  EXPECT_FALSE(hum.isPlaying());
  EXPECT_DOUBLE_EQ(hum.time(), at);
  hum.unPause();
  EXPECT_TRUE(hum.isPlaying());
  // Hiding its object stops it; playOnAwake plays it again when shown.
  hum.playOnAwake = true;
  hum.gameObject().setActive(false);
  EXPECT_FALSE(hum.isPlaying());
  hum.gameObject().setActive(true);
  EXPECT_TRUE(hum.isPlaying());
  EXPECT_FALSE(engine.system<AudioSystem>().deviceOpen()) << "tests never open a sound device";
}

TEST_F(AudioTest, OperationsAreReachableByName) {
  // Made with playOnAwake off, so only the call by name can have started it.
  AudioSource& s = source("sounds/music_loop.wav", false, false);
  EXPECT_TRUE(callOperation(s, "play"));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(callOperation(s, "setVolume", 0.3f));
  EXPECT_FLOAT_EQ(s.volume, 0.3f);
  EXPECT_TRUE(callOperation(s, "stop"));
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, AMissingClipIsLoggedWithObjectAndNameAndPlaysNothing) {
  // The capture must exist before the source does, because the error is logged while the helper
  // shows the object.
  test::LogCapture logs;
  AudioSource& s = source("sounds/nothing_here.wav");
  EXPECT_FALSE(s.isPlaying());
  // Asserted, not just expected, because the lines below read the first entry. It also shows that
  // the missing clip is reported once.
  ASSERT_EQ(logs.errors().size(), 1u);
  EXPECT_NE(logs.errors()[0].find("'speaker'"), std::string::npos) << logs.errors()[0];
  EXPECT_NE(logs.errors()[0].find("sounds/nothing_here.wav"), std::string::npos);
}

// Walks from two listeners to one to none and back. One enabled listener is enough to hear the
// scene, and with none the mix is exactly zero while the source keeps playing.
TEST_F(AudioTest, WithEveryListenerDisabledTheSceneIsSilent) {
  SceneObject& cam1 = engine.createObject("cam1");
  SceneObject& cam2 = engine.createObject("cam2");
  auto& l1 = cam1.addComponent<AudioListener>();
  auto& l2 = cam2.addComponent<AudioListener>();
  AudioSource& music = source("sounds/music_loop.wav", true);
  test::runFrames(engine, 2);
  EXPECT_GT(loudness(), 0.05f);
  l1.setEnabled(false);
  test::runFrames(engine, 1);
  EXPECT_GT(loudness(), 0.05f) << "one listener is still on";
  l2.setEnabled(false);
  test::runFrames(engine, 1);
  EXPECT_EQ(loudness(), 0.0f);
  EXPECT_TRUE(music.isPlaying()) << "silence does not stop the sources";
  l2.setEnabled(true);
  music.volume = 0.5f;
  test::runFrames(engine, 1);
  float half = loudness();
  // The limit is lower than the 0.05 used above because the volume has been halved.
  EXPECT_GT(half, 0.02f);
  music.mute = true;
  test::runFrames(engine, 1);
  EXPECT_EQ(loudness(), 0.0f);
}

}  // namespace
}  // namespace ys
