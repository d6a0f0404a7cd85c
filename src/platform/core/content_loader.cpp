/*
 * Turns JSON text into suspended game objects, then wakes them. ReadFile checks the path and size
 * and hands the text to ParseText; Build runs each entry through BuildObject, which expands
 * templates, creates the object, adds its components and recurses into the children. A reference
 * may name an object that does not exist yet, so ReadComponent leaves references in
 * BuildCtx::pending and Build resolves them after the last root. Problems go into an error list
 * while building carries on. The caller runs Activate on the returned roots, as LoadSceneNow does.
 */
#include "platform/core/content_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object_internal.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace sky {

using nlohmann::json;

namespace {
// Content is hand-written data of a few kilobytes; anything near these limits
// is a broken or hostile file, refused with a message before it can exhaust
// memory or the stack (the JSON tree is copied and freed recursively).
constexpr std::uintmax_t kMaxContentBytes = 32u << 20;
constexpr int kMaxJsonDepth = 256;
struct TooDeep {};
}  // namespace

bool ContentLoader::ReadFile(const std::string& file, json& out, std::string& error) {
  if (std::string wrong = Assets::CheckContentFile(file); !wrong.empty()) {
    error = file + ": " + wrong;
    return false;
  }
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  // A failed size query does not end the read: a missing file is reported by the open below, and
  // ParseText checks the size again on the text itself.
  if (!ec && size > kMaxContentBytes) {
    error = file + ": " + std::to_string(size) + " bytes is too big for a content file (at most " +
            std::to_string(kMaxContentBytes) + ")";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file + ": cannot open file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    error = file + ": cannot read file";
    return false;
  }
  return ParseText(ss.str(), file, out, error);
}

bool ContentLoader::ParseText(const std::string& text, const std::string& file, json& out, std::string& error) {
  if (text.size() > kMaxContentBytes) {
    error = file + ": too big for a content file";
    return false;
  }
  auto lineOf = [&](size_t byte) {
    return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(std::min(byte, text.size())), '\n'));
  };
  try {
    json::parser_callback_t limit = [](int depth, json::parse_event_t, json&) {
      if (depth > kMaxJsonDepth) throw TooDeep{};
      return true;
    };
    out = json::parse(text, limit, true, /*ignore_comments=*/true);
  } catch (const TooDeep&) {
    out = json();
    error = file + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  } catch (const json::parse_error& e) {
    // Turn the byte offset into a line number for the designer.
    error = file + ":" + std::to_string(lineOf(e.byte)) + ": not valid JSON (" + e.what() + ")";
    return false;
  } catch (const json::exception& e) {
    // A number too big for a double (1e999) and the like.
    error = file + ": not usable JSON (" + e.what() + ")";
    return false;
  }
  // LoadSceneNow looks up "objects" by key in the result, so valid JSON with an array or a number
  // on top is refused too.
  if (!out.is_object()) {
    error = file + ": the top level must be an object";
    return false;
  }
  return true;
}

namespace {

struct PendingComponent {
  GameObject* owner;
  std::string where;  // "file: path: Type.field" prefix without field
  ReadContext ctx;
  GameObject* instanceRoot;  // paths start here inside a template instance
  std::string instanceAlias;  // the template's own name for that root
};

// State shared by the recursion of one Build call. `depth`, `templates` and the instance fields
// follow the nesting, and BuildObject restores them before it returns; `pending` and `objects`
// only grow, over all the entries.
struct BuildCtx {
  std::string file;
  std::vector<std::string>* errors;
  GameObject* instanceRoot = nullptr;
  std::string instanceAlias;
  std::vector<std::unique_ptr<PendingComponent>> pending;
  std::vector<GameObject*> built;  // every object, to unsuspend
  int depth = 0;
  std::vector<std::string> templates;  // the templates being expanded, outermost first
  size_t objects = 0;
  bool tooMany = false;
  void Error(const std::string& path, const std::string& msg) const {
    errors->push_back(file + ": " + (path.empty() ? "" : path + ": ") + msg);
  }
};

// Depth first, an object before its children, so among objects with the same name the first in
// child order wins.
GameObject* FindByName(GameObject* g, const std::string& name) {
  if (g->name == name) return g;
  for (auto& c : g->children())
    if (GameObject* f = FindByName(c.get(), name)) return f;
  return nullptr;
}

// `alias` is another name for the single root (a renamed template instance).
GameObject* ResolvePath(const std::string& path, GameObject* from, const std::vector<GameObject*>& roots,
                        const std::string& alias = "") {
  if (path == ".") return from;
  if (path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) {
    GameObject* cur = from;
    std::string rest = path;
    // Takes one step off the front per turn: "../../Door/Handle" climbs two parents and leaves
    // "Door/Handle" for Find. Climbing above a root makes `cur` null, and it stays null through
    // the remaining steps.
    while (true) {
      if (rest.rfind("./", 0) == 0) rest = rest.substr(2);
      else if (rest.rfind("../", 0) == 0) {
        cur = cur ? cur->parent() : nullptr;
        rest = rest.substr(3);
      } else if (rest == "..") {
        return cur ? cur->parent() : nullptr;
      } else break;
    }
    if (!cur) return nullptr;
    if (rest.empty()) return cur;
    Transform* t = cur->transform()->Find(rest);
    return t ? t->gameObject() : nullptr;
  }
  std::string p = path[0] == '/' ? path.substr(1) : path;
  // "/Car/Body/Lamp" gives the head "Car" and leaves "Body/Lamp" for Find. Without a slash, find
  // returns npos and the head is the whole path.
  std::string head = p.substr(0, p.find('/'));
  for (GameObject* r : roots) {
    // When an entry renames the template root "Lamp" to "Lamp2", paths written in the template
    // still begin with "Lamp"; the alias lets them match.
    if (r->name != head && (alias.empty() || head != alias)) continue;
    if (head.size() == p.size()) return r;
    // A miss does not end the search, since a later root may have the same name.
    if (Transform* t = r->transform()->Find(p.substr(head.size() + 1))) return t->gameObject();
  }
  if (p.find('/') == std::string::npos)  // a bare name: the first object so named
    for (GameObject* r : roots)
      if (GameObject* f = FindByName(r, p)) return f;
  return nullptr;
}

const std::set<std::string>& ObjectKeys() {
  static const std::set<std::string> k = {"name", "tag", "layer", "active", "position", "rotation",
                                          "scale", "components", "children", "template", "comment"};
  return k;
}

GameObject* BuildObject(const json& jIn, Transform* parent, Scene* scene, BuildCtx& ctx,
                        const std::string& parentPath);

// No file, however it was written, builds more objects than this: templates
// that include each other twice over would otherwise grow without bound.
constexpr size_t kMaxObjectsPerBuild = 100000;
// A car has seven; thousands on one object only come from a broken or hostile
// file, and cost the physics world and the component lists far more than
// their share (colliders stacked in one place slow every insertion).
constexpr size_t kMaxComponentsPerObject = 64;

// An object's "name", or `def` when it has none or it is not a string.
std::string NameOf(const json& j, const std::string& def) {
  auto it = j.find("name");
  return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

void ReadTransform(const json& j, GameObject* g, BuildCtx& ctx, const std::string& path) {
  ReadContext dummy;
  if (j.contains("position")) {
    Vec3 p;
    std::string e = FieldCodec<Vec3>::Read(j["position"], p, dummy);
    if (e.empty()) g->transform()->SetLocalPosition(p);
    else ctx.Error(path, "position: " + e);
  }
  if (j.contains("rotation")) {
    Quat q;
    std::string e = FieldCodec<Quat>::Read(j["rotation"], q, dummy);
    if (e.empty()) g->transform()->SetLocalRotation(q);
    else ctx.Error(path, "rotation: " + e);
  }
  if (j.contains("scale")) {
    Vec3 s;
    std::string e;
    // One number stands for a Vec3 made from it. It goes through ReadFloats as an array of one, so
    // that a value refused there is reported as out of range.
    if (j["scale"].is_number()) {
      float f = 0;
      if (codec::ReadFloats(json::array({j["scale"]}), &f, 1)) s = Vec3(f);
      else e = "out of range";
    }
    else e = FieldCodec<Vec3>::Read(j["scale"], s, dummy);
    if (e.empty()) g->transform()->SetLocalScale(s);
    else ctx.Error(path, "scale: " + e);
  }
}

// The component is added before its fields are read, so a bad field costs that field alone: the
// component stays, with its other fields set, and is queued for Build's second pass.
void ReadComponent(const json& cj, GameObject* g, BuildCtx& ctx, const std::string& path) {
  if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
    ctx.Error(path, "a component needs a \"type\"");
    return;
  }
  std::string type = cj["type"].get<std::string>();
  const TypeInfo* info = TypeInfo::Find(type);
  if (!info) {
    ctx.Error(path, "unknown component type '" + type + "'");
    return;
  }
  Component* c = g->AddComponent(*info);
  if (!c) {
    ctx.Error(path, "component type '" + type + "' cannot be created");
    return;
  }
  auto pc = std::make_unique<PendingComponent>();
  pc->owner = g;
  pc->where = path + ": " + type;
  // Copied now, because BuildObject restores the instance scope when it leaves the template,
  // before Build gets to the references.
  pc->instanceRoot = ctx.instanceRoot;
  pc->instanceAlias = ctx.instanceAlias;
  for (auto it = cj.begin(); it != cj.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || key == "comment") continue;
    if (key == "enabled") {
      if (it->is_boolean()) c->SetEnabled(it->get<bool>());
      else ctx.Error(path, type + ".enabled: " + codec::Expected("a boolean", *it));
      continue;
    }
    const FieldInfo* f = info->FindField(key);
    if (!f) {
      ctx.Error(path, type + "." + key + ": unknown field");
      continue;
    }
    // Caught here, a throwing reader loses one field; caught only in Build, it would cut short the
    // whole root entry.
    try {
      std::string err = f->read(c, *it, pc->ctx);
      if (!err.empty()) ctx.Error(path, type + "." + key + ": " + err);
    } catch (const std::exception& e) {
      ctx.Error(path, type + "." + key + ": " + e.what());
    }
  }
  ctx.pending.push_back(std::move(pc));
}

// Returns null for a refused entry, otherwise the object, even when parts of it were reported.
// Each early return must first undo what this call did to ctx, meaning the depth increment and the
// templates pushed so far; otherwise later siblings would hit the depth limit early or be told
// that a template includes itself.
GameObject* BuildObject(const json& jIn, Transform* parent, Scene* scene, BuildCtx& ctx,
                        const std::string& parentPath) {
  if (!jIn.is_object()) {
    ctx.Error(parentPath, "an object entry must be a JSON object, not " + codec::TypeName(jIn));
    return nullptr;
  }
  if (++ctx.depth > 64) {
    --ctx.depth;
    ctx.Error(parentPath, "objects nest deeper than 64 levels (a template that includes itself?)");
    return nullptr;
  }
  if (ctx.objects >= kMaxObjectsPerBuild) {
    if (!ctx.tooMany)
      ctx.Error(parentPath, "more than " + std::to_string(kMaxObjectsPerBuild) +
                                " objects (templates that include each other?); the rest is skipped");
    ctx.tooMany = true;
    --ctx.depth;
    return nullptr;
  }
  json j = jIn;
  // A template instance: the template's object with this entry's keys on top.
  bool isInstance = false;
  std::string templateName;
  // How many names this call added to ctx.templates, to be dropped again on the way out. They stay
  // there while the children are built, so a template that contains itself further down is found
  // too.
  size_t pushedTemplates = 0;
  // A template's own root may be an instance of another template (a variant
  // of a prop): expanded in turn, so nothing of it is silently dropped.
  while (j.contains("template")) {
    std::string name = NameOf(j, "");
    if (!j["template"].is_string()) {
      ctx.Error(parentPath + "/" + name, "template: " + codec::Expected("a resource path", j["template"]));
      ctx.templates.resize(ctx.templates.size() - pushedTemplates);
      --ctx.depth;
      return nullptr;
    }
    std::string tname = j["template"].get<std::string>();
    if (std::find(ctx.templates.begin(), ctx.templates.end(), tname) != ctx.templates.end()) {
      ctx.Error(parentPath + "/" + name, "template: '" + tname + "' includes itself");
      ctx.templates.resize(ctx.templates.size() - pushedTemplates);
      --ctx.depth;
      return nullptr;
    }
    auto t = Resources::Load(tname);
    if (!t) {
      ctx.Error(parentPath + "/" + name, "template: no template at 'resources/" + tname + "'");
      ctx.templates.resize(ctx.templates.size() - pushedTemplates);
      --ctx.depth;
      return nullptr;
    }
    json merged = *t->root;
    templateName = NameOf(merged, "");
    for (auto it = j.begin(); it != j.end(); ++it) {
      // This entry's template key is used up. One that came from the template itself stays in
      // `merged` and sends the loop round again.
      if (it.key() == "template") continue;
      // Lists append and other keys replace: a template with two components, under an entry with
      // one more and its own position, gives three components at the entry's position. If either
      // value is not an array, the entry's replaces the template's.
      bool list = it.key() == "components" || it.key() == "children";
      if (list && merged.contains(it.key()) && merged[it.key()].is_array() && it->is_array()) {
        for (auto& e : *it) merged[it.key()].push_back(e);
      } else {
        merged[it.key()] = *it;
      }
    }
    j = std::move(merged);
    isInstance = true;
    ctx.templates.push_back(tname);
    ++pushedTemplates;
  }

  if (j.contains("name") && !j["name"].is_string())
    ctx.Error(parentPath.empty() ? "GameObject" : parentPath + "/GameObject",
              "name: " + codec::Expected("a string", j["name"]));
  std::string name = NameOf(j, "GameObject");
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!ObjectKeys().count(it.key())) ctx.Error(path, "unknown key '" + it.key() + "'");

  ++ctx.objects;
  auto* g = new GameObject(name);
  if (j.contains("tag")) {
    if (j["tag"].is_string()) g->tag = j["tag"].get<std::string>();
    else ctx.Error(path, "tag: " + codec::Expected("a string", j["tag"]));
  }
  if (j.contains("layer")) {
    // The range is tested on 64 bits, before the cast: 4294967296 would turn into layer 0 as an
    // int.
    if (j["layer"].is_number_integer() && j["layer"].get<int64_t>() >= 0 && j["layer"].get<int64_t>() < 32)
      g->layer = static_cast<int>(j["layer"].get<int64_t>());
    else ctx.Error(path, "layer: expected an integer from 0 to 31");
  }
  bool active = true;
  if (j.contains("active")) {
    if (j["active"].is_boolean()) active = j["active"].get<bool>();
    else ctx.Error(path, "active: " + codec::Expected("a boolean", j["active"]));
  }
  // Attached suspended, so that no callback runs while the components still lack fields and
  // references; Activate lifts this.
  GameObject::Internal::AttachSuspended(g, parent, scene, active);
  ctx.built.push_back(g);
  ReadTransform(j, g, ctx, path);

  // Paths inside a template instance start at the instance root.
  GameObject* savedInstance = ctx.instanceRoot;
  std::string savedAlias = ctx.instanceAlias;
  // Components below g, including those the entry added to the template's, now resolve their paths
  // from g. A nested instance sets its own scope and puts this one back.
  if (isInstance) {
    ctx.instanceRoot = g;
    ctx.instanceAlias = templateName;
  }
  if (j.contains("components")) {
    if (!j["components"].is_array()) ctx.Error(path, "components: " + codec::Expected("an array", j["components"]));
    else
      for (size_t i = 0; i < j["components"].size(); ++i) {
        if (i == kMaxComponentsPerObject) {
          ctx.Error(path, "components: more than " + std::to_string(kMaxComponentsPerObject) +
                              " on one object; the rest are skipped");
          break;
        }
        ReadComponent(j["components"][i], g, ctx, path);
      }
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) ctx.Error(path, "children: " + codec::Expected("an array", j["children"]));
    else
      for (auto& ch : j["children"]) BuildObject(ch, g->transform(), scene, ctx, path);
  }
  ctx.instanceRoot = savedInstance;
  ctx.instanceAlias = savedAlias;
  ctx.templates.resize(ctx.templates.size() - pushedTemplates);
  --ctx.depth;
  return g;
}

}  // namespace

std::vector<GameObject*> ContentLoader::Build(const json& objects, const std::string& file, Scene* scene,
                                              Transform* parent, std::vector<std::string>& errors) {
  BuildCtx ctx;
  ctx.file = file;
  ctx.errors = &errors;
  std::vector<GameObject*> roots;
  if (!objects.is_array()) {
    ctx.Error("", "\"objects\" must be an array");
    return roots;
  }
  // Roots first, so that absolute paths can name any root of the file.
  for (auto& o : objects) {
    // Every field is checked where it is read; this only catches what slips
    // through, so that no entry, however written, stops the rest of the file.
    try {
      if (GameObject* g = BuildObject(o, parent, scene, ctx, "")) roots.push_back(g);
    } catch (const std::exception& e) {
      // The exception passed over BuildObject's clean-up, so the nesting state is reset here;
      // otherwise the next root would start with the depth and instance scope of the failed one.
      // Components already queued are still resolved below.
      ctx.Error(NameOf(o.is_object() ? o : json::object(), "GameObject"), e.what());
      ctx.depth = 0;
      ctx.templates.clear();
      ctx.instanceRoot = nullptr;
      ctx.instanceAlias.clear();
    }
  }
  for (auto& pc : ctx.pending) {
    std::vector<GameObject*> instance{pc->instanceRoot};
    // Inside an instance only its own root is searched, so two instances of one template each find
    // their own parts. A path with "../" starts at the owner and can still climb out.
    const std::vector<GameObject*>& from = pc->instanceRoot ? instance : roots;
    for (auto& ref : pc->ctx.refs) {
      GameObject* target = ResolvePath(ref.path, pc->owner, from, pc->instanceAlias);
      if (!target) {
        errors.push_back(file + ": " + pc->where + ": dangling reference '" + ref.path + "'");
        continue;
      }
      std::string err = ref.fix(target);
      if (!err.empty()) errors.push_back(file + ": " + pc->where + ": reference '" + ref.path + "': " + err);
    }
  }
  // A second loop, so that each check runs after the references of all components have been
  // through `fix`.
  for (auto& pc : ctx.pending)
    for (auto& check : pc->ctx.checks) {
      std::string err = check();
      if (!err.empty()) errors.push_back(file + ": " + pc->where + ": " + err);
    }
  return roots;
}

}  // namespace sky

namespace sky {
void ContentLoader::Activate(const std::vector<GameObject*>& roots) {
  // All roots are unsuspended before the first Propagate, so what it sets off in one root does not
  // meet another of these roots still suspended.
  for (GameObject* r : roots) GameObject::Internal::Unsuspend(r);
  for (GameObject* r : roots) GameObject::Internal::Propagate(r);
}
}  // namespace sky
