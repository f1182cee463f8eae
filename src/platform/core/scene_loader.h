#pragma once
// The scene loader: the scene list, loads by name or index applied at the start of the next
// frame (engine.h, step 2), and background loads parsed on a worker thread whose progress a
// routine can wait for. A parsed scene replaces the current one through Engine::activateScene.
// The engine owns one; game code reaches it through Engine::loadScene and loadSceneAsync.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/thread_bridge.h"

namespace ys {

class Engine;
struct SceneDesc;

// A background scene load, as a routine can wait for it.
class SceneLoad : public AsyncOperation {
 public:
  bool isDone() const override { return done_; }
  float progress() const override { return progress_; }
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return name_; }
  const std::string& error() const { return error_; }  // set when the file was refused

 private:
  friend class SceneLoader;
  std::string name_;
  std::string error_;
  float progress_ = 0.0f;
  bool done_ = false;
  bool parsed_ = false;
  double startedAt_ = 0;
  std::shared_ptr<SceneDesc> desc_;
  ThreadBridge::Ticket ticket_;
};

class SceneLoader {
 public:
  explicit SceneLoader(Engine& engine);  // reads the scene list from content/scenes.json
  ~SceneLoader();
  SceneLoader(const SceneLoader&) = delete;
  SceneLoader& operator=(const SceneLoader&) = delete;

  void setSceneList(std::vector<std::string> names);
  const std::vector<std::string>& sceneList() const { return sceneList_; }
  std::filesystem::path scenePath(std::string_view name) const;
  int indexOf(std::string_view name) const;  // -1 when not in the list

  void load(std::string_view name);
  void load(int index);
  std::shared_ptr<SceneLoad> loadAsync(std::string_view name);

  // At a frame's start: background loads advance; the first that is parsed and allowed to
  // activate, or else the pending load, replaces the scene. A refused file is logged at error
  // level and changes nothing.
  void applyDue();
  // Waits for the worker threads (the engine calls it before its objects go).
  void joinWorkers();

 private:
  Engine& engine_;
  std::vector<std::string> sceneList_;
  std::optional<std::string> pendingScene_;
  std::vector<std::shared_ptr<SceneLoad>> asyncLoads_;
  std::vector<std::thread> workers_;
};

}  // namespace ys
