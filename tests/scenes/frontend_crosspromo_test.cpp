// Cross-promotion tiles filled from a loopback server started by the test: what is taken, what
// is refused, what a press opens, and what a start without a network still shows.
#include <httplib.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "scenes/frontend_run.h"

namespace ys::test {
namespace {

struct Answer {
  int status;
  std::string body;
};

// Serves canned answers on its own thread and counts the requests. The handler and the test touch
// the counters from different threads, so both sides take the mutex; the 304 switch is atomic and
// is read without needing it.
class PromoServer {
 public:
  explicit PromoServer(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
    // Only paths such as /cp/0/link.txt reach this handler, so only those are counted.
    server_.Get(R"(/cp/\d/[a-z]+\.[a-z]+)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
      if (req.has_header("If-Modified-Since")) ++revalidations_;
      auto it = answers_.find(req.path);
      const Answer a = it == answers_.end() ? Answer{404, "no such file"} : it->second;
      // The counters are raised before this early return, so a 304 still counts as a hit. A
      // request without the header gets the full body even after the switch.
      if (notModified_ && req.has_header("If-Modified-Since")) {
        res.status = 304;
        return;
      }
      res.status = a.status;
      res.set_content(a.body, "application/octet-stream");
    });
    // Binding comes before the thread starts, so the port is known and base() is usable as soon as
    // the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PromoServer() {
    // Stopping makes the listening call return; without it the join would wait for good, and a
    // thread must be joined before it is destroyed.
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    // A path that was never asked for reads as 0; the entry this creates adds nothing to total().
    return hits_[path];
  }
  int total() {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& [p, c] : hits_) n += c;
    return n;
  }
  int revalidations() {
    std::lock_guard lock(mutex_);
    return revalidations_;
  }
  void answerNotModified() { notModified_ = true; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
  int revalidations_ = 0;
  std::atomic<bool> notModified_{false};
};

std::string picture() {
  std::ifstream in(std::string(YS_CONTENT_DIR) + "/textures/menu_game1.png", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Promo : public FrontEndRun {
 protected:
  static std::string tile(int n) { return "Canvas/promo/tile" + std::to_string(n); }
  static std::string image(int n) { return tile(n) + "/YourRawImage"; }
  // The decoration under the image stands for an accepted picture.
  bool decorated(const std::vector<Json>& t, int n) { return panelShown(t, image(n) + "/decoration"); }
  // The level must match as well as the text, so a refusal is found only when "error" is passed.
  static bool logged(const std::vector<Json>& t, const std::string& part, const char* level = "info") {
    for (auto& l : t)
      if (l["kind"] == "log" && l["level"] == level && std::string(l["text"]).find(part) != std::string::npos)
        return true;
    return false;
  }
  static std::vector<std::string> urls(const std::vector<Json>& t) {
    std::vector<std::string> out;
    for (auto& l : of(t, "url")) out.push_back(l["address"]);
    return out;
  }
};

TEST_F(Promo, TilesFillFromTheServerRefuseWhatIsWrongAndOpenOnlyWebLinks) {
  // 40 bytes keep the PNG signature (8) and the whole header chunk (25), so the file starts like a
  // real picture and breaks only further in.
  const std::string damaged = picture().substr(0, 40) + std::string(200, 'x');
  // Held by pointer so that the server can be shut down before the last run. Tile 0 is all good,
  // tile 1 has a local file as its link and no status, tile 2 a script link and a broken picture.
  auto owned = std::make_unique<PromoServer>(
      std::map<std::string, Answer>{{"/cp/0/link.txt", {200, "  https://games.example/crane \n"}},
                                    {"/cp/0/status.txt", {200, "1"}},
                                    {"/cp/0/image.png", {200, picture()}},
                                    {"/cp/1/link.txt", {200, "file:///etc/passwd"}},
                                    {"/cp/1/status.txt", {404, "not here"}},
                                    {"/cp/1/image.png", {200, picture()}},
                                    {"/cp/2/link.txt", {200, "javascript:alert(1)"}},
                                    {"/cp/2/status.txt", {200, "0"}},
                                    {"/cp/2/image.png", {200, damaged}}});
  PromoServer& server = *owned;
  // The store keys removeAds here and removeads further down differ only in case: this one leaves
  // the tiles visible, the other hides them.
  const std::string args =
      "--scene MainMenu --store privacy=1 --store removeAds=1 --opt crosspromo.base=" + server.base();
  // Tile 2 has no picture and ignores its click, so OpenLink is called directly to get its link
  // tried as well. Going to the mode screen and back starts the tiles a second time.
  auto t =
      run(args,
          {click(2.0, image(0)), click(2.2, image(1)), click(2.3, image(2)),
           at(2.4, "\"do\": \"call\", \"component\": \"LoadCp\", \"op\": \"OpenLink\", \"path\": \"" + tile(2) + "\""),
           click(2.6, "Canvas/modeBtn"), key(3.0, "Back"), quit(3.5)});
  EXPECT_TRUE(decorated(t, 0));
  EXPECT_TRUE(decorated(t, 1));
  EXPECT_FALSE(decorated(t, 2)) << "a damaged picture is not shown";
  EXPECT_TRUE(logged(t, "cross-promotion picture from " + server.base() + "/cp/2/image.png refused", "error"));
  EXPECT_TRUE(logged(t, "/cp/1/status.txt answered 404; kept what was there"));
  EXPECT_FALSE(logged(t, "not here")) << "an error page is never taken as the status";
  EXPECT_TRUE(logged(t, "link is https://games.example/crane")) << "the link is trimmed";
  // The url lines hold each address that was asked for, refused or not; the refusals show only as
  // errors.
  EXPECT_EQ(urls(t),
            (std::vector<std::string>{"https://games.example/crane", "file:///etc/passwd", "javascript:alert(1)"}));
  EXPECT_TRUE(logged(t, "refused to open 'file:///etc/passwd'", "error"));
  EXPECT_TRUE(logged(t, "refused to open 'javascript:alert(1)'", "error"));
  EXPECT_TRUE(logged(t, "click on '" + image(2) + "' did nothing")) << "no picture, no press";
  // The manager asked for every file once; the tiles, starting beside it, for the pictures and
  // links it did not have yet. Back on the menu the tiles find what was taken and ask only for
  // the picture that was refused.
  for (int n = 0; n < 3; ++n) {
    const std::string p = "/cp/" + std::to_string(n) + "/";
    EXPECT_EQ(server.hits(p + "status.txt"), 1) << n;
    EXPECT_EQ(server.hits(p + "link.txt"), 2) << n;
    EXPECT_EQ(server.hits(p + "image.png"), n == 2 ? 3 : 2) << n;
  }
  // 3 status, 6 link and 7 picture requests (2 + 2 + 3). The sum also catches a request for some
  // other file under /cp/.
  EXPECT_EQ(server.total(), 16);
  EXPECT_EQ(timesOf(t, "scene", "name", "MainMenu").size(), 2u);

  // The next start revalidates what it keeps; an unchanged answer keeps the tiles filled.
  server.answerNotModified();
  // A 304 carries no body, so a filled tile must come from the copy kept by the first run.
  auto again = run(args, {click(1.5, image(0)), quit(2.0)});
  EXPECT_GT(server.revalidations(), 0);
  EXPECT_TRUE(decorated(again, 0));
  EXPECT_EQ(urls(again), (std::vector<std::string>{"https://games.example/crane"}));

  // A headless run without the option downloads nothing; "removeads" hides the tiles.
  const int before = server.total();
  auto hidden = run("--scene MainMenu --store privacy=1 --store removeads=1", {quit(1.0)});
  EXPECT_EQ(server.total(), before);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(panelShown(hidden, tile(n), false)) << n;

  // Without a network the cached pictures and links still fill the tiles.
  owned.reset();
  // Stored values carry over from run to run, so removeads has to go back to 0 or the tiles would
  // stay hidden.
  auto offline = run(args + " --store removeads=0", {click(1.5, image(0)), quit(2.0)});
  EXPECT_TRUE(decorated(offline, 0));
  EXPECT_TRUE(decorated(offline, 1));
  EXPECT_EQ(urls(offline), (std::vector<std::string>{"https://games.example/crane"}));
}

// Here the option itself is refused, before any link or picture is looked at, and tile 0 stays
// bare.
TEST_F(Promo, ABaseThatIsNotAWebAddressIsRefused) {
  auto t = run("--scene MainMenu --store privacy=1 --opt crosspromo.base=file:///tmp", {quit(1.0)});
  EXPECT_TRUE(logged(t, "crosspromo.base 'file:///tmp' refused", "error"));
  EXPECT_FALSE(decorated(t, 0));
}

}  // namespace
}  // namespace ys::test
