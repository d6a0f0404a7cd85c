#include "platform/render/window.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define SKY_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKY_LEAK_CHECKED 1
#endif
#endif
#ifdef SKY_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/render/gl_internal.h"
#include "platform/render/texture.h"

namespace sky {

namespace {
#ifdef SKY_LEAK_CHECKED
// Sanitizer builds only: the GL driver's libraries stay mapped until the
// process ends. The driver keeps a few bytes it never frees; unloaded at
// shutdown, they would be reported from an unknown module that no
// suppression can name, and the build would fail on them. Kept loaded, they
// are reported under the library's name and the system-library suppressions
// (tests/lsan.supp) take them, while leaks in the game's code still fail.
void KeepDriverLibrariesMapped() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        const char* n = info->dlpi_name;
        if (n && *n &&
            (std::strstr(n, "_dri") || std::strstr(n, "gallium") || std::strstr(n, "mesa") ||
             std::strstr(n, "LLVM") || std::strstr(n, "glapi")))
          static_cast<std::vector<std::string>*>(out)->push_back(n);
        return 0;
      },
      &names);
  for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepDriverLibrariesMapped() {}
#endif

// The card's memory in MB, from the first query this driver answers:
// the vendors' memory-info extensions, then the Mesa renderer query of GLX.
// EGL has no such query, so an offscreen context reports nothing and the
// figure stays SystemInfo's logged fallback.
void ReportGraphicsMemory() {
  GLint kb = 0;
  if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
    glGetIntegerv(0x9048 /* GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, &kb);
    if (kb > 0) return SystemInfo::SetGraphicsMemorySize(kb / 1024, "GL_NVX_gpu_memory_info");
  }
  if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(0x87FC /* TEXTURE_FREE_MEMORY_ATI */, v);
    if (v[0] > 0) return SystemInfo::SetGraphicsMemorySize(v[0] / 1024, "GL_ATI_meminfo");
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "x11") {
    using GetDisplay = void* (*)();
    using QueryExtensions = const char* (*)(void*, int);
    using QueryRenderer = int (*)(int, unsigned int*);
    auto getDisplay = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto extensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto query = reinterpret_cast<QueryRenderer>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    void* display = getDisplay ? getDisplay() : nullptr;
    const char* ext = display && extensions ? extensions(display, 0) : nullptr;
    unsigned int mb = 0;
    if (ext && std::string(ext).find("GLX_MESA_query_renderer") != std::string::npos && query &&
        query(0x8187 /* GLX_RENDERER_VIDEO_MEMORY_MESA */, &mb) && mb > 0)
      return SystemInfo::SetGraphicsMemorySize(static_cast<int>(mb), "GLX_MESA_query_renderer");
  }
  log::Debug("window: the driver reports no graphics memory; counting ", SystemInfo::kFallbackGraphicsMb, " MB");
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string& error) {
#ifdef __GLIBC__
  // A software rasteriser frees its frame's binning memory at the end of
  // every frame and takes it again for the next; with the allocator's default
  // the freed top of the heap goes back to the kernel each time, and the next
  // frame pays a page fault for every page of it (a third of LOW's main
  // thread). Keep up to 64 MB of it for reuse instead.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
  std::unique_ptr<Window> w(new Window());
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("SDL video: ") + SDL_GetError();
      return nullptr;
    }
    w->ownsSdlVideo_ = true;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window's own buffer only receives the finished frame: no depth, no
  // multisampling (the scene image has its own).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, o.width), std::max(1, o.height), flags);
  if (!w->window_) {
    error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  KeepDriverLibrariesMapped();
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 or newer is needed; this context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  gl::SetContextId(gl::NewContextId());
  ReportGraphicsMemory();
  SystemInfo::SetGraphicsDeviceName(w->rendererName());
  gl::SetMipmapsOnProcessor(SystemInfo::IsSoftwareRasteriser(w->rendererName()));

  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) Screen::SetDisplaySize(mode.w, mode.h);
  w->fullScreen_ = o.fullScreen;
  if (o.applyToScreen) Screen::SetResolution(w->drawableWidth(), w->drawableHeight(), o.fullScreen);
  w->lastDrawableW_ = w->drawableWidth();
  w->lastDrawableH_ = w->drawableHeight();
  Screen::SetWindowResolution(w->lastDrawableW_, w->lastDrawableH_);
  w->ApplySettings();
  log::Info("window: ", w->drawableWidth(), "x", w->drawableHeight(), " on ", w->rendererName(), " (",
            SDL_GetCurrentVideoDriver(), ")");
  return w;
}

Window::~Window() {
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    RenderTexture::ReleaseAll();
    if (frameFbo_) glDeleteFramebuffers(1, &frameFbo_);
    if (frameColor_) glDeleteTextures(1, &frameColor_);
    if (frameDepth_) glDeleteRenderbuffers(1, &frameDepth_);
    gl::SetContextId(0);
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  if (ownsSdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}
int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

std::string Window::rendererName() const {
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "unknown renderer";
}

void Window::ApplySettings() {
  if (Screen::fullScreen() != fullScreen_) {
    fullScreen_ = Screen::fullScreen();
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  if (QualitySettings::vSyncCount() != vsync_) {
    vsync_ = QualitySettings::vSyncCount();
    // Late swap tearing first (smoother when a frame is late), then plain vsync.
    if (vsync_ == 0 || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(vsync_ > 0 ? 1 : 0);
  }
  // The picture follows the window while the game renders at the window's
  // size; once it asks for its own resolution, that one stays.
  int dw = drawableWidth(), dh = drawableHeight();
  if (dw != lastDrawableW_ || dh != lastDrawableH_) {
    if (Screen::width() == lastDrawableW_ && Screen::height() == lastDrawableH_ && dw > 0 && dh > 0)
      Screen::SetResolution(dw, dh, Screen::fullScreen());
    lastDrawableW_ = dw;
    lastDrawableH_ = dh;
    Screen::SetWindowResolution(dw, dh);
  }
}

void Window::ResizeFrame(int w, int h) {
  if (!frameFbo_) glGenFramebuffers(1, &frameFbo_);
  if (!frameColor_) glGenTextures(1, &frameColor_);
  if (!frameDepth_) glGenRenderbuffers(1, &frameDepth_);
  glBindTexture(GL_TEXTURE_2D, frameColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("window: frame image ", w, "x", h, " is incomplete");
  fboW_ = w;
  fboH_ = h;
}

void Window::BindFrame(bool windowDirect) {
  int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
  direct_ = windowDirect && w == drawableWidth() && h == drawableHeight();
  if (!direct_ && (w != fboW_ || h != fboH_ || !frameFbo_)) ResizeFrame(w, h);
  frameW_ = w;
  frameH_ = h;
  glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer());
  glViewport(0, 0, frameW_, frameH_);
}

PixelRect Window::presentRect() const {
  int dw = drawableWidth(), dh = drawableHeight();
  if (direct_) return {0, 0, dw, dh};
  int fw = frameW_ > 0 ? frameW_ : Screen::width(), fh = frameH_ > 0 ? frameH_ : Screen::height();
  if (fw <= 0 || fh <= 0 || dw <= 0 || dh <= 0) return {0, 0, dw, dh};
  // Keep the picture's proportions: bars on the sides or at the top and bottom.
  double scale = std::min(static_cast<double>(dw) / fw, static_cast<double>(dh) / fh);
  int w = static_cast<int>(fw * scale + 0.5), h = static_cast<int>(fh * scale + 0.5);
  return {(dw - w) / 2, (dh - h) / 2, w, h};
}

void Window::WindowToScreen(float wx, float wy, float& sx, float& sy) const {
  PixelRect r = presentRect();
  int fw = frameW_ > 0 ? frameW_ : Screen::width(), fh = frameH_ > 0 ? frameH_ : Screen::height();
  sx = r.width > 0 ? (wx - static_cast<float>(r.x)) * static_cast<float>(fw) / static_cast<float>(r.width) : wx;
  float yTop = r.height > 0 ? (wy - static_cast<float>(r.y)) * static_cast<float>(fh) / static_cast<float>(r.height) : wy;
  sy = static_cast<float>(fh) - yTop;
}

void Window::Present() {
  if (frameFbo_ && !direct_) {
    PixelRect r = presentRect();
    int dh = drawableHeight();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    int dw = drawableWidth();
    glViewport(0, 0, dw, dh);
    // Bars only where the picture leaves some: a full-window clear under a
    // full-window copy is a wasted pass over every pixel.
    if (r.x > 0 || r.y > 0 || r.width < dw || r.height < dh) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // presentRect is from the top; GL counts rows from the bottom.
    int y0 = dh - (r.y + r.height);
    glBlitFramebuffer(0, 0, frameW_, frameH_, r.x, y0, r.x + r.width, y0 + r.height, GL_COLOR_BUFFER_BIT,
                      (r.width == frameW_ && r.height == frameH_) ? GL_NEAREST : GL_LINEAR);
  }
  SDL_GL_SwapWindow(window_);
  ApplySettings();
  if (frameFbo_ && !direct_) BindFrame();
}

bool Window::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!frameFbo_ && !direct_) return false;
  width = frameW_;
  height = frameH_;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer());
  if (direct_) glReadBuffer(GL_BACK);  // the frame not yet shown
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL's first row is the bottom one; images start at the top.
  rgba.resize(raw.size());
  size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(raw.data() + static_cast<size_t>(height - 1 - y) * row, row, rgba.data() + static_cast<size_t>(y) * row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a screenshot is opaque
  glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer());
  return true;
}

bool Window::SaveScreenshot(const std::string& pngPath) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!ReadFrame(px, w, h)) {
    log::Error("screenshot ", pngPath, ": nothing has been drawn yet");
    return false;
  }
  // Encoded in memory and written by us: stb's own file writer says yes
  // before the bytes are out (a full disk only fails at the close).
  std::string png;
  auto append = [](void* to, void* data, int size) {
    static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, w, h, 4, px.data(), w * 4) || png.empty()) {
    log::Error("screenshot ", pngPath, ": cannot encode the picture");
    return false;
  }
  std::FILE* f = std::fopen(pngPath.c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  ok = f && std::fflush(f) == 0 && ok;
  ok = (f && std::fclose(f) == 0) && ok;
  if (!ok) {
    log::Error("screenshot ", pngPath, ": cannot write the file: ", std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace sky
