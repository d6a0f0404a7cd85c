/*
 * Keeps the tree of game objects: where each stands, who owns it, and how it is found, switched
 * and destroyed. A parent owns its children and a scene owns its roots through unique_ptr lists,
 * so reparenting moves a pointer from one list to another. Only the local pose is stored; world
 * values are derived up the parent chain, with the world matrix cached behind a dirty flag that is
 * pushed down to descendants. Creating, reparenting and switching end in Internal::Propagate,
 * while lifecycle can refuse or put off changes during event delivery. Destruction is handed to
 * the running engine.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object_internal.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace sky {

// ---------------------------------------------------------------- Transform

void Transform::MarkDirty() {
  // The version moves even when the transform is already dirty, so a reader that compares versions
  // sees each change, not just the first since the matrix was last built.
  ++version_;
  if (dirty_) {
    // Children of a dirty transform are dirty already; still move their versions.
    for (auto& c : owner_->children_) c->transform_.MarkDirty();
    return;
  }
  dirty_ = true;
  for (auto& c : owner_->children_) c->transform_.MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
  SKY_FAIL_IF(!math::IsFinite(p), , "'", owner_->name, "': position ", p.x, ", ", p.y, ", ", p.z, " is not finite");
  localPosition_ = p;
  MarkDirty();
}
// Stores the pose as given, with no finite check and no normalising, so values saved earlier come
// back bit for bit. The caller must pass a finite position and a unit quaternion.
void Transform::RestoreLocalPose(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = q;
  MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
  // The check looks at the normalised value but the message prints the one passed in. A rotation
  // of (0, 0, 0, 2) is stored as (0, 0, 0, 1).
  Quat n = glm::normalize(q);
  SKY_FAIL_IF(!math::IsFinite(n), , "'", owner_->name, "': rotation ", q.x, ", ", q.y, ", ", q.z, ", ", q.w,
              " is not a finite, non-zero quaternion");
  localRotation_ = n;
  MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
  SKY_FAIL_IF(!math::IsFinite(s), , "'", owner_->name, "': scale ", s.x, ", ", s.y, ", ", s.z, " is not finite");
  localScale_ = s;
  MarkDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    Transform* p = parent();
    // Asking the parent for its matrix cleans the whole chain above first. So a clean transform
    // has clean ancestors, which is the rule MarkDirty counts on when it takes the children of a
    // dirty transform to be dirty.
    world_ = p ? p->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

// Multiplies the local rotations up the chain, parent on the left, instead of taking the matrix
// apart, so scale on an ancestor cannot distort the result.
Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

// Multiplies scales axis by axis and ignores rotations between the levels. With a rotated child
// under an unevenly scaled parent this differs from the scale in the world matrix.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(Vec3 p) {
  Transform* par = parent();
  // The world point is taken into the parent's space. Under an unrotated parent at x = 10 with
  // scale 2, world x = 14 is stored as local x = 2.
  SetLocalPosition(par ? Vec3(par->worldToLocalMatrix() * Vec4(p, 1)) : p);
}

void Transform::SetRotation(Quat q) {
  Transform* par = parent();
  // World rotation is parent * local, so local is the parent's inverse * world, in that order.
  SetLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

// The same local pose SetPosition then SetRotation would give, bit for bit,
// with one check and one dirtying instead of two: bodies and wheels are
// posed this way every step.
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  Transform* par = parent();
  Vec3 lp = par ? Vec3(par->worldToLocalMatrix() * Vec4(p, 1)) : p;
  Quat rel = par ? glm::inverse(par->rotation()) * q : q;
  Quat n = glm::normalize(rel);
  if (!math::IsFinite(lp) || !math::IsFinite(n)) {
    // One of them is refused, with its message; the other still stands.
    SetLocalPosition(lp);
    // Passes rel, not n: SetLocalRotation normalises by itself, and its message should show the
    // value before normalising.
    SetLocalRotation(rel);
    return;
  }
  localPosition_ = lp;
  localRotation_ = n;
  MarkDirty();
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }

void Transform::Translate(Vec3 d, Space space) {
  // The offset is turned but not scaled: an object scaled by 5 still moves one world unit for a d
  // of length 1.
  if (space == Space::Self) d = rotation() * d;
  SetPosition(position() + d);
}

void Transform::Rotate(Vec3 e, Space space) {
  Quat q = math::Euler(e);
  // Multiplying on the right turns about the object's own axes; on the left, as in the world case,
  // about the world's axes.
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  Quat q = math::AngleAxis(degrees, axis);
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = math::AngleAxis(degrees, axis);
  // Swings the offset from the point, then turns the object by the same angle. Half a turn about y
  // around the origin takes (2, 0, 0) to (-2, 0, 0), and the object faces the other way.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (glm::length(d) < 1e-9f) return;
  SetRotation(math::LookRotation(d, up));
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent()) t = t->parent();
  return const_cast<Transform*>(t);
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return &owner_->children_[static_cast<size_t>(i)]->transform_;
}

// Walks the path one name at a time through direct children, inactive ones included. The first
// child with a matching name is taken and there is no going back: with two children "A" of which
// only the second holds "B", "A/B" gives nullptr.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (auto& c : cur->owner_->children_)
      if (c->name == part) {
        next = &c->transform_;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself here, which is how SetParent also refuses to make an
// object its own parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == other) return true;
  return false;
}

namespace {
// The accessors hand out const lists, so the cast is what lets siblings be reordered. The object
// needs a parent or a scene; callers check that first.
std::vector<std::unique_ptr<GameObject>>& SiblingList(GameObject* g) {
  if (g->parent()) return const_cast<std::vector<std::unique_ptr<GameObject>>&>(g->parent()->children());
  return const_cast<std::vector<std::unique_ptr<GameObject>>&>(g->scene()->roots());
}
}  // namespace

int Transform::GetSiblingIndex() const {
  if (!owner_->parent_ && !owner_->scene_) return 0;
  auto& l = SiblingList(owner_);
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int idx) {
  if (!owner_->parent_ && !owner_->scene_) return;
  if (lifecycle::RefuseTreeChange("SetSiblingIndex of", owner_->name)) return;
  auto& l = SiblingList(owner_);
  int cur = GetSiblingIndex();
  auto p = std::move(l[static_cast<size_t>(cur)]);
  l.erase(l.begin() + cur);
  // The index counts places after the object has been taken out. In [A, B, C], moving A to 1 gives
  // [B, A, C], and moving it to 5 is clamped to 2, the end.
  idx = std::clamp(idx, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + idx, std::move(p));
}

void Transform::DetachChildren() {
  while (childCount() > 0) GetChild(0)->SetParent(nullptr);
}

void Transform::SetParent(Transform* np, bool worldPositionStays) {
  GameObject* g = owner_;
  if (np == parent()) return;
  if (lifecycle::RefuseTreeChange("SetParent of", g->name)) return;
  if (np && np->IsChildOf(this)) {
    log::Error("SetParent: '", g->name, "' cannot become a child of its own descendant '",
               np->gameObject()->name, "'");
    return;
  }
  // The world pose has to be read before the links change, since it is derived from the old parent
  // chain.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  auto owned = GameObject::Internal::Take(g);
  if (!owned) owned.reset(g);  // a fresh object that nothing owned yet
  if (np) {
    g->parent_ = np->gameObject();
    GameObject::Internal::SetScene(g, np->gameObject()->scene_);
    np->gameObject()->children_.push_back(std::move(owned));
  } else {
    g->parent_ = nullptr;
    // A detached object becomes a root of the scene it is already in; the active scene is used
    // only when it has none.
    Scene* s = g->scene_ ? g->scene_ : SceneManager::GetActiveScene();
    // Without a scene the pointer is released, not destroyed: letting it go out of scope would
    // delete the object this call is running on.
    if (!s) {
      log::Error("SetParent: no scene to hold '", g->name, "'");
      (void)owned.release();
      return;
    }
    GameObject::Internal::SetScene(g, s);
    s->roots_.push_back(std::move(owned));
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // The setters work against the new parent, already linked by now. Scale is divided out per
    // axis: a world scale of 6 under a parent scale of 3 becomes 2. An axis where the parent's
    // scale is 0 cannot be divided and takes the world scale as it is.
    Vec3 ps = np ? np->lossyScale() : Vec3(1);
    SetLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z));
  } else {
    // The local pose is unchanged but now hangs from another parent, so the cached world matrix no
    // longer holds.
    MarkDirty();
  }
  // Runs after the pose is settled, so whatever it sets off finds the object in its final place.
  GameObject::Internal::Propagate(g);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  // Children go before the object's own components, and both go while the name and other members
  // are still alive.
  children_.clear();
  components_.clear();
}

// The parent's or scene's list owns the new object; the returned pointer is only for use and must
// not be deleted.
GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  auto* g = new GameObject(name);
  if (parent) {
    g->parent_ = parent->gameObject();
    g->scene_ = parent->gameObject()->scene_;
    parent->gameObject()->children_.emplace_back(g);
  } else {
    Scene* s = SceneManager::GetActiveScene();
    assert(s && "GameObject::Create needs an active scene");
    g->scene_ = s;
    s->roots_.emplace_back(g);
  }
  Internal::Propagate(g);
  return g;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // The object's own flag changes at once, even when the effects on the hierarchy are put off
  // below.
  activeSelf_ = active;
  if (!active && lifecycle::Delivering()) {
    // Switched off from inside an event callback: the colliders and
    // components go after the delivery (and not at all if switched on again).
    Ref<GameObject> self(this);
    lifecycle::AfterDelivery([self] {
      if (GameObject* g = self.get()) Internal::Propagate(g);
    });
    return;
  }
  Internal::Propagate(this);
}

Scene* GameObject::scene() const { return scene_; }

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    log::Error("AddComponent: '", type.name, "' cannot be created");
    return nullptr;
  }
  return AddComponent(type.create());
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The back pointer is set before Wake, so the component can reach its object from there. On an
  // inactive object the component is not woken here.
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  if (activeInHierarchy_) lifecycle::Wake(raw, Engine::TryGet());
  return raw;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (c->Type().IsA(type)) return c.get();
  return nullptr;
}

bool ComponentIsA(const Component* c, const TypeInfo& type) { return c && c->Type().IsA(type); }

void GameObject::Destroy(GameObject* obj, float delay) {
  if (!obj) return;
  // Due on game time, with a negative delay counted as 0: at time 12, a delay of 3 gives 15. The
  // object stays usable until the engine carries the request out.
  if (Engine* e = Engine::TryGet()) e->QueueDestroy(obj, Time::time() + std::max(0.0f, delay));
}

void GameObject::Destroy(Component* c) {
  if (!c) return;
  if (Engine* e = Engine::TryGet()) e->QueueDestroy(c);
}

void GameObject::DestroyImmediate(GameObject* obj) {
  if (!obj) return;
  if (lifecycle::RefuseTreeChange("DestroyImmediate of", obj->name)) return;
  if (lifecycle::Delivering()) {
    // Inside an event callback: the delivery still walks this object.
    Ref<GameObject> ref(obj);
    lifecycle::AfterDelivery([ref] {
      // By the time this runs the object may be gone, or already on its way out, and must not be
      // destroyed twice.
      if (GameObject* g = ref.get(); g && !g->destroyPending_)
        if (Engine* e = Engine::TryGet()) e->DestroyNow(g);
    });
    return;
  }
  if (Engine* e = Engine::TryGet()) e->DestroyNow(obj);
}

// Visits parents before their children. The lists are walked by index with the size read afresh,
// so fn may add objects; it must not destroy the object it is given, whose children are read next,
// nor add or remove scenes.
void ForEachGameObject(const std::function<void(GameObject*)>& fn) {
  Engine* e = Engine::TryGet();
  if (!e) return;
  std::function<void(GameObject*)> walk = [&](GameObject* g) {
    fn(g);
    for (size_t i = 0; i < g->children().size(); ++i) walk(g->children()[i].get());
  };
  for (auto& s : e->scenes)
    for (size_t i = 0; i < s->roots().size(); ++i) walk(s->roots()[i].get());
}

GameObject* GameObject::Find(const std::string& name) {
  // A path "A/B" finds B under a root A; a plain name finds the first active match.
  if (name.find('/') != std::string::npos) {
    std::string head = name.substr(0, name.find('/'));
    GameObject* found = nullptr;
    ForEachGameObject([&](GameObject* g) {
      // Setting found does not stop the walk, it only makes the remaining visits return early. If
      // a root named A lacks the path, the next active root of that name is tried.
      if (found || g->parent() || g->name != head || !g->activeInHierarchy()) return;
      // Only the first slash splits: "A/B/C" looks for root "A" and passes "B/C" on to
      // Transform::Find.
      Transform* t = g->transform()->Find(name.substr(head.size() + 1));
      if (t && t->gameObject()->activeInHierarchy()) found = t->gameObject();
    });
    return found;
  }
  GameObject* found = nullptr;
  ForEachGameObject([&](GameObject* g) {
    if (!found && g->activeInHierarchy() && g->name == name) found = g;
  });
  return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
  GameObject* found = nullptr;
  ForEachGameObject([&](GameObject* g) {
    if (!found && g->activeInHierarchy() && g->tag == tag) found = g;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> out;
  ForEachGameObject([&](GameObject* g) {
    if (g->activeInHierarchy() && g->tag == tag) out.push_back(g);
  });
  return out;
}

void DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  Engine* e = Engine::TryGet();
  if (!e) return;
  // The whole tree moves, even when obj is a child deep inside it, because only roots can be
  // handed from scene to scene.
  GameObject* root = obj->transform()->root()->gameObject();
  if (root->scene() == e->keepScene) return;
  auto owned = GameObject::Internal::Take(root);
  // Without an owning pointer there is nothing to hand over, so the object is left where it is.
  if (!owned) return;
  GameObject::Internal::SetScene(root, e->keepScene);
  e->keepScene->roots_.push_back(std::move(owned));
}

}  // namespace sky
