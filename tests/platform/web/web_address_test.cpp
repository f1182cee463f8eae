// Addresses from outside: the link opener and the HTTP client apply the same rules.
#include "platform/core/web_address.h"

#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/web/http_client.h"
#include "support/hostile_http_server.h"
#include "support/test_support.h"

namespace ys {
namespace {

struct Case {
  std::string address;
  bool fetch;  // the HTTP client takes it
  bool open;   // the link opener takes it
};

std::vector<Case> addresses() {
  return {
      // taken
      {"http://example.com", true, true},
      {"https://example.com/path/to/page?x=1&y=%20z#top", true, true},
      {"HTTPS://Example.COM/", true, true},
      {"http://127.0.0.1:8080/collect", true, true},
      {"http://[::1]:8080/x", true, true},
      {"https://a-b.example.co.uk/~user/(x)", true, true},
      {"market://details?id=com.yardshift.game", false, true},
      {"https://shop.example/store/apps/details?id=com.yardshift.game", true, true},
      // no host or no "//"
      {"", false, false},
      {"http:", false, false},
      {"http:/x", false, false},
      {"http:x", false, false},
      {"http://", false, false},
      {"http:///nohost", false, false},
      {"http:javascript:alert(1)", false, false},
      {"https:?x", false, false},
      {"//example.com/x", false, false},
      {"example.com", false, false},
      {"market:", false, false},
      {"market:details?id=x", false, false},
      // other schemes
      {"javascript:alert(1)", false, false},
      {"JaVaScRiPt://example.com/%0aalert(1)", false, false},
      {"file:///etc/passwd", false, false},
      {"ftp://127.0.0.1/x", false, false},
      {"data:text/html,<script>alert(1)</script>", false, false},
      {"intent://scan/#Intent;scheme=zxing;end", false, false},
      {"-http://x", false, false},
      {"--help", false, false},
      {"1http://x", false, false},
      // people and ports
      {"http://user:password@example.com/", false, false},
      {"http://example.com@evil.example/", false, false},
      {"http://@example.com", false, false},
      {"http://example.com:0/", false, false},
      {"http://example.com:65536/", false, false},
      {"http://example.com:/", false, false},
      {"http://example.com:80a/", false, false},
      {"market://details:80?id=x", false, false},
      // host names
      {"http://exa mple.com/", false, false},
      {"http://a..b/", false, false},
      {"http://-a.example/", false, false},
      {"http://a-.example/", false, false},
      {"http://example.com./", false, false},
      {"http://" + std::string(64, 'a') + ".example/", false, false},
      {"http://ex%61mple.com/", false, false},
      {"http://[::1/", false, false},
      {"http://[evil.example]/", false, false},
      {"http://ex_ample.com/", false, false},
      // characters
      {" http://example.com", false, false},
      {"http://example.com/\n", false, false},
      {"http://example.com/a\rb", false, false},
      {"http://example.com/\t", false, false},
      {std::string("http://example.com/a\0b", 22), false, false},
      {"http://example.com/\x7f", false, false},
      {"http://example.com/\xe2\x80\xa8", false, false},  // U+2028
      {"http://example.com/\xc2\x85", false, false},      // NEL
      {"http://example.com/\x85", false, false},
      {"http://ex\xc3\xa4mple.com/", false, false},
      {"http://example.com\\@evil.example/", false, false},
      {"http://example.com/<script>", false, false},
      {"http://example.com/\"q\"", false, false},
      {"http://example.com/{x}|^`", false, false},
      {"http://example.com/%", false, false},
      {"http://example.com/%4", false, false},
      {"http://example.com/%zz", false, false},
      // size
      {"http://example.com/" + std::string(100 * 1024, 'a'), false, false},
      {"http://example.com/" + std::string(kMaxAddressLength - 19, 'a'), true, true},
      {"http://example.com/" + std::string(kMaxAddressLength - 18, 'a'), false, false},
  };
}

TEST(WebAddress, OneCheckForTheLinkOpenerAndTheHttpClient) {
  const auto cases = addresses();
  ASSERT_GE(cases.size(), 40u);
  for (const Case& c : cases) {
    const std::string shown = c.address.substr(0, 80);
    EXPECT_EQ(isWebAddress(c.address, AddressUse::Fetch), c.fetch)
        << shown << ": " << checkWebAddress(c.address, AddressUse::Fetch);
    EXPECT_EQ(isWebAddress(c.address, AddressUse::Open), c.open)
        << shown << ": " << checkWebAddress(c.address, AddressUse::Open);
    EXPECT_EQ(HttpClient::allowedAddress(c.address), c.fetch) << shown;
  }
}

TEST(WebAddress, RefusedLinksAreLoggedAndNeverLaunched) {
  Engine e;
  e.transcript().keepInMemory(true);
  std::vector<std::string> launched;
  Application::setUrlOpener([&](const std::string& a) {
    launched.push_back(a);
    return true;
  });
  size_t refused = 0;
  const auto cases = addresses();
  {
    test::LogCapture logs;
    for (const Case& c : cases) {
      EXPECT_EQ(Application::openURL(c.address), c.open) << c.address.substr(0, 80);
      if (!c.open) ++refused;
    }
    EXPECT_EQ(logs.countErrors("refused to open"), refused);
    for (auto& line : logs.errors()) EXPECT_LT(line.size(), 400u) << "a huge address is shortened in the log";
  }
  Application::setUrlOpener({});
  EXPECT_EQ(launched.size(), cases.size() - refused);
  EXPECT_EQ(e.transcript().linesOf("url").size(), cases.size()) << "every address asked for is in the transcript";

  // The HTTP client finishes every refused address with an error and no request.
  auto& http = e.system<HttpClient>();
  for (const Case& c : cases) {
    if (c.fetch) continue;
    auto r = http.get(c.address);
    ASSERT_TRUE(test::framesUntil(e, [&] { return r->isDone(); }));
    EXPECT_NE(r->response().error.find("refused address"), std::string::npos) << c.address.substr(0, 80);
    EXPECT_EQ(r->response().status, 0);
  }
}

TEST(WebAddress, DownloadedTextsThatAreNotUtf8StillMakeWholeTranscriptLines) {
  const auto dir = test::freshTestDir("utf8-transcript");
  {
    Engine e;
    e.transcript().open(dir / "t.jsonl");
    const int listener = log::addListener([&e](log::Level, std::string_view text) {
      e.transcript().record("log", {{"level", "info"}, {"text", std::string(text)}});
    });
    log::info("status \xc7\xd0 \xff text");  // a downloaded status, logged as it came
    Application::openURL("http://example.com/\xd0\x9e");
    log::removeListener(listener);
  }
  auto lines = test::readJsonLines(dir / "t.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["text"], "status \xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd text");
  EXPECT_EQ(lines[1]["kind"], "url");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ys
