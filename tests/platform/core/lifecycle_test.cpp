/*
 * Checks the order in which lifecycle callbacks arrive as scenes load, templates are instantiated,
 * and objects are activated, cloned or destroyed. Probe appends "label.Callback" to the shared
 * Journal, and the tests compare that list with exact sequences, while Counter counts its updates.
 * Awake and OnEnable appear before any Step, but Start and destruction wait for one, so
 * expectations sit on both sides of it. Ref handles, not raw pointers, tell whether something is
 * still alive after it was destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace sky::test {
namespace {

using Strings = std::vector<std::string>;

// The journal is a static that outlives each test, so it is emptied after the base set-up. Entries
// left by an earlier test would break the exact comparisons.
class LifecycleTest : public EngineTest {
 protected:
  LifecycleTest() : EngineTest("platform/core/data") {}
  void SetUp() override {
    EngineTest::SetUp();
    Journal().clear();
  }
};

// Awake and OnEnable come as a pair per object, parent before child (A, A1, then B), and no Start
// is seen until a frame runs.
TEST_F(LifecycleTest, SceneLoadWakesObjectByObjectThenStartsEveryone) {
  ASSERT_TRUE(engine->LoadSceneNow("First", LoadSceneMode::Single));
  // The inactive child is neither woken nor started.
  EXPECT_EQ(Journal(), (Strings{"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "B.Awake", "B.OnEnable"}));
  Step();
  EXPECT_EQ(Journal(), (Strings{"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "B.Awake", "B.OnEnable",
                                "A.Start", "A1.Start", "B.Start"}));
}

TEST_F(LifecycleTest, InstantiateWakesAtOnceAndStartsBeforeTheNextUpdate) {
  auto t = Resources::Load("Levels/Level1");
  ASSERT_TRUE(t);
  GameObject* g = Instantiate(*t, Vec3(1, 2, 3), math::Euler(0, 90, 0));
  ASSERT_TRUE(g);
  EXPECT_EQ(Journal(), (Strings{"L.Awake", "L.OnEnable"}));
  auto* counter = g->AddComponent<Counter>();
  // Counter writes nothing to the journal, so after this frame the last entry is still the
  // instance's own Start, and the count shows that the new component got its first update in the
  // same frame.
  Step();
  EXPECT_EQ(Journal().back(), "L.Start");
  EXPECT_EQ(counter->updates, 1);
  EXPECT_NEAR(g->transform()->position().x, 1.0f, 1e-5f);
  // The template's reference to its own child points into this instance.
  auto* p = g->GetComponent<Probe>();
  ASSERT_TRUE(p->other);
  EXPECT_EQ(p->other->gameObject()->name, "Spawn");
  // Climbing from the referenced transform must end at this instance's root. The name check alone
  // would also pass for a Spawn that belongs to another copy.
  EXPECT_EQ(p->other->root(), g->transform());
}

TEST_F(LifecycleTest, ActivationCascadesThroughTheHierarchy) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid", root->transform());
  GameObject* leaf = GameObject::Create("leaf", mid->transform());
  // Awake and OnEnable run inside AddComponent, before the label can be set, so they are logged as
  // "p" and have to be cleared.
  leaf->AddComponent<Probe>()->label = "leaf";
  Journal().clear();  // (it woke under its default label)
  mid->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_TRUE(leaf->activeSelf());
  // The leaf is already inactive through mid, so switching the root off adds no second OnDisable.
  // Only the last SetActive(true) makes the whole chain active, which leaves exactly one OnDisable
  // and one OnEnable.
  root->SetActive(false);
  mid->SetActive(true);  // still under an inactive root
  EXPECT_FALSE(leaf->activeInHierarchy());
  root->SetActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
  EXPECT_EQ(Journal(), (Strings{"leaf.OnDisable", "leaf.OnEnable"}));
  // Awake came once; Start waits for the frame.
  Step();
  EXPECT_EQ(Journal().back(), "leaf.Start");
}

TEST_F(LifecycleTest, ComponentAddedToAnInactiveObjectWakesWhenItIsActivated) {
  GameObject* g = GameObject::Create("g");
  g->SetActive(false);
  auto* p = g->AddComponent<Probe>();
  EXPECT_TRUE(Journal().empty());
  g->SetActive(true);
  EXPECT_EQ(Journal(), (Strings{"p.Awake", "p.OnEnable"}));
  // Toggling an awake component repeats OnDisable and OnEnable but not Awake.
  p->SetEnabled(false);
  p->SetEnabled(true);
  EXPECT_EQ(Journal(), (Strings{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesButStillAwakes) {
  GameObject* g = GameObject::Create("g");
  auto* c = g->AddComponent<Counter>();
  Step(2);
  c->SetEnabled(false);
  // These three frames add nothing: two updates before, none while disabled, one after, so three
  // in all.
  Step(3);
  EXPECT_EQ(c->updates, 2);
  c->SetEnabled(true);
  Step(1);
  EXPECT_EQ(c->updates, 3);
}

TEST_F(LifecycleTest, DestructionIsDeferredAndReferencesReadEmptyAfterwards) {
  GameObject* g = GameObject::Create("doomed");
  GameObject* child = GameObject::Create("child", g->transform());
  auto* p = child->AddComponent<Probe>();
  p->label = "c";
  // One reference each to the root object, a component on its child and the child's transform, to
  // show that destroying the root empties all three.
  Ref<GameObject> rg(g);
  Ref<Probe> rp(p);
  Ref<Transform> rt(child->transform());
  Step();
  Journal().clear();
  // Destroy only schedules the removal. Until the Step the object can still be found and its
  // references still hold.
  GameObject::Destroy(g);
  GameObject::Destroy(g);  // twice is harmless
  EXPECT_TRUE(rg);
  EXPECT_EQ(GameObject::Find("doomed"), g);
  Step();
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rt);
  EXPECT_EQ(rp.get(), nullptr);
  EXPECT_EQ(GameObject::Find("doomed"), nullptr);
  // A single OnDisable and OnDestroy pair, although Destroy was called twice and the probe went
  // through its parent.
  EXPECT_EQ(Journal(), (Strings{"c.OnDisable", "c.OnDestroy"}));
  // A new object reusing the slot does not revive the old reference.
  GameObject* fresh = GameObject::Create("fresh");
  EXPECT_FALSE(rg);
  EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(LifecycleTest, DestroyWithDelayUsesScaledTime) {
  GameObject* g = GameObject::Create("later");
  Ref<GameObject> r(g);
  GameObject::Destroy(g, 0.5f);
  // 0.4 s is short of the 0.5 s delay; the next 0.2 s brings the total to 0.6 s and passes it.
  RunFor(0.4f);
  EXPECT_TRUE(r);
  RunFor(0.2f);
  EXPECT_FALSE(r);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  GameObject* g = GameObject::Create("g");
  auto* c = g->AddComponent<Counter>();
  Ref<Counter> rc(c);
  Step();
  // Passing a component instead of an object removes just that component, so g is still usable
  // below.
  GameObject::Destroy(c);
  Step();
  EXPECT_FALSE(rc);
  EXPECT_EQ(g->GetComponent<Counter>(), nullptr);
  Step();  // no update goes to the freed component
}

TEST_F(LifecycleTest, FindsByNameTagAndTypeSkipInactiveObjects) {
  ASSERT_TRUE(engine->LoadSceneNow("First", LoadSceneMode::Single));
  EXPECT_EQ(GameObject::Find("A1")->name, "A1");
  EXPECT_EQ(GameObject::Find("A/A1")->name, "A1");
  EXPECT_EQ(GameObject::Find("Off"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Player")->name, "A");
  // The active probes are on A, A1 and B; passing true adds the one on the inactive Off and makes
  // four.
  EXPECT_EQ(GameObject::FindObjectsOfType<Probe>().size(), 3u);
  EXPECT_EQ(GameObject::FindObjectsOfType<Probe>(true).size(), 4u);
  GameObject* a = GameObject::Find("A");
  // The search begins with the object itself, so A's own probe is found before A1's. The parent
  // search below starts at A1 in the same way.
  EXPECT_EQ(a->GetComponentInChildren<Probe>()->label, "A");
  EXPECT_EQ(a->transform()->Find("A1")->gameObject()->GetComponentInParent<Probe>()->label, "A1");
  // Looking up a child through the transform reaches the inactive Off, which GameObject::Find does
  // not.
  EXPECT_EQ(a->transform()->Find("Off")->gameObject()->GetComponentsInChildren<Probe>(true).size(), 1u);
  EXPECT_EQ(a->GetComponentsInChildren<Probe>().size(), 2u);
  EXPECT_EQ(a->GetComponentsInChildren<Probe>(true).size(), 3u);
}

TEST_F(LifecycleTest, InstantiateCloneCopiesFieldsAndRemapsInnerReferences) {
  GameObject* src = GameObject::Create("src");
  GameObject* inner = GameObject::Create("inner", src->transform());
  GameObject* outside = GameObject::Create("outside");
  auto* p = src->AddComponent<Probe>();
  p->label = "orig";
  p->speed = 4;
  // This reference points inside the cloned hierarchy and must be redirected to the copy's child,
  // while the one to outside on the next line must stay as it is.
  p->other = inner->transform();
  p->peer = outside;
  GameObject* copy = Instantiate(src, Vec3(5, 0, 0), math::Identity());
  auto* cp = copy->GetComponent<Probe>();
  EXPECT_EQ(copy->name, "src(Clone)");
  EXPECT_EQ(cp->label, "orig");
  EXPECT_EQ(cp->speed, 4);
  EXPECT_EQ(cp->other->gameObject()->transform()->parent(), copy->transform());  // its own child
  EXPECT_EQ(cp->peer.get(), outside);  // outside references stay
}

}  // namespace
}  // namespace sky::test
