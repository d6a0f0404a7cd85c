/*
 * Runs a camera's post effects as a chain of full-screen passes and draws each pass with GL. Run
 * collects the effects that will change the picture, passes them temporary images in turn, and
 * lets the last write the camera's frame. The effects' draws come back through Blit, which picks a
 * program with ProgramOf and fills its uniforms with SetUniforms. A null destination is resolved
 * from the frame and clip fields, so SetFrame must have been called first. A program that does not
 * build is replaced by the plain copy, so a faulty effect leaves the picture visible.
 */
#include "platform/render/post_chain.h"

#include <algorithm>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/post_effect.h"
#include "platform/render/shaders_builtin.h"
#include "platform/render/texture.h"

namespace sky {

const Material& GlobalShaderValues();  // material.cpp

namespace {
// True only when something precedes the suffix: "_ST" alone does not end with "_ST", so the
// texture name cut from a match is never empty.
bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}
}  // namespace

void PostChain::Init() {
  copyShader_ = Shader::Find("Hidden/Copy");
  glGenVertexArrays(1, &vao_);
}

void PostChain::Destroy() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = 0;
  // GL may hand out a deleted program's number again, so lists kept by number must not outlive
  // this chain's use of them.
  uniforms_.clear();
}

GLuint PostChain::CopyProgram() {
  // Built on first use; a copy that fails to build leaves nothing to fall back on.
  if (copyShader_ && !copyBuilding_) {
    // ProgramOf calls back here when a build fails. The flag makes that inner call return 0 when
    // it is the copy shader itself that failed, which ends the recursion.
    copyBuilding_ = true;
    GLuint p = ProgramOf(*copyShader_, 0);
    copyBuilding_ = false;
    return p;
  }
  return 0;
}

void PostChain::SetFrame(GLuint fbo, int w, int h) {
  frame_ = fbo;
  frameW_ = w;
  frameH_ = h;
}

void PostChain::Run(Camera* cam, GLuint frame, int w, int h, GLint vx, GLint vy, GLsizei vw, GLsizei vh) {
  effects_.clear();
  // Rebuilt on each run, so the raw pointers are not relied on from one frame to the next. An
  // effect that is disabled is not asked whether it will change the image.
  for (auto& c : cam->gameObject()->components())
    if (auto* e = dynamic_cast<PostEffect*>(c.get()); e && e->isActiveAndEnabled() && e->WillChangeImage())
      effects_.push_back(e);
  if (effects_.empty()) return;
  // The picture so far, in an image the effects can read.
  RenderTexture* src = RenderTexture::GetTemporary(w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, src->framebuffer);
  // A scissor rectangle would cut this blit too, so the test must be off on entry, as RenderCamera
  // leaves it.
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  for (size_t i = 0; i + 1 < effects_.size(); ++i) {
    RenderTexture* dst = RenderTexture::GetTemporary(w, h);
    // If an effect blits to null in mid-chain, the draw lands in this step's image and not in the
    // camera's frame.
    SetFrame(dst->framebuffer, dst->width(), dst->height());
    effects_[i]->OnRenderImage(src, dst);
    // The old source is released only after the effect has read it, so the chain itself holds at
    // most two temporaries at a time.
    RenderTexture::ReleaseTemporary(src);
    src = dst;
  }
  // The last one writes the camera's frame itself (a null destination),
  // inside the camera's rectangle, so later cameras draw over the finished
  // picture.
  SetFrame(frame, w, h);
  clip_ = true;
  clipX_ = vx;
  clipY_ = vy;
  clipW_ = vw;
  clipH_ = vh;
  effects_.back()->OnRenderImage(src, nullptr);
  clip_ = false;
  // Blit leaves the scissor test on after a clipped draw, and later passes must not inherit it.
  glDisable(GL_SCISSOR_TEST);
  RenderTexture::ReleaseTemporary(src);
}

GLuint PostChain::ProgramOf(const Shader& s, int pass) {
  // Program names mean nothing in another GL context, so a change of context forgets them without
  // deleting them, and each pass is built again when next needed.
  if (s.context != gl::ContextId()) {
    s.programs.assign(s.passes.size(), 0);
    s.context = gl::ContextId();
  }
  if (pass < 0 || pass >= s.passCount()) return 0;
  // A reference into the shader's own cache: whatever is assigned to it below, the copy fallback
  // included, is found by the next call, so a broken pass is not compiled every frame.
  GLuint& p = s.programs[static_cast<size_t>(pass)];
  if (p) return p;
  if (s.passes[static_cast<size_t>(pass)].fragment.empty()) return 0;
  std::string err;
  p = gl::CompileProgram(shaders::kFullScreenVertex, shaders::kPostPrelude + s.passes[static_cast<size_t>(pass)].fragment,
                         s.name + " pass " + std::to_string(pass), err);
  if (!p) {
    log_.Report("renderer: " + err);
    p = CopyProgram();  // keep showing the picture
  }
  return p;
}

// What a post-effect program declares, looked up once per program.
const std::vector<PostChain::Uniform>& PostChain::UniformsOf(GLuint p) {
  auto it = uniforms_.find(p);
  if (it != uniforms_.end()) return it->second;
  std::vector<Uniform> list;
  GLint n = 0;
  glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &n);
  for (GLint i = 0; i < n; ++i) {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    std::string nm = name;
    // GL reports an array as "name[0]"; arrays are not filled from materials.
    if (nm.find('[') != std::string::npos) continue;
    list.push_back({glGetUniformLocation(p, name), type, Shader::PropertyToID(nm), nm});
  }
  return uniforms_[p] = std::move(list);
}

void PostChain::SetUniforms(GLuint program, Texture* src, Material* m) {
  const Material& globals = GlobalShaderValues();
  // Unit 0 is kept for _MainTex; the other samplers take 1, 2 and so on in the order GL lists
  // them.
  int unit = 1;
  auto texelSize = [](Texture* t) {
    // Sizes are held to at least 1 so the division is defined. A 640×360 texture gives (1/640,
    // 1/360, 640, 360).
    float w = t ? static_cast<float>(std::max(1, t->width())) : 1.0f, h = t ? static_cast<float>(std::max(1, t->height())) : 1.0f;
    return Vec4(1.0f / w, 1.0f / h, w, h);
  };
  auto findTexture = [&](int id) -> Texture* {
    if (m)
      if (Texture* t = m->GetTexture(id)) return t;
    return Shader::GetGlobalTexture(id);
  };
  for (auto& u : UniformsOf(program)) {
    if (u.name == "_MainTex") {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, src ? gl::TextureName(*src) : gl::TextureName(*Texture::blackTexture()));
      glUniform1i(u.location, 0);
      continue;
    }
    if (u.name == "_MainTex_TexelSize") {
      Vec4 t = texelSize(src);
      glUniform4fv(u.location, 1, &t.x);
      continue;
    }
    switch (u.type) {
      case GL_SAMPLER_2D: {
        Texture* t = findTexture(u.property);
        if (!t) t = Texture::whiteTexture();
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, gl::TextureName(*t));
        glUniform1i(u.location, unit++);
        break;
      }
      case GL_FLOAT: {
        float v = 0;
        // The material's value wins over the global one, and _Time falls back on the clock only
        // when neither sets it.
        if (m && m->HasFloat(u.property)) v = m->GetFloat(u.property);
        else if (globals.HasFloat(u.property)) v = globals.GetFloat(u.property);
        else if (u.name == "_Time") v = static_cast<float>(Time::time());
        glUniform1f(u.location, v);
        break;
      }
      case GL_FLOAT_VEC4: {
        Vec4 v(0);
        if (EndsWith(u.name, "_TexelSize")) {
          // "_TexelSize" is 10 characters, so "_NoiseTex_TexelSize" looks up "_NoiseTex", in the
          // material first and then among the globals.
          v = texelSize(findTexture(Shader::PropertyToID(u.name.substr(0, u.name.size() - 10))));
        } else if (EndsWith(u.name, "_ST")) {
          int tid = Shader::PropertyToID(u.name.substr(0, u.name.size() - 3));
          const Material::TextureSlot* s = m ? m->FindTexture(tid) : nullptr;
          // Scale and offset come from the material's slot only; a texture found among the globals
          // gets scale 1 and offset 0.
          v = s ? Vec4(s->scale, s->offset) : Vec4(1, 1, 0, 0);
        } else if (u.name == "_ScreenParams") {
          float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
          v = Vec4(w, h, 1 + 1 / w, 1 + 1 / h);
        } else if (m && m->HasColor(u.property)) {
          v = V4(m->GetColor(u.property));
        } else if (m && m->vectors().count(u.property)) {
          v = m->vectors().at(u.property);
        } else if (globals.HasColor(u.property)) {
          v = V4(globals.GetColor(u.property));
        } else if (globals.vectors().count(u.property)) {
          v = globals.vectors().at(u.property);
        }
        glUniform4fv(u.location, 1, &v.x);
        break;
      }
      case GL_FLOAT_MAT4: {
        Mat4 v(1.0f);
        if (m && m->matrices().count(u.property)) v = m->matrices().at(u.property);
        else if (globals.matrices().count(u.property)) v = globals.matrices().at(u.property);
        glUniformMatrix4fv(u.location, 1, GL_FALSE, &v[0][0]);
        break;
      }
      default:
        break;
    }
  }
  glActiveTexture(GL_TEXTURE0);
}

void PostChain::Blit(Texture* src, RenderTexture* dst, Material* m, int pass, Vec4 vp) {
  GLuint fbo = frame_;
  int w = frameW_, h = frameH_;
  if (dst) {
    // An image without a framebuffer cannot be drawn into, so the call leaves the GL state
    // untouched.
    if (!dst->framebuffer) return;
    fbo = dst->framebuffer;
    w = dst->width();
    h = dst->height();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // The viewport is in fractions of the target: (0.5, 0, 0.5, 1) on 1280×720 covers 640×720 pixels
  // starting at x = 640.
  glViewport(static_cast<GLint>(vp.x * static_cast<float>(w)), static_cast<GLint>(vp.y * static_cast<float>(h)),
             static_cast<GLsizei>(vp.z * static_cast<float>(w)), static_cast<GLsizei>(vp.w * static_cast<float>(h)));
  // Only draws into the camera's frame are cut; the last effect's own intermediate images are
  // still written in full.
  if (!dst && clip_) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(clipX_, clipY_, clipW_, clipH_);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  const Shader* shader = m && m->shader() ? m->shader().get() : copyShader_.get();
  if (shader->builtIn) {
    log_.Report("Graphics.Blit: material '" + (m ? m->name : std::string()) + "' has the scene shader \"" + shader->name +
           "\", not a post-effect shader; copying instead");
    shader = copyShader_.get();
    // The material's values belong to the scene shader, so the copy runs without them.
    m = nullptr;
  }
  if (pass < 0 || pass >= shader->passCount()) {
    log_.Report("Graphics.Blit: shader \"" + shader->name + "\" has no pass " + std::to_string(pass) + "; copying instead");
    shader = copyShader_.get();
    pass = 0;
  }
  GLuint p = ProgramOf(*shader, pass);
  if (!p) p = CopyProgram();
  glUseProgram(p);
  SetUniforms(p, src, m);
  glBindVertexArray(vao_);
  // Three vertices without any vertex buffer: the vertex shader has to place them itself, but a
  // core profile still needs a vertex array bound.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace sky
