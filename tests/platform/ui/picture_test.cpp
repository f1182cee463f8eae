/*
 * Feeds Picture hand-built bytes: a tiny BMP that must decode to known pixels, and input that must
 * be refused with null and a message. The put32 and put16 helpers append header fields low byte
 * first, as BMP stores them.
 */
#include "platform/ui/picture.h"

#include <gtest/gtest.h>

namespace ys::test {
namespace {

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// A 24-bit BMP of one row: a red pixel and a green one.
std::vector<uint8_t> redGreenBmp(uint32_t claimedWidth = 2) {
  std::vector<uint8_t> b = {'B', 'M'};
  // The file size: 54 bytes of headers, after which the pixels start, and 8 bytes of pixels.
  put32(b, 62);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  // Only the header follows claimedWidth; the data stays two pixels long, so a huge claim needs no
  // huge buffer.
  put32(b, claimedWidth);
  put32(b, 1);
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);
  put32(b, 8);
  for (int i = 0; i < 4; ++i) put32(b, 0);
  for (uint8_t v : {0, 0, 255, 0, 255, 0, 0, 0}) b.push_back(v);  // BGR BGR, padded to 4
  return b;
}

TEST(Picture, DecodesDownloadedBytesToRgba) {
  // Filled beforehand to show that a successful decode clears the message.
  std::string error = "stale";
  auto p = Picture::decode(redGreenBmp(), &error);
  ASSERT_NE(p, nullptr) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(p->width(), 2);
  EXPECT_EQ(p->height(), 1);
  EXPECT_EQ(p->rgba(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
  EXPECT_NE(Picture::decode(redGreenBmp())->id(), p->id()) << "each picture has its own id";
}

TEST(Picture, RefusesWhatIsNotAUsablePicture) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  std::vector<Case> cases = {
      {"nothing", {}, "0 bytes"},
      {"a web page", {'<', 'h', 't', 'm', 'l', '>', 'x', 'y', 'z', 'w'}, "not a picture"},
      {"a header claiming a huge picture", redGreenBmp(100000), "too large"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_EQ(Picture::decode(c.bytes, &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  // Four pixels of 4 bytes need exactly 16, so 15 is one short.
  EXPECT_EQ(Picture::fromRgba(2, 2, std::vector<uint8_t>(15)), nullptr);
  EXPECT_NE(Picture::fromRgba(2, 2, std::vector<uint8_t>(16)), nullptr);
}

}  // namespace
}  // namespace ys::test
