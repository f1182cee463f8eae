/*
 * Builds each sound as mono samples at kRate: a blank clip is filled by adding tones and noise,
 * then scaled to a chosen peak. The helpers add to what is already there, so notes and drums can
 * overlap, and they stop at the clip's end. Noise starts from a fixed seed in each sound, which
 * makes the result repeatable. stockSounds pairs file names with makers, and writeStockSounds
 * encodes and saves them.
 */
#include "platform/audio/sound_synth.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace ys::SoundSynth {

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

// A small deterministic noise source, so the files repeat byte for byte.
struct Noise {
  uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly; divided by 2^23 and shifted, they span -1 up to just
    // below 1.
    return float(state >> 8) / float(1u << 23) - 1.0f;
  }
};

AudioClip blank(float seconds) {
  AudioClip c;
  c.sampleRate = kRate;
  c.channels = 1;
  // The count is cut to whole samples: 0.05 s gives 1102, not 1102.5.
  c.samples.assign(size_t(seconds * float(kRate)), 0.0f);
  return c;
}

// Note 69 is 440 Hz and 12 steps double the pitch, so note 57 gives 220 Hz.
float midiHz(int note) { return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f); }

// Adds a plucked note: a triangle-ish tone with a fast attack and exponential decay that ends
// before `length` runs out (so loops stay seamless).
void note(std::vector<float>& s, float start, float length, float hz, float gain, float bright) {
  auto first = size_t(start * kRate), count = size_t(length * kRate);
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    float t = float(i) / kRate;
    // Three factors: a rise to full in 5 ms, a decay scaled to the note's length, and a straight
    // line down to 0 that removes the click a cut-off tail would make.
    float env = std::min(1.0f, t * 200.0f) * std::exp(-t * 6.0f / length) * (1.0f - float(i) / float(count));
    float ph = std::fmod(t * hz, 1.0f);
    // Runs from 1 at phase 0 to -1 at phase 0.5 and back.
    float tri = 4.0f * std::abs(ph - 0.5f) - 1.0f;
    float sq = ph < 0.5f ? 1.0f : -1.0f;
    s[first + i] += gain * env * (tri * (1.0f - bright) + sq * bright * 0.5f);
  }
}

void kick(std::vector<float>& s, float start, float gain) {
  auto first = size_t(start * kRate);
  float phase = 0;
  for (size_t i = 0; i < size_t(0.25f * kRate) && first + i < s.size(); ++i) {
    float t = float(i) / kRate;
    // The pitch drops from 135 Hz towards 45 Hz. Adding up the phase step by step keeps the wave
    // unbroken while the frequency changes.
    phase += kTwoPi * (45.0f + 90.0f * std::exp(-t * 30.0f)) / kRate;
    s[first + i] += gain * std::sin(phase) * std::exp(-t * 14.0f);
  }
}

void hat(std::vector<float>& s, float start, float gain, Noise& n) {
  auto first = size_t(start * kRate);
  float prev = 0;
  for (size_t i = 0; i < size_t(0.06f * kRate) && first + i < s.size(); ++i) {
    float t = float(i) / kRate;
    float x = n.next();
    // The difference between neighbouring samples cancels slow movement and leaves the hiss. The
    // generator is shared by reference, so successive hats differ.
    s[first + i] += gain * (x - prev) * 0.5f * std::exp(-t * 70.0f);  // high-passed noise
    prev = x;
  }
}

void normalise(AudioClip& c, float peak) {
  float m = 0;
  for (float v : c.samples) m = std::max(m, std::abs(v));
  // A silent clip stays as it is, since there is no peak to divide by.
  if (m > 0)
    for (float& v : c.samples) v *= peak / m;
}

}  // namespace

AudioClip click() {
  AudioClip c = blank(0.05f);
  Noise n{7};
  for (size_t i = 0; i < c.samples.size(); ++i) {
    float t = float(i) / kRate;
    // The noise fades about four times faster than the tone, so it colours only the attack.
    c.samples[i] = std::sin(kTwoPi * 1800.0f * t) * std::exp(-t * 140.0f) + n.next() * 0.3f * std::exp(-t * 600.0f);
  }
  normalise(c, 0.8f);
  return c;
}

// Every partial repeats a whole number of times in 2 s, so the hum loops without a seam.
AudioClip engineHum() {
  AudioClip c = blank(2.0f);
  for (size_t i = 0; i < c.samples.size(); ++i) {
    float t = float(i) / kRate;
    float v = 0;
    // At 55 Hz the lowest partial makes 110 cycles in 2 s. Higher ones are weaker, and the phase
    // offsets keep them from all starting at zero together.
    for (int h = 1; h <= 8; ++h) v += std::sin(kTwoPi * 55.0f * float(h) * t + float(h) * 0.7f) / float(h);
    // Swells between 0.5 and 1, with 28 cycles in the loop, so it meets its own start too.
    float firing = 0.75f + 0.25f * std::sin(kTwoPi * 14.0f * t);
    c.samples[i] = v * firing;
  }
  normalise(c, 0.6f);
  return c;
}

AudioClip explosion() {
  AudioClip c = blank(1.6f);
  Noise n{12345};
  float low = 0, phase = 0;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    float t = float(i) / kRate;
    float cutoff = 0.02f + 0.5f * std::exp(-t * 5.0f);  // the rumble darkens as it fades
    // A one-pole low-pass: low moves a share of the way to each noise value. The share falls from
    // 0.52 towards 0.02, so less and less treble gets through.
    low += cutoff * (n.next() - low);
    phase += kTwoPi * (38.0f + 40.0f * std::exp(-t * 8.0f)) / kRate;
    float env = std::min(1.0f, t * 400.0f) * std::exp(-t * 2.6f);
    c.samples[i] = env * (low * 2.2f + 0.8f * std::sin(phase) * std::exp(-t * 4.0f));
  }
  normalise(c, 0.9f);
  return c;
}

// C, A minor, F and G, two beats each at 120 beats a minute (4 s): bass, arpeggio, kick and hat. Every
// note ends inside the loop.
AudioClip musicLoop() {
  const float beat = 0.5f;
  AudioClip c = blank(4.0f * 2.0f * beat);
  Noise n{99};
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  for (int k = 0; k < 4; ++k) {
    float at = float(k) * 2.0f * beat;
    // The bass is the chord's first note two octaves down, 60 to 36, held for 0.95 s of the
    // chord's 1 s.
    note(c.samples, at, 2.0f * beat * 0.95f, midiHz(chords[k][0] - 24), 0.5f, 0.1f);
    for (int e = 0; e < 4; ++e) {
      // The fourth step repeats the first tone an octave up: 60, 64, 67, 72 for the first chord.
      int tone = chords[k][e % 3] + (e == 3 ? 12 : 0);
      note(c.samples, at + float(e) * beat * 0.5f, beat * 0.48f, midiHz(tone), 0.22f, 0.35f);
    }
    for (int b = 0; b < 2; ++b) {
      kick(c.samples, at + float(b) * beat, 0.6f);
      // Half a beat after the kick, so kick and hat alternate every 0.25 s.
      hat(c.samples, at + float(b) * beat + beat * 0.5f, 0.5f, n);
    }
  }
  normalise(c, 0.7f);
  return c;
}

const std::vector<StockSound>& stockSounds() {
  static const std::vector<StockSound> list = {
      {"sounds/click.wav", &click},
      {"sounds/engine_hum.wav", &engineHum},
      {"sounds/explosion.wav", &explosion},
      {"sounds/music_loop.wav", &musicLoop},
  };
  return list;
}

bool writeStockSounds(const std::filesystem::path& contentDir) {
  for (const auto& s : stockSounds()) {
    std::filesystem::path file = contentDir / s.file;
    std::error_code ec;
    // The error code is not read: without its directory the file does not open, and the stream
    // check below returns false. Files written before a failure stay.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    std::vector<uint8_t> bytes = encodeWav(s.make());
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) return false;
  }
  return true;
}

}  // namespace ys::SoundSynth
