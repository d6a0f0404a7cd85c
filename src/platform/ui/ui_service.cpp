#include "platform/ui/ui_service.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <chrono>
#include <filesystem>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/render/render_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/input_field.h"
#include "platform/ui/button.h"
#include "platform/ui/controls_panel.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/selectable.h"

namespace sky {

namespace {

float ScreenH() { return static_cast<float>(Screen::height()); }
Rect ScreenRect() { return {0, 0, static_cast<float>(Screen::width()), ScreenH()}; }

template <class F>
void ForHandlers(GameObject* g, F f) {
  std::vector<PointerHandler*> hs;
  for (auto& c : g->components())
    if (c->enabled())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get())) hs.push_back(h);
  for (PointerHandler* h : hs) f(h);
}

bool HasHandler(GameObject* g, bool drag) {
  bool found = false;
  ForHandlers(g, [&](PointerHandler* h) { found |= drag ? h->handlesDrag() : h->handlesPress(); });
  return found;
}

// From the hit object up to its canvas: the first object that takes presses (or drags).
GameObject* FindHandlerObject(GameObject* from, bool drag) {
  for (GameObject* g = from; g; g = g->parent()) {
    if (HasHandler(g, drag)) return g;
    if (auto* c = g->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return nullptr;
}

// A control that is switched off swallows the pointer but does nothing.
bool Interactable(GameObject* g) {
  for (Selectable* s : g->GetComponents<Selectable>())
    if (s->enabled() && !s->IsInteractable()) return false;
  return true;
}

ImVec2 ToIm(Vec2 p) { return {p.x, ScreenH() - p.y}; }

const int kImGuiKeys[][2] = {
    {ImGuiKey_Tab, static_cast<int>(KeyCode::Tab)},
    {ImGuiKey_LeftArrow, static_cast<int>(KeyCode::LeftArrow)},
    {ImGuiKey_RightArrow, static_cast<int>(KeyCode::RightArrow)},
    {ImGuiKey_UpArrow, static_cast<int>(KeyCode::UpArrow)},
    {ImGuiKey_DownArrow, static_cast<int>(KeyCode::DownArrow)},
    {ImGuiKey_Home, static_cast<int>(KeyCode::Home)},
    {ImGuiKey_End, static_cast<int>(KeyCode::End)},
    {ImGuiKey_Delete, static_cast<int>(KeyCode::Delete)},
    {ImGuiKey_Backspace, static_cast<int>(KeyCode::Backspace)},
    {ImGuiKey_Space, static_cast<int>(KeyCode::Space)},
    {ImGuiKey_Enter, static_cast<int>(KeyCode::Return)},
    {ImGuiKey_Escape, static_cast<int>(KeyCode::Escape)},
    {ImGuiKey_A, static_cast<int>(KeyCode::A)},
    {ImGuiKey_C, static_cast<int>(KeyCode::C)},
    {ImGuiKey_V, static_cast<int>(KeyCode::V)},
    {ImGuiKey_X, static_cast<int>(KeyCode::X)},
    {ImGuiKey_Y, static_cast<int>(KeyCode::Y)},
    {ImGuiKey_Z, static_cast<int>(KeyCode::Z)},
};

int LimitCallback(ImGuiInputTextCallbackData* data) {
  int limit = *static_cast<int*>(data->UserData);
  if (limit <= 0 || data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  std::string s(data->Buf, static_cast<size_t>(data->BufTextLen));
  std::string cut = LimitCharacters(s, limit);
  if (cut.size() < s.size())
    data->DeleteChars(static_cast<int>(cut.size()), data->BufTextLen - static_cast<int>(cut.size()));
  return 0;
}

}  // namespace

UIService::UIService() : UIService(Options{}) {}

UIService::UIService(const Options& o) : drawWithoutWindow_(o.drawWithoutWindow) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  for (auto& k : kImGuiKeys) io.KeyMap[k[0]] = k[1];
  FontSet fonts = AddFonts(io.Fonts, o, true);
  font_ = fonts.text;
  displayFont_ = fonts.display;
  iconFont_ = fonts.icon;
  fontLoaded_ = fonts.textLoaded;
  io.FontDefault = font_;
  if (o.fontsInBackground && drawWithoutWindow_ && BuildFontMetricsOnly(io.Fonts, true)) {
    // Until the worker's atlas comes, boxes and pictures draw as they will
    // and texts lay out but show nothing.
    leanFonts_ = true;
    fontOptions_ = std::make_unique<Options>(o);
  } else {
    // Built here so that headless runs (no renderer to upload it) can start frames.
    BuildFontAtlas(!drawWithoutWindow_);
  }
  RenderService::SetUnderlay([this](int fw, int fh) { DrawUnderlay(fw, fh); });
}

UIService::FontSet UIService::AddFonts(ImFontAtlas* atlas, const Options& o, bool warn) {
  FontSet f;
  // The icon font's glyphs fill most of the atlas; rounding its height up
  // to a power of two would nearly double what is uploaded.
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  std::error_code ec;
  if (!o.fontFile.empty() && std::filesystem::is_regular_file(o.fontFile, ec)) {
    f.text = atlas->AddFontFromFileTTF(o.fontFile.c_str(), o.fontPixels);
    f.textLoaded = f.text != nullptr;
  }
  if (!f.text) {
    if (warn) log::Warn("ui: font '", o.fontFile, "' not found; texts use ImGui's built-in font");
    f.text = atlas->AddFontDefault();
  }
  // The display and icon fonts are extras: without their files, texts that
  // ask for them fall back on the text font (icons then show as boxes).
  f.display = f.icon = f.text;
  if (!o.displayFontFile.empty() && std::filesystem::is_regular_file(o.displayFontFile, ec)) {
    if (ImFont* d = atlas->AddFontFromFileTTF(o.displayFontFile.c_str(), o.fontPixels * 1.5f)) f.display = d;
  } else if (!o.displayFontFile.empty() && warn) {
    log::Warn("ui: display font '", o.displayFontFile, "' not found; titles use the text font");
  }
  if (!o.iconFontFile.empty() && std::filesystem::is_regular_file(o.iconFontFile, ec)) {
    static const ImWchar kIconRange[] = {0xe000, 0xf8ff, 0};  // the private use area, where the icons live
    if (ImFont* i = atlas->AddFontFromFileTTF(o.iconFontFile.c_str(), o.fontPixels * 1.5f, nullptr, kIconRange))
      f.icon = i;
  } else if (!o.iconFontFile.empty() && warn) {
    log::Warn("ui: icon font '", o.iconFontFile, "' not found; icons use the text font");
  }
  return f;
}

void UIService::AdoptBackgroundFonts() {
  ImFontAtlas* fresh = fontsPending_.get();
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* lean = io.Fonts;
  auto index = [lean](ImFont* f) { return lean->Fonts.index_from_ptr(lean->Fonts.find(f)); };
  int text = index(font_), display = index(displayFont_), icon = index(iconFont_);
  if (!fresh || fresh->Fonts.Size != lean->Fonts.Size || text < 0 || display < 0 || icon < 0) {
    // A font file changed under the worker: build the full atlas here.
    if (fresh) IM_DELETE(fresh);
    BuildFontAtlas(false);
  } else {
    // The context owns whichever atlas io.Fonts names and frees it at the end.
    io.Fonts = fresh;
    font_ = fresh->Fonts[text];
    displayFont_ = fresh->Fonts[display];
    iconFont_ = fresh->Fonts[icon];
    io.FontDefault = font_;
    IM_DELETE(lean);
    leanFonts_ = false;
  }
  if (glFrameStarted_) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
}

// A service that draws nothing needs of the fonts only what lays texts out:
// the advances and line heights. Its atlas holds those and no pixels; a
// service that starts drawing later builds the full atlas before its next
// frame (the layout stays the same, the glyphs get their boxes).
void UIService::BuildFontAtlas(bool lean) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  leanFonts_ = lean && BuildFontMetricsOnly(atlas);
  if (!leanFonts_) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
}

UIService::~UIService() {
  RenderService::SetUnderlay(nullptr);
  if (fontsPending_.valid()) {
    if (ImFontAtlas* a = fontsPending_.get()) IM_DELETE(a);
  }
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  if (frameOpen_) ImGui::EndFrame();
  if (glReady_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext()) ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(static_cast<ImGuiContext*>(context_));
}

// ---- layout and hits --------------------------------------------------------

void UIService::BuildItems() {
  items_.clear();
  for (Canvas* c : Canvas::RootCanvases()) {
    if (c->behindScene) continue;  // drawn by DrawUnderlay, never hit
    visitNavigable_ = c->navigation;
    UILayout root;
    root.local = c->rect();
    root.frame.scale = Vec2(c->pixelScale());
    root.parentFrame = root.frame;
    root.screen = root.frame.Apply(root.local);
    Visit(c->gameObject(), root, ScreenRect());
  }
  itemsDirty_ = false;
}

namespace {
// The layout asks every component it visits, every frame, whether it keeps
// visuals in step with a value; a dynamic_cast each time was most of the
// layout's cost. The answer is kept per concrete type.
UIRefresher* AsRefresher(Component* c) {
  static std::unordered_map<const std::type_info*, bool> known;
  auto [it, fresh] = known.try_emplace(&typeid(*c), false);
  if (fresh) it->second = dynamic_cast<UIRefresher*>(c) != nullptr;
  return it->second ? dynamic_cast<UIRefresher*>(c) : nullptr;
}
}  // namespace

void UIService::Visit(GameObject* g, const UILayout& layout, Rect clip) {
  for (auto& c : g->components())
    if (c->enabled())
      if (UIRefresher* r = AsRefresher(c.get())) r->Refresh();
  if (auto* m = g->GetComponent<RectMask>(); m && m->enabled()) clip = clip.Intersect(layout.screen);
  for (auto& c : g->components())
    if (c->enabled())
      if (auto* gr = GameObject::As<Graphic>(c.get())) items_.push_back({Ref<Graphic>(gr), layout.screen, clip, layout.frame.scale.y, visitNavigable_});
  for (size_t i = 0; i < g->children().size(); ++i) {
    GameObject* ch = g->children()[i].get();
    if (!ch->activeInHierarchy() || ch->destroyPending()) continue;
    Visit(ch, RectTransform::Place(ch, layout.local, layout.frame), clip);
  }
}

Graphic* UIService::Raycast(Vec2 p) {
  if (itemsDirty_) BuildItems();
  for (size_t i = items_.size(); i-- > 0;) {
    const Item& it = items_[i];
    Graphic* g = it.graphic.get();
    if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
    if (it.screen.Contains(p) && it.clip.Contains(p)) return g;
  }
  return nullptr;
}

GameObject* UIService::PressTargetAt(Vec2 p) {
  Graphic* g = Raycast(p);
  return g ? FindHandlerObject(g->gameObject(), false) : nullptr;
}

// ---- pointers ---------------------------------------------------------------

void UIService::HandleDown(int id, Vec2 p) {
  if (pointers_.count(id)) HandleUp(id, pointers_[id].last);
  PointerState st;
  st.pressPosition = st.last = p;
  Graphic* hit = Raycast(p);
  GameObject* press = hit ? FindHandlerObject(hit->gameObject(), false) : nullptr;
  GameObject* drag = hit ? FindHandlerObject(hit->gameObject(), true) : nullptr;
  // Pressing anywhere but the field being edited ends the edit.
  if (InputField* f = InputField::focused(); f && press != f->gameObject()) f->DeactivateInputField();
  PointerEventData e{id, p, p, Vec2(0.0f)};
  st.press = press;
  st.drag = drag;
  if (press && Interactable(press)) {
    st.downFired = true;
    ForHandlers(press, [&](PointerHandler* h) {
      if (h->handlesPress()) h->OnPointerDown(e);
    });
    itemsDirty_ = true;
  }
  if (drag) {
    bool immediate = false;
    ForHandlers(drag, [&](PointerHandler* h) { immediate |= h->handlesDrag() && h->dragsWithoutThreshold(); });
    if (immediate) {
      st.dragging = true;
      ForHandlers(drag, [&](PointerHandler* h) {
        if (h->handlesDrag()) h->OnBeginDrag(e);
      });
      itemsDirty_ = true;
    }
  }
  pointers_[id] = st;
}

void UIService::HandleMove(int id, Vec2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerState& st = it->second;
  PointerEventData e{id, p, st.pressPosition, p - st.last};
  st.last = p;
  GameObject* drag = st.drag.get();
  if (!drag) return;
  if (!st.dragging && glm::length(p - st.pressPosition) >= PointerHandler::kDragThreshold) {
    st.dragging = true;
    // A drag taken by another object (a scroll view around a button) lets go
    // of the pressed one: it is released and will not be clicked.
    GameObject* press = st.press.get();
    if (press && press != drag) {
      if (st.downFired)
        ForHandlers(press, [&](PointerHandler* h) {
          if (h->handlesPress()) h->OnPointerUp(e);
        });
      st.press.reset();
      st.downFired = false;
      st.eligibleForClick = false;
    }
    ForHandlers(drag, [&](PointerHandler* h) {
      if (h->handlesDrag()) h->OnBeginDrag(e);
    });
  }
  if (st.dragging) {
    ForHandlers(drag, [&](PointerHandler* h) {
      if (h->handlesDrag()) h->OnDrag(e);
    });
    itemsDirty_ = true;
  }
}

void UIService::HandleUp(int id, Vec2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerState st = it->second;
  pointers_.erase(it);
  PointerEventData e{id, p, st.pressPosition, p - st.last};
  if (GameObject* press = st.press.get()) {
    // The release always follows a press that fired, wherever the pointer is
    // let go, so a held pedal can never stick.
    if (st.downFired)
      ForHandlers(press, [&](PointerHandler* h) {
        if (h->handlesPress()) h->OnPointerUp(e);
      });
    itemsDirty_ = true;
    if (st.downFired && st.eligibleForClick && PressTargetAt(p) == press && press->activeInHierarchy() &&
        Interactable(press))
      ForHandlers(press, [&](PointerHandler* h) {
        if (h->handlesPress()) h->OnPointerClick(e);
      });
  }
  if (GameObject* drag = st.drag.get(); drag && st.dragging)
    ForHandlers(drag, [&](PointerHandler* h) {
      if (h->handlesDrag()) h->OnEndDrag(e);
    });
  itemsDirty_ = true;
}

void UIService::BeginFrame() {
  itemsDirty_ = true;
  for (const PointerEvent& ev : Input::pointerEvents()) {
    switch (ev.type) {
      case PointerEvent::Type::Down: HandleDown(ev.id, ev.position); break;
      case PointerEvent::Type::Move: HandleMove(ev.id, ev.position); break;
      case PointerEvent::Type::Up: HandleUp(ev.id, ev.position); break;
    }
  }
  // Objects that went away while held: forget their pointers.
  std::erase_if(pointers_, [](const auto& kv) { return !kv.second.press && !kv.second.drag; });
  ScrollWheel();
  Navigate();
}

// ---- wheel and focus ----------------------------------------------------------

void UIService::ScrollWheel() {
  float notches = Input::mouseScrollDelta();
  if (notches == 0) return;
  Graphic* hit = Raycast(Input::mousePosition());
  for (GameObject* g = hit ? hit->gameObject() : nullptr; g; g = g->parent())
    if (auto* s = g->GetComponent<ScrollRect>(); s && s->enabled()) {
      s->OnScroll(notches);
      itemsDirty_ = true;
      return;
    }
}

Selectable* UIService::focused() const {
  auto* s = dynamic_cast<Selectable*>(focus_.get());
  return s && s->IsInteractable() && s->gameObject()->activeInHierarchy() ? s : nullptr;
}

void UIService::SetFocus(Selectable* s, bool visible) {
  focus_ = s;
  focusVisible_ = visible && s;
}

std::vector<Selectable*> UIService::FocusCandidates() {
  if (itemsDirty_) BuildItems();
  std::vector<std::pair<Rect, Selectable*>> found;
  for (const Item& it : items_) {
    Graphic* g = it.graphic.get();
    if (!g || !g->isActiveAndEnabled() || !it.navigable) continue;
    for (Selectable* s : g->gameObject()->GetComponents<Selectable>()) {
      if (!s->IsInteractable()) continue;
      // Only what a tap at its middle would reach: nothing covers it and it
      // is inside its scroll view.
      Vec2 c = it.screen.center();
      if (!it.clip.Contains(c) || PressTargetAt(c) != s->gameObject()) continue;
      bool dup = false;
      for (auto& f : found) dup |= f.second == s;
      if (!dup) found.push_back({it.screen, s});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    float ay = a.first.y + a.first.height, by = b.first.y + b.first.height;
    if (std::fabs(ay - by) > 8) return ay > by;
    return a.first.x < b.first.x;
  });
  std::vector<Selectable*> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

namespace {
Rect ScreenRectOf(const Component* c) {
  auto* rt = c->GetComponent<RectTransform>();
  return rt ? rt->screenRect() : Rect{};
}
}  // namespace

// Where the focus starts in a window: its main action, else the control
// nearest the middle of the screen, where a window's own controls are,
// rather than on the bar along its edge.
Selectable* UIService::StartOf(const std::vector<Selectable*>& cands) const {
  if (cands.empty()) return nullptr;
  for (Selectable* c : cands)
    if (c->mainAction) return c;
  Vec2 mid = ScreenRect().center();
  Selectable* best = cands.front();
  for (Selectable* c : cands)
    if (glm::length(ScreenRectOf(c).center() - mid) < glm::length(ScreenRectOf(best).center() - mid)) best = c;
  return best;
}

namespace {
// Takes this frame's presses of the keys and pad buttons bound to `a`.
void UseAction(InputAction a) {
  for (const InputBinding& b : Controls::Get(a)) {
    if (b.kind == InputBinding::Kind::Key) {
      if (Input::GetKeyDown(static_cast<KeyCode>(b.code))) Input::UseKeyDown(static_cast<KeyCode>(b.code));
    } else if (b.kind == InputBinding::Kind::Button) {
      auto pb = static_cast<GamepadButton>(b.code);
      if (Input::GetGamepadButtonDown(pb)) Input::UseGamepadButtonDown(pb);
    }
  }
}
// The navigation presses this frame, taken once they moved or pressed something.
void UseNavigationKeys() {
  for (InputAction a : {InputAction::MenuUp, InputAction::MenuDown, InputAction::MenuLeft, InputAction::MenuRight,
                        InputAction::MenuAccept})
    UseAction(a);
  if (Input::GetKeyDown(KeyCode::Tab)) Input::UseKeyDown(KeyCode::Tab);
}
}  // namespace

void UIService::Navigate() {
  // A controls slot waiting for a press owns keys and pad buttons: the press
  // binds the slot and must not also move the focus, press a button or go Back.
  if (ControlsPanel* page = ControlsPanel::Listening(); page && page->TakePress()) return;
  // A text field being edited owns the keyboard: Escape there restores its
  // text and must not also go Back; Return ends the edit only.
  if (InputField::focused()) {
    // Typing W or Backspace must not also move the focus or go Back; the
    // field still sees the keys held (taking a press hides only its edge).
    bool padBack = Input::GetGamepadButtonDown(GamepadButton::East);
    for (int a = static_cast<int>(InputAction::MenuUp); a <= static_cast<int>(InputAction::MenuBack); ++a)
      UseAction(static_cast<InputAction>(a));
    for (KeyCode k : {KeyCode::Escape, KeyCode::Return, KeyCode::Tab})
      if (Input::GetKeyDown(k)) Input::UseKeyDown(k);
    if (padBack) InputField::focused()->DeactivateInputField();
    return;
  }
  // A press of the mouse or a finger moves the focus to what it pressed.
  for (const PointerEvent& ev : Input::pointerEvents())
    if (ev.type == PointerEvent::Type::Down) {
      GameObject* g = PressTargetAt(ev.position);
      Selectable* s = g ? g->GetComponent<Selectable>() : nullptr;
      SetFocus(s, false);
    }

  int dir = -1;  // 0 up, 1 down, 2 left, 3 right; the player's own bindings
  if (Controls::Pressed(InputAction::MenuUp)) dir = 0;
  else if (Controls::Pressed(InputAction::MenuDown)) dir = 1;
  else if (Controls::Pressed(InputAction::MenuLeft)) dir = 2;
  else if (Controls::Pressed(InputAction::MenuRight)) dir = 3;
  // The left stick: a push moves once, a hold repeats after a pause.
  if (dir < 0 && Input::gamepadConnected()) {
    float sx = Input::GetGamepadAxis(GamepadAxis::LeftX), sy = Input::GetGamepadAxis(GamepadAxis::LeftY);
    int sd = -1;
    if (std::max(std::fabs(sx), std::fabs(sy)) > 0.5f)
      sd = std::fabs(sx) > std::fabs(sy) ? (sx > 0 ? 3 : 2) : (sy > 0 ? 1 : 0);
    stickRepeat_ -= Time::unscaledDeltaTime();
    if (sd >= 0 && (sd != stickDir_ || stickRepeat_ <= 0)) {
      stickRepeat_ = sd != stickDir_ ? 0.45f : 0.15f;
      dir = sd;
    }
    stickDir_ = sd;
  }
  bool tab = Input::GetKeyDown(KeyCode::Tab);
  // A keyboard player whose window just gave way to another (Enter on Play
  // opens the next list) goes on from the new window's main action, so the
  // next Enter presses something there.
  if (focusVisible_ && !focused() && focus_) {
    std::vector<Selectable*> now = FocusCandidates();
    if (Selectable* start = StartOf(now)) SetFocus(start);
  }
  // Only a focus the player moved with keys is pressed by keys: a button
  // last touched with the mouse is not pressed again by Space.
  bool accept = Controls::Pressed(InputAction::MenuAccept);
  bool submit = focusVisible_ && focused() && accept;
  // With nothing focused yet, Enter presses the window's main action, as the
  // footer's "SELECT [Enter]" promises.
  bool acceptFresh = accept && !focused();
  if (dir < 0 && !tab && !submit && !acceptFresh) return;
  // A controls page waiting for the key to bind takes every key itself.
  for (ControlsPanel* p : GameObject::FindObjectsOfType<ControlsPanel>())
    if (p->listening()) return;

  Selectable* cur = focused();
  std::vector<Selectable*> cands = FocusCandidates();
  if (cands.empty()) return;  // nothing to navigate: the keys are the game's
  UseNavigationKeys();
  bool reachable = cur && std::find(cands.begin(), cands.end(), cur) != cands.end();
  if (!reachable) {
    // Nothing (or something now covered, a window that closed) has the
    // focus: the first press shows where it starts instead of moving it -
    // on the control nearest the middle of the screen, where a new window's
    // own controls are, rather than on the bar along its edge.
    Selectable* best = StartOf(cands);
    if (dir >= 0 || tab) SetFocus(best);
    if (acceptFresh && best && best->mainAction) {
      SetFocus(best);
      if (auto* b = dynamic_cast<Button*>(best)) b->onClick.Invoke();
      itemsDirty_ = true;
    }
    return;
  }
  focusVisible_ = true;
  if (submit) {
    if (auto* b = dynamic_cast<Button*>(cur)) b->onClick.Invoke();
    else if (auto* t = dynamic_cast<Toggle*>(cur)) t->SetIsOn(!t->isOn);
    else if (auto* f = dynamic_cast<InputField*>(cur)) f->ActivateInputField();
    itemsDirty_ = true;
    return;
  }
  if (tab) {
    auto it = std::find(cands.begin(), cands.end(), cur);
    bool back = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    size_t i = static_cast<size_t>(it - cands.begin());
    SetFocus(cands[back ? (i + cands.size() - 1) % cands.size() : (i + 1) % cands.size()]);
    return;
  }
  // A focused slider takes left and right as its own steps.
  if (auto* s = dynamic_cast<Slider*>(cur); s && (dir == 2 || dir == 3)) {
    float step = s->wholeNumbers ? 1.0f : (s->maxValue - s->minValue) * 0.1f;
    s->SetValue(s->value + (dir == 3 ? step : -step));
    return;
  }
  const Vec2 axes[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  Vec2 want = axes[dir];
  Vec2 from = ScreenRectOf(cur).center();
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* c : cands) {
    if (c == cur) continue;
    Vec2 d = ScreenRectOf(c).center() - from;
    float along = glm::dot(d, want);
    if (along <= 1) continue;
    float across = std::fabs(want.x != 0 ? d.y : d.x);
    if (across > along) continue;  // more to the side than that way: not "that way"
    float score = along + across * 2;
    if (!best || score < bestScore) {
      best = c;
      bestScore = score;
    }
  }
  if (best) SetFocus(best);
}

// ---- ImGui frame and drawing ---------------------------------------------------

void UIService::BeginImGuiFrame() {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(std::max(1.0f, static_cast<float>(Screen::width())), std::max(1.0f, ScreenH()));
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-4f);

  // ImGui's own widgets (the text box, debug windows) see the mouse, or on a
  // touch screen the first finger, as their mouse.
  std::vector<Pointer> ps = Input::pointers();
  Vec2 mouse = Input::mousePosition();
  bool down = false;
  for (const Pointer& p : ps)
    if (p.isMouse || &p == &ps.front()) {
      mouse = p.position;
      down = p.phase != PointerPhase::Ended;
    }
  io.MousePos = ToIm(mouse);
  io.MouseDown[0] = down;
  io.MouseDown[1] = Input::GetMouseButton(1);
  io.MouseWheel = Input::mouseScrollDelta();
  for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
    io.KeysDown[k] = Input::GetKey(static_cast<KeyCode>(k)) || Input::GetKeyDown(static_cast<KeyCode>(k));
  io.KeyShift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  io.KeyCtrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  io.KeyAlt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
  std::string typed = Input::inputString();
  if (!typed.empty()) io.AddInputCharactersUTF8(typed.c_str());

  // A window's GL context appears after the service is made; start the GL
  // backend the first frame it is there.
  if (!glReady_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext()) {
    glReady_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!glReady_) log::Error("ui: ImGui's OpenGL backend did not start; the UI is not shown");
  }
  if (fontOptions_ && framesDrawn_ > 0) {
    // Started once the first frame is out, so that it takes no processor
    // time from that frame.
    fontsPending_ = std::async(std::launch::async, [o = *fontOptions_] {
      auto* atlas = IM_NEW(ImFontAtlas)();
      AddFonts(atlas, o, false);
      unsigned char* pixels = nullptr;
      int w = 0, h = 0;
      atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
      // The colour copy is what uploads; the alpha one would only wait to be freed.
      IM_FREE(atlas->TexPixelsAlpha8);
      atlas->TexPixelsAlpha8 = nullptr;
      return atlas;
    });
    fontOptions_.reset();
  }
  if (fontsPending_.valid()) {
    // Taken when done; a few frames in, waited for (texts stay blank until then).
    if (framesDrawn_ >= kBlankTextFrames ||
        fontsPending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      AdoptBackgroundFonts();
  } else if (leanFonts_ && (glReady_ || drawWithoutWindow_)) {
    BuildFontAtlas(false);  // drawing from now on
  }
  if (glReady_) {
    ImGui_ImplOpenGL3_NewFrame();
    glFrameStarted_ = true;
    // The glyphs are on the GPU now; the atlas's own copy of them (the icon
    // font makes it tens of megabytes, twice over: alpha and colour) goes.
    // Only the layout tables are read from here on.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (!leanFonts_ && (atlas->TexPixelsAlpha8 || atlas->TexPixelsRGBA32) && atlas->TexID) atlas->ClearTexData();
  }
  ImGui::NewFrame();
  frameOpen_ = true;
}

void UIService::DrawItems() {
  UIDrawContext ctx;
  ctx.list = ImGui::GetBackgroundDrawList();
  ctx.font = font_;
  ctx.displayFont = displayFont_;
  ctx.iconFont = iconFont_;
  ctx.screenHeight = ScreenH();
  ctx.drawn = &drawn_;
  Rect full = ScreenRect();
  for (const Item& it : items_) {
    const Graphic* g = it.graphic.get();
    if (!g) continue;
    bool clipped = !(it.clip == full);
    ctx.clip = it.clip;
    if (clipped)
      ctx.list->PushClipRect(ImVec2(it.clip.x, ctx.screenHeight - (it.clip.y + it.clip.height)),
                             ImVec2(it.clip.x + it.clip.width, ctx.screenHeight - it.clip.y), false);
    g->Draw(ctx, it.screen, it.pixelScale);
    if (clipped) ctx.list->PopClipRect();
  }
  // The keyboard and gamepad focus: a bright frame round the control.
  // Not through a window above it (an ad, the loading screen, a page).
  Selectable* f = focusVisible_ ? focused() : nullptr;
  if (f && PressTargetAt(ScreenRectOf(f).center()) != f->gameObject()) f = nullptr;
  if (f) {
    Rect r = ScreenRectOf(f);
    float t = static_cast<float>(Time::unscaledTime());
    float a = 0.75f + 0.25f * std::sin(t * 6.0f);
    ctx.list->AddRect(ctx.ToIm({r.x - 4, r.y + r.height + 4}), ctx.ToIm({r.x + r.width + 4, r.y - 4}),
                      UIDrawContext::ToColor(Color(1.0f, 0.85f, 0.2f, a)), 10.0f, 0, 4.0f);
  }
}

// The backdrop canvases, drawn with ImGui's GL backend straight into the
// frame the renderer has just cleared, before any camera draws.
void UIService::DrawUnderlay(int fbW, int fbH) {
  if (!glReady_) return;  // the backend starts with the first UI frame
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  std::vector<Item> saved;
  saved.swap(items_);
  for (Canvas* c : Canvas::RootCanvases()) {
    if (!c->behindScene) continue;
    UILayout root;
    root.local = c->rect();
    root.frame.scale = Vec2(c->pixelScale());
    root.parentFrame = root.frame;
    root.screen = root.frame.Apply(root.local);
    Visit(c->gameObject(), root, ScreenRect());
  }
  std::vector<Item> behind;
  behind.swap(items_);
  items_.swap(saved);
  if (behind.empty()) return;
  ImDrawList list(ImGui::GetDrawListSharedData());
  list._ResetForNewFrame();
  list.PushTextureID(ImGui::GetIO().Fonts->TexID);
  float sw = std::max(1.0f, static_cast<float>(Screen::width())), sh = std::max(1.0f, ScreenH());
  list.PushClipRect(ImVec2(0, 0), ImVec2(sw, sh));
  std::vector<UIDrawnItem> drawn;
  UIDrawContext ctx;
  ctx.list = &list;
  ctx.font = font_;
  ctx.screenHeight = sh;
  ctx.drawn = &drawn;
  ctx.clip = ScreenRect();
  for (const Item& it : behind)
    if (const Graphic* g = it.graphic.get()) g->Draw(ctx, it.screen, it.pixelScale);
  ImDrawList* lists[] = {&list};
  ImDrawData dd;
  dd.Valid = true;
  dd.CmdLists = lists;
  dd.CmdListsCount = 1;
  dd.TotalVtxCount = list.VtxBuffer.Size;
  dd.TotalIdxCount = list.IdxBuffer.Size;
  dd.DisplayPos = ImVec2(0, 0);
  dd.DisplaySize = ImVec2(sw, sh);
  dd.FramebufferScale = ImVec2(static_cast<float>(fbW) / sw, static_cast<float>(fbH) / sh);
  ImGui_ImplOpenGL3_RenderDrawData(&dd);
}

void UIService::EditFocusedField() {
  InputField* f = InputField::focused();
  if (!f || !f->isActiveAndEnabled()) {
    if (f) f->DeactivateInputField();
    edit_ = {};
    return;
  }
  Rect r = f->GetComponent<RectTransform>() ? f->GetComponent<RectTransform>()->screenRect() : Rect{};
  float textPixels = r.height * 0.6f;
  Color tc = Color::Black();
  if (Text* t = f->textComponent.get()) {
    UILayout l;
    if (RectTransform::Compute(t->gameObject(), l)) textPixels = static_cast<float>(t->fontSize) * l.frame.scale.y;
    tc = t->color;
  }
  bool fresh = edit_.field.get() != f;
  if (fresh) edit_ = {Ref<Component>(f), f->text, 0, false};

  ImGui::SetNextWindowPos(ToIm({r.x, r.y + r.height}));
  ImGui::SetNextWindowSize(ImVec2(std::max(r.width, 1.0f), std::max(r.height, 1.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, std::max(0.0f, (r.height - textPixels) * 0.5f)));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(tc.r, tc.g, tc.b, tc.a));
  ImGui::Begin("##sky_input_field", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav);
  ImGui::SetWindowFontScale(textPixels / font_->FontSize);
  if (fresh) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(std::max(r.width, 1.0f));
  int limit = f->characterLimit;
  ImGui::InputText("##text", &edit_.buffer, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit,
                   LimitCallback, &limit);
  bool active = ImGui::IsItemActive();
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);

  if (edit_.buffer != f->text) f->SetText(edit_.buffer);
  if (active) {
    edit_.wasActive = true;
  } else if (edit_.wasActive || ++edit_.frames > 3) {
    // Return, a click elsewhere or Escape (ImGui has put the old text back).
    edit_ = {};
    f->DeactivateInputField();
  }
}

void UIService::GUI() {
  // ImGui's frame serves drawing and the text box of a field being edited;
  // a headless UI with no field in edit lays out and hits without it.
  bool drawing = glReady_ || drawWithoutWindow_ || (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext());
  bool imgui = drawing || InputField::focused() || edit_.field.get();
  if (imgui) BeginImGuiFrame();
  drawn_.clear();
  labels_.clear();
  BuildItems();
  if (!imgui) return;
  if (glReady_ || drawWithoutWindow_) DrawItems();
  EditFocusedField();
}

void UIService::Label(int x, int y, int width, int height, const std::string& text, float fontPixels) {
  labels_.push_back(text);
  if (!frameOpen_ || !(glReady_ || drawWithoutWindow_)) return;
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImDrawList* list = ImGui::GetForegroundDrawList();
  ImVec2 a(static_cast<float>(x), static_cast<float>(y));
  ImVec2 b(static_cast<float>(x + width), static_cast<float>(y + height));
  list->AddRectFilled(a, b, IM_COL32(0, 0, 0, 160));
  float px = fontPixels > 0 ? fontPixels : font_->FontSize;
  ImVec2 size = font_->CalcTextSizeA(px, 1e9f, 0, text.c_str());
  list->AddText(font_, px, ImVec2(a.x + 8, a.y + (static_cast<float>(height) - size.y) * 0.5f), IM_COL32_WHITE,
                text.c_str());
}

void UIService::EndFrame() {
  if (!frameOpen_) return;
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGui::Render();
  frameOpen_ = false;
  ++framesDrawn_;
  if (glReady_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

ImDrawData* UIService::drawData() const {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  return ImGui::GetDrawData();
}

const UIDrawnItem* UIService::FindDrawnText(const std::string& text) const {
  for (const UIDrawnItem& d : drawn_)
    if (d.kind == "Text" && d.text == text) return &d;
  return nullptr;
}

}  // namespace sky

namespace sky {
bool UIHitAt(Vec2 p) {
  Engine* e = Engine::TryGet();
  UIService* ui = e ? e->FindService<UIService>() : nullptr;
  return ui && ui->Raycast(p) != nullptr;
}
}  // namespace sky
