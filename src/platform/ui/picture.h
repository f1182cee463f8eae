#pragma once
// A picture made at run time (a downloaded image), as a RawImage shows it: 8-bit RGBA pixels,
// rows from the top. Pictures are immutable once made and shared; id() is unique for the run,
// so the renderer can keep one texture per id and drop it when no RawImage holds the picture.
//
// Decoding: PNG through libpng and JPEG through libjpeg-turbo, for downloaded pictures and the
// game's own textures alike. The caps below are checked from the header, before any pixel is
// decoded: a small file that claims a huge picture is refused without allocating it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ys {

class Picture {
 public:
  static constexpr size_t kMaxBytes = 16u << 20;             // encoded size
  static constexpr int kMaxSide = 8192;                      // pixels on either side
  static constexpr uint64_t kMaxPixels = 4096ull * 4096ull;  // width × height

  // Decodes a PNG or JPEG file held in memory. Returns nullptr and sets `error` (when given)
  // for bytes that are not such a picture, a damaged one, or one over the caps.
  static std::shared_ptr<const Picture> decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
  static std::shared_ptr<const Picture> decode(const uint8_t* data, size_t size, std::string* error = nullptr);
  // Reads a picture file of the game's data; nullptr (and `error`) when it cannot be read.
  static std::shared_ptr<const Picture> load(const std::filesystem::path& file, std::string* error = nullptr);
  // The size a picture file's header gives, without decoding it.
  static bool fileSize(const std::filesystem::path& file, int& width, int& height);
  // Takes width × height × 4 bytes of RGBA; nullptr when the sizes do not agree.
  static std::shared_ptr<const Picture> fromRgba(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  uint64_t id() const { return id_; }

  Picture(int width, int height, std::vector<uint8_t> rgba);

 private:
  int width_;
  int height_;
  std::vector<uint8_t> rgba_;
  uint64_t id_;
};

}  // namespace ys
