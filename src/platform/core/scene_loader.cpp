/*
 * Turns scene requests into scene changes at one point, applyDue. load only notes a name in
 * pendingScene_, while loadAsync starts a worker that parses the file and hands the result through
 * the engine's ThreadBridge to a shared SceneLoad. applyDue then activates at most one scene per
 * call, a background load ahead of the pending one. Both kinds of request accept only names in
 * sceneList_.
 */
#include "platform/core/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"

namespace ys {

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {
  const std::filesystem::path file = engine_.contentDir() / "scenes.json";
  std::ifstream list(file);
  // A missing list is not logged: sceneList_ stays empty and loads are refused until setSceneList
  // fills it.
  if (!list) return;
  try {
    nlohmann::json j = nlohmann::json::parse(list);
    for (auto& n : j.at("scenes")) sceneList_.push_back(n.get<std::string>());
  } catch (const std::exception& e) {
    log::error("{}: scene list unreadable: {}", file.string(), e.what());
  }
}

SceneLoader::~SceneLoader() { joinWorkers(); }

// Destroying a thread that is still joinable ends the program, so each one is joined before the
// vector is cleared.
void SceneLoader::joinWorkers() {
  for (auto& w : workers_)
    if (w.joinable()) w.join();
  workers_.clear();
}

void SceneLoader::setSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }

std::filesystem::path SceneLoader::scenePath(std::string_view name) const {
  return engine_.contentDir() / "scenes" / (std::string(name) + ".json");
}

int SceneLoader::indexOf(std::string_view name) const {
  for (size_t i = 0; i < sceneList_.size(); ++i)
    if (sceneList_[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneLoader::load(std::string_view name) {
  if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
    log::error("load of unknown scene '{}' (not in the scene list)", name);
    return;
  }
  // There is one slot, so a later load before the next applyDue replaces this one.
  pendingScene_ = std::string(name);
}

void SceneLoader::load(int index) {
  if (index < 0 || static_cast<size_t>(index) >= sceneList_.size()) {
    log::error("load of scene index {}: the scene list has {} scenes", index, sceneList_.size());
    return;
  }
  pendingScene_ = sceneList_[static_cast<size_t>(index)];
}

std::shared_ptr<SceneLoad> SceneLoader::loadAsync(std::string_view name) {
  auto load = std::make_shared<SceneLoad>();
  load->name_ = std::string(name);
  load->startedAt_ = engine_.unscaledTime();
  if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
    load->error_ = "unknown scene '" + std::string(name) + "'";
    log::error("background load of unknown scene '{}' (not in the scene list)", name);
    // Returned already done, with the error set, so a routine waiting on it does not hang.
    load->done_ = true;
    return load;
  }
  load->ticket_ = engine_.bridge().expect(engine_.unscaledTime() + engine_.options().backgroundLoadSeconds);
  std::filesystem::path file = scenePath(name);
  std::filesystem::path content = engine_.contentDir();
  std::weak_ptr<SceneLoad> weak = load;
  ThreadBridge::Ticket ticket = load->ticket_;
  ThreadBridge* bridge = &engine_.bridge();
  // The worker captures copies and a weak pointer, not the loader. The bridge is a raw pointer and
  // must outlive the thread.
  workers_.emplace_back([file, content, weak, ticket, bridge] {
    auto desc = std::make_shared<SceneDesc>();
    std::string err;
    try {
      *desc = parseSceneFile(file, content);
    } catch (const SceneLoadError& e) {
      err = e.what();
    } catch (const std::exception& e) {
      err = e.what();
    }
    // SceneLoad is written in this callback, not in the worker's own code; if nobody holds the
    // load any more, the result is dropped.
    bridge->deliver(ticket, [weak, desc, err] {
      auto l = weak.lock();
      if (!l) return;
      l->parsed_ = true;
      l->progress_ = 0.9f;
      if (err.empty())
        l->desc_ = desc;
      else
        l->error_ = err;
    });
  });
  asyncLoads_.push_back(load);
  return load;
}

void SceneLoader::applyDue() {
  // Background loads: progress, then activation when allowed.
  for (size_t i = 0; i < asyncLoads_.size();) {
    auto& l = asyncLoads_[i];
    if (!l->parsed_) {
      double span = std::max(1e-6, engine_.options().backgroundLoadSeconds);
      // With a span of 2 s, 1 s elapsed gives 0.45. The cap at 0.89 keeps 0.9 for a file that has
      // really been parsed.
      l->progress_ = static_cast<float>(std::min(0.9, 0.9 * (engine_.unscaledTime() - l->startedAt_) / span));
      if (l->progress_ >= 0.9f) l->progress_ = 0.89f;
      ++i;
      continue;
    }
    if (!l->error_.empty()) {
      log::error("background load of '{}' refused: {}", l->name_, l->error_);
      l->done_ = true;
      // The next load slides into slot i, so i is not advanced.
      asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
      continue;
    }
    if (!l->allowSceneActivation) {
      ++i;
      continue;
    }
    // l refers to the vector slot that the erase removes, so a shared copy keeps the load alive.
    auto load = l;
    asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
    try {
      engine_.activateScene(*load->desc_);
      load->progress_ = 1.0f;
    } catch (const SceneLoadError& e) {
      load->error_ = e.what();
      log::error("scene '{}' refused: {}", load->name_, e.what());
    }
    load->desc_.reset();
    load->done_ = true;
    // A load by name that is still waiting is dropped in favour of the background one.
    pendingScene_.reset();
    return;
  }
  if (!pendingScene_) return;
  std::string name = *pendingScene_;
  // Cleared before parsing, so a refused file is not retried every frame and a request made during
  // activation survives.
  pendingScene_.reset();
  try {
    SceneDesc desc = parseSceneFile(scenePath(name), engine_.contentDir());
    engine_.activateScene(desc);
  } catch (const SceneLoadError& e) {
    log::error("scene '{}' refused: {}", name, e.what());
  }
}

}  // namespace ys
