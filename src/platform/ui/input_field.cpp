/*
 * Holds a field's text and tracks the one focused field in a static reference shared by all
 * instances. SetText and SetTextWithoutNotify cut the text to the limit and then call Refresh,
 * which decides from the focus and the text what the caption and placeholder show.
 */
#include "platform/ui/input_field.h"

#include "platform/core/codecs.h"

namespace sky {

namespace {
Ref<InputField>& Focused() {
  static Ref<InputField> f;
  return f;
}
}  // namespace

SKY_REGISTER(InputField) {
  t.Field("text", &InputField::text);
  t.Field("characterLimit", &InputField::characterLimit);
  t.Field("textComponent", &InputField::textComponent);
  t.Field("placeholder", &InputField::placeholder);
  t.Field("onValueChanged", &InputField::onValueChanged);
  t.Field("onEndEdit", &InputField::onEndEdit);
  t.Method("SetText", &InputField::SetText);
  t.Method("ActivateInputField", &InputField::ActivateInputField);
  t.Method("DeactivateInputField", &InputField::DeactivateInputField);
}

std::string LimitCharacters(const std::string& s, int limit) {
  if (limit <= 0) return s;
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // UTF-8 continuation bytes are not counted, so a cut falls before a whole character: "añb"
    // with limit 2 is cut at byte 3 and gives "añ".
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (count++ == limit) return s.substr(0, i);
  }
  return s;
}

std::string InputField::Limit(std::string t) const { return LimitCharacters(t, characterLimit); }

void InputField::SetText(std::string t) {
  t = Limit(std::move(t));
  // Compared after the cut, so text that differs only past the limit fires no event.
  if (t == text) return;
  text = std::move(t);
  Refresh();
  onValueChanged.Invoke(text);
}

void InputField::SetTextWithoutNotify(std::string t) {
  text = Limit(std::move(t));
  Refresh();
}

bool InputField::isFocused() const { return Focused() == this; }
InputField* InputField::focused() { return Focused().get(); }

void InputField::ActivateInputField() {
  if (!IsInteractable() || isFocused()) return;
  // The other field ends its edit, and fires its onEndEdit, before the focus moves.
  if (InputField* other = Focused().get()) other->DeactivateInputField();
  Focused() = this;
  textAtFocus_ = text;
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  // Focus goes first: Refresh needs it gone to bring the caption back, and listeners of onEndEdit
  // then see the field unfocused.
  Focused().reset();
  Refresh();
  onEndEdit.Invoke(text);
}

void InputField::Refresh() {
  if (Text* t = textComponent.get()) {
    // While editing, ImGui's text box shows the text; the caption would double it.
    std::string shown = isFocused() ? std::string() : text;
    if (t->text != shown) t->text = shown;
  }
  if (Graphic* p = placeholder.get()) {
    bool show = text.empty() && !isFocused();
    if (p->enabled() != show) p->SetEnabled(show);
  }
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

}  // namespace sky
