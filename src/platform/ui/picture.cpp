#include "platform/ui/picture.h"

#include <atomic>
#include <climits>
#include <fstream>
#include <iterator>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_PSD
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace ys {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Picture::Picture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)), id_(g_nextId++) {}

std::shared_ptr<const Picture> Picture::fromRgba(int width, int height, std::vector<uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return nullptr;
  return std::make_shared<const Picture>(width, height, std::move(rgba));
}

std::shared_ptr<const Picture> Picture::decode(const std::vector<uint8_t>& bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<const Picture> {
    if (error) *error = why;
    return nullptr;
  };
  if (bytes.empty()) return fail("no picture data (0 bytes)");
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail("picture data too large");
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n))
    return fail(std::string("not a picture: ") + stbi_failure_reason());
  // A small file may claim a huge picture; 8192 on a side is far beyond any tile we show.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
    return fail("picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large");
  unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return fail(std::string("not a picture: ") + stbi_failure_reason());
  std::vector<uint8_t> rgba(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(px);
  if (error) error->clear();
  return std::make_shared<const Picture>(w, h, std::move(rgba));
}

namespace {
bool readBytes(const std::filesystem::path& file, std::vector<uint8_t>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}
}  // namespace

std::shared_ptr<const Picture> Picture::load(const std::filesystem::path& file, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!readBytes(file, bytes)) {
    if (error) *error = "cannot read the file";
    return nullptr;
  }
  return decode(bytes, error);
}

bool Picture::fileSize(const std::filesystem::path& file, int& width, int& height) {
  std::vector<uint8_t> bytes;
  int n = 0;
  return readBytes(file, bytes) && !bytes.empty() && bytes.size() <= static_cast<size_t>(INT_MAX) &&
         stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &n) != 0;
}

}  // namespace ys
