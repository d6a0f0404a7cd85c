/*
 * Resolves shaders and materials by name or from JSON and stores their properties. Property names
 * are interned into integer ids, which key the maps of each material and the global textures. A
 * material file passes through LoadMaterialFile to FromJson, which finds the shader first and then
 * sorts each value into a number, colour or texture. Unknown shaders end in a copy of the error
 * material, so callers still get something to draw. The tables and shared defaults are function
 * statics, created on first use.
 */
#include "platform/render/material.h"

#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "platform/core/content_loader.h"
#include "platform/core/log.h"

namespace sky {
namespace {

// An id is an index into names. Slot 0 holds an empty name, so real ids start at 1, and the
// constructor's order gives _Color 1 through _EmissionColor 5, matching the constants in Material.
// Entries are never removed, so an id stays valid for the whole run.
struct PropertyTable {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names{""};
  PropertyTable() {
    // Same order as Material::kColor ... kEmissionColor.
    for (const char* n : {"_Color", "_MainTex", "_TintColor", "_RimColor", "_EmissionColor"}) Intern(n);
  }
  int Intern(const std::string& n) {
    auto it = ids.find(n);
    if (it != ids.end()) return it->second;
    int id = static_cast<int>(names.size());
    names.push_back(n);
    ids.emplace(n, id);
    return id;
  }
};
PropertyTable& Props() {
  static PropertyTable t;
  return t;
}

// values is a material without a shader, used only as a bag of properties; textures have their own
// map beside it.
struct Globals {
  std::map<int, Material::TextureSlot> textures;
  std::unique_ptr<Material> values = std::make_unique<Material>();  // floats, colours, matrices
};
Globals& G() {
  static Globals* g = new Globals;
  return *g;
}

const char* kBuiltIn[] = {"Standard", "Unlit", "Particles", "Sprites", "Skybox/Gradient",
                          "Hidden/Copy", "Hidden/Grayscale", "Hidden/Tint"};

// One bad pass rejects the whole file: error names the pass and the result is null.
std::shared_ptr<Asset> LoadShaderFile(const std::string& file, std::string& error) {
  nlohmann::json doc;
  if (!ContentLoader::ReadFile(file, doc, error)) return nullptr;
  if (!doc.is_object() || !doc.contains("passes") || !doc["passes"].is_array() || doc["passes"].empty()) {
    error = file + ": a shader needs a non-empty \"passes\" array";
    return nullptr;
  }
  auto s = std::make_shared<Shader>();
  s->name = std::filesystem::path(file).stem().string();
  for (size_t i = 0; i < doc["passes"].size(); ++i) {
    const auto& p = doc["passes"][i];
    Shader::Pass pass;
    if (p.contains("name") && p["name"].is_string()) pass.name = p["name"].get<std::string>();
    // A pass that is not a JSON object contains no "fragment" either, so it ends in the error
    // branch below.
    const auto* f = p.contains("fragment") ? &p["fragment"] : nullptr;
    if (f && f->is_string()) pass.fragment = f->get<std::string>();
    else if (f && f->is_array())
      for (const auto& line : *f) pass.fragment += (line.is_string() ? line.get<std::string>() : "") + "\n";
    else {
      error = file + ": passes[" + std::to_string(i) + "]: \"fragment\" must be a string or an array of lines";
      return nullptr;
    }
    s->passes.push_back(std::move(pass));
  }
  return s;
}

// Bad properties are logged but still yield a material; only a file that cannot be read gives
// null.
std::shared_ptr<Asset> LoadMaterialFile(const std::string& file, std::string& error) {
  nlohmann::json doc;
  if (!ContentLoader::ReadFile(file, doc, error)) return nullptr;
  std::vector<std::string> errors;
  auto m = Material::FromJson(doc, file, errors);
  for (auto& e : errors) log::Error(e);
  return m;
}

// The global object registers both loaders during static initialisation, so no startup code has to
// call them.
struct LoaderInit {
  LoaderInit() {
    Assets::RegisterLoader<Shader>(LoadShaderFile);
    Assets::RegisterLoader<Material>(LoadMaterialFile);
  }
} g_loaders;

// Leaves c untouched when it returns false. FromJson relies on that result to go on and try a
// string as a texture path.
bool ReadColor(const nlohmann::json& v, Color& c) {
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) return false;
      f[i] = v[i].get<float>();
    }
    c = Color(f[0], f[1], f[2], f[3]);
    return true;
  }
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Checked before the conversion because stoul would stop quietly at a stray character, or
    // throw if there were no digits at all.
    if (s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    unsigned long x = std::stoul(s.substr(1), nullptr, 16);
    // Six digits get an opaque alpha appended: "#ff8000" becomes 0xff8000ff, which unpacks to 1,
    // 128/255 (about 0.5), 0 and 1.
    if (s.size() == 7) x = (x << 8) | 0xff;
    c = Color(((x >> 24) & 255) / 255.0f, ((x >> 16) & 255) / 255.0f, ((x >> 8) & 255) / 255.0f, (x & 255) / 255.0f);
    return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------------- Shader

int Shader::PropertyToID(const std::string& name) { return Props().Intern(name); }
const std::string& Shader::PropertyName(int id) {
  static const std::string none;
  auto& n = Props().names;
  return id > 0 && id < static_cast<int>(n.size()) ? n[static_cast<size_t>(id)] : none;
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  // Kept for the whole run (never destroyed at exit, like the other shared defaults).
  static auto& builtIns = *new std::map<std::string, std::shared_ptr<Shader>>;
  auto it = builtIns.find(name);
  if (it != builtIns.end()) return it->second;
  for (const char* b : kBuiltIn)
    if (name == b) {
      auto s = std::make_shared<Shader>();
      s->name = name;
      // True for scene shaders such as "Unlit", false for the "Hidden/" ones, which carry their
      // fragment source in the pass below.
      s->builtIn = name.rfind("Hidden/", 0) != 0;
      // Scene shaders' sources live in the renderer; the post-effect ones are here.
      std::string frag;
      if (name == "Hidden/Copy") frag = "void main() { fragColor = texture(_MainTex, uv); }\n";
      if (name == "Hidden/Grayscale")
        frag = "void main() {\n  vec4 c = texture(_MainTex, uv);\n"
               "  fragColor = vec4(vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114))), c.a);\n}\n";
      if (name == "Hidden/Tint")
        frag = "uniform vec4 _Color;\nuniform float _Amount;\nuniform float _Grayscale;\n"
               "void main() {\n  vec4 c = texture(_MainTex, uv);\n"
               "  vec3 g = mix(c.rgb, vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114))), _Grayscale);\n"
               "  fragColor = vec4(mix(g, g * _Color.rgb, _Amount), c.a);\n}\n";
      // Scene shaders get a pass with an empty fragment, so each built-in reports a pass count of
      // one.
      s->passes.push_back({"Main", frag});
      builtIns[name] = s;
      return s;
    }
  // Both "blur" and "shaders/blur" lead to the path "shaders/blur".
  std::string path = name.rfind("shaders/", 0) == 0 ? name : "shaders/" + name;
  return Assets::Load<Shader>(path);
}

void Shader::SetGlobalTexture(int id, Texture* t) {
  auto& slot = G().textures[id];
  // The owning pointer must be cleared, because TextureSlot::get() prefers it and would hide the
  // new weak one.
  slot.owned.reset();
  slot.weak = t;
}
void Shader::SetGlobalTexture(int id, std::shared_ptr<Texture> t) {
  auto& slot = G().textures[id];
  slot.owned = std::move(t);
  slot.weak.reset();
}
void Shader::SetGlobalFloat(const std::string& n, float v) { G().values->SetFloat(n, v); }
void Shader::SetGlobalColor(const std::string& n, Color c) { G().values->SetColor(n, c); }
void Shader::SetGlobalMatrix(const std::string& n, const Mat4& m) { G().values->SetMatrix(n, m); }
Texture* Shader::GetGlobalTexture(int id) {
  auto it = G().textures.find(id);
  return it == G().textures.end() ? nullptr : it->second.get();
}
// Replaces the values object, so a reference taken earlier from GlobalShaderValues() must not be
// used after this.
void Shader::ClearGlobals() {
  G().textures.clear();
  G().values = std::make_unique<Material>();
}

// Used by the renderer: the globals' floats, colours and matrices.
const Material& GlobalShaderValues() { return *G().values; }

// ----------------------------------------------------------------- Material

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(shader_);
  m->name = name.empty() ? std::string("(Instance)") : name + " (Instance)";
  m->renderQueue = renderQueue;
  m->colors_ = colors_;
  m->floats_ = floats_;
  m->vectors_ = vectors_;
  m->matrices_ = matrices_;
  // Copies the slots, not the images: both materials share the textures, but each has its own
  // offset and scale.
  m->textures_ = textures_;
  m->SetPath(path());
  return m;
}

std::shared_ptr<Material> Material::Create(const std::string& shaderName) {
  auto s = Shader::Find(shaderName);
  if (!s) {
    log::Error("material: unknown shader \"", shaderName, "\"; using the error material");
    // A clone, so that a caller setting colours on the result does not change the shared error
    // material.
    return errorMaterial()->Clone();
  }
  auto m = std::make_shared<Material>(s);
  m->name = shaderName;
  return m;
}

const std::string& Material::shaderName() const {
  static const std::string none = "Standard";
  return shader_ ? shader_->name : none;
}

Color Material::GetColor(int id) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? Color::White() : it->second;
}
float Material::GetFloat(int id, float fallback) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? fallback : it->second;
}
Vec4 Material::GetVector(const std::string& n) const {
  auto it = vectors_.find(Shader::PropertyToID(n));
  return it == vectors_.end() ? Vec4(0) : it->second;
}
Mat4 Material::GetMatrix(const std::string& n) const {
  auto it = matrices_.find(Shader::PropertyToID(n));
  // An unset matrix reads as the identity, while an unset vector above reads as all zeros.
  return it == matrices_.end() ? Mat4(1.0f) : it->second;
}

// Replaces only the texture part of the slot; an offset or scale set earlier stays.
void Material::SetTexture(int id, std::shared_ptr<Texture> t) {
  auto& slot = textures_[id];
  slot.owned = std::move(t);
  slot.weak.reset();
}
void Material::SetTexture(int id, Texture* t) {
  auto& slot = textures_[id];
  slot.owned.reset();
  slot.weak = t;
}
Texture* Material::GetTexture(int id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : it->second.get();
}
const Material::TextureSlot* Material::FindTexture(int id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : &it->second;
}

// Creates the slot if needed, so an offset may be set before its texture. FindTexture then returns
// a slot whose get() is null.
void Material::SetTextureOffset(const std::string& n, Vec2 o) { textures_[Shader::PropertyToID(n)].offset = o; }
void Material::SetTextureScale(const std::string& n, Vec2 s) { textures_[Shader::PropertyToID(n)].scale = s; }
Vec2 Material::GetTextureOffset(const std::string& n) const {
  auto* s = FindTexture(Shader::PropertyToID(n));
  return s ? s->offset : Vec2(0);
}
Vec2 Material::GetTextureScale(const std::string& n) const {
  auto* s = FindTexture(Shader::PropertyToID(n));
  return s ? s->scale : Vec2(1);
}

// Always returns a material. Problems are appended to errors and the offending key is skipped or
// given a fallback, so one mistake does not lose the rest of the file.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& file,
                                             std::vector<std::string>& errors) {
  if (!j.is_object()) {
    errors.push_back(file + ": a material is a JSON object; using the error material");
    return errorMaterial()->Clone();
  }
  std::string shaderName = "Standard";
  if (j.contains("shader")) {
    if (j["shader"].is_string()) shaderName = j["shader"].get<std::string>();
    else errors.push_back(file + ": \"shader\" must be a name; using Standard");
  }
  auto shader = Shader::Find(shaderName);
  std::shared_ptr<Material> m;
  if (!shader) {
    // Its properties mean nothing without the shader: show the loud default as is.
    errors.push_back(file + ": unknown shader \"" + shaderName + "\"; showing the error material");
    m = errorMaterial()->Clone();
    m->name = std::filesystem::path(file).stem().string();
    return m;
  } else {
    m = std::make_shared<Material>(shader);
  }
  m->name = std::filesystem::path(file).stem().string();
  for (auto& [key, v] : j.items()) {
    if (key == "shader") continue;
    if (key == "renderQueue") {
      std::string q = v.is_string() ? v.get<std::string>() : "";
      if (q == "Opaque") m->renderQueue = RenderQueue::Opaque;
      else if (q == "Transparent") m->renderQueue = RenderQueue::Transparent;
      else if (q == "Additive") m->renderQueue = RenderQueue::Additive;
      else errors.push_back(file + ": renderQueue: expected Opaque, Transparent or Additive");
      continue;
    }
    if (key.empty() || key[0] != '_') {
      errors.push_back(file + ": \"" + key + "\": unknown key (properties start with '_')");
      continue;
    }
    int id = Shader::PropertyToID(key);
    Color c;
    // The order matters: a string is tried as a colour before it is taken as a texture path, so a
    // malformed colour such as "#12" is looked up as a texture.
    if (v.is_number()) {
      m->SetFloat(id, v.get<float>());
    } else if (ReadColor(v, c)) {
      m->SetColor(id, c);
    } else if (v.is_string() || v.is_object()) {
      std::string texPath;
      Vec2 offset(0), scale(1);
      bool ok = true;
      if (v.is_string()) {
        texPath = v.get<std::string>();
      } else {
        ok = v.contains("texture") && v["texture"].is_string();
        if (ok) texPath = v["texture"].get<std::string>();
        // The pointers let one loop fill both values. A missing or malformed entry keeps its
        // default of (0, 0) or (1, 1), and the texture is still loaded.
        for (auto [name, out] : {std::pair{"offset", &offset}, std::pair{"scale", &scale}}) {
          if (!v.contains(name)) continue;
          const auto& a = v[name];
          if (a.is_array() && a.size() == 2 && a[0].is_number() && a[1].is_number()) *out = Vec2(a[0].get<float>(), a[1].get<float>());
          else errors.push_back(file + ": " + key + "." + name + ": expected [x, y]");
        }
      }
      if (!ok) {
        errors.push_back(file + ": " + key + ": a texture is a path or {\"texture\": path, \"offset\", \"scale\"}");
        continue;
      }
      auto tex = Assets::Load<Texture>(texPath);
      if (!tex) {
        errors.push_back(file + ": " + key + ": texture \"" + texPath + "\" did not load; showing magenta");
        m->SetTexture(id, Texture::errorTexture());
      } else {
        m->SetTexture(id, tex);
      }
      m->SetTextureOffset(key, offset);
      m->SetTextureScale(key, scale);
    } else {
      errors.push_back(file + ": " + key + ": expected a number, a colour or a texture");
    }
  }
  return m;
}

// Returns the one shared instance, so clone it before changing anything. It calls Shader::Find
// directly because Create falls back to this very function.
std::shared_ptr<Material> Material::errorMaterial() {
  static auto& m = *new std::shared_ptr<Material>([] {
    auto e = std::make_shared<Material>(Shader::Find("Unlit"));
    e->name = "Error";
    e->SetColor(kColor, Color(1, 0, 1, 1));
    return e;
  }());
  return m;
}

// Also shared by its callers: a change made through this pointer shows wherever the default is
// used. Its colour is 0.8 in each channel, fully opaque.
std::shared_ptr<Material> Material::defaultMaterial() {
  static auto& m = *new std::shared_ptr<Material>([] {
    auto d = std::make_shared<Material>(Shader::Find("Standard"));
    d->name = "Default";
    d->SetColor(kColor, Color(0.8f, 0.8f, 0.8f, 1));
    return d;
  }());
  return m;
}

}  // namespace sky
