// Materials and shaders.
//
// A material names a shader and holds its properties by name: colours
// ("_Color", "_TintColor", "_RimColor", "_EmissionColor"), floats, vectors,
// matrices and textures ("_MainTex") with a per-texture offset and scale.
// Shaders read the properties they know and ignore the rest, so one colour
// script can set "_TintColor", "_Color" and "_RimColor" on any material.
//
// Material files (content/materials/*.json):
//   {"shader": "Standard",
//    "_Color": [1, 0.2, 0.1, 1],                   colours: 3 or 4 numbers or "#rrggbb"
//    "_Glossiness": 0.4,                           floats
//    "_MainTex": "textures/arrow.png",             textures: a path ...
//    "_DetailTex": {"texture": "textures/d.png", "offset": [0, 0], "scale": [4, 4]},
//    "renderQueue": "Transparent"}                 Opaque (default), Transparent or Additive
//
// Built-in shaders: "Standard" (lit: _Color, _MainTex, _EmissionColor,
// _RimColor, _RimPower, _Glossiness; _GlowMask; _NearFade, metres, in the
// transparent queues: gone nearer the camera than that, whole at twice it), "Unlit" (_Color, _MainTex),
// "Particles" (_TintColor, _MainTex), "Sprites" (_Color, _MainTex),
// "Skybox/Gradient" (_SkyTopColor, _SkyHorizonColor, _GroundColor, _SunColor,
// _SunSize, _HorizonSharpness, _Exposure) and the post-effect shaders
// "Hidden/Copy", "Hidden/Grayscale", "Hidden/Tint". Other names are shader
// files under content/shaders/ (see Shader).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/math/math.h"
#include "platform/render/texture.h"

namespace sky {

// A full-screen shader with one or more passes, for post effects. Files
// (content/shaders/*.json):
//   {"passes": [{"name": "Blur", "fragment": ["uniform float _Distance;",
//                                              "void main() { fragColor = texture(_MainTex, uv); }"]}]}
// Each fragment source gets, ahead of it: `#version 330 core`, `in vec2 uv;`,
// `out vec4 fragColor;`, `uniform sampler2D _MainTex;` (the source image) and
// `uniform vec4 _MainTex_TexelSize;` (1/w, 1/h, w, h). Uniforms take the
// material's properties, then the global ones, by name.
class Shader final : public Asset {
 public:
  struct Pass {
    std::string name;
    std::string fragment;
  };
  std::string name;
  std::vector<Pass> passes;
  bool builtIn = false;  // a scene shader drawn by the renderer itself

  int passCount() const { return static_cast<int>(passes.size()); }
  // A built-in shader or content/shaders/<name>.json; null (with an error
  // line) when neither exists.
  static std::shared_ptr<Shader> Find(const std::string& name);

  // Interned property names: look them up once, use the id every frame.
  static int PropertyToID(const std::string& name);
  static const std::string& PropertyName(int id);

  // Global properties, read by any shader that declares them and whose
  // material does not set them.
  static void SetGlobalTexture(int id, Texture* t);
  static void SetGlobalTexture(const std::string& name, Texture* t) { SetGlobalTexture(PropertyToID(name), t); }
  static void SetGlobalTexture(int id, std::shared_ptr<Texture> t);
  static void SetGlobalFloat(const std::string& name, float v);
  static void SetGlobalColor(const std::string& name, Color c);
  static void SetGlobalMatrix(const std::string& name, const Mat4& m);
  static Texture* GetGlobalTexture(int id);
  static void ClearGlobals();

  // GL programs by pass (renderer bookkeeping).
  mutable std::vector<uint32_t> programs;
  mutable uint64_t context = 0;
};

enum class RenderQueue { Opaque, Transparent, Additive };

class Material final : public Asset {
 public:
  Material() = default;
  explicit Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}

  // A copy with its own properties (what a renderer's material() hands out).
  std::shared_ptr<Material> Clone() const;
  // A material of a shader by name; a missing shader gives the error material.
  static std::shared_ptr<Material> Create(const std::string& shaderName);

  std::string name;
  RenderQueue renderQueue = RenderQueue::Opaque;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }
  const std::string& shaderName() const;

  // Unset colours read as white, floats as 0, textures as none.
  void SetColor(const std::string& name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c) { colors_[id] = c; }
  Color GetColor(const std::string& name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const;
  bool HasColor(int id) const { return colors_.count(id) != 0; }
  Color color() const { return GetColor(kColor); }  // "_Color"
  void SetColor(Color c) { SetColor(kColor, c); }

  void SetFloat(const std::string& name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { floats_[id] = v; }
  float GetFloat(const std::string& name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id, float fallback = 0) const;
  bool HasFloat(int id) const { return floats_.count(id) != 0; }

  void SetVector(const std::string& name, Vec4 v) { vectors_[Shader::PropertyToID(name)] = v; }
  void SetVector(int id, Vec4 v) { vectors_[id] = v; }
  Vec4 GetVector(const std::string& name) const;

  void SetMatrix(const std::string& name, const Mat4& m) { SetMatrix(Shader::PropertyToID(name), m); }
  void SetMatrix(int id, const Mat4& m) { matrices_[id] = m; }
  Mat4 GetMatrix(const std::string& name) const;

  // An asset texture is held; a render image is only referred to (it goes
  // back to its pool at the end of the effect) and reads as none once gone.
  void SetTexture(const std::string& name, std::shared_ptr<Texture> t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
  void SetTexture(int id, std::shared_ptr<Texture> t);
  void SetTexture(const std::string& name, Texture* t) { SetTexture(Shader::PropertyToID(name), t); }
  void SetTexture(int id, Texture* t);
  Texture* GetTexture(const std::string& name) const { return GetTexture(Shader::PropertyToID(name)); }
  Texture* GetTexture(int id) const;
  Texture* mainTexture() const { return GetTexture(kMainTex); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(kMainTex, std::move(t)); }

  // Offset and scale of a texture property, applied to its coordinates as
  // uv × scale + offset. Default offset (0, 0) and scale (1, 1).
  void SetTextureOffset(const std::string& name, Vec2 offset);
  void SetTextureScale(const std::string& name, Vec2 scale);
  Vec2 GetTextureOffset(const std::string& name) const;
  Vec2 GetTextureScale(const std::string& name) const;
  Vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(Vec2 o) { SetTextureOffset("_MainTex", o); }

  // Reads a material file; bad properties are reported (naming the file and
  // the property) and skipped, a missing texture shows the magenta texture.
  static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const std::string& file,
                                            std::vector<std::string>& errors);

  // For the renderer: every property, by id.
  struct TextureSlot {
    std::shared_ptr<Texture> owned;
    Ref<Texture> weak;
    Vec2 offset{0, 0}, scale{1, 1};
    Texture* get() const { return owned ? owned.get() : weak.get(); }
  };
  const std::map<int, Color>& colors() const { return colors_; }
  const std::map<int, float>& floats() const { return floats_; }
  const std::map<int, Vec4>& vectors() const { return vectors_; }
  const std::map<int, Mat4>& matrices() const { return matrices_; }
  const std::map<int, TextureSlot>& textures() const { return textures_; }
  const TextureSlot* FindTexture(int id) const;

  // Ids of the common properties, fixed so they can be used anywhere.
  static constexpr int kColor = 1, kMainTex = 2, kTintColor = 3, kRimColor = 4, kEmissionColor = 5;

  // The loud default for a broken material, and the plain white one used
  // when a renderer has none.
  static std::shared_ptr<Material> errorMaterial();
  static std::shared_ptr<Material> defaultMaterial();

 private:
  std::shared_ptr<Shader> shader_;
  std::map<int, Color> colors_;
  std::map<int, float> floats_;
  std::map<int, Vec4> vectors_;
  std::map<int, Mat4> matrices_;
  std::map<int, TextureSlot> textures_;
};

}  // namespace sky
