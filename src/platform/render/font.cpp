/*
 * Bakes a TrueType file into a single-channel atlas and measures text with the result. The first
 * request for a font reads, packs and caches it; later ones return the same atlas. Glyph metrics
 * are kept at the bake size, so users scale them to the size they draw at.
 */
#include "platform/render/font.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/core/log.h"

namespace ys {

namespace {

std::unique_ptr<FontAtlas> bake(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::error("font: cannot open '{}'; text is not drawn", file);
    return nullptr;
  }
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto atlas = std::make_unique<FontAtlas>();
  atlas->file = file;
  atlas->width = 1024;
  atlas->height = 1024;
  atlas->alpha.assign(size_t(atlas->width) * size_t(atlas->height), 0);
  // Code points 32 to 255 inclusive make 224 glyphs, stored in order so that glyph() can index by
  // cp - kFirst.
  const int count = int(FontAtlas::kLast - FontAtlas::kFirst + 1);
  std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
  stbtt_pack_context pc;
  if (!stbtt_PackBegin(&pc, atlas->alpha.data(), atlas->width, atlas->height, 0, 2, nullptr)) {
    log::error("font: cannot pack '{}'", file);
    return nullptr;
  }
  stbtt_PackSetOversampling(&pc, 1, 1);
  int ok = stbtt_PackFontRange(&pc, ttf.data(), 0, atlas->bakeSize, int(FontAtlas::kFirst), count, packed.data());
  stbtt_PackEnd(&pc);
  stbtt_fontinfo info;
  if (!ok || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    log::error("font: '{}' is not a usable TrueType font", file);
    return nullptr;
  }
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  // This scale makes ascent minus descent equal bakeSize, 48 pixels.
  float scale = stbtt_ScaleForPixelHeight(&info, atlas->bakeSize);
  atlas->ascent = float(asc) * scale;
  atlas->descent = float(desc) * scale;
  atlas->lineGap = float(gap) * scale;
  glm::vec2 inv(1.0f / float(atlas->width), 1.0f / float(atlas->height));
  for (auto& p : packed) {
    Glyph g;
    g.uv0 = glm::vec2(p.x0, p.y0) * inv;
    g.uv1 = glm::vec2(p.x1, p.y1) * inv;
    g.offset0 = {p.xoff, p.yoff};
    g.offset1 = {p.xoff2, p.yoff2};
    g.advance = p.xadvance;
    atlas->glyphs.push_back(g);
  }
  return atlas;
}

// Atlases sit behind unique_ptr and are not removed, so their addresses stay valid as the cache
// grows, which lets a renderer use them as keys. A failed bake is cached as null too, so its error
// is logged once per file. The lock is held while baking, so two threads cannot bake one file
// twice.
const FontAtlas* load(const char* file) {
  static std::mutex m;
  static std::vector<std::pair<std::string, std::unique_ptr<FontAtlas>>> cache;
  std::lock_guard lock(m);
  for (auto& [f, a] : cache)
    if (f == file) return a.get();
  cache.emplace_back(file, bake(file));
  return cache.back().second.get();
}

}  // namespace

const Glyph& FontAtlas::glyph(uint32_t cp) const {
  if (cp < kFirst || cp > kLast) cp = '?';
  return glyphs[cp - kFirst];
}

float FontAtlas::lineWidth(std::string_view s, float size) const {
  float w = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = nextCodePoint(s, i);
    if (cp == '\n') break;
    w += glyph(cp).advance;
  }
  // Advances are summed at the bake size and scaled once: 300 at 48 becomes 150 at size 24.
  return w * size / bakeSize;
}

namespace Fonts {
const FontAtlas* regular() { return load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
const FontAtlas* bold() { return load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"); }
}  // namespace Fonts

uint32_t nextCodePoint(std::string_view s, size_t& i) {
  // The caller must ensure i < s.size(). At least one byte is consumed, so a decoding loop always
  // moves on.
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  // The mask keeps the lead byte's payload. For C3 A9, extra is 1, C3 & 1F gives 3, and (3 << 6) |
  // 29 gives E9, which is 233.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call reads it as a start of its own.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace ys
