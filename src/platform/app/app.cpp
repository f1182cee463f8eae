/*
 * Takes the program from its command line to its exit code. Options are gathered and checked
 * first; then the data folder, log, engine and settings store are set up in that order, and the
 * first scene is loaded. One of two loops drives the engine: fixed steps without a window,
 * measured time with one. In both, script actions and then random input go in ahead of the frame
 * they affect. The exit code is 2 for refused arguments or a script that fails, and 1 for scene,
 * window or screenshot failures.
 */
#include "platform/app/app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "platform/app/monkey.h"
#include "platform/app/script.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/run_options.h"
#include "platform/core/scene_file.h"
#include "platform/store/settings_store.h"
#ifdef YS_HAVE_RENDER
#include <SDL.h>

#include "platform/render/window.h"
#endif

namespace ys {

namespace {

namespace fs = std::filesystem;

// The platform's preferences folder: $XDG_DATA_HOME/yardshift or ~/.local/share/yardshift.
fs::path defaultDataDir() {
  // A variable that is set but empty counts as unset. With neither usable, the folder goes under
  // the current directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "yardshift";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "yardshift";
  return fs::current_path() / "yardshift-data";
}

// Splits at the first '=', so "a=b=c" gives the key "a" and the value "b=c". An empty value passes
// and an empty key does not. On failure the outputs are left untouched.
bool splitKeyValue(const std::string& kv, std::string& key, std::string& value) {
  size_t eq = kv.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  key = kv.substr(0, eq);
  value = kv.substr(eq + 1);
  return true;
}

// Keys of the settings store and of run options: letters, digits, '_', '.', '-'.
bool plainKey(const std::string& key) {
  // The unsigned parameter matters: isalnum is undefined for negative values, which plain char can
  // give for bytes above 127.
  return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '.' || c == '-';
  });
}

// A whole number written plainly: an optional '-' and digits, nothing around them.
bool parseWhole(const std::string& text, bool allowMinus, long long lo, long long hi, long long& out) {
  // Index of the first digit. A lone "-" leaves no digits and is refused by the size test below.
  const size_t start = allowMinus && !text.empty() && text[0] == '-' ? 1 : 0;
  // The digit test comes before strtoll because strtoll would also take leading spaces, a plus
  // sign or trailing text. Nineteen digits are enough for the largest long long.
  if (text.size() == start || text.size() - start > 19 ||
      !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                   [](unsigned char c) { return std::isdigit(c); }))
    return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure. Nineteen nines pass the length test and are caught this way.
  errno = 0;
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || n < lo || n > hi) return false;
  out = n;
  return true;
}

// The longest run a command line may ask for: a day of game time, at 60 frames a second.
constexpr double kMaxRunSeconds = 24 * 3600;
// Comes to 5184000, a number the help text of --frames repeats, as that of --seconds repeats
// 86400; change them together.
constexpr long long kMaxRunFrames = static_cast<long long>(kMaxRunSeconds) * 60;

// Run lengths and the seed stay text here and are converted by the stricter checks in runApp. The
// optional ones tell an option that was not given from one given as an empty string.
struct Options {
  bool headless = false;
  std::string dataDir;
  std::vector<std::string> store;
  std::vector<std::string> opts;
  std::string scene;
  std::string seed = "1";
  std::optional<std::string> seconds;
  std::optional<std::string> frames;
  std::optional<std::string> monkey;
  std::string script;
  std::string transcript;
  std::vector<std::string> checkScenes;
  std::string screenshot;
  int width = 1280, height = 720;
  bool fullscreen = false;
};

// Empty names are dropped, so a bare --check-scenes hands over an empty list, which stands for
// every scene and prefab.
int checkScenes(const std::vector<std::string>& files) {
  EngineOptions eo;
  Engine engine(eo);
  std::vector<fs::path> paths;
  for (auto& f : files)
    if (!f.empty()) paths.emplace_back(f);
  auto errors = checkSceneFiles(engine, paths);
  for (auto& e : errors) std::cerr << e.text() << "\n";
  if (!errors.empty()) {
    std::cerr << errors.size() << " error(s)\n";
    return 1;
  }
  std::cout << "scene files OK\n";
  return 0;
}

}  // namespace

int runApp(int argc, char** argv, const GameHooks& hooks) {
  Options o;
  CLI::App cli{"Yard Shift: drive the yard's work vehicles through eight timed levels.", "yardshift"};
  cli.add_flag("--headless", o.headless, "Run without a window: fixed 1/60 s frames, no audio, no GPU");
  cli.add_option("--data-dir", o.dataDir, "Where the settings store, analytics queue and log live")
      ->default_str(defaultDataDir().string());
  cli.add_option("--store", o.store,
                 "KEY=VALUE written to the settings store and saved before the first scene (repeatable)");
  cli.add_option("--scene", o.scene, "Start at this scene instead of the first of the scene list");
  cli.add_option("--seed", o.seed, "Seed of the game's random numbers (0 or more)")->default_val("1");
  auto* secondsOpt = cli.add_option("--seconds", o.seconds,
                                    "Run this many seconds of unscaled time (at most 86400), then quit cleanly");
  auto* framesOpt = cli.add_option("--frames", o.frames, "Run this many frames (at most 5184000), then quit cleanly");
  // Giving both is a parse error, so at most one of the two comes from the command line.
  secondsOpt->excludes(framesOpt);
  cli.add_option("--monkey", o.monkey,
                 "Random taps, holds and Back presses from the seed for this many seconds (the run length)");
  cli.add_option("--script", o.script, "JSON lines of player actions (see the README)")->check(CLI::ExistingFile);
  cli.add_option("--transcript", o.transcript,
                 "Write JSON lines of what a player and the services observe (- for standard output)");
  cli.add_option("--opt", o.opts, "KEY=VALUE run option for a part of the game (repeatable; listed below)");
  auto* checkOpt = cli.add_option("--check-scenes", o.checkScenes,
                                  "Load every scene and prefab (or the given files), report every error")
                       ->expected(0, -1);
  cli.add_option("--screenshot", o.screenshot, "Render --frames frames in a window and write the last as a PNG");
  cli.add_option("--width", o.width, "Window width")->default_val(1280);
  cli.add_option("--height", o.height, "Window height")->default_val(720);
  cli.add_flag("--fullscreen", o.fullscreen, "Full screen window");
  // Has to come before the parse, or the game's own options would be refused as unknown.
  if (hooks.addOptions) hooks.addOptions(cli);
  std::string optionHelp = "Run options (--opt KEY=VALUE):\n";
  for (auto& [k, v] : RunOptions::descriptions()) optionHelp += "  " + k + "\t" + v + "\n";
  cli.footer(optionHelp);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for help also arrives here as an exception, with exit code 0. The library's various
    // error codes are all turned into 2.
    return cli.exit(e) == 0 ? 0 : 2;
  }

  // Returns before any data folder, log or settings store is touched.
  if (checkOpt->count() > 0) return checkScenes(o.checkScenes);

  for (auto& kv : o.opts) {
    std::string k, v;
    if (!splitKeyValue(kv, k, v)) {
      std::cerr << "--opt " << kv << ": expected KEY=VALUE\n";
      return 2;
    }
    // An unknown key is refused, so a mistyped option stops the run instead of being ignored.
    if (!RunOptions::descriptions().count(k)) {
      std::cerr << "--opt " << kv << ": no part of the game reads '" << k << "' (see --help for the keys)\n";
      return 2;
    }
    if (std::string why = RunOptions::checkValue(k, v); !why.empty()) {
      std::cerr << "--opt " << kv << ": " << why << "\n";
      return 2;
    }
    RunOptions::set(k, v);
  }
  long long seed = 0;
  if (!parseWhole(o.seed, false, 0, LLONG_MAX, seed)) {
    std::cerr << "--seed " << o.seed << ": expected a whole number from 0 to " << LLONG_MAX << "\n";
    return 2;
  }
  std::optional<double> seconds;
  std::optional<long long> frames;
  if (o.seconds) {
    char* end = nullptr;
    // An empty string leaves end null, which the next test catches. That test also refuses
    // trailing text such as "5s", and "inf" or "nan", which strtod accepts.
    const double d = o.seconds->empty() ? NAN : std::strtod(o.seconds->c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(d) || d < 0 || d > kMaxRunSeconds) {
      std::cerr << "--seconds " << *o.seconds << ": expected a number of seconds from 0 to " << kMaxRunSeconds
                << " (must be 0 or more, and finite)\n";
      return 2;
    }
    seconds = d;
  }
  std::unique_ptr<Monkey> monkey;
  if (o.monkey) {
    char* end = nullptr;
    const double d = o.monkey->empty() ? NAN : std::strtod(o.monkey->c_str(), &end);
    // Unlike --seconds, zero is refused here.
    if (!end || *end != '\0' || !std::isfinite(d) || d <= 0 || d > kMaxRunSeconds) {
      std::cerr << "--monkey " << *o.monkey << ": expected a number of seconds above 0, at most " << kMaxRunSeconds
                << "\n";
      return 2;
    }
    monkey = std::make_unique<Monkey>(static_cast<uint64_t>(seed), d);
    // The monkey's time is also the run length, unless --seconds or --frames sets another. This
    // has to stay ahead of the 30 s default below, which applies only if no length is set.
    if (!seconds && !o.frames) seconds = d;
  }
  if (o.frames) {
    long long n = 0;
    if (!parseWhole(*o.frames, true, 0, kMaxRunFrames, n)) {
      std::cerr << "--frames " << *o.frames << ": expected a whole number of frames from 0 to " << kMaxRunFrames
                << "\n";
      return 2;
    }
    frames = n;
  }
  if (o.width < 1 || o.height < 1) {
    std::cerr << "--width and --height must be at least 1\n";
    return 2;
  }
  // Pairs are only collected here and written once the store is open, so a bad pair stops the run
  // before any of them is stored.
  std::vector<std::pair<std::string, int>> storeValues;
  for (auto& kv : o.store) {
    std::string k, v;
    long long n = 0;
    if (!splitKeyValue(kv, k, v) || !parseWhole(v, true, INT32_MIN, INT32_MAX, n)) {
      std::cerr << "--store " << kv << ": expected KEY=VALUE with a whole number (32 bits), nothing around it\n";
      return 2;
    }
    if (!plainKey(k)) {
      std::cerr << "--store " << kv << ": the key may hold only letters, digits, '_', '.' and '-'\n";
      return 2;
    }
    storeValues.emplace_back(k, static_cast<int>(n));
  }

  std::vector<ScriptAction> actions;
  if (!o.script.empty()) {
    try {
      actions = readScript(o.script);
    } catch (const ScriptError& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
  }

  bool wantWindow = !o.headless;
#ifndef YS_HAVE_RENDER
  if (wantWindow) {
    std::cerr << "this build has no window; running headless\n";
    wantWindow = false;
  }
#endif
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display. An ordinary run falls back to headless,
  // but a screenshot has nothing to draw in and is refused.
  if (wantWindow && !(display && *display) && !(wayland && *wayland)) {
    if (!o.screenshot.empty()) {
      std::cerr << "--screenshot needs a display (run it under xvfb-run)\n";
      return 2;
    }
    std::cerr << "no display found; running headless\n";
    wantWindow = false;
  }
  const bool endsItself = hooks.endsRunItself && hooks.endsRunItself();
  // Without a window nobody can close the game, so a run with no length, no script and no hook
  // that ends it gets one. A script needs no limit because the headless loop stops when it is
  // finished.
  if (!wantWindow && !seconds && !frames && actions.empty() && !endsItself) {
    seconds = 30.0;
    std::cerr << "headless run without --seconds or --frames: running 30 s\n";
  }

  fs::path dataDir = o.dataDir.empty() ? defaultDataDir() : fs::path(o.dataDir);
  std::error_code ec;
  // A folder that already exists is no error. It must be there before the log and the settings
  // file are opened inside it.
  fs::create_directories(dataDir, ec);
  if (ec) {
    std::cerr << "--data-dir " << dataDir.string() << ": " << ec.message() << "\n";
    return 2;
  }
  // Makes the folder in use available to other code through the run options, whether it was given
  // or is the default.
  RunOptions::set("data-dir", dataDir.string());
  log::toFile(dataDir / "yardshift.log");

  EngineOptions eo;
  eo.seed = static_cast<uint64_t>(seed);
  // Decided after the fallbacks above, so a run that lost its window for want of a display is
  // deterministic too.
  eo.deterministic = !wantWindow;
  // Tests (YS_TEST set) never touch a sound device, even when they open a window.
  eo.soundDevice = wantWindow && !std::getenv("YS_TEST");
  Engine engine(eo);
  if (!o.transcript.empty()) {
    try {
      engine.transcript().open(o.transcript);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
  }
  // Log lines of the main thread go into the transcript too.
  const auto mainThread = std::this_thread::get_id();
  // Lines logged by other threads are left out of the transcript.
  int logListener = log::addListener([&engine, mainThread](log::Level level, std::string_view text) {
    if (std::this_thread::get_id() != mainThread) return;
    engine.transcript().record("log",
                               {{"level", level == log::Level::Error ? "error" : "info"}, {"text", std::string(text)}});
  });

  SettingsStore store(dataDir / "settings.db");
  SettingsStore::setCurrent(&store);
  for (auto& [k, v] : storeValues) store.setInt(k, v);
  if (!storeValues.empty()) store.save();

  std::string first = o.scene;
  if (first.empty()) {
    if (engine.sceneList().empty()) {
      std::cerr << "the scene list (content/scenes.json) is empty\n";
      return 1;
    }
    first = engine.sceneList().front();
  }
  const auto& list = engine.sceneList();
  // Only names in the scene list are accepted, not paths to scene files.
  if (std::find(list.begin(), list.end(), first) == list.end()) {
    std::cerr << "--scene " << first << ": not in the scene list (";
    for (size_t i = 0; i < list.size(); ++i) std::cerr << (i ? ", " : "") << list[i];
    std::cerr << ")\n";
    return 2;
  }
  // Runs with the engine and the settings store ready, but before any scene is active.
  if (hooks.beforeFirstScene) hooks.beforeFirstScene(engine);
  try {
    engine.activateScene(parseSceneFile(engine.scenePath(first), engine.contentDir()));
  } catch (const SceneLoadError& e) {
    std::cerr << "scene '" << first << "' refused:\n" << e.what() << "\n";
    log::removeListener(logListener);
    return 1;
  }

  // Moves the actions out, so the test for an empty script has to be made before this point.
  ScriptRunner script(std::move(actions), o.script);
  int exitCode = 0;
  // A frame count takes precedence over seconds. With neither, the loop runs until something else
  // ends it.
  auto runLength = [&](long long frame) {
    if (frames) return frame < *frames;
    // The small tolerance absorbs rounding in the summed frame times. Sixty steps of 1/60 s may
    // add up to a hair under 1, and --seconds 1 would then run a 61st frame.
    if (seconds) return engine.unscaledTime() + 1e-9 < *seconds;
    return true;
  };

  if (!wantWindow) {
    for (long long frame = 0; runLength(frame) && !engine.quitRequested(); ++frame) {
      if (!script.runDue(engine)) {
        exitCode = 2;
        break;
      }
      if (script.quitRequested()) break;
      if (monkey) monkey->step(engine);
      engine.frame(Engine::kFixedDelta);
      // Tested after the frame, so the script's last actions still get a frame to take effect. A
      // given run length keeps the loop going after the script is done.
      if (!seconds && !frames && !endsItself && script.finished()) break;
    }
  } else {
#ifdef YS_HAVE_RENDER
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.hidden = !o.screenshot.empty();  // a screenshot needs no window on screen
    auto window = Window::create(engine, wo);
    if (!window) {
      std::cerr << "no window could be opened\n";
      log::removeListener(logListener);
      return 1;
    }
    Application::setUrlOpener([](const std::string& address) { return SDL_OpenURL(address.c_str()) == 0; });
    using Clock = std::chrono::steady_clock;
    // Taken once the window exists, so the time spent loading and opening it does not enter the
    // first frame.
    auto last = Clock::now();
    for (long long frame = 0; runLength(frame) && !engine.quitRequested(); ++frame) {
      if (!window->pumpEvents()) break;
      if (!script.runDue(engine)) {
        exitCode = 2;
        break;
      }
      if (script.quitRequested()) break;
      auto now = Clock::now();
      // A gap above 0.25 s counts as a single fixed step, so a two-second stall moves the game on
      // by one frame instead of two seconds.
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      // Screenshots step like a headless run so that they show the same frame every time.
      if (!o.screenshot.empty() || dt > 0.25) dt = Engine::kFixedDelta;
      if (monkey) monkey->step(engine);
      engine.frame(dt);
      window->present();
    }
    // Runs after the loop, however it ended, so the picture is of the last frame presented. A
    // failed write replaces an exit code of 2 with 1.
    if (!o.screenshot.empty() && !window->writeScreenshot(o.screenshot)) {
      std::cerr << "could not write " << o.screenshot << "\n";
      exitCode = 1;
    }
#endif
  }

  if (monkey) monkey->report(engine);
  // The callback writes the store only if it holds unsaved changes.
  engine.quit([&] {
    if (store.dirty()) store.save();
  });
  // The listener refers to the engine, a local of this function, so it must go before the engine
  // does.
  log::removeListener(logListener);
  // The store is a local as well; clearing the pointer after quit keeps it reachable during
  // shutdown and stops it from dangling afterwards.
  SettingsStore::setCurrent(nullptr);
  log::flush();
  return exitCode;
}

}  // namespace ys
