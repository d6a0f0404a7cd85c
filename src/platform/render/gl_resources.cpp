// GL sides of textures and render images, and the pool of temporary images.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl_internal.h"
#include "platform/render/post_chain.h"
#include "platform/render/post_effect.h"
#include "platform/render/texture.h"

namespace sky {
namespace gl {
namespace {
// Keeps the GL side of textures, render images and shader programs, and lends out temporary render
// images from a pool. Everything hinges on the current context id kept here: 0 means no GL, and a
// GL name counts only while the id stored beside it matches. Asset textures upload lazily when
// their name is asked for, and again when their revision moves on. Render images get their GL
// objects at creation and go back to the pool for reuse until they have idled for a few frames.
// Blits pass straight to the registered post chain.
uint64_t g_context = 0;
// Only ever counts up, so an id is not handed out twice. The first is 1, which leaves 0 free to
// mean no context.
uint64_t g_lastContext = 0;
PostChain* g_postChain = nullptr;
bool g_cpuMipmaps = false;

// Each level the 2×2 mean of the one above (the last row or column of an
// odd size counted once more), as glGenerateMipmap's box filter does.
void UploadMipmapsFromProcessor(int w, int h, const uint8_t* pixels) {
  // Four bytes a pixel. This holds the level being read while next receives the one being made.
  std::vector<uint8_t> level(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4), next;
  // Runs down to 1×1, halving each side and rounding down: 5×3 gives 2×1, then 1×1. GL needs the
  // whole chain before a mipmapped filter will sample the texture.
  for (int lod = 1; w > 1 || h > 1; ++lod) {
    int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    next.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
    for (int y = 0; y < nh; ++y) {
      // The clamp matters once a side is down to 1: for a 4×1 level both rows are row 0, so the
      // mean is taken along x alone.
      int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      for (int x = 0; x < nw; ++x) {
        int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const uint8_t* a = &level[(static_cast<size_t>(y0) * static_cast<size_t>(w) + static_cast<size_t>(x0)) * 4];
        const uint8_t* b = &level[(static_cast<size_t>(y0) * static_cast<size_t>(w) + static_cast<size_t>(x1)) * 4];
        const uint8_t* c = &level[(static_cast<size_t>(y1) * static_cast<size_t>(w) + static_cast<size_t>(x0)) * 4];
        const uint8_t* d = &level[(static_cast<size_t>(y1) * static_cast<size_t>(w) + static_cast<size_t>(x1)) * 4];
        uint8_t* o = &next[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4];
        // The sum is done in int, so four bytes cannot overflow it, and the 2 rounds to nearest:
        // 1, 2, 2, 2 gives 9 / 4 = 2 rather than 1.
        for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    }
    glTexImage2D(GL_TEXTURE_2D, lod, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    // The new level becomes the next source, and the old buffer is reused for the level after it.
    level.swap(next);
    w = nw;
    h = nh;
  }
}
}  // namespace

// Affects later uploads only; textures already on the GPU keep the levels they have.
void SetMipmapsOnProcessor(bool on) { g_cpuMipmaps = on; }

uint64_t ContextId() { return g_context; }
// Switching the id is what makes older names stale. Nothing is deleted here.
void SetContextId(uint64_t id) { g_context = id; }
uint64_t NewContextId() { return ++g_lastContext; }
void SetPostChain(PostChain* chain) { g_postChain = chain; }
PostChain* ActivePostChain() { return g_postChain; }

GLuint TextureName(const Texture& t) {
  if (!g_context) return 0;
  // Render images have no pixels to upload: their name is either good in this context or reported
  // as 0.
  if (t.isRenderTexture()) {
    return t.gpu.context == g_context ? t.gpu.name : 0;
  }
  // The old name is forgotten, not deleted, since in this context it could belong to another
  // texture. The impossible revision marks the pixels as not yet uploaded.
  if (t.gpu.context != g_context) {
    t.gpu.name = 0;
    t.gpu.revision = ~0ull;
  }
  // The usual path every frame. Filter, wrap and mipmap settings are applied below this line, so
  // they reach GL only along with an upload.
  if (t.gpu.name && t.gpu.revision == t.revision()) return t.gpu.name;
  const Texture* src = &t;
  size_t need = static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
  if (t.width() <= 0 || t.height() <= 0 || t.pixels.size() < need) {
    // Say it once per texture: a broken image shows magenta, it does not stop the frame.
    if (t.gpu.revision != t.revision())
      log::Error("texture '", t.path(), "': ", t.width(), "x", t.height(), " with ", t.pixels.size(),
                 " bytes of pixels; showing magenta");
    // The magenta pixels go in under this texture's own name and revision, so a later revision
    // with good pixels replaces them.
    src = Texture::errorTexture();
  }
  if (!t.gpu.name) glGenTextures(1, &t.gpu.name);
  t.gpu.context = g_context;
  glBindTexture(GL_TEXTURE_2D, t.gpu.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, src->width(), src->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, src->pixels.data());
  // Point-filtered textures never get mipmaps. The minifying filter below must agree with this,
  // because a mipmapped filter without its levels leaves the texture incomplete.
  bool mips = t.mipmaps && t.filterMode == FilterMode::Bilinear;
  if (mips && g_cpuMipmaps)
    UploadMipmapsFromProcessor(src->width(), src->height(), src->pixels.data());
  else if (mips)
    glGenerateMipmap(GL_TEXTURE_2D);
  GLint mag = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  GLint min = t.filterMode == FilterMode::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  GLint wrap = t.wrapMode == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // A ramp's stripes seen at a grazing angle blur to one muddy colour with
  // plain trilinear filtering; anisotropic filtering keeps them apart. Only
  // where the driver offers it in hardware: a software rasteriser offers it
  // too, at a hundred times the cost of a texel fetch, which turns a frame of
  // road seen edge-on into seconds. LOW's own sampler overrides this anyway.
  if (mips) {
    // Worked out on the first mipmapped upload and kept for the rest of the process, so the driver
    // is asked only once. 0 means leave anisotropy alone; a driver offering 16 is held to 8.
    static const float maxAniso = [] {
      if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") && !epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        return 0.0f;
      const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
        if (renderer && std::strstr(renderer, soft)) return 0.0f;
      GLfloat most = 0;
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
      return std::min(8.0f, static_cast<float>(most));
    }();
    if (maxAniso > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAniso);
  }
  t.gpu.revision = t.revision();
  return t.gpu.name;
}

// Expects an image with its size and depth flag already set and no GL objects yet, as the names
// are simply overwritten. Without a context it does nothing. It leaves the new framebuffer bound,
// so the caller must bind its own target again before drawing.
void CreateRenderTarget(RenderTexture& rt) {
  if (!g_context) return;
  rt.gpu.context = g_context;
  rt.context = g_context;
  glGenTextures(1, &rt.gpu.name);
  glBindTexture(GL_TEXTURE_2D, rt.gpu.name);
  // Reserves storage only; the contents are undefined until something is drawn or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // There is just one level, and GL's default minifying filter expects mipmaps, so it has to be
  // replaced.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &rt.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, rt.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt.gpu.name, 0);
  if (rt.hasDepth()) {
    glGenRenderbuffers(1, &rt.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, rt.depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, rt.width(), rt.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rt.depthBuffer);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("render image ", rt.width(), "x", rt.height(), ": framebuffer incomplete");
}

// Returns 0 on failure with the stage and the driver's log in error; on success error is left
// untouched. No shader or program object is left behind by a failure.
GLuint CompileProgram(const std::string& vs, const std::string& fs, const std::string& name, std::string& error) {
  auto compile = [&](GLenum type, const std::string& src) -> GLuint {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buf[2048];
      glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
      error = "shader '" + name + "' (" + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") + "): " + buf;
      glDeleteShader(s);
      return 0;
    }
    return s;
  };
  GLuint v = compile(GL_VERTEX_SHADER, vs);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  // Attribute slots take effect only at link time, so they are bound first. Fixed slots let one
  // vertex layout serve every program built here.
  glBindAttribLocation(p, 0, "aPosition");
  glBindAttribLocation(p, 1, "aNormal");
  glBindAttribLocation(p, 2, "aUV");
  glBindAttribLocation(p, 3, "aColor");
  glLinkProgram(p);
  // Still attached, so GL only marks them and frees them together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    error = "shader '" + name + "' (link): " + buf;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace gl

// ------------------------------------------------------------------ Texture

Texture::~Texture() {
  if (gpu.name && gpu.context == gl::ContextId() && !isRenderTexture()) glDeleteTextures(1, &gpu.name);
}

// May upload the texture, so it needs the same current context as TextureName. Null means there is
// no name to show.
void* ImGuiTextureId(Texture& texture) {
  GLuint n = gl::TextureName(texture);
  return n ? reinterpret_cast<void*>(static_cast<intptr_t>(n)) : nullptr;
}

// ------------------------------------------------------------ RenderTexture

RenderTexture::~RenderTexture() {
  // An image made without GL has context 0 and owns nothing to delete. Names from another context
  // are left alone, as they may mean something else in this one.
  if (context && context == gl::ContextId()) {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    if (gpu.name) glDeleteTextures(1, &gpu.name);
  }
}

// Owns every temporary image; callers only borrow plain pointers. The frame count advances in
// CollectUnused and dates each loan.
struct RenderTexturePool {
  std::vector<std::unique_ptr<RenderTexture>> all;
  uint64_t frame = 0;
  static RenderTexturePool& Get() {
    static RenderTexturePool* p = new RenderTexturePool;  // its images may outlive static teardown
    return *p;
  }
};

// Reuses a free image of exactly this size, depth setting and context, or makes one. A reused
// image still holds its old picture, so the borrower must draw over or clear it. The pool keeps
// ownership: hand it back with ReleaseTemporary, never delete it.
RenderTexture* RenderTexture::GetTemporary(int w, int h, bool depthBuffer) {
  auto& pool = RenderTexturePool::Get();
  w = std::max(1, w);
  h = std::max(1, h);
  for (auto& rt : pool.all)
    if (!rt->inUse_ && rt->width_ == w && rt->height_ == h && rt->depth_ == depthBuffer && rt->context == gl::ContextId()) {
      rt->inUse_ = true;
      rt->lastUsedFrame_ = pool.frame;
      return rt.get();
    }
  auto rt = std::make_unique<RenderTexture>();
  rt->width_ = w;
  rt->height_ = h;
  rt->depth_ = depthBuffer;
  rt->inUse_ = true;
  rt->lastUsedFrame_ = pool.frame;
  rt->SetPath("(temporary " + std::to_string(w) + "x" + std::to_string(h) + ")");
  gl::CreateRenderTarget(*rt);  // no GL context: an image with a size only
  pool.all.push_back(std::move(rt));
  return pool.all.back().get();
}

// Only marks the image free, leaving its GL objects for the next borrower. A pointer the pool does
// not own is ignored.
void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
  if (!rt) return;
  for (auto& p : RenderTexturePool::Get().all)
    if (p.get() == rt) {
      p->inUse_ = false;
      return;
    }
}

int RenderTexture::temporaryInUse() {
  int n = 0;
  for (auto& p : RenderTexturePool::Get().all) n += p->inUse_ ? 1 : 0;
  return n;
}

// Each call counts as one frame. An image borrowed at frame 10 and given back survives through
// frame 13 (13 - 10 is not over 3) and goes at 14. Free images from another context go at once;
// borrowed ones are never dropped here.
void RenderTexture::CollectUnused() {
  auto& pool = RenderTexturePool::Get();
  ++pool.frame;
  pool.all.erase(std::remove_if(pool.all.begin(), pool.all.end(),
                                [&](const std::unique_ptr<RenderTexture>& rt) {
                                  return !rt->inUse_ && (pool.frame - rt->lastUsedFrame_ > 3 || rt->context != gl::ContextId());
                                }),
                 pool.all.end());
}

// Destroys borrowed images too, so no pointer from GetTemporary may be used afterwards. Call it
// while the context is still current, or the destructors skip their GL deletes.
void RenderTexture::ReleaseAll() { RenderTexturePool::Get().all.clear(); }

// ----------------------------------------------------------------- Graphics

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
  Blit(source, destination, material, pass, Vec4(0, 0, 1, 1));
}

// Does nothing when no chain is registered, leaving the destination as it was.
void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass, Vec4 viewport) {
  if (PostChain* chain = gl::ActivePostChain()) chain->Blit(source, destination, material, pass, viewport);
}

}  // namespace sky
