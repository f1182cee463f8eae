/*
 * Converts between WAV bytes and interleaved float samples and keeps decoded clips by name.
 * decodeWav walks the chunks to find the format and the sample data, checks them, and only then
 * converts; encodeWav goes the other way and writes 16-bit PCM whatever the source was.
 * AudioClips::find joins file reading, decoding and a cache under one mutex, so callers asking for
 * the same name share one clip. Failures are not cached, so a later call tries the file again.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/core/engine.h"

namespace ys {

namespace {
// Assembles the value byte by byte, low byte first, so neither alignment nor the host's byte order
// matters: 44 AC 00 00 in hex gives 44100.
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

std::shared_ptr<AudioClip> decodeWav(const std::vector<uint8_t>& b, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF WAVE file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = u32(&b[at + 4]);
    const uint8_t* body = &b[at + 8];
    size_t avail = b.size() - (at + 8);
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return fail("its format chunk is cut short");
      format = u16(body);
      channels = u16(body + 2);
      rate = int(u32(body + 4));
      bits = u16(body + 14);
      if (format == 0xFFFE && size >= 40) format = u16(body + 24);  // extensible: the sub-format
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      data = body;
      // A data chunk that claims more than the file holds is cut to what is there, so a truncated
      // file still plays.
      dataSize = std::min<size_t>(size, avail);
    }
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + size_t(size) + (size & 1);
  }
  if (!format) return fail("it has no format chunk");
  if (!data) return fail("it has no data chunk");
  if (channels < 1 || channels > 2) return fail("it has " + std::to_string(channels) + " channels (1 or 2 play)");
  if (rate < 4000 || rate > 192000) return fail("its sample rate " + std::to_string(rate) + " is out of range");
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 32);
  bool flt = format == 3 && bits == 32;
  if (!pcm && !flt)
    return fail("its encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits) is not PCM or float");
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = rate;
  clip->channels = channels;
  size_t step = size_t(bits / 8), n = dataSize / step;
  // Drops an incomplete last frame: 11 bytes of 16-bit stereo make 5 samples, of which 4 are kept,
  // two frames.
  n -= n % size_t(channels);
  clip->samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = data + i * step;
    float v = 0;
    // 8-bit samples are unsigned around 128, so 0 becomes -1 and 255 about 0.992; the wider
    // integers are signed. Float samples are copied as they are, without clamping to -1..1.
    if (flt)
      std::memcpy(&v, p, 4);
    else if (bits == 8)
      v = (float(p[0]) - 128.0f) / 128.0f;
    else if (bits == 16)
      v = float(int16_t(u16(p))) / 32768.0f;
    else
      v = float(int32_t(u32(p))) / 2147483648.0f;
    clip->samples[i] = v;
  }
  return clip;
}

std::vector<uint8_t> encodeWav(const AudioClip& clip) {
  // Sized once and written in place: the 44-byte header, then the samples as 16-bit PCM.
  const auto dataBytes = uint32_t(clip.samples.size() * 2);
  std::vector<uint8_t> o(44 + size_t(dataBytes));
  uint8_t* p = o.data();
  auto tag = [&p](const char* fourCC) {
    std::memcpy(p, fourCC, 4);
    p += 4;
  };
  // Writes the low bytes of v, lowest first, and advances p, which tag shares; the calls must
  // therefore follow the header's order and fill exactly its 44 bytes.
  auto le = [&p](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) *p++ = uint8_t(v >> (8 * i));
  };
  const auto channels = uint32_t(clip.channels), rate = uint32_t(clip.sampleRate);
  tag("RIFF");
  // The RIFF size leaves out the tag and the size field itself: 44 - 8 = 36.
  le(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  le(16, 4);  // format chunk size
  le(1, 2);   // PCM
  le(channels, 2);
  le(rate, 4);
  le(rate * channels * 2, 4);  // bytes per second
  le(channels * 2, 2);         // bytes per frame
  le(16, 2);                   // bits per sample
  tag("data");
  le(dataBytes, 4);
  for (float s : clip.samples) {
    // Without the clamp a sample of 1.5 would scale to 49151 and wrap to -16385, a loud click.
    float c = std::max(-1.0f, std::min(1.0f, s));
    le(uint16_t(int16_t(std::lround(c * 32767.0f))), 2);
  }
  return o;
}

namespace AudioClips {

std::shared_ptr<const AudioClip> find(std::string_view name, std::string* error) {
  static std::mutex m;
  static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache;
  // Held while the file is read and decoded, so two threads asking for a new name load it once,
  // and other lookups wait meanwhile.
  std::lock_guard lock(m);
  // Keyed by name alone: a cached clip is returned even if the content folder has changed since. A
  // hit leaves error untouched.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::string why;
  std::filesystem::path content =
      Engine::hasCurrent() ? Engine::current().contentDir() : std::filesystem::path(YS_CONTENT_DIR);
  std::filesystem::path file = content / std::string(name);
  if (name.empty() || name.find("..") != std::string_view::npos) {
    why = "no sound named '" + std::string(name) + "'";
  } else if (std::ifstream in{file, std::ios::binary}) {
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (auto clip = decodeWav(bytes, &why)) {
      clip->name = std::string(name);
      cache.emplace(std::string(name), clip);
      return clip;
    }
    why = file.string() + ": " + why;
  } else {
    why = "no sound '" + std::string(name) + "' (" + file.string() + ")";
  }
  if (error) *error = why;
  return nullptr;
}

}  // namespace AudioClips

}  // namespace ys
