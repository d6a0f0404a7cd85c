// The game window: an SDL2 window with an OpenGL 3.3 core context.
//
// The scene is drawn into the window's frame (an image of Screen::width() ×
// Screen::height() pixels); Present() shows it scaled to the window, keeping
// its proportions, then swaps. Lowering the resolution therefore costs
// sharpness, not layout. The window follows the screen settings: full screen,
// vertical sync (QualitySettings::vSyncCount) and, while the game has not set
// a resolution of its own, the window's size.
//
// With SDL_VIDEODRIVER=offscreen the same code runs with no display (EGL).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace sky {

struct WindowOptions {
  int width = 1280, height = 720;
  std::string title = "Skyramp";
  bool fullScreen = false;
  bool hidden = false;           // screenshots of headless runs
  bool applyToScreen = true;     // set Screen's resolution to the window's size
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class Window {
 public:
  // Null with a message in `error` when SDL, the window or the GL context fails.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }
  int drawableWidth() const;
  int drawableHeight() const;
  // Size of the frame image (Screen::width × height at the last Render).
  int framebufferWidth() const { return frameW_; }
  int framebufferHeight() const { return frameH_; }
  // Where the frame lands in the window (drawable pixels, y from the top):
  // input maps pointer positions back through this.
  PixelRect presentRect() const;
  // A window position (drawable pixels, y from the top) in screen pixels
  // (y from the bottom, as Camera::ScreenToWorldPoint expects).
  void WindowToScreen(float wx, float wy, float& sx, float& sy) const;

  // Applies full screen, vertical sync and resolution changes now (Present
  // does this every frame).
  void ApplySettings();
  // Makes sure the frame image matches Screen's resolution and binds it.
  // With `windowDirect` the window's own buffer is the frame whenever it has
  // the frame's size (no image of its own, no copy when presenting); that
  // buffer has no depth, so whoever draws 3D into it needs a depth image of
  // their own.
  void BindFrame(bool windowDirect = false);
  uint32_t frameFramebuffer() const { return direct_ ? 0 : frameFbo_; }
  bool frameIsWindow() const { return direct_; }
  // Shows the frame, scaled, and swaps buffers.
  void Present();
  // Writes the last frame drawn (before Present) as a PNG.
  bool SaveScreenshot(const std::string& pngPath);
  // The last frame's pixels, RGBA, first row at the top.
  bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);

  std::string rendererName() const;

 private:
  Window() = default;
  void ResizeFrame(int w, int h);
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  uint32_t frameFbo_ = 0, frameColor_ = 0, frameDepth_ = 0;
  int frameW_ = 0, frameH_ = 0;
  int fboW_ = 0, fboH_ = 0;  // the frame image's size
  bool direct_ = false;      // the frame is the window's buffer
  int lastDrawableW_ = 0, lastDrawableH_ = 0;
  bool fullScreen_ = false;
  int vsync_ = -1;
  bool ownsSdlVideo_ = false;
};

}  // namespace sky
