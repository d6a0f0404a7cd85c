/*
 * Finds, checks, loads and caches content, and makes scene objects from templates, live objects
 * and asset references. LoadTyped looks in the cache, picks a loader by type, checks the path and
 * the file, and caches what the loader returns. Instantiate has ContentLoader build a template's
 * JSON or clones a live tree in two passes; either way the result is activated last. The codecs
 * turn JSON into field values and event bindings, leaving object references to be resolved later,
 * and InvokeBinding runs those bindings. The content root, cache, loader table and instance table
 * are process-wide and made at first use.
 */
#include "platform/core/assets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <iterator>
#include <map>
#include <vector>

#include "platform/core/codecs.h"
#include "platform/core/component.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object_internal.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace sky {

// ------------------------------------------------------------------ Assets

namespace {
// The content ships beside the program, never at a path of the machine that
// built it: an installed game finds it through the install layout relative to
// its own executable (bin/ -> share/skyramp/content), and a build-tree run
// through the build folder's "content" link to the sources. The first folder
// that holds a build list wins; the working folder's "content" is the last try.
std::string FindContentRoot() {
  std::error_code ec;
  // Reading the link gives the program's real place, so starting it through a link elsewhere still
  // finds its content. For /opt/game/bin/app the tries are /opt/game/bin/content and then
  // /opt/game/content, after the SKY_CONTENT_FROM_BIN folder where that is defined.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  std::vector<fs::path> tries;
  if (!ec) {
    fs::path dir = exe.parent_path();
#ifdef SKY_CONTENT_FROM_BIN
    tries.push_back(dir / SKY_CONTENT_FROM_BIN);
#endif
    tries.push_back(dir / "content");
    tries.push_back(dir.parent_path() / "content");
  }
  // Passing ec makes a folder that cannot be looked into count as not holding a build list,
  // instead of throwing.
  for (const fs::path& t : tries)
    if (fs::exists(t / "build.json", ec)) return fs::weakly_canonical(t, ec).string();
  return "content";
}

// The search runs once, at the first call. The reference lets SetContentRoot replace the result.
std::string& Root() {
  static std::string r = FindContentRoot();
  return r;
}
// The type is part of the key because one file may be loaded as different kinds of asset. Each
// entry keeps its asset alive until UnloadUnusedAssets or ClearCache drops it.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& Cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> c;
  return c;
}

// Keeps only the JSON under "object"; no scene object is made until Instantiate. It is held as
// const because every Instantiate of the template reads the same copy.
std::shared_ptr<Asset> LoadTemplate(const std::string& file, std::string& error) {
  nlohmann::json doc;
  if (!ContentLoader::ReadFile(file, doc, error)) return nullptr;
  if (!doc.contains("object") || !doc["object"].is_object()) {
    error = file + ": a template holds one \"object\"";
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->root = std::make_shared<const nlohmann::json>(doc["object"]);
  t->file = file;
  return t;
}

// The constructor of the one global instance registers the loader during static initialisation, so
// templates need no setup call.
struct TemplateLoaderInit {
  TemplateLoaderInit() { Assets::RegisterLoader<Template>(LoadTemplate); }
} g_templateLoader;
}  // namespace

// A static inside the function, so the map exists as soon as anyone asks for it, even while other
// globals are still being initialised.
std::map<std::type_index, Assets::Loader>& Assets::Loaders() {
  static std::map<std::type_index, Loader> l;
  return l;
}

const std::string& Assets::ContentRoot() { return Root(); }
void Assets::SetContentRoot(const std::string& dir) {
  // Cache entries are keyed by relative path, so those from the old folder would answer for files
  // of the new one; hence the clearing. Assets still held elsewhere live on.
  Root() = dir;
  ClearCache();
}

// Returns the complaint, or an empty string when the path will do. It looks at the text alone and
// never at the disk; CheckContentFile does that.
std::string Assets::CheckContentPath(const std::string& path) {
  if (path.empty()) return "an empty path";
  // System calls end a name at its first zero byte, so the file opened would not be the one named
  // here.
  if (path.find('\0') != std::string::npos) return "a path with a zero byte";
  fs::path rel(path);
  if (rel.has_root_path()) return "paths are relative to the content folder";
  // Whole parts are compared, so a name such as "a..b" passes, while "cars/../x" is refused
  // although it would stay inside.
  for (auto& part : rel)
    if (part == "..") return "paths may not leave the content folder";
  return "";
}

// Returns the complaint, or an empty string when the file may be opened or simply is not there,
// which is left for the loader to report.
std::string Assets::CheckContentFile(const std::string& file) {
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  if (ec || !fs::exists(st)) {
    // A link to nowhere is a broken file, not a missing one.
    if (fs::is_symlink(fs::symlink_status(file, ec))) return "a link to a file that is not there";
    return "";
  }
  // st describes what a link leads to, not the link. Only regular files go on: opening a named
  // pipe, for one, would wait for a writer and hang the game.
  if (!fs::is_regular_file(st)) {
    if (fs::is_directory(st)) return "a folder, not a file";
    if (fs::is_fifo(st)) return "a named pipe, not a file";
    if (fs::is_character_file(st) || fs::is_block_file(st)) return "a device, not a file";
    if (fs::is_socket(st)) return "a socket, not a file";
    return "not a regular file";
  }
  // Links are followed only while they stay in the content folder (a file
  // named outside it, as tests and tools do, is taken as named).
  fs::path root = fs::absolute(Root(), ec).lexically_normal();
  fs::path at = fs::absolute(file, ec).lexically_normal();
  // Compares part by part: with dir /g/content, /g/content/a.png is inside and /g/content2/a.png
  // is not. A dir written with a slash at the end has an empty last part, which the second test
  // accepts.
  auto inside = [](const fs::path& p, const fs::path& dir) {
    auto d = std::mismatch(dir.begin(), dir.end(), p.begin(), p.end()).first;
    return d == dir.end() || (std::next(d) == dir.end() && d->empty());
  };
  if (!inside(at, root)) return "";
  // The root may itself be a link, so it is resolved as well. A resolved file compared with an
  // unresolved root would look as if it lay outside.
  fs::path realRoot = fs::canonical(root, ec);
  if (ec) return "";
  fs::path real = fs::canonical(at, ec);
  if (ec) return "cannot be resolved: " + ec.message();
  if (!inside(real, realRoot)) return "a link that leads out of the content folder";
  return "";
}

std::string Assets::Resolve(const std::string& path) {
  fs::path p = fs::path(Root()) / path;
  // A name too long for the file system, or a folder we may not enter, is
  // simply not there: the loader that opens it says so.
  std::error_code ec;
  // The name as written wins; ".json" is tried only when nothing is there and the name has no
  // extension. "cars/red" gives cars/red.json if that exists, and otherwise comes back under the
  // root unchanged, for the error message.
  if (!fs::exists(p, ec) && !p.has_extension()) {
    fs::path j = p;
    j += ".json";
    if (fs::exists(j, ec)) return j.string();
  }
  return p.string();
}

// Returns null on each failure, after logging it. Failures are not cached, so a later call tries
// again.
std::shared_ptr<Asset> Assets::LoadTyped(std::type_index type, const std::string& path) {
  // The key is the path as given, so "cars/red" and "cars/red.json" are two entries even when
  // Resolve leads both to one file.
  auto key = std::make_pair(type, path);
  auto it = Cache().find(key);
  if (it != Cache().end()) return it->second;
  auto lit = Loaders().find(type);
  if (lit == Loaders().end()) {
    log::Error("asset '", path, "': no loader for this kind of asset");
    return nullptr;
  }
  // Content paths stay inside the content folder.
  std::string bad = CheckContentPath(path);
  if (!bad.empty()) {
    log::Error("asset '", path, "': ", bad);
    return nullptr;
  }
  std::string error;
  std::shared_ptr<Asset> a;
  if (std::string wrong = CheckContentFile(Resolve(path)); !wrong.empty()) {
    log::Error("asset '", path, "': ", Resolve(path), ": ", wrong);
    return nullptr;
  }
  try {
    a = lit->second(Resolve(path), error);
  } catch (const std::exception& e) {
    // Loaders check what they read; this keeps a slip in one from ending the game.
    a = nullptr;
    error = Resolve(path) + ": " + e.what();
  }
  if (!a) {
    log::Error("asset '", path, "': ", error.empty() ? "cannot be loaded" : error);
    return nullptr;
  }
  a->SetPath(path);
  Cache()[key] = a;
  return a;
}

// Without an engine the work is done and the operation complete on return; with one it is handed
// to the engine's queue.
AsyncOp Assets::UnloadUnusedAssets() {
  auto op = std::make_shared<AsyncOperation>();
  auto work = [op] {
    for (auto it = Cache().begin(); it != Cache().end();) {
      // A count of 1 means that only the cache holds the asset. One pass is made, so an asset
      // released by a later entry, after it was passed over, stays until the next call.
      if (it->second.use_count() == 1) it = Cache().erase(it);
      else ++it;
    }
    op->Complete();
  };
  if (Engine* e = Engine::TryGet()) e->QueueSceneLoad(work, true);
  else work();
  return op;
}

size_t Assets::CachedCount() { return Cache().size(); }
void Assets::ClearCache() { Cache().clear(); }

std::shared_ptr<Template> Resources::Load(const std::string& path) {
  return Assets::Load<Template>("resources/" + path);
}

// Complete comes after the work, so whoever waits on op finds the result in place.
void QueueAsyncLoad(std::function<void()> work, AsyncOp op) {
  auto run = [work, op] {
    work();
    op->Complete();
  };
  if (Engine* e = Engine::TryGet()) e->QueueSceneLoad(run, true);
  else run();
}

// ------------------------------------------------------------ Instantiate

GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  // The object joins its parent's scene, or the active scene when it has no parent.
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  std::vector<std::string> errors;
  // Build takes a list of objects, so the single root is wrapped in an array. Errors do not stop
  // the call: they are logged, and whatever could be built is used.
  auto roots = ContentLoader::Build(nlohmann::json::array({*t.root}), t.file, scene, parent, errors);
  for (auto& e : errors) {
    log::Error(e);
    if (Engine* eng = Engine::TryGet()) eng->loadErrors.push_back(e);
  }
  if (roots.empty()) return nullptr;
  GameObject* g = roots[0];
  if (!parent) {
    g->transform()->SetPosition(position);
    g->transform()->SetRotation(rotation);
  } else {
    g->transform()->SetPosition(position);
    g->transform()->SetRotation(rotation);
  }
  // Activation comes after the pose is set, so whatever it starts finds the object already in
  // place.
  ContentLoader::Activate(roots);
  return g;
}

GameObject* Instantiate(const Template& t, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  std::vector<std::string> errors;
  // Sets no pose afterwards, unlike the overload that takes a position: the one built from the
  // template stands.
  auto roots = ContentLoader::Build(nlohmann::json::array({*t.root}), t.file, scene, parent, errors);
  for (auto& e : errors) log::Error(e);
  if (roots.empty()) return nullptr;
  ContentLoader::Activate(roots);
  return roots[0];
}

namespace {
// First pass of a clone: makes the objects and their components and notes each original with its
// copy in ctx.remap. Fields wait for the second pass, because one may refer to an object further
// down the tree that has no copy yet.
GameObject* CloneTree(GameObject* src, Transform* parent, Scene* scene, CopyContext& ctx,
                      std::vector<std::pair<Component*, const Component*>>& comps) {
  auto* g = new GameObject(src->name);
  g->tag = src->tag;
  g->layer = src->layer;
  // Attached suspended because the components have no field values yet; the caller activates the
  // root once they do.
  GameObject::Internal::AttachSuspended(g, parent, scene, src->activeSelf());
  g->transform()->SetLocalPosition(src->transform()->localPosition());
  g->transform()->SetLocalRotation(src->transform()->localRotation());
  g->transform()->SetLocalScale(src->transform()->localScale());
  ctx.remap[src] = g;
  ctx.remap[src->transform()] = g->transform();
  for (auto& c : src->components()) {
    // A component whose type has no create function is left out of the clone, so it gets no entry
    // in remap either.
    if (!c->Type().create) continue;
    Component* copy = g->AddComponent(c->Type().create());
    copy->SetEnabled(c->enabled());
    ctx.remap[c.get()] = copy;
    comps.push_back({copy, c.get()});
  }
  for (auto& ch : src->children()) CloneTree(ch.get(), g->transform(), scene, ctx, comps);
  return g;
}
}  // namespace

GameObject* Instantiate(GameObject* original, Transform* parent) {
  if (!original) return nullptr;
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  CopyContext ctx;
  std::vector<std::pair<Component*, const Component*>> comps;
  GameObject* g = CloneTree(original, parent, scene, ctx, comps);
  g->name = original->name + "(Clone)";
  // Second pass, with remap complete. It climbs from each component's own type through its bases,
  // so inherited fields are copied too, and ctx lets a copied reference be pointed at the clone.
  for (auto& [dst, src] : comps)
    for (const TypeInfo* t = &src->Type(); t; t = t->base)
      for (const FieldInfo& f : t->fields) f.copy(dst, src, ctx);
  ContentLoader::Activate({g});
  return g;
}

GameObject* Instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
  if (!original) return nullptr;
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  CopyContext ctx;
  std::vector<std::pair<Component*, const Component*>> comps;
  GameObject* g = CloneTree(original, parent, scene, ctx, comps);
  g->name = original->name + "(Clone)";
  // Replaces the pose copied from the original root. The children keep their local poses and so
  // move along with it.
  g->transform()->SetPosition(position);
  g->transform()->SetRotation(rotation);
  for (auto& [dst, src] : comps)
    for (const TypeInfo* t = &src->Type(); t; t = t->base)
      for (const FieldInfo& f : t->fields) f.copy(dst, src, ctx);
  ContentLoader::Activate({g});
  return g;
}

// --------------------------------------------------------- AssetReference

namespace {
// Objects made by InstantiateAsync, by slot. The whole id is stored because slots are used again,
// and the shared handle state is held beside it until ReleaseInstance drops the entry.
std::map<uint32_t, std::pair<ObjectId, std::shared_ptr<AssetHandle<Template>::State>>>& Instances() {
  static std::map<uint32_t, std::pair<ObjectId, std::shared_ptr<AssetHandle<Template>::State>>> m;
  return m;
}
}  // namespace

AssetHandle<Template> AssetReference::InstantiateAsync(Vec3 position, Quat rotation,
                                                       std::function<void(GameObject*)> done) const {
  AssetHandle<Template> h = LoadAssetAsync<Template>();
  auto st = h.state_;
  h.OnCompleted([st, position, rotation, done](AssetHandle<Template>& r) {
    GameObject* g = nullptr;
    if (auto t = r.Result()) {
      g = Instantiate(*t, position, rotation);
      if (g) Instances()[g->id().slot] = {g->id(), st};
    }
    // Called with null when the load or the build failed, so the receiver must check.
    if (done) done(g);
  });
  return h;
}

bool AssetReference::ReleaseInstance(GameObject* instance) {
  if (!instance) return false;
  auto it = Instances().find(instance->id().slot);
  // The slot may by now hold another object, so the whole id must match. An object not made by
  // InstantiateAsync, or already released, is refused and not destroyed.
  if (it == Instances().end() || !(it->second.first == instance->id())) return false;
  Instances().erase(it);
  GameObject::Destroy(instance);
  return true;
}

// ------------------------------------------------------------------ codecs

namespace codec {

std::string TypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "something else";
  }
}

std::string Expected(const char* what, const nlohmann::json& j) {
  return std::string("expected ") + what + ", found " + TypeName(j);
}

// On false, out may already hold the elements before the bad one, so callers should read into a
// temporary, as the colour codec does.
bool ReadFloats(const nlohmann::json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    double d = j[i].get<double>();
    // Written as a negated test so that NaN fails too. 1e39 fits a double but not a float and is
    // refused instead of becoming infinity.
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

// An integer fills u, i and d alike, and kind tells how to read them: for -1 the kind is kSigned,
// i is -1, and u has wrapped to a huge number. A value that is neither a number nor a boolean
// leaves n as it was constructed.
Number NumberOf(const nlohmann::json& j) {
  Number n;
  if (j.is_boolean()) {
    n.kind = Number::kBool;
    n.b = j.get<bool>();
  } else if (j.is_number_integer()) {
    n.kind = j.is_number_unsigned() ? Number::kUnsigned : Number::kSigned;
    n.u = j.get<uint64_t>();
    n.i = j.get<int64_t>();
    n.d = j.get<double>();
  } else if (j.is_number_float()) {
    n.kind = Number::kFloat;
    n.d = j.get<double>();
  }
  return n;
}

bool IsNull(const nlohmann::json& j) { return j.is_null(); }

// Points into j itself, so the result must not outlive it.
const std::string* StringOf(const nlohmann::json& j) { return j.is_string() ? &j.get_ref<const std::string&>() : nullptr; }

bool IsArray(const nlohmann::json& j) { return j.is_array(); }

size_t Size(const nlohmann::json& j) { return j.size(); }

const nlohmann::json& At(const nlohmann::json& j, size_t i) { return j[i]; }

std::string Dump(const nlohmann::json& j) { return j.dump(); }

std::string ReadAsset(const nlohmann::json& j, std::type_index type, std::shared_ptr<Asset>& out) {
  if (j.is_null()) {
    out.reset();
    return "";
  }
  if (!j.is_string()) return Expected("an asset path", j);
  if (j.get<std::string>().empty()) return "";
  out = Assets::LoadTyped(type, j.get<std::string>());
  if (!out) return "cannot load asset '" + j.get<std::string>() + "'";
  return "";
}

// Reads names and arguments at once and leaves the objects to ctx, since a target may not exist
// yet while the JSON is read. Stops at the first bad binding.
std::string ReadEvent(const nlohmann::json& j, std::vector<EventBinding>& out, ReadContext& ctx) {
  if (!j.is_array()) return Expected("an array of {\"target\", \"method\"} bindings", j);
  out.clear();
  // Sized once, before the loop: the deferred functions below keep pointers to these elements. The
  // vector must not be resized or destroyed until they have run.
  out.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& b = j[i];
    std::string at = "[" + std::to_string(i) + "]: ";
    if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("method") ||
        !b["method"].is_string())
      return at + "a binding needs \"target\" (an object path) and \"method\" (a name)";
    EventBinding* slot = &out[i];
    slot->method = b["method"].get<std::string>();
    if (b.contains("component")) {
      if (!b["component"].is_string()) return at + "component: " + Expected("a type name", b["component"]);
      slot->component = b["component"].get<std::string>();
    }
    if (b.contains("passValue")) slot->passValue = b["passValue"].is_boolean() && b["passValue"].get<bool>();
    if (b.contains("arg")) {
      const auto& a = b["arg"];
      // The order decides the type: 5 becomes an int, while 2147483648 is too big for one and
      // becomes a float. 18446744073709551615 would read as -1 through int64_t, which the unsigned
      // test catches.
      if (a.is_boolean()) slot->arg = a.get<bool>();
      else if (a.is_number_integer() && a.get<int64_t>() >= INT_MIN && a.get<int64_t>() <= INT_MAX &&
               !(a.is_number_unsigned() && a.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)))
        slot->arg = static_cast<int>(a.get<int64_t>());
      else if (a.is_number() && std::abs(a.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max()))
        slot->arg = static_cast<float>(a.get<double>());
      else if (a.is_number()) return at + "arg: out of range";
      else if (a.is_string()) slot->arg = a.get<std::string>();
      else return at + "arg: " + Expected("a boolean, number or string", a);
    }
    // An object argument is a path, resolved like any reference.
    if (b.contains("argObject")) {
      if (!b["argObject"].is_string()) return at + "argObject: " + Expected("an object path", b["argObject"]);
      ctx.DeferRef(b["argObject"].get<std::string>(), [slot](GameObject* t) {
        slot->arg = Ref<GameObject>(t);
        return std::string();
      });
    }
    ctx.DeferRef(b["target"].get<std::string>(), [slot](GameObject* t) {
      slot->target = t;
      return std::string();
    });
    // Relies on the target set by the reference above, so it has to run after references are
    // resolved. It stores the component and method it finds, which spares InvokeBinding the
    // search.
    ctx.DeferCheck([slot, at]() -> std::string {
      GameObject* t = slot->target.get();
      if (!t) return "";  // already reported as dangling
      for (auto& c : t->components()) {
        if (!slot->component.empty() && c->Type().name != slot->component) continue;
        // The first component that has the method decides: if the argument does not fit there,
        // that is an error, and later components are not tried.
        if (const MethodInfo* m = c->Type().FindMethod(slot->method)) {
          // An int literal may feed a float parameter.
          bool ok = m->arg == ArgKind::None || slot->passValue ||
                    (m->arg == ArgKind::Bool && std::holds_alternative<bool>(slot->arg)) ||
                    (m->arg == ArgKind::Int && std::holds_alternative<int>(slot->arg)) ||
                    (m->arg == ArgKind::Float && (std::holds_alternative<float>(slot->arg) || std::holds_alternative<int>(slot->arg))) ||
                    (m->arg == ArgKind::String && std::holds_alternative<std::string>(slot->arg)) ||
                    m->arg == ArgKind::Object;
          if (!ok) return at + "method '" + slot->method + "' takes " + ArgKindName(m->arg) + ": give it as \"arg\"";
          slot->receiver = c.get();
          slot->resolved = m;
          return "";
        }
      }
      return at + "unknown method '" + slot->method + "' on '" + t->name + "'" +
             (slot->component.empty() ? "" : " (component " + slot->component + ")");
    });
  }
  return "";
}

// After the plain copy the bindings still point at the original's objects, so target and receiver
// are passed through the clone's map. resolved stays as it is, since it describes a method of the
// type and not of one object.
void CopyEvent(std::vector<EventBinding>& d, const std::vector<EventBinding>& s, const CopyContext& ctx) {
  d = s;
  for (auto& b : d) {
    if (GameObject* t = b.target.get()) b.target = static_cast<GameObject*>(ctx.Map(t));
    if (Component* r = b.receiver.get()) b.receiver = static_cast<Component*>(ctx.Map(r));
  }
}

}  // namespace codec

std::string FieldCodec<Color>::Read(const nlohmann::json& j, Color& c, ReadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      try {
        unsigned long v = std::stoul(s.substr(1), nullptr, 16);
        // Without alpha digits the colour is made opaque: "#ff8000" is read as 0xff8000, becomes
        // 0xff8000ff, and gives about (1, 0.5, 0, 1).
        if (s.size() == 7) v = (v << 8) | 0xff;
        c = Color(((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
                  (v & 0xff) / 255.0f);
        return "";
      } catch (...) {
      }
    }
    return "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"";
  }
  // Read into f first, so c changes only when the whole array is good.
  float f[4] = {1, 1, 1, 1};
  if (j.is_array() && j.size() == 3 && codec::ReadFloats(j, f, 3)) c = Color(f[0], f[1], f[2], 1);
  else if (j.is_array() && j.size() == 4 && codec::ReadFloats(j, f, 4)) c = Color(f[0], f[1], f[2], f[3]);
  else return codec::Expected("a colour [r, g, b(, a)] or \"#rrggbb\"", j);
  return "";
}

std::string FieldCodec<AssetReference>::Read(const nlohmann::json& j, AssetReference& v, ReadContext&) {
  if (j.is_null()) {
    v = AssetReference();
    return "";
  }
  if (!j.is_string()) return codec::Expected("an asset path", j);
  v = AssetReference(j.get<std::string>());
  return "";
}

// ------------------------------------------------------------------ events

namespace {
// Bound calls nested this deep are a loop in content (a button whose click
// clicks itself, two sliders that set each other): the chain is cut there.
constexpr int kMaxBindingDepth = 32;
// How many bound calls are running inside one another on this thread, kept by BindingDepth.
thread_local int g_bindingDepth = 0;
thread_local bool g_bindingCut = false;  // unwinding a cut loop: no more calls until the outermost returns
// Counts one call for as long as it is in scope. The destructor also runs when the method throws,
// so the count comes back down. The cut flag is cleared with the outermost call, and the next
// event starts afresh.
struct BindingDepth {
  BindingDepth() { ++g_bindingDepth; }
  ~BindingDepth() {
    if (--g_bindingDepth == 0) g_bindingCut = false;
  }
};
}  // namespace

// A value passed in replaces the binding's own argument. Returns true once a method was called,
// and false when the target is gone, the loop is cut or no method is found.
bool InvokeBinding(const EventBinding& b, const Arg* value) {
  GameObject* t = b.target.get();
  if (!t) return false;
  if (g_bindingCut) return false;
  // With 32 calls running, the next one is refused. From then on g_bindingCut refuses the rest too
  // while the chain unwinds; otherwise each level could start its remaining bindings and run into
  // the limit again and again.
  if (g_bindingDepth >= kMaxBindingDepth) {
    g_bindingCut = true;
    log::Error("event: '", b.method, "' on '", t->name, "' calls itself through its own events; the loop is cut after ",
               kMaxBindingDepth, " calls");
    return false;
  }
  BindingDepth depth;
  // The receiver found at load, while it still sits on the target.
  if (Component* r = b.resolved ? b.receiver.get() : nullptr; r && r->gameObject() == t) {
    b.resolved->invoke(r, value ? *value : b.arg);
    return true;
  }
  // Used when there is no stored receiver, or it is gone or now sits on another object. It returns
  // straight after the call, so a method that adds or removes components does not disturb the
  // loop.
  for (size_t i = 0; i < t->components().size(); ++i) {
    Component* c = t->components()[i].get();
    if (!b.component.empty() && c->Type().name != b.component) continue;
    if (const MethodInfo* m = c->Type().FindMethod(b.method)) {
      m->invoke(c, value ? *value : b.arg);
      return true;
    }
  }
  log::Error("event: no method '", b.method, "' on '", t->name, "'");
  return false;
}

}  // namespace sky
