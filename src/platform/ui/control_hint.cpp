/*
 * Keeps the Text on the same object showing a caption followed by the control now bound to an
 * action. Awake() turns the action name into an index and settles the caption; Update() then
 * rebuilds the whole string from caption and Hint(). Because the caption is stored apart from the
 * Text, hints never pile up.
 */
#include "platform/ui/control_hint.h"

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/controls.h"
#include "platform/ui/text.h"

namespace sky {

SKY_REGISTER(ControlHint) {
  t.Field("action", &ControlHint::action);
  t.Field("caption", &ControlHint::caption);
  t.Field("newLine", &ControlHint::newLine);
}

void ControlHint::Awake() {
  // An unknown name leaves action_ at -1, for which Hint() is empty and the Text shows the bare
  // caption.
  for (int i = 0; i < static_cast<int>(InputAction::Count); ++i)
    if (action == Controls::ActionName(static_cast<InputAction>(i))) action_ = i;
  if (action_ < 0) log::Warn(gameObject()->name, ": ControlHint: no action named '", action, "'");
  if (caption.empty())
    if (Text* t = gameObject()->GetComponent<Text>()) caption = t->text;
}

std::string ControlHint::Hint() const {
  if (action_ < 0) return "";
  InputBinding b = Controls::Shown(static_cast<InputAction>(action_));
  if (b.empty()) return "";
  std::string name = Controls::Describe(b);
  return b.isGamepad() ? "(" + name + ")" : "[" + name + "]";
}

void ControlHint::Update() {
  Text* t = gameObject()->GetComponent<Text>();
  if (!t) return;
  std::string hint = Hint();
  std::string want = hint.empty() ? caption : caption + (newLine ? "\n" : " ") + hint;
  if (t->text != want) t->SetText(want);
  // On a pad, its own glyph stands where the name would be read.
  InputBinding b = action_ < 0 || hint.empty() ? InputBinding{} : Controls::Shown(static_cast<InputAction>(action_));
  t->glyph = b.isGamepad() ? PadGlyph{GamepadInfo::family(), b} : PadGlyph{};
  // Skips the caption and its one separator: for "GAS\n(RT)" this is 4, the index of the bracket.
  t->glyphAt = caption.size() + 1;
}

}  // namespace sky
