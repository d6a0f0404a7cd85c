/*
 * Builds a grid of binding slots, one row per action, and rebinds one slot at a time. A click
 * calls Listen(), which records the slot; the next Update() arms it, and from then on TakePress()
 * turns a press into a binding through Bind(), which stores it in Controls and ends the listening.
 * listenAction_ and listenSlot_ name the waiting slot and are -1 when idle. Refresh() redraws
 * labels, colours and status from Controls and that state, so the page holds no bindings of its
 * own.
 */
#include "platform/ui/controls_panel.h"

#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace sky {

SKY_REGISTER(ControlsPanel) {
  t.Field("closeTarget", &ControlsPanel::closeTarget);
  t.Field("fontSize", &ControlsPanel::fontSize);
  t.Field("rowHeight", &ControlsPanel::rowHeight);
  t.Method("ResetToDefaults", &ControlsPanel::ResetToDefaults);
  t.Method("Back", &ControlsPanel::Back);
  t.Method("Open", &ControlsPanel::Open);
}

namespace {

constexpr int kActions = static_cast<int>(InputAction::Count);
const Color kSlotColor{0.22f, 0.24f, 0.30f, 0.95f};
const Color kListenColor{0.85f, 0.62f, 0.10f, 1.0f};
const Color kConflictColor{0.75f, 0.16f, 0.16f, 1.0f};
const Color kButtonColor{0.30f, 0.45f, 0.80f, 1.0f};

RectTransform* Place(GameObject* g, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* r = g->AddComponent<RectTransform>();
  // Both anchors sit on one point, so the size delta is the full size and the position is the
  // offset of the centre from that point.
  r->SetAnchors(anchor, anchor);
  r->pivot = {0.5f, 0.5f};
  r->SetAnchoredPosition(pos);
  r->SetSizeDelta(size);
  return r;
}

Text* AddLabel(GameObject* g, const std::string& s, int size, TextAnchor align, Color color) {
  auto* t = g->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->alignment = align;
  t->color = color;
  // Labels let pointers through; otherwise a button's caption would lie over its image and catch
  // the click.
  t->raycastTarget = false;
  return t;
}

// A button with a label that fills it.
Button* MakeButton(Transform* parent, const std::string& name, Vec2 pos, Vec2 size, Color color,
                   const std::string& label, int fontSize, Text** labelOut, Image** backOut) {
  GameObject* g = GameObject::Create(name, parent);
  Place(g, {0.5f, 0.5f}, pos, size);
  auto* img = g->AddComponent<Image>();
  img->color = color;
  auto* b = g->AddComponent<Button>();
  b->targetGraphic = img;
  GameObject* l = GameObject::Create("Label", g->transform());
  auto* r = l->AddComponent<RectTransform>();
  // Stretched between the parent's corners with no size delta, the label keeps the button's size.
  r->SetAnchors({0, 0}, {1, 1});
  r->SetSizeDelta({0, 0});
  Text* t = AddLabel(l, label, fontSize, TextAnchor::MiddleCenter, Color::White());
  if (labelOut) *labelOut = t;
  if (backOut) *backOut = img;
  return b;
}

// What the player pressed since listening began, if anything.
bool CapturePress(InputBinding& out) {
  // Keys are tried first, then pad buttons, then axes, and the first hit wins, so two presses in
  // one frame still give one binding.
  for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
    auto key = static_cast<KeyCode>(k);
    // Escape and Delete steer the listening itself; F11 and F12 belong to the
    // window (full screen, screenshot) and would do both jobs at once.
    if (key == KeyCode::Escape || key == KeyCode::Delete || key == KeyCode::F11 || key == KeyCode::F12) continue;
    if (Input::GetKeyDown(key)) {
      out = InputBinding::Key(key);
      Input::UseKeyDown(key);
      return true;
    }
  }
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
    if (Input::GetGamepadButtonDown(static_cast<GamepadButton>(b))) {
      out = InputBinding::Button(static_cast<GamepadButton>(b));
      Input::UseGamepadButtonDown(static_cast<GamepadButton>(b));
      return true;
    }
  for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a) {
    float v = Input::GetGamepadAxis(static_cast<GamepadAxis>(a));
    // An axis has a level rather than a press, so it must pass a threshold: -0.7 binds direction
    // -1, while 0.5 is ignored.
    if (std::fabs(v) > 0.6f) {
      out = InputBinding::Axis(static_cast<GamepadAxis>(a), v < 0 ? -1 : 1);
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {
Ref<ControlsPanel> g_listening;  // the page that started listening last
}  // namespace

void ControlsPanel::Awake() { Build(); }

ControlsPanel* ControlsPanel::Listening() {
  // g_listening is not cleared when listening ends, so the page it names must also still be
  // listening and active.
  ControlsPanel* p = g_listening.get();
  return p && p->listening() && p->isActiveAndEnabled() ? p : nullptr;
}

void ControlsPanel::OnEnable() {
  // A page that is shown again starts idle, whatever state it was left in.
  CancelListening();
  Refresh();
}

void ControlsPanel::OnDisable() { CancelListening(); }

void ControlsPanel::Build() {
  if (built_) return;
  built_ = true;
  Transform* root = gameObject()->transform();
  const float rows = static_cast<float>(kActions);
  // Rows are centred on the page. With 20 actions at a height of 30, top is 330, the row centres
  // run from 300 down to -270, and bottom comes to -315.
  const float top = (rows + 2) * rowHeight * 0.5f;
  const float slotW = 210, labelW = 230, gap = 10;
  // Half the full row width to the left of centre: three slots make 230 + 3 * 220 = 890, so left
  // is -445.
  const float left = -(labelW + Controls::kSlots * (slotW + gap)) * 0.5f;

  GameObject* title = GameObject::Create("Title", root);
  Place(title, {0.5f, 0.5f}, {0, top + rowHeight * 0.5f}, {600, rowHeight * 1.6f});
  AddLabel(title, "CONTROLS", fontSize + 12, TextAnchor::MiddleCenter, Color::White());

  // The listeners capture this Ref instead of a bare pointer and test it, so a click that arrives
  // after the page is gone does nothing.
  Ref<ControlsPanel> self(this);
  // Sized before the loop, which fills the views in by index.
  slots_.assign(kActions, std::vector<SlotView>(Controls::kSlots));
  for (int a = 0; a < kActions; ++a) {
    float y = top - rowHeight * (static_cast<float>(a) + 1.0f);
    std::string name = Controls::ActionName(static_cast<InputAction>(a));
    GameObject* label = GameObject::Create(name, root);
    Place(label, {0.5f, 0.5f}, {left + labelW * 0.5f, y}, {labelW, rowHeight});
    AddLabel(label, Controls::ActionLabel(static_cast<InputAction>(a)), fontSize, TextAnchor::MiddleLeft,
             Color::White());
    for (int s = 0; s < Controls::kSlots; ++s) {
      float x = left + labelW + gap + (slotW + gap) * static_cast<float>(s) + slotW * 0.5f;
      Text* t = nullptr;
      Image* back = nullptr;
      // x is measured from the page's centre, but the button is a child of the row label, so the
      // label's own centre is subtracted. Slot 0 always lands 115 + 10 + 105 = 230 to the right of
      // it.
      Button* b = MakeButton(label->transform(), "Slot" + std::to_string(s), {x - (left + labelW * 0.5f), 0},
                             {slotW, rowHeight - 4}, kSlotColor, "", fontSize, &t, &back);
      b->onClick.AddListener([self, a, s] {
        if (self) self->Listen(a, s);
      });
      slots_[a][s] = {t, back};
    }
  }
  float bottom = top - rowHeight * (rows + 1.5f);
  GameObject* status = GameObject::Create("Status", root);
  Place(status, {0.5f, 0.5f}, {0, bottom + rowHeight * 0.6f}, {900, rowHeight});
  statusText_ = AddLabel(status, "", fontSize, TextAnchor::MiddleCenter, Color(1.0f, 0.85f, 0.5f, 1.0f));
  Button* reset = MakeButton(root, "ResetToDefaults", {-130, bottom - rowHeight * 0.6f}, {240, rowHeight + 6},
                             kButtonColor, "RESET TO DEFAULTS", fontSize, nullptr, nullptr);
  reset->onClick.AddListener([self] {
    if (self) self->ResetToDefaults();
  });
  Button* back = MakeButton(root, "Back", {130, bottom - rowHeight * 0.6f}, {240, rowHeight + 6}, kButtonColor,
                            "BACK", fontSize, nullptr, nullptr);
  back->onClick.AddListener([self] {
    if (self) self->Back();
  });
  Refresh();
}

std::string ControlsPanel::SlotLabel(int action, int slot) const {
  if (action < 0 || action >= kActions || slot < 0 || slot >= Controls::kSlots) return "";
  // The prompt replaces the label only; the old binding stays in Controls until Bind() overwrites
  // it, so cancelling has nothing to restore.
  if (action == listenAction_ && slot == listenSlot_) return "press a key or button...";
  const InputBinding& b = Controls::Get(static_cast<InputAction>(action))[static_cast<size_t>(slot)];
  return b.empty() ? "-" : Controls::Describe(b);
}

void ControlsPanel::Refresh() {
  std::string conflicts;
  // slots_ is empty until Build() has run; the size check lets Refresh() be called before that.
  for (int a = 0; a < kActions && a < static_cast<int>(slots_.size()); ++a)
    for (int s = 0; s < Controls::kSlots; ++s) {
      SlotView& v = slots_[a][s];
      auto clash = Controls::ConflictsOf(static_cast<InputAction>(a), s);
      if (v.text) v.text->SetText(SlotLabel(a, s));
      bool listeningHere = a == listenAction_ && s == listenSlot_;
      // Listening outranks a conflict, so the waiting slot is never drawn as clashing.
      if (v.back) v.back->color = listeningHere ? kListenColor : clash.empty() ? kSlotColor : kConflictColor;
      // Only the first conflict found, in row order, reaches the status line; the others show by
      // colour alone.
      if (!clash.empty() && conflicts.empty())
        conflicts = SlotLabel(a, s) + " is bound to both " + Controls::ActionLabel(static_cast<InputAction>(a)) +
                    " and " + Controls::ActionLabel(clash[0]);
    }
  // While a slot listens, the instructions take the place of any conflict message.
  if (listening())
    status_ = "Press a key or gamepad control for " +
              std::string(Controls::ActionLabel(static_cast<InputAction>(listenAction_))) +
              " (Esc cancels, Delete clears)";
  else
    status_ = conflicts;
  if (statusText_) statusText_->SetText(status_);
}

void ControlsPanel::Listen(int action, int slot) {
  if (action < 0 || action >= kActions || slot < 0 || slot >= Controls::kSlots) return;
  listenAction_ = action;
  listenSlot_ = slot;
  // Choosing another slot while one is waiting moves the listening there, and it has to be armed
  // afresh.
  armed_ = false;
  g_listening = this;
  Refresh();
}

void ControlsPanel::CancelListening() {
  listenAction_ = listenSlot_ = -1;
  Refresh();
}

void ControlsPanel::ResetToDefaults() {
  // Cleared directly instead of through CancelListening(), so the page is redrawn once, after the
  // defaults are in place.
  listenAction_ = listenSlot_ = -1;
  Controls::ResetToDefaults();
  Refresh();
}

void ControlsPanel::Open() { gameObject()->SetActive(true); }

void ControlsPanel::Back() {
  // Without a closeTarget the page stays open and Back only ends the listening.
  CancelListening();
  if (closeTarget) closeTarget->SetActive(false);
}

void ControlsPanel::Bind(int action, int slot, const InputBinding& b) {
  // The parameters are copies, so callers can pass listenAction_ and listenSlot_ although both are
  // reset here first.
  listenAction_ = listenSlot_ = -1;
  Controls::Set(static_cast<InputAction>(action), slot, b);
  Refresh();
}

void ControlsPanel::Update() {
  if (!listening()) return;
  // The press that chose the slot (Enter, the pad's south button) must not
  // bind itself: listen from the frame after it.
  if (!armed_) {
    armed_ = true;
    return;
  }
  TakePress();  // the UI normally did so already this frame; then nothing is left
}

bool ControlsPanel::TakePress() {
  // True means that an armed slot was waiting, not that something was bound: it is also returned
  // in frames without a press.
  if (!listening() || !armed_) return false;
  if (Input::GetKeyDown(KeyCode::Escape)) {
    Input::UseKeyDown(KeyCode::Escape);  // cancels the listening only, not the page or the menu
    CancelListening();
    return true;
  }
  if (Input::GetKeyDown(KeyCode::Delete)) {
    Input::UseKeyDown(KeyCode::Delete);
    // An empty binding clears the slot; SlotLabel() then shows "-".
    Bind(listenAction_, listenSlot_, {});
    return true;
  }
  InputBinding b;
  // With no press yet, the slot goes on listening into the next frame.
  if (CapturePress(b)) Bind(listenAction_, listenSlot_, b);
  return true;
}

void ControlsPanel::LateUpdate() {
  // Bindings change elsewhere too (another page, a reset), and pad names
  // follow the pad in use: the page shows what holds now.
  Refresh();
}

}  // namespace sky
