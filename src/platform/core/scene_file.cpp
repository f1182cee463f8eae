/*
 * Turns scene and prefab JSON into live objects in two stages. Parser reads the text, expands
 * prefabs and applies overrides, producing a SceneDesc of plain data; SceneBuilder then creates
 * the objects, reads field values into components, and wires references last, once their targets
 * exist. Both stages gather errors and carry on, so a single SceneLoadError can report many
 * mistakes. The `base` number links the stages: -1 means paths start at the scene root, otherwise
 * it is the prefab instance whose root they start from.
 */
#include "platform/core/scene_file.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

using Json = nlohmann::json;

// Empty parts are left out. A full line reads like "scenes/a.json: object 'Canvas/label', field
// 'Timer.text': unknown field of Timer".
std::string SceneError::text() const {
  std::string s = file;
  if (!objectPath.empty()) s += ": object '" + objectPath + "'";
  if (!field.empty()) s += ", field '" + field + "'";
  return s + ": " + message;
}

namespace {
std::string joinErrors(const std::vector<SceneError>& errors) {
  std::string s;
  for (size_t i = 0; i < errors.size(); ++i) {
    if (i) s += "\n";
    s += errors[i].text();
  }
  return s;
}
}  // namespace

// The base class is initialised before the member, so the message is joined while `errors` is
// still whole; only then is the vector moved.
SceneLoadError::SceneLoadError(std::vector<SceneError> errors)
    : std::runtime_error(joinErrors(errors)), errors_(std::move(errors)) {}

// ---- parsing (any thread: reads files and the registry only)

namespace {

std::string lineColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool readFile(const std::filesystem::path& file, std::string& out) {
  // Binary mode keeps line endings as they are, so the parser's byte offsets match the text.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

class Parser {
public:
  // Keeps a reference to `desc`, whose prefab counter it advances, so the description must outlive
  // the parser.
  Parser(std::filesystem::path contentDir, SceneDesc& desc) : contentDir_(std::move(contentDir)), desc_(desc) {}

  std::vector<SceneError> errors;

  // On failure the error is recorded and `out` is not to be used.
  bool parseJson(const std::string& text, const std::string& file, Json& out) {
    try {
      out = Json::parse(text);
      return true;
    } catch (const Json::parse_error& e) {
      std::string msg = e.what();
      // The library's message starts with its own exception tag; cutting at "syntax error" drops
      // that prefix.
      size_t p = msg.find("syntax error");
      // The library counts the bytes it has read, starting at 1, while lineColumn wants an offset
      // from 0. The test keeps a count of 0 from wrapping around.
      errors.push_back({file, "", "", "not valid JSON at " + lineColumn(text, e.byte ? e.byte - 1 : 0) + ": " +
                                          (p == std::string::npos ? msg : msg.substr(p))});
      return false;
    }
  }

  void err(const std::string& file, const std::string& path, const std::string& field, const std::string& msg) {
    errors.push_back({file, path, field, msg});
  }

  // A missing key is not an error. Whenever this returns false, `v` keeps its former value, which
  // for a prefab instance is the value the prefab gave it.
  bool readVec3(const Json& j, const char* key, glm::vec3& v, const std::string& file, const std::string& path) {
    if (!j.contains(key)) return false;
    const Json& a = j[key];
    if (!a.is_array() || a.size() != 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number()) {
      err(file, path, key, "expected an array of 3 numbers, found " + a.dump());
      return false;
    }
    v = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
    return true;
  }

  // Applies the object-level keys shared by objects, prefab instances and overrides.
  void applyCommon(const Json& j, ObjectDesc& o, const std::string& file, const std::string& path) {
    // Only keys that are present change the object. That lets the same code set up a new object
    // and, called again, lay an instance's or an override's changes over it.
    if (j.contains("tag")) {
      if (j["tag"].is_string()) o.tag = j["tag"].get<std::string>();
      else err(file, path, "tag", "expected a text, found " + jsonTypeName(j["tag"]));
    }
    if (j.contains("active")) {
      if (j["active"].is_boolean()) o.active = j["active"].get<bool>();
      else err(file, path, "active", "expected true or false, found " + jsonTypeName(j["active"]));
    }
    if (j.contains("survivesLoads")) {
      if (j["survivesLoads"].is_boolean()) o.survivesLoads = j["survivesLoads"].get<bool>();
      else err(file, path, "survivesLoads", "expected true or false");
    }
    readVec3(j, "position", o.position, file, path);
    readVec3(j, "rotation", o.rotation, file, path);
    readVec3(j, "scale", o.scale, file, path);
  }

  // Checks names only, inherited fields included. Whether a value suits its field is found out in
  // the build stage, when the field's codec reads it.
  void checkFields(const TypeInfo& type, const Json& fields, const std::string& file, const std::string& path) {
    if (!fields.is_object()) {
      err(file, path, type.name, "\"fields\" must be an object, found " + jsonTypeName(fields));
      return;
    }
    for (auto& [k, v] : fields.items())
      if (!type.field(k)) err(file, path, type.name + "." + k, "unknown field of " + type.name);
  }

  // `own`: the JSON belongs to this parse (a scene file), so field values move out of it
  // instead of being copied; prefab JSON is shared between instances and is copied.
  void parseComponents(Json& list, ObjectDesc& o, int base, const std::string& file, const std::string& path, bool own) {
    if (!list.is_array()) {
      err(file, path, "components", "expected an array, found " + jsonTypeName(list));
      return;
    }
    // A bad entry is reported and skipped, and the remaining components are still parsed.
    for (auto& cj : list) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        err(file, path, "components", "each component needs a \"type\" name");
        continue;
      }
      std::string typeName = cj["type"].get<std::string>();
      for (auto& [k, v] : cj.items())
        if (k != "type" && k != "enabled" && k != "fields") err(file, path, typeName, "unknown key '" + k + "' (type, enabled, fields)");
      const TypeInfo* type = TypeRegistry::instance().find(typeName);
      if (!type) {
        err(file, path, typeName, "unknown component type '" + typeName + "'");
        continue;
      }
      ComponentDesc c;
      c.type = typeName;
      if (cj.contains("enabled")) {
        if (cj["enabled"].is_boolean()) c.enabled = cj["enabled"].get<bool>();
        else err(file, path, typeName + ".enabled", "expected true or false");
      }
      // Moving empties the entry in the source JSON, so nothing may read cj["fields"] after this
      // line.
      Json fields = !cj.contains("fields") ? Json::object() : own ? std::move(cj["fields"]) : cj["fields"];
      checkFields(*type, fields, file, path);
      // This is the component's first layer of field values. Overrides append further layers, and
      // each one remembers its own base and file, for resolving references and for naming the
      // right file in errors.
      c.layers.push_back({std::move(fields), base, file});
      o.components.push_back(std::move(c));
    }
  }

  // One object of a file (or a prefab instance), with its children.
  bool parseObject(Json& j, ObjectDesc& o, int base, const std::string& file, const std::string& parentPath, int depth,
                   bool own) {
    if (!j.is_object()) {
      err(file, parentPath, "", "an object entry must be a JSON object, found " + jsonTypeName(j));
      return false;
    }
    // This limit is what ends a prefab that contains itself. Such a prefab adds two levels per
    // round, one for the child and one for the instance, so the recursion stops after some thirty
    // rounds.
    if (depth > 64) {
      err(file, parentPath, "", "objects nested more than 64 deep (a prefab that contains itself?)");
      return false;
    }
    static const std::set<std::string> keys = {"name", "tag", "active", "survivesLoads", "position", "rotation", "scale",
                                               "components", "children", "prefab", "overrides"};
    // A name that is missing or not a text becomes empty here. That is an error for a plain
    // object, while a prefab instance simply keeps the prefab's name.
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string();
    if (j.contains("prefab")) {
      if (!j["prefab"].is_string()) {
        err(file, parentPath, "prefab", "expected a prefab name");
        return false;
      }
      // The prefab fills `o` first, and the instance's own keys are laid over it below. Reversing
      // the order would let the prefab overwrite what the instance asks for.
      if (!instantiatePrefab(j["prefab"].get<std::string>(), o, file, parentPath, depth)) return false;
      if (!name.empty()) o.name = name;
    } else {
      if (name.empty()) {
        err(file, parentPath, "name", "every object needs a \"name\"");
        return false;
      }
      o.name = name;
      o.file = file;
    }
    // Computed only after the final name is known, so that errors show the object under the name
    // it will have in the scene.
    std::string path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
    for (auto& [k, v] : j.items())
      if (!keys.count(k)) err(file, path, k, "unknown key of an object");
    // A slash separates the names in reference and override paths, so an object with one in its
    // name could not be reached by path.
    if (o.name.find('/') != std::string::npos) err(file, path, "name", "object names cannot contain '/'");
    applyCommon(j, o, file, path);
    // On a prefab instance this adds components next to the prefab's own; changing the fields of
    // existing ones is the job of "overrides".
    if (j.contains("components")) parseComponents(j["components"], o, base, file, path, own);
    if (j.contains("children")) {
      if (!j["children"].is_array()) err(file, path, "children", "expected an array");
      else
        for (auto& cj : j["children"]) {
          ObjectDesc child;
          // A child that cannot be parsed is left out, with its error recorded, and its siblings
          // are still read.
          if (parseObject(cj, child, base, file, path, depth + 1, own)) o.children.push_back(std::move(child));
        }
    }
    // Overrides come last, so they have the final word over the prefab's values and the instance's
    // direct keys.
    if (j.contains("overrides")) {
      if (!j.contains("prefab")) err(file, path, "overrides", "only a prefab instance has overrides");
      else applyOverrides(j["overrides"], o, base, file, path);
    }
    return true;
  }

  // Expands the prefab into `o` itself, so the prefab's root object becomes the instance and not a
  // child of it. The prefab's JSON is read and parsed on its first use and taken from the cache
  // for later instances.
  bool instantiatePrefab(const std::string& name, ObjectDesc& o, const std::string& file, const std::string& parentPath,
                         int depth) {
    if (name.find("..") != std::string::npos || name.find('/') == 0) {
      err(file, parentPath, "prefab", "prefab name '" + name + "' must stay inside content/prefabs");
      return false;
    }
    std::filesystem::path pf = contentDir_ / "prefabs" / (name + ".json");
    // Errors inside the prefab carry this label, which points at the prefab file and not at the
    // scene that uses it.
    std::string label = "prefabs/" + name + ".json";
    auto cached = prefabJson_.find(name);
    if (cached == prefabJson_.end()) {
      std::string text;
      Json pj;
      if (!readFile(pf, text)) {
        err(file, parentPath, "prefab", "prefab '" + name + "' not found (" + pf.string() + ")");
        return false;
      }
      if (!parseJson(text, label, pj)) return false;
      // Nested prefabs add entries to this map while `cached` is still in use further down.
      // std::map keeps its nodes in place, so the reference stays valid; a container that moves
      // its elements would break this.
      cached = prefabJson_.emplace(name, std::move(pj)).first;
    }
    if (!cached->second.is_object()) {
      err(label, "", "", "a prefab file holds one object");
      return false;
    }
    // The number is specific to this use of the prefab, so two instances of the same prefab keep
    // their internal references apart. The final count also sizes the builder's instance table.
    int instance = desc_.prefabInstances++;
    o.prefabInstance = instance;
    // `own` is false because the cached JSON serves later instances too; moving values out would
    // leave those without fields.
    return parseObject(cached->second, o, instance, label, parentPath, depth + 1, false);
  }

  // Each key is a path relative to the instance's root, and the empty key means the root itself.
  // `base` and `file` belong to the file that writes the override, not to the prefab.
  void applyOverrides(const Json& ov, ObjectDesc& root, int base, const std::string& file, const std::string& rootPath) {
    if (!ov.is_object()) {
      err(file, rootPath, "overrides", "expected an object of relative path to changes");
      return;
    }
    for (auto& [rel, change] : ov.items()) {
      ObjectDesc* target = &root;
      std::string rest = rel;
      // Takes one name per round: "panel/label" looks for the child "panel", then for "label"
      // beneath it. A name that is not found makes `target` null, which ends the loop. Among
      // children of the same name the first is taken.
      while (!rest.empty() && target) {
        size_t slash = rest.find('/');
        std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        ObjectDesc* next = nullptr;
        for (auto& ch : target->children)
          if (ch.name == part) {
            next = &ch;
            break;
          }
        target = next;
      }
      std::string path = rel.empty() ? rootPath : rootPath + "/" + rel;
      if (!target) {
        err(file, path, "overrides", "override path '" + rel + "' names no object of the prefab");
        continue;
      }
      if (!change.is_object()) {
        err(file, path, "overrides", "expected an object of changes");
        continue;
      }
      for (auto& [k, v] : change.items())
        if (k != "tag" && k != "active" && k != "position" && k != "rotation" && k != "scale" && k != "components" &&
            k != "name")
          err(file, path, k, "unknown override key");
      if (change.contains("name") && change["name"].is_string()) target->name = change["name"].get<std::string>();
      applyCommon(change, *target, file, path);
      if (!change.contains("components")) continue;
      const Json& comps = change["components"];
      if (!comps.is_object()) {
        err(file, path, "components", "expected an object of component type to fields");
        continue;
      }
      // Components are addressed by type name, so when an object has several of one type, only the
      // first can be overridden.
      for (auto& [typeName, fields] : comps.items()) {
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        if (!type) {
          err(file, path, typeName, "unknown component type '" + typeName + "'");
          continue;
        }
        checkFields(*type, fields, file, path);
        ComponentDesc* c = nullptr;
        for (auto& cd : target->components)
          if (cd.type == typeName) {
            c = &cd;
            break;
          }
        if (!c) {  // an override may add a component
          // `enabled` is left unset, so the new component keeps its own default state.
          target->components.push_back(ComponentDesc{typeName, std::nullopt, {}});
          c = &target->components.back();
        }
        // The prefab's layer stays and this one goes on top. The builder reads layers in order, so
        // fields named here win and the others keep the prefab's values. References in these
        // fields are resolved from the place that wrote the override.
        c->layers.push_back({fields, base, file});
      }
    }
  }

private:
  std::filesystem::path contentDir_;
  SceneDesc& desc_;
  // Parsed prefab files by name, kept for the length of one scene parse. A file that failed to
  // read or parse is not stored.
  std::map<std::string, Json> prefabJson_;
};

}  // namespace

namespace {
// Parses as far as the text allows, adding every error found to `errors`.
SceneDesc parseCollect(const std::string& text, const std::string& fileLabel, const std::filesystem::path& contentDir,
                       std::vector<SceneError>& errors) {
  SceneDesc desc;
  desc.file = fileLabel;
  // The parser holds a reference to `desc` and counts prefab instances in it while the objects are
  // read.
  Parser p(contentDir, desc);
  Json j;
  if (p.parseJson(text, fileLabel, j)) {
    if (!j.is_object()) {
      p.err(fileLabel, "", "", "a scene file holds an object with \"name\" and \"objects\"");
    } else {
      for (auto& [k, v] : j.items())
        if (k != "name" && k != "objects") p.err(fileLabel, "", k, "unknown key of a scene");
      // Without a usable "name" the scene is called after its file: "scenes/level1.json" gives
      // "level1".
      desc.name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                                                              : std::filesystem::path(fileLabel).stem().string();
      if (!j.contains("objects") || !j["objects"].is_array()) {
        p.err(fileLabel, "", "objects", "a scene needs an \"objects\" array");
      } else {
        for (auto& oj : j["objects"]) {
          ObjectDesc o;
          // Top-level objects start with base -1 (paths from the scene root), depth 0, and JSON
          // that may be moved from, since `j` is not needed afterwards.
          if (p.parseObject(oj, o, -1, fileLabel, "", 0, true)) desc.roots.push_back(std::move(o));
        }
      }
    }
  }
  // The description is returned even when there are errors, and the caller decides: parseSceneText
  // throws, while checkSceneFiles goes on to build what was readable.
  errors.insert(errors.end(), p.errors.begin(), p.errors.end());
  return desc;
}
}  // namespace

SceneDesc parseSceneText(const std::string& text, const std::string& fileLabel, const std::filesystem::path& contentDir) {
  std::vector<SceneError> errors;
  SceneDesc desc = parseCollect(text, fileLabel, contentDir, errors);
  if (!errors.empty()) throw SceneLoadError(std::move(errors));
  return desc;
}

SceneDesc parseSceneFile(const std::filesystem::path& file, const std::filesystem::path& contentDir) {
  std::string text;
  std::string label = file.string();
  std::error_code ec;
  auto rel = std::filesystem::relative(file, contentDir, ec);
  // The label is the path relative to the content directory. A relative path that begins with ".."
  // lies outside it, and then the path as given is kept.
  if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) label = rel.string();
  if (!readFile(file, text)) throw SceneLoadError({{label, "", "", "cannot read the file"}});
  return parseSceneText(text, label, contentDir);
}

// Wraps the prefab in a one-object scene, so it takes the same route as a prefab used in a real
// scene. Only the stem of `file` is used; the contents are read from the "prefabs" folder of
// contentDir.
SceneDesc parsePrefabFile(const std::filesystem::path& file, const std::filesystem::path& contentDir) {
  std::string name = file.stem().string();
  Json scene = {{"name", "prefab:" + name}, {"objects", Json::array({Json{{"prefab", name}}})}};
  return parseSceneText(scene.dump(), "prefabs/" + name + ".json", contentDir);
}

// ---- building (main thread)

class SceneBuilder : public LoadContext {
public:
  // The engine, description and extra roots are held by reference and must outlive build(). The
  // table gets one empty slot per prefab instance, filled in as the objects are created.
  SceneBuilder(Engine& engine, const SceneDesc& desc, const std::vector<SceneObject*>& extraRoots)
      : engine_(engine), desc_(desc), extraRoots_(extraRoots), instances_(static_cast<size_t>(desc.prefabInstances), nullptr) {}

  // Creates the whole object tree first and wires references afterwards, so a field may refer to
  // an object that appears later in the file. Meant to be called once per builder, because errors
  // and deferred references accumulate in its members.
  std::vector<std::unique_ptr<SceneObject>> build() {
    std::vector<std::unique_ptr<SceneObject>> roots;
    for (auto& r : desc_.roots) roots.push_back(buildObject(r, nullptr));
    // Points at a local variable, so resolve() may be used only while build() is running.
    roots_ = &roots;
    // First root of each name, so that wiring stays linear in the size of the scene.
    for (auto& r : roots) rootByName_.try_emplace(r->name(), r.get());
    // try_emplace keeps the first entry, so a root of this scene takes precedence over an extra
    // root of the same name.
    for (SceneObject* r : extraRoots_) rootByName_.try_emplace(r->name(), r);
    for (auto& d : deferred_) {
      // Puts back the place where the reference was written, so that errors from here, or from
      // `assign`, name that field and not the last one built.
      file_ = d.file;
      path_ = d.objectPath;
      field_ = d.field;
      SceneObject* target = resolve(d.path, d.base);
      if (!target) {
        error("reference '" + d.path + "' names no object" + (d.base >= 0 ? " of the prefab" : ""));
        continue;
      }
      d.assign(*target);
    }
    // Throwing destroys the objects in `roots`, so a caller gets either a fully wired scene or
    // none.
    if (!errors_.empty()) throw SceneLoadError(std::move(errors_));
    return roots;
  }

  // Called by codecs while a field is being read. It stores the current base and error context
  // with the request, because both will have moved on when the reference is resolved.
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
    // Only a root can survive a load; on a child the flag is dropped.
    o->survivesLoads_ = d.survivesLoads && !parent;
    // The parent has to be set before path() is called below, since the path includes the parents'
    // names.
    o->parent_ = parent;
    o->transform().setLocalPosition(d.position);
    o->transform().setLocalEulerAngles(d.rotation);
    o->transform().setLocalScale(d.scale);
    if (d.prefabInstance >= 0) instances_[static_cast<size_t>(d.prefabInstance)] = o.get();
    // Children are built before this object's components, and they overwrite the shared error
    // context. That is why the context is set again for each layer below.
    for (auto& ch : d.children) o->children_.push_back(buildObject(ch, o.get()));
    std::string path = o->path();
    for (auto& cd : d.components) {
      const TypeInfo* type = TypeRegistry::instance().find(cd.type);
      if (!type) continue;  // reported by the parser
      Component& c = o->addComponent(*type);
      // Without an explicit "enabled" the component keeps the state it was created with.
      if (cd.enabled) c.enabled_ = *cd.enabled;
      // Layers are applied from the prefab's up to the outermost override, so a field set twice
      // ends with the later value.
      for (auto& layer : cd.layers) {
        base_ = layer.base;
        file_ = layer.file;
        path_ = path;
        for (auto& [k, v] : layer.fields.items()) {
          field_ = cd.type + "." + k;
          const FieldInfo* f = type->field(k);
          if (!f) continue;  // reported by the parser
          try {
            // The codec writes straight into the component's member. For references it only queues
            // the work through deferReference.
            f->read(c, v, *this);
          } catch (const FieldError& e) {
            // A bad value costs only that field; reading continues, so further mistakes turn up in
            // the same pass.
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

  // With a prefab base the path starts at that instance's root, and "" or "." is the root itself.
  // Otherwise the first name picks a scene root: "Canvas/levelFailPanel" looks up "Canvas" and
  // then finds "levelFailPanel" beneath it. Returns null when nothing matches.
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
    std::string_view head = p.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    auto tryRoot = [&](SceneObject* r) -> SceneObject* {
      if (r->name() != head) return nullptr;
      return rest.empty() ? r : r->transform().find(rest);
    };
    auto it = rootByName_.find(std::string(head));
    // The index holds the names of this scene's roots and the extra ones, so a miss here settles
    // the matter without a scan.
    if (it == rootByName_.end()) return nullptr;
    // In the usual case of unique root names this single lookup is enough.
    if (SceneObject* f = tryRoot(it->second)) return f;
    // Several roots share the name: the first one that has the rest of the path.
    for (auto& r : *roots_)
      if (SceneObject* f = tryRoot(r.get())) return f;
    // Extra roots are tried after the scene's own, the same precedence as in the index.
    for (SceneObject* r : extraRoots_)
      if (SceneObject* f = tryRoot(r)) return f;
    return nullptr;
  }

  Engine& engine_;
  const SceneDesc& desc_;
  const std::vector<SceneObject*>& extraRoots_;
  // Root object of each prefab instance, indexed by the number the parser gave it. The pointers
  // don't own the objects.
  std::vector<SceneObject*> instances_;
  std::vector<std::unique_ptr<SceneObject>>* roots_ = nullptr;
  std::vector<Deferred> deferred_;
  std::unordered_map<std::string, SceneObject*> rootByName_;
  std::vector<SceneError> errors_;
  // From here on, the members describe the field being read or wired. error() and deferReference()
  // take their context from them, so they must be set before a codec or an `assign` runs.
  int base_ = -1;
  std::string file_, path_, field_;
};

// `extraRoots` are objects outside this description that its references may also name. The caller
// receives ownership of the new roots, or a SceneLoadError.
std::vector<std::unique_ptr<SceneObject>> instantiateScene(Engine& engine, const SceneDesc& desc,
                                                           const std::vector<SceneObject*>& extraRoots) {
  SceneBuilder b(engine, desc, extraRoots);
  return b.build();
}

// Returns the problems instead of throwing, file by file. An empty `files` means the JSON files
// directly inside the "scenes" and "prefabs" folders.
std::vector<SceneError> checkSceneFiles(Engine& engine, const std::vector<std::filesystem::path>& files) {
  std::vector<std::filesystem::path> list = files;
  std::filesystem::path content = engine.contentDir();
  if (list.empty()) {
    for (const char* sub : {"scenes", "prefabs"}) {
      // With an error code, a folder that cannot be opened gives an empty loop instead of an
      // exception.
      std::error_code ec;
      for (auto& e : std::filesystem::directory_iterator(content / sub, ec))
        if (e.path().extension() == ".json") list.push_back(e.path());
    }
    // Directory order is unspecified, so sorting makes repeated checks report in the same order.
    std::sort(list.begin(), list.end());
  }
  std::vector<SceneError> all;
  for (auto& f : list) {
    std::string label = f.string();
    std::error_code ec;
    auto rel = std::filesystem::relative(f, content, ec);
    if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) label = rel.string();
    std::string text;
    // A file counts as a prefab by its folder's name. It is then checked through a one-instance
    // scene, as in parsePrefabFile.
    bool prefab = f.parent_path().filename() == "prefabs";
    if (prefab) {
      text = Json{{"name", "prefab:" + f.stem().string()}, {"objects", Json::array({Json{{"prefab", f.stem().string()}}})}}.dump();
    } else if (!readFile(f, text)) {
      all.push_back({label, "", "", "cannot read the file"});
      continue;
    }
    // Parse and build as far as possible, so one pass reports every error of the file.
    SceneDesc d = parseCollect(text, label, content, all);
    try {
      // The objects are built only to bring out wrong field values and broken references, which
      // parsing alone cannot see, and they are destroyed at once.
      instantiateScene(engine, d, {});
    } catch (const SceneLoadError& e) {
      all.insert(all.end(), e.errors().begin(), e.errors().end());
    }
  }
  return all;
}

}  // namespace ys
