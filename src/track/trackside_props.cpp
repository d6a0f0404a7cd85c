#include "track/trackside_props.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/track_piece.h"
#include "platform/render/mesh_asset.h"
#include "track/trackside_chunk.h"

using sky::Mat4;
using sky::TrackPiece;
using sky::TrackPieceKind;
using sky::Vec3;

SKY_REGISTER(TracksideProps) {
  t.Field("flag", &TracksideProps::flag);
  t.Field("banner", &TracksideProps::banner);
  t.Field("crowd", &TracksideProps::crowd);
  t.Field("tower", &TracksideProps::tower);
  t.Field("spacing", &TracksideProps::spacing);
  t.Field("margin", &TracksideProps::margin);
  t.Field("towerEvery", &TracksideProps::towerEvery);
  t.Field("seed", &TracksideProps::seed);
}

namespace {

constexpr float kSampleStep = 2.0f;    // metres between the deck samples props keep clear of
constexpr float kDeckBelow = 1.5f;     // metres of deck and supports under the driving surface
constexpr float kDeckAbove = 4.5f;     // metres above it a car needs free
constexpr float kCrowdClear = 8.0f;    // metres either side of a grandstand left to it
constexpr float kLookSeconds = 20.0f;  // how long a scene is watched for its level's pieces
constexpr float kCell = 60.0f;         // metres across a cell of props drawn as one mesh

bool Drivable(TrackPieceKind k) {
  switch (k) {
    case TrackPieceKind::straight:
    case TrackPieceKind::platform:
    case TrackPieceKind::ramp:
    case TrackPieceKind::turn:
    case TrackPieceKind::crest:
    case TrackPieceKind::dip: return true;
    default: return false;
  }
}

bool Flat(const TrackPiece& p) { return p.kind == TrackPieceKind::straight || p.kind == TrackPieceKind::platform; }

float Length(const TrackPiece& p) {
  if (p.kind == TrackPieceKind::turn) return std::fabs(p.angle) * sky::math::kDeg2Rad * std::max(p.radius, 1.0f);
  return std::max(p.length, 0.0f);
}

// The driving surface's centre at t, in the piece's frame (a platform's deck
// is its top, a ramp's its incline).
Vec3 Centre(const TrackPiece& p, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (p.kind == TrackPieceKind::platform) return {0, p.height, p.length * t};
  if (p.kind == TrackPieceKind::ramp) return {0, p.height * t, p.length * t};
  return p.CentreAt(t);
}

struct Sample {
  Vec3 at;     // world
  Vec3 right;  // world, level
  Vec3 along;  // world, level
  float half;  // metres from the centre line to the deck's edge
};

Sample SampleAt(const TrackPiece& p, float t) {
  const Mat4& m = p.transform()->localToWorldMatrix();
  float dt = 0.5f / std::max(Length(p), 1.0f);
  Vec3 a = Centre(p, t - dt), b = Centre(p, t + dt);
  Vec3 along = Vec3(m * sky::Vec4(b - a, 0));
  along.y = 0;
  if (glm::length(along) < 1e-5f) along = Vec3(m * sky::Vec4(0, 0, 1, 0));
  along.y = 0;
  along = glm::length(along) > 1e-5f ? glm::normalize(along) : Vec3(0, 0, 1);
  Sample s;
  s.at = Vec3(m * sky::Vec4(Centre(p, t), 1));
  s.along = along;
  s.right = Vec3(along.z, 0, -along.x);  // x right of z forward, y up
  s.half = std::max(p.width, 0.0f) * 0.5f;
  return s;
}

// The pose of a prop standing `out` metres from the centre line on `side`
// (+1 right, -1 left), its x away from the road.
Mat4 PoseAt(const Sample& s, float side, float out) {
  Vec3 x = s.right * side, y(0, 1, 0), z = glm::cross(x, y);
  Mat4 m(1.0f);
  m[0] = sky::Vec4(x, 0);
  m[1] = sky::Vec4(y, 0);
  m[2] = sky::Vec4(z, 0);
  m[3] = sky::Vec4(s.at + x * out, 1);
  return m;
}

// Whether a prop's box, posed, stands clear of every deck sample.
bool ClearOfDecks(const TracksideProps::Shape& sh, const Mat4& pose, const std::vector<Sample>& decks) {
  Mat4 toProp = glm::inverse(pose);
  float ylo = pose[3][1] + sh.lo.y, yhi = pose[3][1] + sh.hi.y;
  for (const Sample& d : decks) {
    if (yhi < d.at.y - kDeckBelow || ylo > d.at.y + kDeckAbove) continue;
    Vec3 q = Vec3(toProp * sky::Vec4(d.at, 1));
    float dx = std::max({sh.lo.x - q.x, 0.0f, q.x - sh.hi.x});
    float dz = std::max({sh.lo.z - q.z, 0.0f, q.z - sh.hi.z});
    if (dx * dx + dz * dz < d.half * d.half) return false;
  }
  return true;
}

bool ClearOfObstacles(const TracksideProps::Shape& sh, const Mat4& pose,
                      const std::vector<std::pair<Vec3, Vec3>>& obstacles) {
  Vec3 lo(1e30f), hi(-1e30f);
  for (int c = 0; c < 8; ++c) {
    Vec3 k((c & 1) ? sh.hi.x : sh.lo.x, (c & 2) ? sh.hi.y : sh.lo.y, (c & 4) ? sh.hi.z : sh.lo.z);
    Vec3 w = Vec3(pose * sky::Vec4(k, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  for (const auto& [olo, ohi] : obstacles)
    if (lo.x < ohi.x && hi.x > olo.x && lo.y < ohi.y && hi.y > olo.y && lo.z < ohi.z && hi.z > olo.z) return false;
  return true;
}

}  // namespace

std::vector<TracksideProps::Placement> TracksideProps::Plan(const std::vector<TrackPiece*>& pieces,
                                                            const std::vector<std::pair<Vec3, Vec3>>& obstacles,
                                                            const Shape (&shapes)[4], float spacing, float margin,
                                                            float towerEvery, int seed) {
  std::vector<Placement> out;
  std::vector<const TrackPiece*> lines;
  for (const TrackPiece* p : pieces)
    if (p && Drivable(p->kind) && Length(*p) > 0.5f) lines.push_back(p);
  if (lines.empty()) return out;
  spacing = std::max(spacing, 2.0f);
  margin = std::max(margin, 0.0f);
  towerEvery = std::max(towerEvery, spacing);

  std::vector<Sample> decks;
  for (const TrackPiece* p : lines) {
    int n = std::max(2, static_cast<int>(std::ceil(Length(*p) / kSampleStep)) + 1);
    for (int i = 0; i < n; ++i) decks.push_back(SampleAt(*p, static_cast<float>(i) / static_cast<float>(n - 1)));
  }

  // The two longest flat pieces get a grandstand each, one on either side.
  std::vector<const TrackPiece*> flat;
  for (const TrackPiece* p : lines)
    if (Flat(*p) && Length(*p) >= 2 * kCrowdClear) flat.push_back(p);
  std::stable_sort(flat.begin(), flat.end(), [](const TrackPiece* a, const TrackPiece* b) { return Length(*a) > Length(*b); });
  auto crowdSide = [&](const TrackPiece* p) {
    for (size_t k = 0; k < flat.size() && k < 2; ++k)
      if (flat[k] == p) return k == 0 ? 1.0f : -1.0f;
    return 0.0f;
  };

  auto tryPlace = [&](Kind kind, const Sample& s, float side) {
    const Shape& sh = shapes[static_cast<int>(kind)];
    if (sh.hi.x <= sh.lo.x) return false;  // no model for it
    // The shape's inner side stands `margin` off the edge.
    Mat4 pose = PoseAt(s, side, s.half + margin - std::min(sh.lo.x, 0.0f));
    if (!ClearOfDecks(sh, pose, decks) || !ClearOfObstacles(sh, pose, obstacles)) return false;
    out.push_back({kind, pose});
    return true;
  };

  uint32_t mix = static_cast<uint32_t>(seed) * 2654435761u;
  for (size_t pi = 0; pi < lines.size(); ++pi) {
    const TrackPiece& p = *lines[pi];
    float len = Length(p), cside = crowdSide(&p);
    if (cside != 0) tryPlace(Kind::Crowd, SampleAt(p, 0.5f), cside);
    int n = std::max(1, static_cast<int>(std::floor(len / spacing)));
    // A seeded start per piece, so the towers do not all line up abreast.
    float towerPhase = static_cast<float>((mix ^ static_cast<uint32_t>(pi * 40503u)) % 1000u) / 1000.0f * towerEvery;
    float nextTower = towerPhase;
    for (int i = 0; i < n; ++i) {
      float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n), at = t * len;
      Sample s = SampleAt(p, t);
      bool tower = at >= nextTower;
      if (tower) nextTower += towerEvery;
      for (float side : {1.0f, -1.0f}) {
        if (side == cside && std::fabs(at - len * 0.5f) < kCrowdClear) continue;
        // The tower on one side, by turns along the course.
        if (tower && side == ((i + static_cast<int>(pi)) % 2 ? 1.0f : -1.0f) && tryPlace(Kind::Tower, s, side)) continue;
        // A banner board is straight: along a bend it would cut the corner.
        Kind k = (i % 2 == 0 || p.kind == TrackPieceKind::turn) ? Kind::Flag : Kind::Banner;
        tryPlace(k, s, side);
      }
    }
  }
  return out;
}

void TracksideProps::Awake() {
  castShadows = false;  // one mesh along the whole course: its shadow would cost the whole course every frame
}

void TracksideProps::Update() {
  if (built_) return;
  looked_ += sky::Time::unscaledDeltaTime();
  if (looked_ > kLookSeconds) {
    built_ = true;  // a scene with no course: stop looking
    return;
  }
  if (sky::GameObject::FindObjectOfType<TrackPiece>()) Build();
}

int TracksideProps::Build() {
  built_ = true;
  const std::string* files[4] = {&flag, &banner, &crowd, &tower};
  std::shared_ptr<sky::MeshAsset> models[4];
  Shape (&shapes)[4] = shapes_;
  for (int k = 0; k < 4; ++k) {
    shapes[k] = Shape{};
    if (files[k]->empty()) continue;
    models[k] = sky::Assets::Load<sky::MeshAsset>(*files[k]);
    if (!models[k] || models[k]->data.empty()) {
      sky::log::Warn(gameObject()->name, ": TracksideProps model \"", *files[k], "\" did not load; it is left out");
      models[k].reset();
      continue;
    }
    shapes[k] = {models[k]->data.BoundsMin(), models[k]->data.BoundsMax()};
  }

  std::vector<TrackPiece*> pieces = sky::GameObject::FindObjectsOfType<TrackPiece>();
  // Everything else the level draws near the course is kept clear of:
  // walls, loops, kickers, hazards, the start gate.
  std::vector<std::pair<Vec3, Vec3>> obstacles;
  for (sky::MeshRenderer* r : sky::MeshRenderer::enabledRenderers()) {
    // The world below, and props (these or another set's).
    if (r->far || dynamic_cast<TracksideProps*>(r) || r->GetComponent<TracksideChunk>()) continue;
    const TrackPiece* tp = r->GetComponent<TrackPiece>();
    if (tp && Drivable(tp->kind)) continue;
    if (r->transform()->root()->gameObject()->CompareTag("Player")) continue;  // the car
    const sky::MeshData* d = r->ResolveMesh();
    if (!d || d->empty()) continue;
    const Mat4& m = r->transform()->localToWorldMatrix();
    Vec3 a = d->BoundsMin(), b = d->BoundsMax(), lo(1e30f), hi(-1e30f);
    for (int c = 0; c < 8; ++c) {
      Vec3 w = Vec3(m * sky::Vec4((c & 1) ? b.x : a.x, (c & 2) ? b.y : a.y, (c & 4) ? b.z : a.z, 1));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
    if (glm::length(hi - lo) > 400) continue;  // a backdrop, not a thing beside the road
    obstacles.push_back({lo, hi});
  }

  plan_ = Plan(pieces, obstacles, shapes, spacing, margin, towerEvery, seed);
  // One child per cell of the course, each drawn and culled on its own.
  std::map<std::pair<int, int>, std::vector<const Placement*>> cells;
  for (const Placement& pl : plan_)
    cells[{static_cast<int>(std::floor(pl.pose[3][0] / kCell)), static_cast<int>(std::floor(pl.pose[3][2] / kCell))}]
        .push_back(&pl);
  std::shared_ptr<sky::Material> material = sharedMaterials().empty() ? nullptr : sharedMaterials().front();
  for (const auto& [cell, props] : cells) {
    sky::GameObject* g = sky::GameObject::Create("Props " + std::to_string(cell.first) + "," + std::to_string(cell.second));
    g->transform()->SetParent(transform(), false);
    Vec3 centre = Vec3(props.front()->pose[3]);
    g->transform()->SetPosition(centre);
    auto* chunk = g->AddComponent<TracksideChunk>();
    Mat4 toChunk = glm::inverse(g->transform()->localToWorldMatrix());
    for (const Placement* pl : props) chunk->mesh.Append(models[static_cast<int>(pl->kind)]->data, toChunk * pl->pose);
    auto* r = g->AddComponent<sky::MeshRenderer>();
    r->castShadows = false;
    r->receiveShadows = receiveShadows;
    r->SetSharedMaterial(material);
    chunks_.push_back(sky::Ref<sky::GameObject>(g));
  }
  return placed();
}
