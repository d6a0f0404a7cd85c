// The UI service: pointers to UI controls, and the UI drawn with ImGui.
//
// Each frame:
//   BeginFrame (after the input service's): this frame's pointer events, in
//     order, hit-tested against the graphics of the active canvases (topmost
//     first) and delivered as press, release, click and drag (see
//     pointer_handler.h). Handlers run before the frame's Update, so game
//     code sees a press in the same frame.
//   GUI: ImGui's frame starts (display = Screen's resolution, input from
//     Input), every active root canvas is laid out and drawn in order into
//     ImGui's background draw list, and a focused InputField gets its text
//     box. OnGUI components that run after may add ImGui windows of their own
//     (debug overlays); they draw over the UI.
//   EndFrame: ImGui::Render(); with a current GL context (a window) the draw
//     data goes into the bound framebuffer. With none it stays on the CPU,
//     where tests read it.
// The service owns the ImGui context.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_drawn.h"

struct ImDrawData;
struct ImFont;
struct ImFontAtlas;

namespace sky {

class UIService : public EngineService {
 public:
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Titles and numbers, and the icons buttons carry (Material Icons, by code
  // point: a Text of "\ue034" shows the pause sign).
  static constexpr const char* kDisplayFont = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf";
  static constexpr const char* kIconFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
  struct Options {
    std::string fontFile = kDefaultFont;
    std::string displayFontFile = kDisplayFont;
    std::string iconFontFile = kIconFont;
    float fontPixels = 32;  // the atlas size; texts scale from it
    // Build draw data even with no window to show it (tests read it); a
    // headless game turns it off and keeps only the layout for pointers.
    bool drawWithoutWindow = true;
    // Rasterise the glyphs on a worker thread once the first frame is out:
    // the first few frames are drawn with the layout metrics only (texts in
    // them stay blank). For a window whose first frames are a picture (the
    // splash): it comes up without waiting for the fonts.
    bool fontsInBackground = false;
  };
  UIService();
  explicit UIService(const Options& options);
  ~UIService() override;
  UIService(const UIService&) = delete;
  UIService& operator=(const UIService&) = delete;

  void BeginFrame() override;
  void GUI() override;
  void EndFrame() override;

  // The topmost raycast-target graphic at a screen point (pixels, y up).
  Graphic* Raycast(Vec2 screenPoint);
  // The object a press at `screenPoint` would go to (null: none).
  GameObject* PressTargetAt(Vec2 screenPoint);

  // ---- keyboard and gamepad focus ----
  // The menu bindings (arrows, WASD, the d-pad by default) and the left stick
  // move the focus to the nearest control on screen in that direction
  // (controls covered by another panel, hidden or not interactable are
  // skipped); "Menu select" (Return, Space, the pad's A) presses it; Tab
  // moves to the next one. "Menu back" is left to the game, except while a
  // text field is being edited: the field takes every menu key.
  // The first direction pressed with nothing focused focuses the control
  // nearest the middle of the screen. A pointer press focuses what it pressed, without the frame.
  class Selectable* focused() const;
  void SetFocus(class Selectable* s, bool visible = true);
  bool focusVisible() const { return focusVisible_ && focused(); }
  // The controls the focus can move to now, in screen order (top to bottom,
  // left to right).
  std::vector<class Selectable*> FocusCandidates();
  // Where the focus starts among `candidates`: the main action, else the
  // control nearest the middle of the screen (null: none).
  class Selectable* StartOf(const std::vector<class Selectable*>& candidates) const;

  // What the last frame drew, in order.
  const std::vector<UIDrawnItem>& drawn() const { return drawn_; }
  const UIDrawnItem* FindDrawnText(const std::string& text) const;
  // ImGui's draw data of the last frame (valid until the next GUI).
  ImDrawData* drawData() const;
  bool usesGL() const { return glReady_; }
  void SetDrawWithoutWindow(bool d) { drawWithoutWindow_ = d; }
  bool fontLoaded() const { return fontLoaded_; }

  // Immediate-mode label for OnGUI overlays (frame rate, debug figures): a
  // dark box at `x`, `y` (pixels from the top-left corner), `width` ×
  // `height`, with `text` at `fontPixels`, drawn over the UI this frame.
  // Recorded in drawnLabels() even when nothing is drawn (headless).
  void Label(int x, int y, int width, int height, const std::string& text, float fontPixels);
  const std::vector<std::string>& drawnLabels() const { return labels_; }

 private:
  bool drawWithoutWindow_ = true;
  bool leanFonts_ = false;  // the atlas holds the layout metrics only (nothing draws)
  void BuildFontAtlas(bool lean);
  // The text, display and icon fonts (in that order) added to `atlas`.
  struct FontSet {
    ImFont* text = nullptr;
    ImFont* display = nullptr;
    ImFont* icon = nullptr;
    bool textLoaded = false;
  };
  static FontSet AddFonts(ImFontAtlas* atlas, const Options& o, bool warn);
  // Takes the worker's atlas (waiting for it if need be) in place of the lean one.
  void AdoptBackgroundFonts();
  static constexpr int kBlankTextFrames = 8;
  std::unique_ptr<Options> fontOptions_;  // the glyphs are still to be rasterised
  std::future<ImFontAtlas*> fontsPending_;
  int framesDrawn_ = 0;
  bool glFrameStarted_ = false;
  struct Item {
    Ref<Graphic> graphic;
    Rect screen;
    Rect clip;
    float pixelScale = 1;
    bool navigable = true;
  };
  struct PointerState {
    Ref<GameObject> press;
    Ref<GameObject> drag;
    bool downFired = false;
    bool dragging = false;
    bool eligibleForClick = true;
    Vec2 pressPosition{0.0f};
    Vec2 last{0.0f};
  };

  void BuildItems();
  void DrawUnderlay(int framebufferWidth, int framebufferHeight);
  void Visit(GameObject* g, const UILayout& layout, Rect clip);
  void HandleDown(int id, Vec2 p);
  void HandleMove(int id, Vec2 p);
  void HandleUp(int id, Vec2 p);
  void BeginImGuiFrame();
  void DrawItems();
  void EditFocusedField();
  void Navigate();
  void ScrollWheel();
  Ref<Component> focus_;
  bool focusVisible_ = false;
  float stickRepeat_ = 0;  // seconds until a held stick moves the focus again
  int stickDir_ = -1;
  bool visitNavigable_ = true;

  std::vector<Item> items_;
  bool itemsDirty_ = true;
  std::map<int, PointerState> pointers_;
  std::vector<UIDrawnItem> drawn_;
  std::vector<std::string> labels_;
  ImFont* font_ = nullptr;
  ImFont* displayFont_ = nullptr;  // the text font when its file is missing
  ImFont* iconFont_ = nullptr;
  bool fontLoaded_ = false;
  bool frameOpen_ = false;
  bool glReady_ = false;
  void* context_ = nullptr;  // ImGuiContext

  struct Edit {
    Ref<Component> field;
    std::string buffer;
    int frames = 0;
    bool wasActive = false;
  } edit_;
};

}  // namespace sky
