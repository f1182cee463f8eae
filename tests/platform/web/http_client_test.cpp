/*
 * Runs HttpClient against servers on the local machine and checks what each finished request
 * reports. get() and post() return a shared request at once; it completes while framesUntil() runs
 * engine frames, or inside finishNow(), and only then are its response, text and bytes checked.
 * The tests keep two outcomes apart: an answer with a bad status has a status and an empty error,
 * while a refusal or failed transfer has an error text.
 */
#include "platform/web/http_client.h"

#include <gtest/gtest.h>

#include "platform/ui/picture.h"
#include "support/hostile_http_server.h"
#include "support/test_support.h"

namespace ys {
namespace {

using test::framesUntil;
using test::HostileHttpServer;

TEST(HttpClient, GetAndPostAgainstALoopbackServer) {
  // The handler runs on the server's thread, so it works only from the request it is given.
  HostileHttpServer server([](const HostileHttpServer::Request& r) -> HostileHttpServer::Reply {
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
  // The body [1,2,3] is seven characters, so nothing was added or lost on the way.
  EXPECT_EQ(text->bytes().size(), 7u);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(posted->response().status, 202);
  EXPECT_EQ(posted->text(), "taken {\"a\":1}");
  EXPECT_FALSE(missing->response().ok());
  EXPECT_EQ(missing->response().status, 404);
  EXPECT_TRUE(missing->response().error.empty()) << "a 404 is an answer, not a transfer error";
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 3u);
  int posts = 0;
  // Counts instead of reading by index, since the three requests may reach the server in any
  // order.
  for (auto& r : reqs) posts += r.method == "POST";
  EXPECT_EQ(posts, 1);
}

TEST(HttpClient, RefusesOtherSchemesAndReportsFailures) {
  Engine e;
  auto& http = e.system<HttpClient>();
  // A refused address still gives a request that finishes, with an error and status 0 because no
  // server ever answered.
  for (const char* bad : {"file:///etc/passwd", "ftp://127.0.0.1/x", "-http://x", "http:///nohost", ""}) {
    auto r = http.get(bad);
    ASSERT_TRUE(framesUntil(e, [&] { return r->isDone(); })) << bad;
    EXPECT_NE(r->response().error.find("refused address"), std::string::npos) << bad;
    EXPECT_EQ(r->response().status, 0);
  }
  // Nothing listens on this port once the server is gone.
  std::string url;
  {
    // The inner block ends the server's life and closes its port, while the address is kept for
    // the request below.
    HostileHttpServer gone;
    url = gone.url("/x");
  }
  auto r = http.get(url);
  ASSERT_TRUE(framesUntil(e, [&] { return r->isDone(); }));
  EXPECT_FALSE(r->response().ok());
  EXPECT_NE(r->response().error.find(url), std::string::npos) << "the error names the address";
}

TEST(HttpClient, CapsTheResponseSizeOrCutsItWhenAskedTo) {
  HostileHttpServer server;
  Engine e;
  HttpOptions small;
  // The same limit serves both kinds of request: passing it is an error by default, but with
  // cutOffIsError off the first 1024 bytes are handed over as a good answer marked truncated.
  small.maxBytes = 1024;
  auto& http = e.system<HttpClient>();
  auto big = http.get(server.url("/hostile/huge/65536"), {}, small);
  auto endless = http.get(server.url("/hostile/endless"), {}, small);
  HttpOptions cut = small;
  cut.cutOffIsError = false;
  auto cutBig = http.post(server.url("/hostile/huge/5000000"), "{}", "application/json", {}, cut);
  ASSERT_TRUE(framesUntil(e, [&] { return big->isDone() && endless->isDone() && cutBig->isDone(); }));
  for (auto* r : {&big, &endless}) {
    EXPECT_FALSE((*r)->response().ok());
    EXPECT_NE((*r)->response().error.find("larger than 1024 bytes"), std::string::npos) << (*r)->response().error;
    // Even a failed request must not hold more than the limit.
    EXPECT_LE((*r)->text().size(), 1024u);
  }
  EXPECT_TRUE(cutBig->response().ok()) << cutBig->response().error;
  EXPECT_TRUE(cutBig->response().truncated);
  EXPECT_EQ(cutBig->response().status, 200);
  EXPECT_EQ(cutBig->text().size(), 1024u);
}

TEST(HttpClient, HostileAnswersFinishCleanly) {
  HostileHttpServer server;
  Engine e;
  auto& http = e.system<HttpClient>();
  HttpOptions quick;
  // Only the stalled request gets this short limit, so the slow one has time to finish.
  quick.timeoutMs = 600;
  auto slow = http.get(server.url("/hostile/slow/200"));
  auto stall = http.get(server.url("/hostile/stall"), {}, quick);
  auto reset = http.get(server.url("/hostile/reset"));
  auto garbage = http.get(server.url("/hostile/garbage"));
  auto error = http.get(server.url("/hostile/status/503"));
  auto followed = http.get(server.url("/hostile/redirect/302?to=/hostile/status/204"));
  auto toFile = http.get(server.url("/hostile/redirect/302?to=file:///etc/passwd"));
  auto postMoved =
      http.post(server.url("/hostile/redirect/303?to=/hostile/status/200"), "{\"events\":[]}", "application/json");
  auto post307 = http.post(server.url("/hostile/redirect/307?to=/hostile/status/200"), "{}", "application/json");
  std::vector<std::shared_ptr<HttpRequest>> all = {slow,     stall,  reset,     garbage, error,
                                                   followed, toFile, postMoved, post307};
  // All nine requests are under way together, so one that hangs must not keep the others from
  // finishing.
  ASSERT_TRUE(framesUntil(e, [&] { return std::all_of(all.begin(), all.end(), [](auto& r) { return r->isDone(); }); }));
  EXPECT_EQ(slow->text(), "slow");
  EXPECT_FALSE(stall->response().error.empty()) << "timed out";
  EXPECT_FALSE(reset->response().error.empty()) << "a dropped connection is a transfer error";
  // Garbage is a good transfer as far as HTTP goes; the picture decoder is the one to reject it,
  // with a null result and a reason.
  EXPECT_TRUE(garbage->response().ok());
  std::string why;
  EXPECT_EQ(Picture::decode(garbage->bytes(), &why), nullptr);
  EXPECT_NE(why.find("not a picture"), std::string::npos) << why;
  EXPECT_EQ(error->response().status, 503);
  EXPECT_TRUE(error->response().error.empty());
  EXPECT_EQ(followed->response().status, 204) << "a GET follows a redirect to http";
  EXPECT_FALSE(toFile->response().ok()) << "but not to another scheme";
  EXPECT_EQ(postMoved->response().status, 303) << "a POST never follows a redirect";
  EXPECT_EQ(post307->response().status, 307);
  int gets = 0, posts = 0;
  for (auto& r : server.requests()) {
    // Counts requests of either method to the target of the two POST redirects. The followed GET
    // goes to status/204, so it does not disturb the count.
    if (r.path == "/hostile/status/200") ++gets;
    if (r.method == "POST") ++posts;
  }
  EXPECT_EQ(gets, 0) << "nothing was re-sent to the redirect target";
  // One for each post() call; a 307 that was followed would have sent its body a third time.
  EXPECT_EQ(posts, 2);
}

TEST(HttpClient, FinishNowWaitsForOneRequest) {
  HostileHttpServer server;
  Engine e;
  auto& http = e.system<HttpClient>();
  auto r = http.get(server.url("/hostile/slow/100"));
  // No frames are run in this test, so finishNow() has to bring the request to its end by itself.
  http.finishNow(r);
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->text(), "slow");
  auto refused = http.get("javascript:alert(1)");
  // Must also return for a request that was refused and has no transfer to wait for.
  http.finishNow(refused);
  EXPECT_TRUE(refused->isDone());
}

}  // namespace
}  // namespace ys
