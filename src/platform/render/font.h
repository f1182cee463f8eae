#pragma once
// Fonts for the user interface: a TrueType file baked once into an alpha atlas (Latin-1).
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ys {

struct Glyph {
  glm::vec2 uv0{0}, uv1{0};          // in the atlas, 0..1
  glm::vec2 offset0{0}, offset1{0};  // corners relative to the pen on the baseline, pixels at bakeSize
  float advance = 0;
};

struct FontAtlas {
  std::string file;
  float bakeSize = 48.0f;
  float ascent = 0, descent = 0, lineGap = 0;  // pixels at bakeSize; descent is negative
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;  // width * height, top row first
  std::vector<Glyph> glyphs;   // code points 32..255
  static constexpr uint32_t kFirst = 32, kLast = 255;

  const Glyph& glyph(uint32_t codePoint) const;
  // Width in pixels of one line of text at `size` pixels.
  float lineWidth(std::string_view utf8, float size) const;
  float lineHeight(float size) const { return (ascent - descent + lineGap) * size / bakeSize; }
};

namespace Fonts {
// The regular and bold game fonts (DejaVu Sans), baked on first use; nullptr (logged) when the
// font file is missing.
const FontAtlas* regular();
const FontAtlas* bold();
}  // namespace Fonts

// Decodes the next code point of UTF-8 text at `i` (invalid bytes read as '?').
uint32_t nextCodePoint(std::string_view s, size_t& i);

}  // namespace ys
