/*
 * Loads the star ratings into a table indexed by mode and level when the component starts, then
 * writes them as rows of icon glyphs on the menu's level buttons. Update polls the stored mode and
 * the number of buttons, and calls Show only when either differs from what was last drawn. A
 * failed load leaves the table empty, so the rows are still made but hold no stars.
 */
#include "menu/level_rating_stars.h"

#include <nlohmann/json.hpp>

#include "menu/game_main_menu_manager.h"
#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/content_loader.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "state/database_strings.h"

SKY_REGISTER(LevelRatingStars) {}

namespace {
constexpr const char* kRatingsFile = "levels/ratings.json";
// Keys looked up in the ratings file. Their order is the mode index used by stars_ and StarsFor,
// so reordering them would show one mode's stars under another.
constexpr const char* kModeNames[3] = {"Career", "Gt Stunt", "Mega Ramp"};
constexpr const char* kStarGlyph = "\xee\xa0\xb8";  // U+E838, the icon font's star
}  // namespace

void LevelRatingStars::Start() {
  stars_.assign(3, {});
  nlohmann::json doc;
  std::string err;
  if (!sky::ContentLoader::ReadFile(sky::Assets::Resolve(kRatingsFile), doc, err)) {
    sky::log::Error(kRatingsFile, ": ", err, "; the level list shows no stars");
    return;
  }
  const nlohmann::json* modes = doc.is_object() && doc.contains("modes") ? &doc["modes"] : nullptr;
  for (int m = 0; m < 3 && modes && modes->is_object(); ++m) {
    auto it = modes->find(kModeNames[m]);
    if (it == modes->end() || !it->is_array()) continue;
    for (const auto& row : *it) {
      // A row without an integer "stars" still adds a 0, because the position in the list is the
      // level index: rows of 3, missing, 5 become {3, 0, 5}, and level 2 keeps its 5.
      int s = row.is_object() && row.contains("stars") && row["stars"].is_number_integer() ? row["stars"].get<int>() : 0;
      if (s < 0 || s > 5) {
        sky::log::Error(kRatingsFile, ": ", kModeNames[m], " level ", stars_[m].size() + 1, ": ", s,
                        " stars is not one to five; shown as none");
        s = 0;
      }
      stars_[m].push_back(s);
    }
  }
}

int LevelRatingStars::StarsFor(int mode, int level) const {
  int m = mode == 0 || mode == 1 ? mode : 2;
  // The first test also covers a call before Start, when stars_ is still empty.
  if (m >= static_cast<int>(stars_.size()) || level < 0 || level >= static_cast<int>(stars_[m].size())) return 0;
  return stars_[m][static_cast<size_t>(level)];
}

void LevelRatingStars::Update() {
  GameMainMenuManager* menu = GameMainMenuManager::instance.get();
  if (!menu) return;
  int mode = sky::PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);
  if (mode == shownMode_ && menu->levelsButtons.size() == shownButtons_) return;
  Show(mode);
}

// Needs a live menu instance, which Update has checked before calling.
void LevelRatingStars::Show(int mode) {
  GameMainMenuManager* menu = GameMainMenuManager::instance.get();
  shownMode_ = mode;
  shownButtons_ = menu->levelsButtons.size();
  for (size_t i = 0; i < menu->levelsButtons.size(); ++i) {
    sky::GameObject* b = menu->levelsButtons[i].get();
    if (!b) continue;
    sky::GameObject* row = nullptr;
    // The row is found again by its name, so a change of mode rewrites the text instead of
    // stacking a second row on the button.
    for (auto& c : b->children())
      if (c->name == "Rating") row = c.get();
    if (!row) {
      // Last of the button's children: the menu finds the others by their
      // place. Along the button's foot, clear of the padlock.
      row = sky::GameObject::Create("Rating", b->transform());
      auto* rt = row->AddComponent<sky::RectTransform>();
      rt->SetAnchoredPosition({0, -72});
      rt->SetSizeDelta({180, 20});
      auto* t = row->AddComponent<sky::Text>();
      t->font = sky::FontFace::Icon;
      t->fontSize = 18;
      t->alignment = sky::TextAnchor::MiddleCenter;
      t->color = sky::Color(1.0f, 0.835f, 0.31f, 1);
      t->raycastTarget = false;
    }
    std::string text;
    // A rating of 0 leaves the text empty, which wipes the stars of the mode shown before.
    for (int s = 0; s < StarsFor(mode, static_cast<int>(i)); ++s) text += kStarGlyph;
    if (auto* t = row->GetComponent<sky::Text>()) t->SetText(text);
  }
}
