/*
 * Forwards overlay labels to the UIService, looked up afresh on each call; with no engine or
 * service, Label does nothing and DrawnLabels returns an empty list.
 */
#include "platform/ui/gui.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_service.h"

namespace sky::GUI {

namespace {
UIService* Service() {
  Engine* e = Engine::TryGet();
  return e ? e->FindService<UIService>() : nullptr;
}
}  // namespace

void Label(int x, int y, int width, int height, const std::string& text, float fontPixels) {
  if (UIService* ui = Service()) ui->Label(x, y, width, height, text, fontPixels);
}

std::vector<std::string> DrawnLabels() {
  UIService* ui = Service();
  return ui ? ui->drawnLabels() : std::vector<std::string>{};
}

}  // namespace sky::GUI
