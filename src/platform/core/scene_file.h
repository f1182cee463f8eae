#pragma once
// Scene files: JSON under content/scenes/, prefabs under content/prefabs/.
//
// {
//   "name": "Demo",
//   "objects": [
//     { "name": "gpm", "tag": "Untagged", "active": true, "survivesLoads": false,
//       "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   (local; degrees)
//       "components": [ { "type": "Timer", "enabled": true, "fields": { "timeLeft": 300,
//                         "text": "Canvas/timerText" } } ],
//       "children": [ ... ] },
//     { "prefab": "forklift", "name": "player", "position": [0, 0, 5],
//       "overrides": { "": { "tag": "Player" },
//                      "Mast/forks": { "active": false, "components": { "Rigidbody": { "mass": 20 } } } } }
//   ]
// }
//
// References are object paths from the scene root; inside a prefab file they are relative to
// the prefab's root ("" is the root itself), and a leading '/' names an object of the scene the
// prefab is instanced into ("/gpm"). Overrides are written relative to the instance.
// A prefab name is a file of content/prefabs ("forklift"), or "levels/NAME", a level file of
// content/levels. Any object, and the scene, may carry a "comment" (any value, not read).
// A broken file is refused whole: parsing and instantiating collect every error with file,
// object path and field, and nothing of a refused file enters the scene. A load builds at most
// kMaxSceneObjects objects, and a prefab that includes itself is refused at once.
#include <filesystem>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ys {

class SceneObject;
class Engine;

struct SceneError {
  std::string file;
  std::string objectPath;
  std::string field;  // "Component.field", or empty
  std::string message;
  std::string text() const;  // "file: object 'a/b', field 'Timer.text': message"
};

class SceneLoadError : public std::runtime_error {
 public:
  explicit SceneLoadError(std::vector<SceneError> errors);
  const std::vector<SceneError>& errors() const { return errors_; }

 private:
  std::vector<SceneError> errors_;
};

struct FieldLayer {
  nlohmann::json fields;
  int base = -1;  // prefab instance whose root relative paths start from; -1: the scene root
  std::string file;
};

struct ComponentDesc {
  std::string type;
  std::optional<bool> enabled;
  std::vector<FieldLayer> layers;  // applied in order: prefab values, then overrides
};

struct ObjectDesc {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  bool survivesLoads = false;
  glm::vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
  int prefabInstance = -1;  // set on the root of a prefab instance
  std::string file;
};

struct SceneDesc {
  std::string name;
  std::string file;
  std::vector<ObjectDesc> roots;
  int prefabInstances = 0;
  // A prefab checked on its own: its references into the scene it will be instanced into
  // ("/gpm") are checked where it is instanced, not here.
  bool lonePrefab = false;
};

inline constexpr size_t kMaxSceneObjects = 100000;

// Parses a scene file (any thread). Checks structure, component types and field names.
// Throws SceneLoadError with every error found.
SceneDesc parseSceneFile(const std::filesystem::path& file, const std::filesystem::path& contentDir);
SceneDesc parseSceneText(const std::string& text, const std::string& fileLabel,
                         const std::filesystem::path& contentDir);
// Parses a prefab file (content/prefabs or content/levels) on its own, as a one-object scene
// (for checking).
SceneDesc parsePrefabFile(const std::filesystem::path& file, const std::filesystem::path& contentDir);
// Parses as far as the text allows, adding every error found to `errors` (for checking).
SceneDesc parseSceneCollecting(const std::string& text, const std::string& fileLabel,
                               const std::filesystem::path& contentDir, std::vector<SceneError>& errors);
// The file a prefab name stands for, relative to the content folder ("prefabs/truck.json",
// "levels/level2.json"), or empty when the name leaves those folders.
std::string prefabFileLabel(const std::string& prefabName);
// A one-object scene instancing the prefab, for checking a prefab on its own.
std::string prefabSceneText(const std::string& prefabName);
// The path of a file relative to the content folder, when it lies inside it.
std::string contentLabel(const std::filesystem::path& file, const std::filesystem::path& contentDir);
bool readSceneFileText(const std::filesystem::path& file, std::string& out);

// Builds the objects of a description, detached from the scene (main thread). Field values and
// references are checked here. Throws SceneLoadError, having built nothing that survives.
// `extraRoots` are roots references may also name (objects that survive loads).
std::vector<std::unique_ptr<SceneObject>> instantiateScene(Engine& engine, const SceneDesc& desc,
                                                           const std::vector<SceneObject*>& extraRoots);

// Loads every scene, prefab and level file under contentDir (or the given files) and returns
// every error.
std::vector<SceneError> checkSceneFiles(Engine& engine, const std::vector<std::filesystem::path>& files);

}  // namespace ys
