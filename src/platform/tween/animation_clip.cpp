/*
 * Turns JSON into animation clips, ties a clip to one game object, and then applies its poses and
 * calls its events. Parse checks what can be known from the document and the registered types;
 * Bind later resolves paths, components and event receivers on a real object. A faulty curve or
 * event is reported and dropped, so Sample and FireEvents work from what was resolved. Bind must
 * come before either of them. Its targets and receivers point into the clip's own vectors, so
 * those must not change while a playback uses them.
 */
#include "platform/tween/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sky {

namespace {

// Where a content message is kept: the log, and the engine's list of load
// errors that tools and tests read.
void Report(const std::string& message) {
  log::Error(message);
  if (Engine* e = Engine::TryGet()) e->loadErrors.push_back(message);
}

// Builds the path from the root down by putting each parent's name in front, as in
// "Menu/Panel/Label", so messages can tell objects with equal names apart.
std::string PathOf(const GameObject* g) {
  std::string p = g->name;
  for (const GameObject* a = g->parent(); a; a = a->parent()) p = a->name + "/" + p;
  return p;
}

// Integers are tested before numbers in general, because is_number() is true for them too: 2
// becomes an int and 2.0 a float. Null, arrays and objects are refused and leave `out` as it was.
bool ReadArg(const nlohmann::json& j, Arg& out) {
  if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer()) out = j.get<int>();
  else if (j.is_number()) out = j.get<float>();
  else if (j.is_string()) out = j.get<std::string>();
  else return false;
  return true;
}

bool ArgFits(ArgKind want, const Arg& a) {
  switch (want) {
    case ArgKind::None: return std::holds_alternative<std::monostate>(a);
    case ArgKind::Bool: return std::holds_alternative<bool>(a);
    case ArgKind::Int: return std::holds_alternative<int>(a);
    // A whole number in JSON arrives as an int, so a method taking a float must accept it. The
    // reverse does not hold: 2.0 does not fit an int method.
    case ArgKind::Float: return std::holds_alternative<float>(a) || std::holds_alternative<int>(a);
    case ArgKind::String: return std::holds_alternative<std::string>(a);
    case ArgKind::Object: return false;  // clips hold no object references
  }
  return false;
}

// The case numbers follow the order of the alternatives in Arg and must change with it.
const char* ArgName(const Arg& a) {
  switch (a.index()) {
    case 0: return "no argument";
    case 1: return "bool";
    case 2: return "int";
    case 3: return "float";
    case 4: return "string";
    default: return "object";
  }
}

// Checks that some component type publishes `method` taking `arg`; "" or why not.
std::string CheckPublished(const std::string& method, const Arg& arg) {
  // Several types may publish the same name with different arguments. One that fits is enough;
  // `takes` keeps the last mismatch, so the message can say what was wanted. Whether the animated
  // object has such a component is settled in Bind.
  std::string takes;
  for (const TypeInfo* t : TypeInfo::All())
    for (const MethodInfo& m : t->methods) {
      if (m.name != method) continue;
      if (ArgFits(m.arg, arg)) return "";
      takes = t->name + "." + method + " takes " + ArgKindName(m.arg);
    }
  if (!takes.empty()) return "method '" + method + "' is given " + ArgName(arg) + " but " + takes;
  return "no component type publishes a method '" + method + "'";
}

std::shared_ptr<Asset> LoadClip(const std::string& file, std::string& error) {
  nlohmann::json doc;
  if (!ContentLoader::ReadFile(file, doc, error)) return nullptr;
  std::vector<std::string> errors;
  auto clip = AnimationClip::Parse(doc, file, errors);
  // Messages are reported even when the clip loads, since Parse returns a usable clip without its
  // faulty parts. `error` is set only when there is no clip at all.
  for (auto& e : errors) Report(e);
  if (!clip) error = errors.empty() ? file + ": not an animation clip" : errors.front();
  return clip;
}

// The constructor of this static object registers the loader during static initialisation, so no
// other code has to call it.
struct ClipLoaderInit {
  ClipLoaderInit() { Assets::RegisterLoader<AnimationClip>(LoadClip); }
} g_clipLoader;

}  // namespace

// ------------------------------------------------------------- parsing

std::shared_ptr<AnimationClip> AnimationClip::Parse(const nlohmann::json& doc, const std::string& file,
                                                    std::vector<std::string>& errors) {
  if (!doc.is_object()) {
    errors.push_back(file + ": an animation clip is an object with \"curves\" and \"events\"");
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->file = file;
  clip->name = std::filesystem::path(file).stem().string();
  if (doc.contains("name") && doc["name"].is_string()) clip->name = doc["name"].get<std::string>();

  if (doc.contains("wrapMode")) {
    static const std::pair<const char*, WrapMode> modes[] = {
        {"once", WrapMode::Once}, {"loop", WrapMode::Loop}, {"pingPong", WrapMode::PingPong},
        {"clampForever", WrapMode::ClampForever}};
    const auto& w = doc["wrapMode"];
    bool found = false;
    for (auto& [n, m] : modes)
      if (w.is_string() && w.get<std::string>() == n) {
        clip->wrapMode = m;
        found = true;
      }
    if (!found)
      errors.push_back(file + ": wrapMode: expected once, loop, pingPong or clampForever, found " + w.dump() +
                       "; using once");
  }

  // Raised only by curves and events that are accepted, so a rejected one cannot stretch the
  // default length.
  float lastTime = 0;
  // The conditional yields a temporary value, which the const reference keeps alive for the whole
  // loop.
  const auto& curves = doc.contains("curves") ? doc["curves"] : nlohmann::json::array();
  if (!curves.is_array()) errors.push_back(file + ": curves: expected an array");
  for (size_t i = 0; curves.is_array() && i < curves.size(); ++i) {
    const auto& cj = curves[i];
    std::string at = file + ": curves[" + std::to_string(i) + "]";
    if (!cj.is_object() || !cj.contains("property") || !cj["property"].is_string()) {
      errors.push_back(at + ": a curve needs \"property\" and \"keys\"");
      continue;
    }
    ClipCurve c;
    c.property = cj["property"].get<std::string>();
    if (cj.contains("path") && cj["path"].is_string()) c.path = cj["path"].get<std::string>();
    if (cj.contains("component") && cj["component"].is_string()) {
      c.component = cj["component"].get<std::string>();
    } else if (auto dot = c.property.find('.'); dot != std::string::npos) {
      c.component = c.property.substr(0, dot);
      c.property = c.property.substr(dot + 1);
    }
    at += " (" + (c.path.empty() ? std::string() : c.path + ":") + c.component + "." + c.property + ")";
    int dims = 0;
    if (c.component == "Transform") {
      if (c.property == "localPosition") c.kind = ClipProperty::LocalPosition;
      else if (c.property == "localEulerAngles") c.kind = ClipProperty::LocalEulerAngles;
      else if (c.property == "localScale") c.kind = ClipProperty::LocalScale;
      else {
        errors.push_back(at + ": Transform has no animatable property '" + c.property +
                         "' (localPosition, localEulerAngles, localScale)");
        continue;
      }
      dims = 3;
    } else {
      const TypeInfo* type = TypeInfo::Find(c.component);
      if (!type) {
        errors.push_back(at + ": unknown component type '" + c.component + "'");
        continue;
      }
      const FieldInfo* f = type->FindField(c.property);
      if (!f) {
        errors.push_back(at + ": " + c.component + " has no field '" + c.property + "'");
        continue;
      }
      if (f->floatCount == 0) {
        errors.push_back(at + ": field '" + c.property + "' is not numeric and cannot be animated");
        continue;
      }
      dims = f->floatCount;
    }
    // Missing keys are passed on as a null value, which Read refuses as not being an array, so
    // that case needs no test here.
    std::string err = AnimationCurve::Read(cj.contains("keys") ? cj["keys"] : nlohmann::json(), dims, c.curve);
    if (!err.empty()) {
      errors.push_back(at + ": " + err);
      continue;
    }
    lastTime = std::max(lastTime, c.curve.endTime());
    clip->curves.push_back(std::move(c));
  }

  const auto& events = doc.contains("events") ? doc["events"] : nlohmann::json::array();
  if (!events.is_array()) errors.push_back(file + ": events: expected an array");
  for (size_t i = 0; events.is_array() && i < events.size(); ++i) {
    const auto& ej = events[i];
    std::string at = file + ": events[" + std::to_string(i) + "]";
    if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number() || !ej.contains("method") ||
        !ej["method"].is_string()) {
      errors.push_back(at + ": an event needs \"time\" (seconds) and \"method\"");
      continue;
    }
    AnimationEvent e;
    // A negative time would lie before the start and never be reached, so -0.5 becomes 0.
    e.time = std::max(0.0f, ej["time"].get<float>());
    e.method = ej["method"].get<std::string>();
    if (ej.contains("arg") && !ReadArg(ej["arg"], e.arg)) {
      errors.push_back(at + " (" + e.method + "): arg: expected a bool, number or string, found " +
                       ej["arg"].dump());
      continue;
    }
    if (std::string why = CheckPublished(e.method, e.arg); !why.empty()) {
      errors.push_back(at + ": " + why);
      continue;
    }
    lastTime = std::max(lastTime, e.time);
    clip->events.push_back(std::move(e));
  }
  // FireEvents sorts its hits again but keeps ties in this order, so events at the same time fire
  // in the order of the file within a forward pass.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });

  // A given length replaces the last key or event time. With keys ending at 1 and length 1.5, a
  // loop holds the last pose for half a second; with length 0.8, later keys are not reached and
  // later events do not fire.
  clip->length = lastTime;
  if (doc.contains("length")) {
    if (doc["length"].is_number() && doc["length"].get<float>() >= 0) clip->length = doc["length"].get<float>();
    else errors.push_back(file + ": length: expected seconds (a number, 0 or more), found " + doc["length"].dump());
  }
  return clip;
}

// For length 2 and playTime 3.5, Once and ClampForever give 2 and Loop gives 1.5. PingPong is in
// pass 1, an odd one running backwards, 1.5 seconds in, so it gives 0.5. The length test comes
// first because the repeating modes divide by it.
float AnimationClip::LocalTime(double playTime, WrapMode mode) const {
  if (playTime <= 0) return 0;
  if (length <= 0) return 0;
  switch (mode) {
    case WrapMode::Once:
    case WrapMode::ClampForever: return static_cast<float>(std::min<double>(playTime, length));
    case WrapMode::Loop: return static_cast<float>(std::fmod(playTime, static_cast<double>(length)));
    case WrapMode::PingPong: {
      double pass = std::floor(playTime / length);
      double r = playTime - pass * length;
      return static_cast<float>(static_cast<int64_t>(pass) % 2 == 0 ? r : length - r);
    }
  }
  return 0;
}

// ------------------------------------------------------------- binding

void ClipPlayback::Bind(std::shared_ptr<AnimationClip> clip, GameObject* root) {
  // Holding the clip here keeps the curve and event pointers stored below valid. Old targets go
  // first, so binding again starts clean, and a null clip or root leaves a playback that does
  // nothing.
  clip_ = std::move(clip);
  targets_.clear();
  receivers_.clear();
  if (!clip_ || !root) return;
  const AnimationClip& c = *clip_;
  for (size_t i = 0; i < c.curves.size(); ++i) {
    const ClipCurve& cc = c.curves[i];
    std::string at = c.file + ": curves[" + std::to_string(i) + "] on '" + PathOf(root) + "'";
    Transform* t = cc.path.empty() ? root->transform() : root->transform()->Find(cc.path);
    if (!t) {
      Report(at + ": no object '" + cc.path + "' below it");
      continue;
    }
    // Each target carries its curve pointer because skipped curves make targets_ shorter than the
    // clip's list, so positions do not match.
    Target target{&cc, nullptr, nullptr, nullptr};
    if (cc.kind == ClipProperty::Field) {
      const TypeInfo* type = TypeInfo::Find(cc.component);
      Component* comp = type ? t->gameObject()->GetComponent(*type) : nullptr;
      if (!comp) {
        Report(at + ": '" + PathOf(t->gameObject()) + "' has no " + cc.component + " for '" + cc.property + "'");
        continue;
      }
      target.component = comp;
      target.field = comp->Type().FindField(cc.property);
    } else {
      target.transform = t;
    }
    targets_.push_back(target);
  }
  // Every event keeps a slot, even without a receiver; FireEvents skips a slot whose method is
  // null.
  receivers_.resize(c.events.size());
  for (size_t i = 0; i < c.events.size(); ++i) {
    const AnimationEvent& e = c.events[i];
    receivers_[i].event = &e;
    for (auto& comp : root->components()) {
      const MethodInfo* m = comp->Type().FindMethod(e.method);
      // A component that publishes the name with an argument that does not fit is passed over, and
      // the search goes on to the next. Children of the root are not searched.
      if (m && ArgFits(m->arg, e.arg)) {
        receivers_[i].component = comp.get();
        receivers_[i].method = m;
        break;
      }
    }
    if (!receivers_[i].method)
      Report(c.file + ": event '" + e.method + "' at " + log::Str(e.time) + " s: '" + PathOf(root) +
             "' has no component that publishes it");
  }
}

void ClipPlayback::Sample(float localTime) const {
  // Four floats are the most a curve read from JSON can write, as AnimationCurve::Read limits its
  // dims to 4. Transform curves were read with three.
  float v[4];
  for (const Target& t : targets_) {
    t.curve->curve.Evaluate(localTime, v);
    switch (t.curve->kind) {
      case ClipProperty::LocalPosition:
        // Objects may have gone since Bind, so the reference is tested at each use and a lost
        // target is skipped.
        if (Transform* tr = t.transform.get()) tr->SetLocalPosition({v[0], v[1], v[2]});
        break;
      case ClipProperty::LocalEulerAngles:
        if (Transform* tr = t.transform.get()) tr->SetLocalEulerAngles({v[0], v[1], v[2]});
        break;
      case ClipProperty::LocalScale:
        if (Transform* tr = t.transform.get()) tr->SetLocalScale({v[0], v[1], v[2]});
        break;
      case ClipProperty::Field:
        if (Component* c = t.component.get()) t.field->setFloats(c, v);
        break;
    }
  }
}

void ClipPlayback::FireEvents(double t0, double t1, bool includeStart, WrapMode mode,
                              const std::function<bool()>& keepGoing) const {
  if (!clip_ || receivers_.empty() || t1 < t0) return;
  double len = clip_->length;
  struct Hit {
    double at;
    size_t index;
  };
  std::vector<Hit> hits;
  // The start is left out and the end included, so steps that meet share no event: with steps 0 to
  // 0.5 and 0.5 to 1, an event at 0.5 fires in the first only. includeStart opens the start for a
  // fresh clip.
  auto within = [&](double u) { return (u > t0 || (includeStart && u >= t0)) && u <= t1; };
  // A repeating clip of length 0 is handled as a single pass, which avoids dividing by zero below.
  bool repeats = (mode == WrapMode::Loop || mode == WrapMode::PingPong) && len > 0;
  if (!repeats) {
    for (size_t i = 0; i < receivers_.size(); ++i) {
      double u = receivers_[i].event->time;
      if (u <= len && within(u)) hits.push_back({u, i});
    }
  } else {
    // Passes are counted in whole lengths of play time. For length 2 and a step from 1.5 to 4.5
    // they run from 0 to 2; a looping event at 0.5 falls at 0.5, 2.5 and 4.5, and the last two
    // fire.
    int64_t first = static_cast<int64_t>(std::floor(t0 / len));
    int64_t last = static_cast<int64_t>(std::floor(t1 / len));
    last = std::min(last, first + 10000);  // a runaway step on a tiny clip
    for (int64_t k = first; k <= last; ++k) {
      bool forward = mode == WrapMode::Loop || k % 2 == 0;
      for (size_t i = 0; i < receivers_.size(); ++i) {
        double e = receivers_[i].event->time;
        if (e > len) continue;
        // A ping-pong turns on its end keys: an event there belongs to one pass, not both.
        if (mode == WrapMode::PingPong && ((!forward && e >= len) || (forward && k > 0 && e <= 0))) continue;
        // A backward pass meets events mirrored: with length 2, an event at 0.5 in pass 1 falls at
        // 2 + 1.5 = 3.5, where LocalTime also gives 0.5.
        double u = static_cast<double>(k) * len + (forward ? e : len - e);
        if (within(u)) hits.push_back({u, i});
      }
    }
  }
  // Backward passes add their hits latest first, so sorting is needed. Ties keep pass order: in a
  // loop, an event at the end of one pass fires before one at the start of the next.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.at < b.at; });
  for (const Hit& h : hits) {
    const Receiver& r = receivers_[h.index];
    Component* c = r.component.get();
    if (!c || !r.method) continue;
    r.method->invoke(c, r.event->arg);
    // The handler may have destroyed the owner of this playback, so ask before touching any member
    // again.
    if (keepGoing && !keepGoing()) return;
  }
}

}  // namespace sky
