/*
 * Turns a controller's JSON into states, parameters and transitions that refer to each other by
 * index. LoadController reads the file, lets Parse build the controller and reports the faults it
 * collected, even when a usable controller comes back. Parse reads parameters and states before
 * transitions, because a transition's names are looked up among those already kept. A faulty entry
 * is left out or falls back to a default, and the rest still loads.
 */
#include "platform/tween/animator_controller.h"

#include <nlohmann/json.hpp>

#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sky {

namespace {

std::shared_ptr<Asset> LoadController(const std::string& file, std::string& error) {
  nlohmann::json doc;
  if (!ContentLoader::ReadFile(file, doc, error)) return nullptr;
  std::vector<std::string> errors;
  auto c = AnimatorController::Parse(doc, file, errors);
  // Faults go to the log and, when an engine exists, to its loadErrors; `error` is set only when
  // there is no controller to return.
  for (auto& e : errors) {
    log::Error(e);
    if (Engine* eng = Engine::TryGet()) eng->loadErrors.push_back(e);
  }
  if (!c) error = errors.empty() ? file + ": not an animator controller" : errors.back();
  return c;
}

// Constructing the global below registers the loader during static initialization.
struct ControllerLoaderInit {
  ControllerLoaderInit() { Assets::RegisterLoader<AnimatorController>(LoadController); }
} g_controllerLoader;

}  // namespace

int AnimatorController::FindState(const std::string& name) const {
  // Parse also calls this while it is still adding states, which is how it finds a name already
  // taken.
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].first == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const nlohmann::json& doc, const std::string& file,
                                                              std::vector<std::string>& errors) {
  if (!doc.is_object()) {
    errors.push_back(file + ": an animator controller is an object with \"states\"");
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->file = file;

  if (doc.contains("parameters")) {
    const auto& p = doc["parameters"];
    if (!p.is_object()) errors.push_back(file + ": parameters: expected {\"name\": false, ...}");
    for (auto it = p.begin(); p.is_object() && it != p.end(); ++it) {
      if (!it.value().is_boolean()) {
        errors.push_back(file + ": parameters." + it.key() + ": expected true or false, found " + it.value().dump());
        // A parameter left out here also takes with it each transition whose "when" names it.
        continue;
      }
      c->parameters.emplace_back(it.key(), it.value().get<bool>());
    }
  }

  // When "states" is missing this is a null value, so the loop is skipped and the empty check
  // below reports it.
  const auto& states = doc.contains("states") ? doc["states"] : nlohmann::json();
  for (size_t i = 0; states.is_array() && i < states.size(); ++i) {
    const auto& s = states[i];
    // The number is the place in the file, not the index in c->states. If states[0] is faulty and
    // left out, states[1] is kept at index 0.
    std::string at = file + ": states[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      errors.push_back(at + ": a state needs a \"name\"");
      continue;
    }
    AnimatorState st;
    st.name = s["name"].get<std::string>();
    at += " (" + st.name + ")";
    // A state called "Any" could not be told from the any-state marker in a transition's "from".
    if (st.name == "Any" || c->FindState(st.name) >= 0) {
      errors.push_back(at + ": the name is " + (st.name == "Any" ? "kept for any-state transitions" : "taken"));
      continue;
    }
    if (s.contains("clip")) {
      if (s["clip"].is_string()) st.clip = Assets::Load<AnimationClip>(s["clip"].get<std::string>());
      // The state is kept without a clip, so transitions that name it still resolve.
      if (!st.clip) errors.push_back(at + ": clip: cannot load " + s["clip"].dump() + "; the state holds its pose");
    }
    if (s.contains("speed")) {
      if (s["speed"].is_number() && s["speed"].get<float>() >= 0) st.speed = s["speed"].get<float>();
      else errors.push_back(at + ": speed: expected a number, 0 or more, found " + s["speed"].dump());
    }
    // Must come before "loop", which overrides it: a looping clip with "loop": false ends up as
    // ClampForever.
    if (st.clip) st.wrapMode = st.clip->wrapMode == WrapMode::Once ? WrapMode::ClampForever : st.clip->wrapMode;
    if (s.contains("loop")) {
      if (s["loop"].is_boolean()) st.wrapMode = s["loop"].get<bool>() ? WrapMode::Loop : WrapMode::ClampForever;
      else errors.push_back(at + ": loop: expected true or false, found " + s["loop"].dump());
    }
    c->states.push_back(std::move(st));
  }
  if (c->states.empty()) {
    errors.push_back(file + ": states: an animator controller needs at least one state");
    return nullptr;
  }

  if (doc.contains("defaultState")) {
    const auto& d = doc["defaultState"];
    // A value that is not a string, or an unknown name, gives -1 and leaves defaultState at 0, the
    // first state kept.
    int i = d.is_string() ? c->FindState(d.get<std::string>()) : -1;
    if (i < 0) errors.push_back(file + ": defaultState: no state " + d.dump() + "; using '" + c->states[0].name + "'");
    else c->defaultState = i;
  }

  const auto& trans = doc.contains("transitions") ? doc["transitions"] : nlohmann::json::array();
  for (size_t i = 0; trans.is_array() && i < trans.size(); ++i) {
    const auto& t = trans[i];
    std::string at = file + ": transitions[" + std::to_string(i) + "]";
    if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
      errors.push_back(at + ": a transition needs \"to\" (a state name)");
      continue;
    }
    AnimatorTransition tr;
    tr.to = c->FindState(t["to"].get<std::string>());
    if (tr.to < 0) {
      errors.push_back(at + ": to: no state " + t["to"].dump());
      continue;
    }
    // A missing "from" and "Any" both leave tr.from at -1.
    if (t.contains("from") && !(t["from"].is_string() && t["from"].get<std::string>() == "Any")) {
      tr.from = t["from"].is_string() ? c->FindState(t["from"].get<std::string>()) : -1;
      // -1 also stands for any state, so an unknown name has to drop the transition; kept, it
      // would apply from every other state.
      if (tr.from < 0) {
        errors.push_back(at + ": from: no state " + t["from"].dump());
        continue;
      }
    }
    bool ok = true;
    if (t.contains("when")) {
      const auto& w = t["when"];
      if (!w.is_object()) {
        errors.push_back(at + ": when: expected {\"parameter\": true or false, ...}");
        continue;
      }
      for (auto it = w.begin(); it != w.end(); ++it) {
        int p = c->FindParameter(it.key());
        if (p < 0 || !it.value().is_boolean()) {
          errors.push_back(at + ": when." + it.key() +
                           (p < 0 ? ": no such parameter" : ": expected true or false, found " + it.value().dump()));
          // The whole transition goes, not just the condition: with one condition fewer it would
          // pass more often than the file asks. An exitTime is still checked, so its fault is
          // reported too.
          ok = false;
          break;
        }
        tr.conditions.push_back({p, it.value().get<bool>()});
      }
    }
    if (t.contains("exitTime")) {
      // 0 is accepted and adds no wait, while a negative number would read as "none".
      if (t["exitTime"].is_number() && t["exitTime"].get<float>() >= 0) tr.exitTime = t["exitTime"].get<float>();
      else {
        errors.push_back(at + ": exitTime: expected passes of the clip (a number, 0 or more), found " +
                         t["exitTime"].dump());
        ok = false;
      }
    }
    // With neither, the transition would pass on the first frame it is tried. An empty "when"
    // object counts as none, but is fine beside an exitTime.
    if (ok && tr.conditions.empty() && tr.exitTime < 0) {
      errors.push_back(at + ": a transition needs \"when\" or \"exitTime\"");
      ok = false;
    }
    if (ok) c->transitions.push_back(std::move(tr));
  }
  return c;
}

}  // namespace sky
