#include "platform/web/http_client.h"

#include <gtest/gtest.h>

#include "platform/web/loopback_http_server.h"
#include "support/test_support.h"

namespace ys {
namespace {

using test::framesUntil;
using test::LoopbackHttpServer;

TEST(HttpClient, GetAndPostAgainstALoopbackServer) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) -> LoopbackHttpServer::Reply {
    if (r.path == "/tiles.json") return {200, "[1,2,3]"};
    if (r.path == "/collect") return {202, "taken " + r.body};
    return {404, "no"};
  });
  Engine e;
  auto& http = e.system<HttpClient>();
  int callbacks = 0;
  auto text = http.get(server.url("/tiles.json"), [&](const HttpRequest&) { ++callbacks; });
  auto posted = http.post(server.url("/collect"), "{\"a\":1}", "application/json");
  auto missing = http.get(server.url("/gone.png"));
  ASSERT_TRUE(framesUntil(e, [&] { return text->isDone() && posted->isDone() && missing->isDone(); }));
  EXPECT_TRUE(text->response().ok());
  EXPECT_EQ(text->text(), "[1,2,3]");
  EXPECT_EQ(text->bytes().size(), 7u);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(posted->response().status, 202);
  EXPECT_EQ(posted->text(), "taken {\"a\":1}");
  EXPECT_FALSE(missing->response().ok());
  EXPECT_EQ(missing->response().status, 404);
  EXPECT_TRUE(missing->response().error.empty()) << "a 404 is an answer, not a transfer error";
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[1].method, "POST");
}

TEST(HttpClient, RefusesOtherSchemesAndReportsFailures) {
  Engine e;
  auto& http = e.system<HttpClient>();
  for (const char* bad : {"file:///etc/passwd", "ftp://127.0.0.1/x", "-http://x", "http:///nohost", ""}) {
    auto r = http.get(bad);
    ASSERT_TRUE(framesUntil(e, [&] { return r->isDone(); })) << bad;
    EXPECT_NE(r->response().error.find("refused address"), std::string::npos) << bad;
    EXPECT_EQ(r->response().status, 0);
  }
  // Nothing listens on this port once the server is gone.
  std::string url;
  {
    LoopbackHttpServer gone([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply{}; });
    url = gone.url("/x");
  }
  auto r = http.get(url);
  ASSERT_TRUE(framesUntil(e, [&] { return r->isDone(); }));
  EXPECT_FALSE(r->response().ok());
  EXPECT_NE(r->response().error.find(url), std::string::npos) << "the error names the address";
}

TEST(HttpClient, CapsTheResponseSize) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    return LoopbackHttpServer::Reply{200, std::string(64 * 1024, 'x')};
  });
  Engine e;
  HttpOptions small;
  small.maxBytes = 1024;
  auto r = e.system<HttpClient>().get(server.url("/big"), {}, small);
  ASSERT_TRUE(framesUntil(e, [&] { return r->isDone(); }));
  EXPECT_FALSE(r->response().ok());
  EXPECT_FALSE(r->response().error.empty());
  EXPECT_LE(r->text().size(), 1024u);
}

}  // namespace
}  // namespace ys
