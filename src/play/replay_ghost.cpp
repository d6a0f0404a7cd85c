/*
 * Dresses a bare object in see-through copies of the car's meshes, moves it along a recording's
 * poses, and writes the time gap under the checkpoint banner. Create builds the parts once;
 * afterwards LateUpdate moves only the root, and the parts follow as its children. The step comes
 * from ReplaySession and the pose from replay::PoseAt, so nothing is simulated here. ShowGap
 * stands apart and uses no ghost, only the banner it is given.
 */
#include "play/replay_ghost.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "play/replay_session.h"

SKY_REGISTER(ReplayGhost) { t.Field("alpha", &ReplayGhost::alpha); }

bool ReplayGhost::enabled() { return sky::PrefsStore::GetInt(kSettingKey, 1) != 0; }
void ReplayGhost::SetEnabled(bool on) { sky::PrefsStore::SetInt(kSettingKey, on ? 1 : 0); }

ReplayGhost* ReplayGhost::Create(sky::GameObject* car, std::shared_ptr<const replay::Run> run) {
  if (!car || !run || run->poses.empty()) return nullptr;
  sky::GameObject* root = sky::GameObject::Create("Ghost");
  auto* ghost = root->AddComponent<ReplayGhost>();
  ghost->run = std::move(run);
  sky::Transform* carT = car->transform();
  sky::Quat carInv = glm::inverse(carT->rotation());
  sky::Vec3 carScale = carT->lossyScale();
  // Only what is drawn is copied: the wheels and body meshes, in their
  // places relative to the car's root, with see-through copies of their
  // materials. No collider, body or script comes along.
  std::function<void(sky::GameObject*)> copy = [&](sky::GameObject* g) {
    // An inactive object is left out with everything below it, whereas one whose renderer is
    // missing or disabled still has its children visited.
    if (!g->activeInHierarchy()) return;
    if (auto* mr = g->GetComponent<sky::MeshRenderer>(); mr && mr->enabled()) {
      // Every part hangs directly from the ghost's root, however deep it sat in the car, so its
      // place is worked out against the car and not its old parent.
      sky::GameObject* part = sky::GameObject::Create(g->name, root->transform());
      sky::Transform* t = g->transform();
      part->transform()->SetLocalPosition(carT->InverseTransformPoint(t->position()));
      part->transform()->SetLocalRotation(carInv * t->rotation());
      sky::Vec3 s = t->lossyScale();
      part->transform()->SetLocalScale({s.x / carScale.x, s.y / carScale.y, s.z / carScale.z});
      auto* r = part->AddComponent<sky::MeshRenderer>();
      r->mesh = mr->mesh;
      r->castShadows = false;
      r->receiveShadows = false;
      std::vector<std::shared_ptr<sky::Material>> mats;
      // A renderer without materials still gets one, cloned from the default.
      for (size_t i = 0; i < std::max<size_t>(1, mr->materialCount()); ++i) {
        sky::Material* from = mr->DrawMaterial(i);
        // Cloned, because the tint and transparency set below would otherwise show on the player's
        // car.
        std::shared_ptr<sky::Material> m = from ? from->Clone() : sky::Material::defaultMaterial()->Clone();
        // Black paint becomes (0.55, 0.7, 1) and white stays white.
        sky::Color c = m->GetColor("_Color");
        // A pale, cool tint: it reads as "not a car" against any paint.
        m->SetColor("_Color", sky::Color(0.55f + 0.45f * c.r, 0.7f + 0.3f * c.g, 1.0f, ghost->alpha));
        m->SetColor("_EmissionColor", sky::Color(0.08f, 0.12f, 0.2f, 1));
        m->renderQueue = sky::RenderQueue::Transparent;
        mats.push_back(std::move(m));
      }
      r->SetSharedMaterials(std::move(mats));
    }
    for (auto& c : g->children()) copy(c.get());
  };
  copy(car);
  // The run is known to have poses by now, so this places the ghost at the first one.
  ghost->ShowAt(0);
  return ghost;
}

// Poses keep w first, the order the quaternion is built in here. Without a pose the ghost stays
// where it is.
void ReplayGhost::ShowAt(double step) {
  float p[7];
  if (!run || !replay::PoseAt(*run, step, p)) return;
  transform()->SetPositionAndRotation({p[0], p[1], p[2]}, sky::Quat(p[3], p[4], p[5], p[6]));
}

void ReplayGhost::LateUpdate() {
  // Drawn with the player's car: the car shows its pose between the last
  // two steps, the ghost the same fraction between the same two steps.
  int64_t step = ReplaySession::controlStep();
  // No control step yet: the ghost waits at the pose Create gave it.
  if (step < 0) return;
  // At step 40 with a fraction of 0.25 this asks for 39.25. The negative value possible at step 0
  // is held at the first pose by PoseAt.
  ShowAt(static_cast<double>(step) - 1 + sky::Time::stepFraction());
}

void ReplayGhost::ShowGap(sky::GameObject* banner, float secondsBehind) {
  if (!banner) return;
  // Looked up by name, so each banner gets one label, reused at later checkpoints.
  sky::Transform* found = banner->transform()->Find("GhostGap");
  sky::GameObject* gap = found ? found->gameObject() : nullptr;
  // ReplaySession::Checkpoint gives NaN when there is no ghost time to compare with; a label from
  // an earlier checkpoint must not linger.
  if (std::isnan(secondsBehind)) {
    if (gap) gap->SetActive(false);
    return;
  }
  if (!gap) {
    gap = sky::GameObject::Create("GhostGap", banner->transform());
    auto* rt = gap->AddComponent<sky::RectTransform>();
    // Just under the banner, as wide as it.
    rt->SetAnchors({0, 0}, {1, 0});
    rt->pivot = {0.5f, 1};
    rt->SetAnchoredPosition({0, -4});
    rt->SetSizeDelta({0, 48});
    auto* t = gap->AddComponent<sky::Text>();
    t->fontSize = 40;
    t->alignment = sky::TextAnchor::MiddleCenter;
    t->font = sky::FontFace::Display;
    t->horizontalOverflow = sky::HorizontalWrapMode::Overflow;
  }
  gap->SetActive(true);
  auto* t = gap->GetComponent<sky::Text>();
  char buf[32];
  // The plus flag prints the sign both ways: 1.5 gives "+1.50 s", -0.25 gives "-0.25 s".
  std::snprintf(buf, sizeof buf, "%+.2f s", static_cast<double>(secondsBehind));
  t->text = buf;
  // A dead heat counts as ahead and shows green.
  bool ahead = secondsBehind <= 0;
  t->color = ahead ? sky::Color(0.25f, 0.9f, 0.35f, 1) : sky::Color(0.95f, 0.3f, 0.25f, 1);
}
