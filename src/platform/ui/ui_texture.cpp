// The one place the UI asks the renderer for a texture handle; with no
// renderer running the handle is null and images draw as plain colour.
#include "platform/render/texture.h"
#include "platform/ui/ui_draw.h"

namespace sky {

void* UITextureId(Texture* texture) { return texture ? ImGuiTextureId(*texture) : nullptr; }

}  // namespace sky
