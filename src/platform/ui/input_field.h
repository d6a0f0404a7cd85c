// A one-line text field. A click focuses it; while focused the UI service
// edits the text with ImGui's text box laid over the field (typing, cursor,
// selection, clipboard), and Return, a click elsewhere or Escape (which
// restores the text it had) ends the edit and fires onEndEdit. Unfocused,
// the text shows through `textComponent`, and `placeholder` shows while the
// text is empty.
#pragma once

#include <string>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace sky {

class InputField : public Selectable, public UIRefresher {
  SKY_COMPONENT(InputField, Selectable)
 public:
  std::string text;
  int characterLimit = 0;  // characters (not bytes); 0: no limit
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  EventOf<std::string> onValueChanged;
  EventOf<std::string> onEndEdit;

  // Cuts to characterLimit; onValueChanged fires on a change.
  void SetText(std::string t);
  void SetTextWithoutNotify(std::string t);

  bool isFocused() const;
  void ActivateInputField();
  // Ends the edit (onEndEdit fires when it was focused).
  void DeactivateInputField();
  // The field being edited, if any (one at a time).
  static InputField* focused();

  void Refresh() override;
  void OnPointerClick(const PointerEventData&) override;
  void OnDisable() override;

  // For the UI service: the text before the edit began (Escape restores it).
  const std::string& textAtFocus() const { return textAtFocus_; }

 private:
  std::string Limit(std::string t) const;
  std::string textAtFocus_;
};

// Cuts UTF-8 text to `limit` characters (0: no limit).
std::string LimitCharacters(const std::string& utf8, int limit);

}  // namespace sky
