// Scene files, the parsing half: reads files and the component registry only, so it runs on any
// thread (a background load parses on a worker). Building the objects is scene_file_build.cpp.
#include <simdjson.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"

namespace ys {

using Json = nlohmann::json;

// Reads scene and prefab JSON into a SceneDesc: the text goes through simdjson into a Document,
// Parser walks its Nodes and copies what it needs into ObjectDesc trees, and prefabs are expanded
// in place as they are met. A prefab instance takes the prefab's values first, then the keys of
// its own entry, then its overrides. Mistakes are added to the parser's list and the walk goes on
// where it can. parseSceneText turns a non-empty list into one SceneLoadError, while
// parseSceneCollecting hands back the list with whatever was parsed.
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

// The base class is initialised before errors_, so joinErrors still sees the full list; the move
// empties it only afterwards.
SceneLoadError::SceneLoadError(std::vector<SceneError> errors)
    : std::runtime_error(joinErrors(errors)), errors_(std::move(errors)) {}

// Binary mode keeps the bytes as they are on disk, line ends included. An empty file succeeds with
// an empty text and is left for the JSON parser to refuse; when the file cannot be opened, `out`
// is untouched.
bool readSceneFileText(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string contentLabel(const std::filesystem::path& file, const std::filesystem::path& contentDir) {
  std::error_code ec;
  auto rel = std::filesystem::relative(file, contentDir, ec);
  // A relative path that starts with ".." lies outside the content folder, so the path is kept as
  // given. With content folder "content", "content/scenes/demo.json" becomes "scenes/demo.json".
  if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
  return file.string();
}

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

// A read-only view of one value of a parsed file. Scene files are parsed with simdjson (a
// 5,000-object scene would spend most of its load building and freeing a full DOM otherwise);
// the view offers the few calls the parser needs, and field values become Json only where a
// component field reads them.
class Node {
 public:
  Node() = default;
  explicit Node(simdjson::dom::element e) : e_(e), valid_(true) {}

  // A default-made Node, which is what a failed lookup returns, counts as null, so callers can
  // chain lookups without checking each step.
  bool is_null() const { return !valid_ || e_.is_null(); }
  bool is_object() const { return valid_ && e_.is_object(); }
  bool is_array() const { return valid_ && e_.is_array(); }
  bool is_string() const { return valid_ && e_.is_string(); }
  bool is_boolean() const { return valid_ && e_.is_bool(); }
  bool is_number() const { return valid_ && e_.is_number(); }

  // A key whose value is null is still contained, so "tag": null is reported as a wrong type and
  // not taken as absent.
  bool contains(std::string_view key) const { return (*this)[key].valid_; }
  Node operator[](std::string_view key) const {
    simdjson::dom::object o;
    simdjson::dom::element v;
    // get() returns an error code, zero on success, hence the negations. A missing key and a value
    // that is not an object both end in the invalid Node.
    if (valid_ && !e_.get(o) && !o.at_key(key).get(v)) return Node(v);
    return {};
  }
  Node operator[](size_t i) const {
    simdjson::dom::array a;
    simdjson::dom::element v;
    if (valid_ && !e_.get(a) && !a.at(i).get(v)) return Node(v);
    return {};
  }
  size_t size() const {
    simdjson::dom::array a;
    simdjson::dom::object o;
    if (valid_ && !e_.get(a)) return a.size();
    if (valid_ && !e_.get(o)) return o.size();
    return 0;
  }
  std::vector<Node> elements() const {
    std::vector<Node> out;
    simdjson::dom::array a;
    if (valid_ && !e_.get(a))
      for (simdjson::dom::element x : a) out.emplace_back(x);
    return out;
  }
  // Duplicate keys are all listed, in file order, whereas operator[] gives the first match.
  std::vector<std::pair<std::string, Node>> items() const {
    std::vector<std::pair<std::string, Node>> out;
    simdjson::dom::object o;
    if (valid_ && !e_.get(o))
      for (auto f : o) out.emplace_back(std::string(f.key), Node(f.value));
    return out;
  }
  // A value of another kind gives an empty text, so callers that must tell the two apart ask
  // is_string() first.
  std::string string() const {
    std::string_view v;
    return valid_ && !e_.get(v) ? std::string(v) : std::string();
  }
  bool boolean() const {
    bool b = false;
    return valid_ && !e_.get(b) && b;
  }
  double number() const {
    int64_t i;
    uint64_t u;
    double d;
    if (!valid_) return 0.0;
    // Integers are tried before double because each get() accepts only what its type can hold: a
    // value above the int64 range falls through to uint64, a fraction to double.
    if (!e_.get(i)) return static_cast<double>(i);
    if (!e_.get(u)) return static_cast<double>(u);
    if (!e_.get(d)) return d;
    return 0.0;
  }
  std::string dump() const { return valid_ ? simdjson::minify(e_) : std::string("null"); }

  Json toJson() const {
    if (!valid_) return nullptr;
    simdjson::dom::array a;
    simdjson::dom::object o;
    std::string_view str;
    int64_t i;
    uint64_t u;
    double d;
    bool b;
    if (!e_.get(o)) {
      Json out = Json::object();
      // emplace does not overwrite, so of two equal keys the first is kept, in agreement with
      // operator[].
      for (auto f : o) out.emplace(std::string(f.key), Node(f.value).toJson());
      return out;
    }
    if (!e_.get(a)) {
      Json out = Json::array();
      for (simdjson::dom::element x : a) out.push_back(Node(x).toJson());
      return out;
    }
    if (!e_.get(str)) return std::string(str);
    // The integer tests must come before the double one: simdjson also hands out integers as
    // doubles, and 300 would turn into 300.0, a different Json number type.
    if (!e_.get(i)) return i;
    if (!e_.get(u)) return u;
    if (!e_.get(d)) return d;
    if (!e_.get(b)) return b;
    return nullptr;
  }

 private:
  // Points into the document of the parser that made it, so a Node is usable only as long as its
  // Document stays alive, in place and is not parsed into again.
  simdjson::dom::element e_;
  bool valid_ = false;
};

// Words for the "found ..." part of an error. The last line needs no test, since a number is the
// one kind left.
std::string nodeTypeName(const Node& j) {
  if (j.is_null()) return "null";
  if (j.is_boolean()) return "a boolean (" + j.dump() + ")";
  if (j.is_string()) return "a text (" + j.dump() + ")";
  if (j.is_array()) return "an array";
  if (j.is_object()) return "an object";
  return "a number (" + j.dump() + ")";
}

// A parsed file: its own parser (a simdjson parser owns the document it parsed last).
struct Document {
  // `root` points into this parser's document. Every file therefore gets its own Document, and one
  // must not be moved once parsed; the prefab cache holds them by pointer for this reason.
  simdjson::dom::parser parser;
  simdjson::padded_string text;
  Node root;
};

class Parser {
 public:
  Parser(std::filesystem::path contentDir, SceneDesc& desc) : contentDir_(std::move(contentDir)), desc_(desc) {}

  std::vector<SceneError> errors;
  // Set once the load has built more objects than any scene of ours holds: nothing more is read.
  bool overLimit = false;

  bool parseJson(const std::string& text, const std::string& file, Document& doc) {
    // simdjson reads a little past the end of its input, so the text is copied into a buffer with
    // padding.
    doc.text = simdjson::padded_string(text);
    simdjson::dom::element root;
    auto failure = doc.parser.parse(doc.text).get(root);
    if (!failure) {
      doc.root = Node(root);
      return true;
    }
    // The slower parser says where the text goes wrong.
    try {
      [[maybe_unused]] Json unused = Json::parse(text);
      // Reached when the second parser accepts what simdjson refused; simdjson's own message is
      // then all there is to tell.
      errors.push_back({file, "", "", std::string("not valid JSON: ") + simdjson::error_message(failure)});
    } catch (const Json::parse_error& e) {
      std::string msg = e.what();
      // The library's message opens with an exception id and its own position. Cutting to "syntax
      // error" drops both, as the position is already given by lineColumn.
      size_t p = msg.find("syntax error");
      errors.push_back({file, "", "",
                        "not valid JSON at " + lineColumn(text, e.byte ? e.byte - 1 : 0) + ": " +
                            (p == std::string::npos ? msg : msg.substr(p))});
    } catch (const Json::exception& e) {  // a number out of range, say
      errors.push_back({file, "", "", std::string("not valid JSON: ") + e.what()});
    }
    return false;
  }

  void err(const std::string& file, const std::string& path, const std::string& field, const std::string& msg) {
    errors.push_back({file, path, field, msg});
  }

  // A missing key is no error and leaves `v` as it was, which is how a prefab's value outlives an
  // instance that does not mention it. `v` is written only after all three numbers pass.
  bool readVec3(const Node& j, const char* key, glm::vec3& v, const std::string& file, const std::string& path) {
    if (!j.contains(key)) return false;
    const Node a = j[key];
    if (!a.is_array() || a.size() != 3 || !a[size_t{0}].is_number() || !a[1].is_number() || !a[2].is_number()) {
      err(file, path, key, "expected an array of 3 numbers, found " + a.dump());
      return false;
    }
    // Checked as doubles before the cast, because 1e39 fits a double but not a float. The negated
    // comparison would turn away a NaN too.
    for (size_t i = 0; i < 3; ++i)
      if (!(std::abs(a[i].number()) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        err(file, path, key, "the number " + a[i].dump() + " is out of range");
        return false;
      }
    v = {static_cast<float>(a[size_t{0}].number()), static_cast<float>(a[1].number()),
         static_cast<float>(a[2].number())};
    return true;
  }

  // Applies the object-level keys shared by objects, prefab instances and overrides.
  void applyCommon(const Node& j, ObjectDesc& o, const std::string& file, const std::string& path) {
    // Only keys present in `j` change `o`. An instance giving "position" alone thus moves the
    // prefab and keeps its tag, rotation and scale.
    if (j.contains("tag")) {
      if (j["tag"].is_string())
        o.tag = j["tag"].string();
      else
        err(file, path, "tag", "expected a text, found " + nodeTypeName(j["tag"]));
    }
    if (j.contains("active")) {
      if (j["active"].is_boolean())
        o.active = j["active"].boolean();
      else
        err(file, path, "active", "expected true or false, found " + nodeTypeName(j["active"]));
    }
    if (j.contains("survivesLoads")) {
      if (j["survivesLoads"].is_boolean())
        o.survivesLoads = j["survivesLoads"].boolean();
      else
        err(file, path, "survivesLoads", "expected true or false");
    }
    readVec3(j, "position", o.position, file, path);
    readVec3(j, "rotation", o.rotation, file, path);
    readVec3(j, "scale", o.scale, file, path);
  }

  // Reports unknown fields without removing them; they stay in the layer, and the builder passes
  // over names it cannot find.
  void checkFields(const TypeInfo& type, const Node& fields, const std::string& file, const std::string& path) {
    if (!fields.is_object()) {
      err(file, path, type.name, "\"fields\" must be an object, found " + nodeTypeName(fields));
      return;
    }
    for (auto& [k, v] : fields.items())
      if (!type.field(k)) err(file, path, type.name + "." + k, "unknown field of " + type.name);
  }

  // `base` says where relative references in these fields start: -1 for a scene's own objects, the
  // instance number for objects of a prefab file. Components are appended, so those listed on an
  // instance entry come after the prefab's own.
  void parseComponents(const Node& list, ObjectDesc& o, int base, const std::string& file, const std::string& path) {
    if (!list.is_array()) {
      err(file, path, "components", "expected an array, found " + nodeTypeName(list));
      return;
    }
    for (const Node& cj : list.elements()) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        err(file, path, "components", "each component needs a \"type\" name");
        continue;
      }
      std::string typeName = cj["type"].string();
      // Unknown keys are reported but the component is still read, so its other mistakes surface
      // in the same pass.
      for (auto& [k, v] : cj.items())
        if (k != "type" && k != "enabled" && k != "fields")
          err(file, path, typeName, "unknown key '" + k + "' (type, enabled, fields)");
      const TypeInfo* type = TypeRegistry::instance().find(typeName);
      if (!type) {
        err(file, path, typeName, "unknown component type '" + typeName + "'");
        continue;
      }
      ComponentDesc c;
      c.type = typeName;
      // `enabled` stays unset when the key is absent, which the builder reads as leaving the
      // component's state alone.
      if (cj.contains("enabled")) {
        if (cj["enabled"].is_boolean())
          c.enabled = cj["enabled"].boolean();
        else
          err(file, path, typeName + ".enabled", "expected true or false");
      }
      if (cj.contains("fields")) {
        Node fields = cj["fields"];
        checkFields(*type, fields, file, path);
        // fields that are not an object were reported just above; an empty object replaces them,
        // since the builder iterates over the layer's keys.
        c.layers.push_back({fields.is_object() ? fields.toJson() : Json::object(), base, file});
      } else {
        c.layers.push_back({Json::object(), base, file});
      }
      o.components.push_back(std::move(c));
    }
  }

  // One object of a file (or a prefab instance), with its children.
  bool parseObject(const Node& j, ObjectDesc& o, int base, const std::string& file, const std::string& parentPath,
                   int depth) {
    // A false return means `o` is not to be used and the caller drops it. Mistakes that leave the
    // object usable are reported and still return true.
    if (!j.is_object()) {
      err(file, parentPath, "", "an object entry must be a JSON object, found " + nodeTypeName(j));
      return false;
    }
    // Bounds the recursion. Roots start at 0, children add one level, and expanding a prefab adds
    // one for the prefab's root.
    if (depth > 64) {
      err(file, parentPath, "", "objects nested more than 64 deep");
      return false;
    }
    // Entries met after the limit has tripped are dropped without another message, so the limit is
    // reported once.
    if (overLimit) return false;
    // Entry 100000 still passes and entry 100001 trips the limit. The count spans the whole load,
    // prefabs included, because one Parser serves it.
    if (++objectCount_ > kMaxSceneObjects) {
      overLimit = true;
      err(file, parentPath, "",
          "the load builds more than " + std::to_string(kMaxSceneObjects) +
              " objects (prefabs instanced inside each other too many times?)");
      return false;
    }
    static const std::set<std::string> keys = {"name",     "tag",      "active",    "survivesLoads",
                                               "position", "rotation", "scale",     "components",
                                               "children", "prefab",   "overrides", "comment"};
    std::string name = j["name"].is_string() ? j["name"].string() : std::string();
    if (j.contains("prefab")) {
      if (!j["prefab"].is_string()) {
        err(file, parentPath, "prefab", "expected a prefab name");
        return false;
      }
      // Fills `o` from the prefab file first, and everything below then writes over it. In the
      // other order the prefab's values would win over the instance's.
      if (!instantiatePrefab(j["prefab"].string(), o, file, parentPath, depth)) return false;
      // Renaming comes after the expansion, so errors inside the prefab carry the prefab root's
      // own name and later ones the instance's.
      if (!name.empty()) o.name = name;
    } else {
      if (name.empty()) {
        err(file, parentPath, "name", "every object needs a \"name\"");
        return false;
      }
      o.name = name;
      o.file = file;
    }
    std::string path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
    for (auto& [k, v] : j.items())
      if (!keys.count(k)) err(file, path, k, "unknown key of an object");
    if (o.name.find('/') != std::string::npos) err(file, path, "name", "object names cannot contain '/'");
    applyCommon(j, o, file, path);
    // These components belong to the file holding this entry and get its `base`. For a forklift in
    // a scene, fields written here resolve from the scene root, those in the prefab file from the
    // instance.
    if (j.contains("components")) parseComponents(j["components"], o, base, file, path);
    if (j.contains("children")) {
      if (!j["children"].is_array())
        err(file, path, "children", "expected an array");
      else
        for (const Node& cj : j["children"].elements()) {
          ObjectDesc child;
          // A refused child is left out and its siblings are still read. Children given on an
          // instance follow those of the prefab.
          if (parseObject(cj, child, base, file, path, depth + 1)) o.children.push_back(std::move(child));
        }
    }
    if (j.contains("overrides")) {
      if (!j.contains("prefab"))
        err(file, path, "overrides", "only a prefab instance has overrides");
      else
        applyOverrides(j["overrides"], o, base, file, path);
    }
    return true;
  }

  // Expands the prefab into the caller's `o`, without an extra object in between. False means an
  // error has been added.
  bool instantiatePrefab(const std::string& name, ObjectDesc& o, const std::string& file, const std::string& parentPath,
                         int depth) {
    std::string label = prefabFileLabel(name);
    if (label.empty()) {
      err(file, parentPath, "prefab",
          "prefab name '" + name + "' must stay inside content/prefabs (or be levels/NAME, a level file)");
      return false;
    }
    // A prefab inside itself, directly or through others, would never end.
    for (size_t i = 0; i < including_.size(); ++i)
      if (including_[i] == name) {
        // If forklift holds mast and mast holds forklift, the text reads "prefabs/forklift.json ->
        // prefabs/mast.json -> prefabs/forklift.json". Starting at i leaves out outer prefabs that
        // are not part of the circle.
        std::string chain;
        for (size_t k = i; k < including_.size(); ++k) chain += prefabFileLabel(including_[k]) + " -> ";
        err(label, parentPath, "prefab", "the prefab includes itself (" + chain + label + ")");
        return false;
      }
    std::filesystem::path pf = contentDir_ / label;
    // Each prefab is read and parsed once per load; further instances walk the same tree again. A
    // file that fails is not cached, so each instance of it reports the failure.
    auto cached = prefabs_.find(name);
    if (cached == prefabs_.end()) {
      std::string text;
      auto doc = std::make_unique<Document>();
      if (!readSceneFileText(pf, text)) {
        err(file, parentPath, "prefab", "prefab '" + name + "' not found (" + pf.string() + ")");
        return false;
      }
      if (!parseJson(text, label, *doc)) return false;
      cached = prefabs_.emplace(name, std::move(doc)).first;
    }
    // This reference stays good while nested prefabs are added during the recursion: map entries
    // do not move, and the Document sits behind a pointer.
    const Node& root = cached->second->root;
    if (!root.is_object()) {
      err(label, "", "", "a prefab file holds one object");
      return false;
    }
    // The number is taken before the recursion, so nested instances get higher ones. A later
    // failure does not give it back, so prefabInstances stays a valid size for the builder's
    // table.
    int instance = desc_.prefabInstances++;
    o.prefabInstance = instance;
    including_.push_back(name);
    // The instance number is passed as `base`, which ties relative references in the prefab to
    // this copy and not to another of the same file.
    bool ok = parseObject(root, o, instance, label, parentPath, depth + 1);
    // Runs on failure too; a name left behind would make the next plain use of this prefab look
    // like a circle.
    including_.pop_back();
    return ok;
  }

  // `base` is that of the file the overrides are written in, not of the instance they change. An
  // override in a scene that sets a reference to "Canvas/timerText" therefore starts at the scene
  // root.
  void applyOverrides(const Node& ov, ObjectDesc& root, int base, const std::string& file,
                      const std::string& rootPath) {
    if (!ov.is_object()) {
      err(file, rootPath, "overrides", "expected an object of relative path to changes");
      return;
    }
    for (auto& [rel, change] : ov.items()) {
      ObjectDesc* target = &root;
      std::string rest = rel;
      // Walks one name per round: "Mast/forks" looks for child "Mast", then for "forks" under it.
      // The empty path skips the loop and means the root. Among children of the same name the
      // first is taken.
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
      // A path that leads nowhere is an error, so renaming an object in a prefab shows up in each
      // file that overrides it by the old name.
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
      // Overrides are applied in file order, so once an object is renamed here, later paths in the
      // same block must use the new name.
      if (change["name"].is_string()) target->name = change["name"].string();
      applyCommon(change, *target, file, path);
      if (!change.contains("components")) continue;
      const Node comps = change["components"];
      if (!comps.is_object()) {
        err(file, path, "components", "expected an object of component type to fields");
        continue;
      }
      for (auto& [typeName, fields] : comps.items()) {
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        if (!type) {
          err(file, path, typeName, "unknown component type '" + typeName + "'");
          continue;
        }
        checkFields(*type, fields, file, path);
        // With several components of one type, the first receives the override.
        ComponentDesc* c = nullptr;
        for (auto& cd : target->components)
          if (cd.type == typeName) {
            c = &cd;
            break;
          }
        if (!c) {  // an override may add a component
          // `enabled` is left unset, and the layer pushed below becomes the first one of the new
          // component.
          target->components.push_back(ComponentDesc{typeName, std::nullopt, {}});
          c = &target->components.back();
        }
        // Added behind the existing layers instead of merged into them, because each layer keeps
        // its own base and file for resolving references and reporting errors.
        c->layers.push_back({fields.is_object() ? fields.toJson() : Json::object(), base, file});
      }
    }
  }

 private:
  std::filesystem::path contentDir_;
  // Belongs to the caller; the parser raises its prefabInstances while the object trees are still
  // being built.
  SceneDesc& desc_;
  std::map<std::string, std::unique_ptr<Document>> prefabs_;
  std::vector<std::string> including_;  // the prefabs being expanded, outermost first
  size_t objectCount_ = 0;
};

}  // namespace

std::string prefabFileLabel(const std::string& name) {
  // Refuses ".." anywhere in the name, even inside a longer word, and backslashes, which are
  // folder separators on Windows.
  if (name.empty() || name.find("..") != std::string::npos || name.find('\\') != std::string::npos) return {};
  size_t slash = name.find('/');
  if (slash == std::string::npos) return "prefabs/" + name + ".json";
  // "levels/level2" gives "levels/level2.json". "levels/" has no file name, "levels/a/b" has a
  // second slash and "cars/truck" another folder, so all three give an empty text.
  if (name.compare(0, slash + 1, "levels/") == 0 && slash + 1 < name.size() &&
      name.find('/', slash + 1) == std::string::npos)
    return name + ".json";
  return {};
}

SceneDesc parseSceneCollecting(const std::string& text, const std::string& fileLabel,
                               const std::filesystem::path& contentDir, std::vector<SceneError>& errors) {
  // On errors the description is partial: refused objects are missing and the rest is in place,
  // which lets a checker go on and build it.
  SceneDesc desc;
  desc.file = fileLabel;
  Parser p(contentDir, desc);
  Document doc;
  if (p.parseJson(text, fileLabel, doc)) {
    const Node& j = doc.root;
    if (!j.is_object()) {
      p.err(fileLabel, "", "", "a scene file holds an object with \"name\" and \"objects\"");
    } else {
      for (auto& [k, v] : j.items())
        if (k != "name" && k != "objects" && k != "comment") p.err(fileLabel, "", k, "unknown key of a scene");
      // Without a name of its own the scene takes the file's: "scenes/demo.json" becomes "demo".
      desc.name = j["name"].is_string() ? j["name"].string() : std::filesystem::path(fileLabel).stem().string();
      if (!j.contains("objects") || !j["objects"].is_array()) {
        p.err(fileLabel, "", "objects", "a scene needs an \"objects\" array");
      } else {
        for (const Node& oj : j["objects"].elements()) {
          ObjectDesc o;
          // Base -1, an empty parent path and depth 0 mark a root of the scene. The result owns
          // copies of its texts and field values, so `doc` may go away afterwards.
          if (p.parseObject(oj, o, -1, fileLabel, "", 0)) desc.roots.push_back(std::move(o));
        }
      }
    }
  }
  // Appended, so a caller can gather the errors of several files in one list.
  errors.insert(errors.end(), p.errors.begin(), p.errors.end());
  return desc;
}

SceneDesc parseSceneText(const std::string& text, const std::string& fileLabel,
                         const std::filesystem::path& contentDir) {
  std::vector<SceneError> errors;
  SceneDesc desc = parseSceneCollecting(text, fileLabel, contentDir, errors);
  if (!errors.empty()) throw SceneLoadError(std::move(errors));
  return desc;
}

SceneDesc parseSceneFile(const std::filesystem::path& file, const std::filesystem::path& contentDir) {
  std::string text;
  // The label is made before reading so that a file that cannot be opened is also reported by its
  // content path.
  std::string label = contentLabel(file, contentDir);
  if (!readSceneFileText(file, text)) throw SceneLoadError({{label, "", "", "cannot read the file"}});
  return parseSceneText(text, label, contentDir);
}

std::string prefabSceneText(const std::string& prefabName) {
  // For "forklift" this gives {"name":"prefab:forklift","objects":[{"prefab":"forklift"}]}.
  // Building it as Json escapes quotes in the name.
  return Json{{"name", "prefab:" + prefabName}, {"objects", Json::array({Json{{"prefab", prefabName}}})}}.dump();
}

SceneDesc parsePrefabFile(const std::filesystem::path& file, const std::filesystem::path& contentDir) {
  // Only the stem and the parent folder's name are used; the file then read is the one of that
  // name under contentDir.
  std::string name = file.stem().string();
  if (file.parent_path().filename() == "levels") name = "levels/" + name;
  SceneDesc d = parseSceneText(prefabSceneText(name), prefabFileLabel(name), contentDir);
  // Tells the builder to leave references such as "/gpm" unchecked, as there is no surrounding
  // scene to find them in.
  d.lonePrefab = true;
  return d;
}

}  // namespace ys
