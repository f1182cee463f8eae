// What the cross-promotion downloads take and refuse, and where their addresses point.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "monetisation/promo_fetch.h"
#include "platform/core/run_options.h"
#include "support/test_support.h"

namespace ys {
namespace {

// Binary mode keeps the picture's bytes unchanged on platforms that translate line ends. A file
// that cannot be opened gives an empty string, which the picture test then meets as a failed
// check.
std::string fileBytes(const std::string& name) {
  std::ifstream in(std::string(YS_CONTENT_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A PNG header claiming w x h pixels, followed by nothing a decoder can use.
std::string pngHeader(uint32_t w, uint32_t h) {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  // The length is passed explicitly because the literal starts with zero bytes, and a plain C
  // string would end at the first one.
  b += std::string("\0\0\0\x0dIHDR", 8);
  // PNG stores sizes with the high byte first, so 4096 is written as 00 00 10 00.
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
  return b + std::string(32, '\0');
}

// The result is optional so that a refusal differs from an empty text: a body of blanks is
// accepted as "", while a line break or control character inside the text gives no value. Both
// limits are inclusive, as the link of exactly kMaxLinkBytes shows.
TEST(PromoChecks, TextsAreTrimmedAndCappedToOneLine) {
  struct Case {
    std::string body;
    promo::Kind kind;
    std::optional<std::string> taken;
  };
  const std::vector<Case> cases = {
      {"  https://games.example/a \r\n", promo::Kind::Link, "https://games.example/a"},
      {"market://details?id=x", promo::Kind::Link, "market://details?id=x"},
      {"   \n", promo::Kind::Link, ""},
      {"https://a\nhttps://b", promo::Kind::Link, std::nullopt},
      {"https://a\x01", promo::Kind::Link, std::nullopt},
      {std::string(promo::kMaxLinkBytes, 'a'), promo::Kind::Link, std::string(promo::kMaxLinkBytes, 'a')},
      {std::string(promo::kMaxLinkBytes + 1, 'a'), promo::Kind::Link, std::nullopt},
      {" 1 ", promo::Kind::Status, "1"},
      {std::string(promo::kMaxStatusBytes + 1, '1'), promo::Kind::Status, std::nullopt},
  };
  test::LogCapture logs;
  for (const Case& c : cases) EXPECT_EQ(promo::checkText(c.body, c.kind, "here"), c.taken) << c.body;
  EXPECT_TRUE(logs.hasError("cross-promotion link from here refused: not one line of text"));
  EXPECT_TRUE(logs.hasError("cross-promotion status from here refused: 65 bytes, more than 64"));
}

TEST(PromoChecks, PicturesMustBeSmallWholePngFiles) {
  const std::string good = fileBytes("textures/menu_game1.png");
  auto picture = promo::checkPicture(good, "here");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 64);

  struct Case {
    std::string bytes;
    std::string error;
  };
  // The expected messages also fix the order of the checks. The oversized body is no PNG either,
  // yet must be reported for its size, so length is tested before the signature. The 64 x 64
  // header has acceptable dimensions and fails only when decoded.
  const std::vector<Case> cases = {
      {"", "not a PNG file"},
      {"GIF89a" + std::string(40, '\0'), "not a PNG file"},
      {pngHeader(4096, 16), "4096 x 16 pixels, more than 1024 a side"},
      {pngHeader(16, 0), "16 x 0 pixels"},
      {pngHeader(64, 64), "refused"},
      {good.substr(0, good.size() / 2), "refused"},
      {std::string(promo::kMaxPictureBytes + 1, 'x'), "more than 1048576"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps an earlier case's message from satisfying this one.
    test::LogCapture logs;
    EXPECT_EQ(promo::checkPicture(c.bytes, "here"), nullptr) << c.error;
    EXPECT_TRUE(logs.hasError("cross-promotion picture from here")) << c.error;
    EXPECT_TRUE(logs.hasError(c.error)) << c.error;
  }
}

TEST(PromoChecks, AddressesHangFromAWebBaseAndHeadlessRunsNeedOne) {
  // Run options are global, so they are cleared here and again at the end. The expectations in
  // between do not leave the test when they fail, so the final clearing still runs.
  RunOptions::clear();
  Engine e;  // headless: no base without the option
  EXPECT_EQ(promo::resolve("cp/0/link.txt"), "");
  EXPECT_EQ(promo::fetch("cp/0/link.txt", promo::Kind::Link), nullptr);
  RunOptions::set("crosspromo.base", "https://promo.example/games/");
  EXPECT_EQ(promo::resolve("cp/0/link.txt"), "https://promo.example/games/cp/0/link.txt");
  // A leading slash is joined to the base without doubling the separator and does not drop the
  // base's own /games path.
  EXPECT_EQ(promo::resolve("/cp/1/image.png"), "https://promo.example/games/cp/1/image.png");
  EXPECT_EQ(promo::resolve("http://other.example/x"), "http://other.example/x");
  EXPECT_EQ(promo::resolve("ftp://other.example/x"), "");
  EXPECT_EQ(promo::resolve("../secrets"), "");
  EXPECT_EQ(promo::resolve(""), "");
  RunOptions::set("crosspromo.base", "javascript:alert(1)");
  test::LogCapture logs;
  EXPECT_EQ(promo::resolve("cp/0/link.txt"), "");
  EXPECT_TRUE(logs.hasError("crosspromo.base 'javascript:alert(1)' refused"));
  RunOptions::clear();
}

}  // namespace
}  // namespace ys
