// Systems run in the order of their places in every phase, whatever order they were made in.
#include <gtest/gtest.h>

#include "platform/core/core_fixture.h"

namespace ys::test {
namespace {

// The systems append here as their phases run, so the order of the entries is the order of the
// calls. It is shared and outlives any engine, hence the clear before each part that is checked.
std::vector<std::string> g_calls;

// Each place gives a distinct type, so one template supplies four separate systems here, and each
// entry carries the place's number.
template <SystemPlace P>
class Placed : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = P;
  explicit Placed(Engine&) {}
  void input() override { g_calls.push_back("input " + std::to_string(static_cast<int>(P))); }
  void render() override { g_calls.push_back("render " + std::to_string(static_cast<int>(P))); }
};

// Makes two more systems during its input phase: one whose place has passed, one still to come.
class Maker : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Physics;
  explicit Maker(Engine& e) : engine_(e) {}
  void input() override {
    g_calls.push_back("input maker");
    // This place lies ahead of the maker's, so the new system misses the input phase under way and
    // is first heard in render.
    engine_.system<Placed<SystemPlace::Input>>();
    engine_.system<Placed<SystemPlace::Renderer>>();
  }

 private:
  Engine& engine_;
};

TEST(SystemOrder, PhasesRunInPlaceOrderAndLateComersJoinOnlyAheadOfTheCurrentOne) {
  g_calls.clear();
  Engine engine;
  // Game is made before Ui though it runs after it, so creation order would fail the comparison.
  engine.system<Placed<SystemPlace::Game>>();
  engine.system<Placed<SystemPlace::Ui>>();
  engine.system<Maker>();
  engine.frame(1.0 / 60);
  const std::string ui = std::to_string(static_cast<int>(SystemPlace::Ui));
  const std::string game = std::to_string(static_cast<int>(SystemPlace::Game));
  const std::string in = std::to_string(static_cast<int>(SystemPlace::Input));
  const std::string rend = std::to_string(static_cast<int>(SystemPlace::Renderer));
  std::vector<std::string> want = {"input " + ui,  "input maker",  "input " + rend,  "input " + game,
                                   "render " + in, "render " + ui, "render " + rend, "render " + game};
  EXPECT_EQ(g_calls, want)
      << "in the input phase the first place had passed and the renderer's was still to come; both render";
  g_calls.clear();
  engine.frame(1.0 / 60);
  // The maker asks for both systems again in this frame, yet each shows once per phase: system()
  // hands back the one already made.
  want = {"input " + in,  "input " + ui,  "input maker",    "input " + rend, "input " + game,
          "render " + in, "render " + ui, "render " + rend, "render " + game};
  EXPECT_EQ(g_calls, want);
}

}  // namespace
}  // namespace ys::test
