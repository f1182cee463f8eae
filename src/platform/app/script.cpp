/*
 * Turns JSON lines into actions ordered by time and plays them on the engine. parseScript checks
 * every non-blank line before it returns, down to the component type, operation and argument of a
 * call, so one bad line refuses the whole script. Object paths are looked up only when an action
 * runs. runDue is meant to be called repeatedly: next_ remembers how far the list has been played,
 * and pendingRelease_ carries pressed keys over to the following call.
 */
#include "platform/app/script.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/core/untrusted_json.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace ys {

namespace {

using Json = nlohmann::json;

// Both strings are built even when the check holds, so a message may only use values that earlier
// checks have proved usable.
void need(bool ok, const std::string& where, const std::string& what) {
  if (!ok) throw ScriptError(where + ": " + what);
}

void checkAction(const ScriptAction& a, const std::string& where) {
  const Json& j = a.args;
  // The order matters: operator[] on a const JSON object is undefined for a key that is not there,
  // so contains comes first. An empty string counts as absent.
  auto str = [&](const char* k) { return j.contains(k) && j[k].is_string() && !j[k].get<std::string>().empty(); };
  if (a.kind == "click") {
    need(str("path"), where, "click needs \"path\": the object of the button");
  } else if (a.kind == "call") {
    need(str("component"), where, "call needs \"component\": a component type name");
    need(str("op"), where, "call needs \"op\": an operation name");
    need(!j.contains("path") || str("path"), where, "\"path\" must be an object path");
    const TypeInfo* type = TypeRegistry::instance().find(j["component"].get<std::string>());
    need(type != nullptr, where, "unknown component type '" + j["component"].get<std::string>() + "'");
    const OpInfo* op = type->op(j["op"].get<std::string>());
    // The message reads type->name, which is valid only because the check above has already thrown
    // for a null type.
    need(op != nullptr, where, "unknown operation '" + j["op"].get<std::string>() + "' of " + type->name);
    try {
      // The result is discarded; converting here only brings a bad argument to light at load time
      // instead of in the middle of a run. A call without "arg" is checked as JSON null.
      opArgFromJson(op->arg, j.contains("arg") ? j["arg"] : Json());
    } catch (const FieldError& e) {
      throw ScriptError(where + ": " + e.what());
    }
  } else if (a.kind == "key") {
    need(str("key"), where, "key needs \"key\": \"Back\" or a key name");
  } else if (a.kind == "hold") {
    need(str("control"), where, "hold needs \"control\": gas, brake, steer, handbrake, boost, lift or an axis name");
    need(j.contains("value") && j["value"].is_number(), where, "hold needs a number \"value\"");
  } else if (a.kind == "move") {
    need(str("path"), where, "move needs \"path\"");
    need(j.contains("to") && j["to"].is_array() && j["to"].size() == 3 &&
             std::all_of(j["to"].begin(), j["to"].end(), [](const Json& x) { return x.is_number(); }),
         where, "move needs \"to\": [x, y, z]");
  } else if (a.kind == "quit") {
  } else {
    throw ScriptError(where + ": unknown action \"" + a.kind + "\" (click, call, key, hold, move, quit)");
  }
}

}  // namespace

std::vector<ScriptAction> parseScript(const std::string& text, const std::string& label) {
  std::vector<ScriptAction> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string where = label + " line " + std::to_string(n);
    // Including \r lets blank lines of a file with Windows line ends pass.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string why;
    std::optional<Json> parsed = parseUntrustedJson(line, &why);
    if (!parsed) throw ScriptError(where + ": not a JSON object (" + why + ")");
    Json j = std::move(*parsed);
    need(j.is_object(), where, "each line must be a JSON object");
    need(j.contains("at") && j["at"].is_number() && j["at"].get<double>() >= 0, where,
         "\"at\" must be a number of seconds, 0 or more");
    need(j.contains("do") && j["do"].is_string(), where, "\"do\" must name an action");
    ScriptAction a;
    a.line = n;
    a.at = j["at"].get<double>();
    a.kind = j["do"].get<std::string>();
    // Keeps the whole object, "at" and "do" included; run reads its fields from here.
    a.args = j;
    checkAction(a, where);
    out.push_back(std::move(a));
  }
  std::stable_sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.at < y.at; });
  return out;
}

std::vector<ScriptAction> readScript(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ScriptError(file.string() + ": cannot read the script");
  std::ostringstream ss;
  ss << in.rdbuf();
  return parseScript(ss.str(), file.string());
}

ScriptRunner::ScriptRunner(std::vector<ScriptAction> actions, std::string label)
    : actions_(std::move(actions)), label_(std::move(label)) {}

// Several actions can run in one call when their times have all passed. A quit returns true like a
// normal end of the loop, so the caller has to ask quitRequested.
bool ScriptRunner::runDue(Engine& engine) {
  // Keys pressed by the script are released one frame later.
  for (auto& k : pendingRelease_) Input::releaseKey(k);
  pendingRelease_.clear();
  // The small margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1, yet an
  // action at 1 should run then.
  const double now = engine.unscaledTime() + 1e-9;
  while (next_ < actions_.size() && actions_[next_].at <= now) {
    // next_ moves on before the action runs, so a failed action is not repeated by a later call.
    const ScriptAction& a = actions_[next_++];
    if (!run(engine, a)) return false;
    if (quit_) return true;
  }
  return true;
}

// Reads fields without testing their presence or type, so the action must have passed checkAction,
// as those from parseScript have. What depends on the live scene is tested here and logged through
// fail.
bool ScriptRunner::run(Engine& engine, const ScriptAction& a) {
  const Json& j = a.args;
  std::string where = label_ + " line " + std::to_string(a.line);
  auto fail = [&](const std::string& what) {
    log::error("{}: {}", where, what);
    return false;
  };
  if (a.kind == "click") {
    std::string path = j["path"];
    SceneObject* o = engine.find(path);
    if (!o) return fail("click: no object at '" + path + "'");
    Button* b = o->getComponent<Button>();
    if (!b) return fail("click: '" + path + "' has no Button");
    // A player's finger lands on whatever is on top there: a full-screen ad or a panel over the
    // button takes the touch. The tap reaches the button in the next frame's input phase.
    engine.system<UiSystem>().tap(*b, where + ": click on '" + path + "'");
    return true;
  }
  if (a.kind == "call") {
    std::string type = j["component"];
    std::string op = j["op"];
    Component* c = nullptr;
    if (j.contains("path")) {
      std::string path = j["path"];
      SceneObject* o = engine.find(path);
      if (!o) return fail("call: no object at '" + path + "'");
      c = o->componentOfType(type);
      if (!c) return fail("call: '" + path + "' has no " + type);
    } else {
      c = engine.findComponentByTypeName(type);
      if (!c) return fail("call: no active " + type + " in the scene");
    }
    // A component without type information is reported like one that lacks the operation.
    const OpInfo* info = c->typeInfo() ? c->typeInfo()->op(op) : nullptr;
    if (!info) return fail("call: " + type + " has no operation '" + op + "'");
    OpArg arg = opArgFromJson(info->arg, j.contains("arg") ? j["arg"] : Json());
    callOperation(*c, op, arg);
    return true;
  }
  if (a.kind == "key") {
    std::string key = j["key"];
    Input::pressKey(key);
    pendingRelease_.push_back(key);
    return true;
  }
  if (a.kind == "hold") {
    // No release is queued, unlike for a key: the script lets go with a later hold of value 0.
    Input::setControl(j["control"].get<std::string>(), j["value"].get<float>());
    return true;
  }
  if (a.kind == "move") {
    std::string path = j["path"];
    SceneObject* o = engine.find(path);
    if (!o) return fail("move: no object at '" + path + "'");
    o->transform().setPosition({j["to"][0].get<float>(), j["to"][1].get<float>(), j["to"][2].get<float>()});
    return true;
  }
  if (a.kind == "quit") {
    // Only sets the flag; runDue sees it and leaves the remaining actions unplayed, even those due
    // at the same time.
    quit_ = true;
    return true;
  }
  return fail("unknown action " + a.kind);
}

}  // namespace ys
