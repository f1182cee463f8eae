// Scene files, the building half: makes the objects of a parsed description and wires their
// fields (main thread only). Parsing is scene_file_parse.cpp.
#include <algorithm>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"

namespace ys {

using Json = nlohmann::json;

// Turns a parsed description into live objects in two passes: first the tree is built and its
// component fields are read, then references are bound, since a path may name an object that is
// built later. The builder hands itself to each field read as the LoadContext, and base_, file_,
// path_ and field_ tell its callbacks which file, object and field they serve. Failures gather in
// errors_, and a non-empty list makes the build throw, so a caller never receives half-wired
// roots. checkSceneFiles runs the same build on file after file and keeps just the errors.
class SceneBuilder : public LoadContext {
 public:
  SceneBuilder(Engine& engine, const SceneDesc& desc, const std::vector<SceneObject*>& extraRoots)
      : engine_(engine),
        desc_(desc),
        extraRoots_(extraRoots),
        instances_(static_cast<size_t>(desc.prefabInstances), nullptr) {}

  std::vector<std::unique_ptr<SceneObject>> build() {
    std::vector<std::unique_ptr<SceneObject>> roots;
    for (auto& r : desc_.roots) roots.push_back(buildObject(r, nullptr));
    // resolve() scans this list when root names repeat. It is a local, so the pointer is good only
    // while build() runs.
    roots_ = &roots;
    // First root of each name, so that wiring stays linear in the size of the scene.
    for (auto& r : roots) rootByName_.try_emplace(r->name(), r.get());
    // try_emplace keeps the entry already there, so a root of this scene wins over an extra root
    // of the same name.
    for (SceneObject* r : extraRoots_) rootByName_.try_emplace(r->name(), r);
    for (auto& d : deferred_) {
      // Puts back the position saved when the field was read; otherwise an error raised here would
      // name the last object built.
      file_ = d.file;
      path_ = d.objectPath;
      field_ = d.field;
      // Inside a prefab, "/gpm" starts at the scene root and resolves with base -1, while
      // "Mast/forks" starts at the instance. For a scene's own fields base is already -1, and
      // resolve() drops leading slashes there.
      const bool sceneRef = d.base >= 0 && !d.path.empty() && d.path.front() == '/';
      if (sceneRef && desc_.lonePrefab) continue;  // checked where the prefab is instanced
      SceneObject* target = resolve(d.path, sceneRef ? -1 : d.base);
      if (!target) {
        error("reference '" + d.path + "' names no object" +
              (sceneRef      ? " of the scene"
               : d.base >= 0 ? " of the prefab"
                             : ""));
        continue;
      }
      d.assign(*target);
    }
    // Leaving by exception destroys the local roots, and with them the objects they own.
    if (!errors_.empty()) throw SceneLoadError(std::move(errors_));
    return roots;
  }

  // Copies base_ and the current position beside the path, because these members have moved on by
  // the time the reference is resolved.
  void deferReference(std::string path, std::function<void(SceneObject&)> assign) override {
    deferred_.push_back({std::move(path), base_, std::move(assign), file_, path_, field_});
  }

  void error(const std::string& message) override { errors_.push_back({file_, path_, field_, message}); }

 private:
  struct Deferred {
    std::string path;
    int base;
    std::function<void(SceneObject&)> assign;
    std::string file, objectPath, field;
  };

  std::unique_ptr<SceneObject> buildObject(const ObjectDesc& d, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(engine_, d.name);
    o->tag_ = d.tag;
    o->activeSelf_ = d.active;
    // Only a root can survive loads; the flag on a child is dropped.
    o->survivesLoads_ = d.survivesLoads && !parent;
    o->parent_ = parent;
    o->transform().setLocalPosition(d.position);
    o->transform().setLocalEulerAngles(d.rotation);
    o->transform().setLocalScale(d.scale);
    if (d.prefabInstance >= 0) instances_[static_cast<size_t>(d.prefabInstance)] = o.get();
    for (auto& ch : d.children) o->children_.push_back(buildObject(ch, o.get()));
    std::string path = o->path();
    for (auto& cd : d.components) {
      const TypeInfo* type = TypeRegistry::instance().find(cd.type);
      if (!type) continue;  // reported by the parser
      Component& c = o->addComponent(*type);
      if (cd.enabled) c.enabled_ = *cd.enabled;
      // Layers are read in order, so an override's mass of 20 comes after the prefab's 10. Both
      // are read: a bad prefab value is reported even where an override replaces it.
      for (auto& layer : cd.layers) {
        base_ = layer.base;
        file_ = layer.file;
        path_ = path;
        for (auto& [k, v] : layer.fields.items()) {
          field_ = cd.type + "." + k;
          const FieldInfo* f = type->field(k);
          if (!f) continue;  // reported by the parser
          try {
            f->read(c, v, *this);
          } catch (const FieldError& e) {
            error(e.what());
          } catch (const std::exception& e) {
            error(e.what());
          }
        }
      }
      field_.clear();
    }
    return o;
  }

  SceneObject* resolve(const std::string& path, int base) {
    if (base >= 0) {
      SceneObject* b = instances_[static_cast<size_t>(base)];
      if (!b) return nullptr;
      return path.empty() || path == "." ? b : b->transform().find(path);
    }
    std::string_view p = path;
    while (!p.empty() && p.front() == '/') p.remove_prefix(1);
    if (p.empty()) return nullptr;
    size_t slash = p.find('/');
    // "gpm/Canvas/text" gives head "gpm" and rest "Canvas/text"; without a slash rest is empty and
    // the root itself is meant.
    std::string_view head = p.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    auto tryRoot = [&](SceneObject* r) -> SceneObject* {
      if (r->name() != head) return nullptr;
      return rest.empty() ? r : r->transform().find(rest);
    };
    auto it = rootByName_.find(std::string(head));
    if (it == rootByName_.end()) return nullptr;
    if (SceneObject* f = tryRoot(it->second)) return f;
    // Several roots share the name: the first one that has the rest of the path.
    for (auto& r : *roots_)
      if (SceneObject* f = tryRoot(r.get())) return f;
    for (SceneObject* r : extraRoots_)
      if (SceneObject* f = tryRoot(r)) return f;
    return nullptr;
  }

  Engine& engine_;
  // This and extraRoots_ refer to the caller's data, which must outlive build().
  const SceneDesc& desc_;
  const std::vector<SceneObject*>& extraRoots_;
  std::vector<SceneObject*> instances_;
  std::vector<std::unique_ptr<SceneObject>>* roots_ = nullptr;
  std::vector<Deferred> deferred_;
  std::unordered_map<std::string, SceneObject*> rootByName_;
  std::vector<SceneError> errors_;
  int base_ = -1;
  std::string file_, path_, field_;
};

std::vector<std::unique_ptr<SceneObject>> instantiateScene(Engine& engine, const SceneDesc& desc,
                                                           const std::vector<SceneObject*>& extraRoots) {
  SceneBuilder b(engine, desc, extraRoots);
  return b.build();
}

std::vector<SceneError> checkSceneFiles(Engine& engine, const std::vector<std::filesystem::path>& files) {
  std::vector<std::filesystem::path> list = files;
  std::filesystem::path content = engine.contentDir();
  if (list.empty()) {
    for (const char* sub : {"scenes", "prefabs", "levels"}) {
      std::error_code ec;
      // With an error code, a missing folder yields an empty range instead of an exception.
      for (auto& e : std::filesystem::directory_iterator(content / sub, ec))
        if (e.path().extension() == ".json") list.push_back(e.path());
    }
    std::sort(list.begin(), list.end());
  }
  std::vector<SceneError> all;
  for (auto& f : list) {
    std::string label = contentLabel(f, content);
    std::string text;
    const std::string folder = f.parent_path().filename().string();
    const bool prefab = folder == "prefabs" || folder == "levels";
    if (prefab) {
      // No text is read here for a prefab: the parser opens the file by name when it expands the
      // generated scene.
      text = prefabSceneText(folder == "levels" ? "levels/" + f.stem().string() : f.stem().string());
    } else if (!readSceneFileText(f, text)) {
      all.push_back({label, "", "", "cannot read the file"});
      continue;
    }
    // Parse and build as far as possible, so one pass reports every error of the file.
    SceneDesc d = parseSceneCollecting(text, label, content, all);
    // Must be set before the build, which skips references such as "/gpm" because of it.
    d.lonePrefab = prefab;
    try {
      instantiateScene(engine, d, {});
    } catch (const SceneLoadError& e) {
      all.insert(all.end(), e.errors().begin(), e.errors().end());
    }
  }
  return all;
}

}  // namespace ys
