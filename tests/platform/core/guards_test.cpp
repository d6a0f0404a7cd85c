// The core's refusals: values that are not numbers, tree changes while the
// tree is walked, calls that name nothing, and type names given twice. Each
// one leaves things as they were and says where.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace sky::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// In OnDisable, tries to move or destroy its object's next sibling at once.
class Meddler : public Component {
  SKY_COMPONENT(Meddler, Component)
 public:
  Ref<GameObject> victim;
  bool destroy = false;
  void OnDisable() override {
    if (!victim) return;
    if (destroy) GameObject::DestroyImmediate(victim.get());
    else victim->transform()->SetParent(nullptr);
  }
  void Unpublished() {}
};
SKY_REGISTER(Meddler) {}

class GuardsTest : public EngineTest {
 protected:
  GuardsTest() : EngineTest("platform/core/data") {}
  void SetUp() override {
    EngineTest::SetUp();
    Journal().clear();
  }
};

TEST_F(GuardsTest, TreeChangesDuringAWalkAreRefusedAndEverySiblingIsStillReached) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "DestroyImmediate" : "SetParent");
    GameObject* root = GameObject::Create("root");
    GameObject* first = GameObject::Create("first", root->transform());
    GameObject* second = GameObject::Create("second", root->transform());
    GameObject* third = GameObject::Create("third", root->transform());
    auto* m = first->AddComponent<Meddler>();
    m->victim = second;
    m->destroy = destroy;
    second->AddComponent<Probe>()->label = "second";
    third->AddComponent<Probe>()->label = "third";
    Journal().clear();
    log::Capture cap;
    root->SetActive(false);
    EXPECT_TRUE(cap.Contains("refused: the object tree is being activated")) << "no message";
    EXPECT_TRUE(cap.Contains("'second'"));
    EXPECT_EQ(second->transform()->parent(), root->transform());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"second.OnDisable", "third.OnDisable"}));
    // Outside a walk the same calls do what they say.
    m->victim.reset();
    if (destroy) GameObject::DestroyImmediate(second);
    else second->transform()->SetParent(nullptr);
    EXPECT_EQ(root->transform()->childCount(), 2);
    GameObject::DestroyImmediate(root);
    if (!destroy) GameObject::DestroyImmediate(second);
  }
}

TEST_F(GuardsTest, NonFiniteValuesAreRefusedAtTheSetters) {
  GameObject* g = GameObject::Create("g");
  Transform* t = g->transform();
  t->SetPosition({1, 2, 3});
  t->SetLocalScale({2, 2, 2});
  t->SetRotation(math::Euler(0, 90, 0));
  Time::SetTimeScale(0.5f);
  Time::SetFixedDeltaTime(0.01f);
  log::Capture cap;
  t->SetPosition({kNaN, 0, 0});
  t->SetLocalPosition({0, kInf, 0});
  t->SetLocalScale({1, 1, kNaN});
  t->SetRotation(Quat(kNaN, 0, 0, 1));
  t->Translate({kInf, 0, 0});
  Time::SetTimeScale(kNaN);
  Time::SetFixedDeltaTime(kInf);
  EXPECT_EQ(t->position(), Vec3(1, 2, 3));
  EXPECT_EQ(t->localScale(), Vec3(2, 2, 2));
  EXPECT_NEAR(t->eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_EQ(Time::fixedDeltaTime(), 0.01f);
  EXPECT_EQ(cap.lines().size(), 7u);
  // Each line says where it was refused and why.
  EXPECT_TRUE(cap.Contains("platform/core/game_object.cpp:")) << cap.lines().front();
  EXPECT_TRUE(cap.Contains("'g': position nan"));
  EXPECT_TRUE(cap.Contains("time scale nan is not finite (refused: !std::isfinite(s))"));
}

TEST_F(GuardsTest, ATypedInvokeOfAnUnpublishedMethodIsCaught) {
  auto* m = GameObject::Create("g")->AddComponent<Meddler>();
#ifdef NDEBUG
  log::Capture cap;
  m->Invoke(&Meddler::Unpublished, 0.1f);
  EXPECT_TRUE(cap.Contains("Invoke of a method that is not published"));
  EXPECT_EQ(engine->pendingCallCount(), 0u);
#else
  EXPECT_DEATH(m->Invoke(&Meddler::Unpublished, 0.1f), "not published");
#endif
}

TEST_F(GuardsTest, ATypeNameRegisteredTwiceStopsTheProgram) {
  TypeInfo impostor;
  impostor.name = "Probe";
  EXPECT_DEATH(TypeInfo::Add(&impostor), "component type name 'Probe' is registered twice");
  TypeInfo::Add(&Probe::StaticType());  // the same type again is no duplicate
  EXPECT_EQ(TypeInfo::Find("Probe"), &Probe::StaticType());
}

// A binding read from content keeps the component it found; a copy of the
// object calls its own copy of that component, not the original's.
TEST_F(GuardsTest, ABoundEventCallsTheReceiverFoundAtLoadAndItsCopyInAClone) {
  ASSERT_TRUE(engine->LoadSceneNow("Bound", LoadSceneMode::Single));
  ASSERT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
  GameObject* pad = GameObject::Find("Pad");
  auto* original = pad->GetComponent<Probe>();
  ASSERT_EQ(original->onPing.bindings.size(), 1u);
  EXPECT_EQ(original->onPing.bindings[0].receiver.get(), original);
  GameObject* copy = Instantiate(pad);
  auto* cloned = copy->GetComponent<Probe>();
  cloned->onPing.Invoke();
  EXPECT_EQ(cloned->pings, 1);
  EXPECT_EQ(cloned->lastArg, 3);
  EXPECT_EQ(original->pings, 0);
  original->onPing.Invoke();
  EXPECT_EQ(original->pings, 1);
}

}  // namespace
}  // namespace sky::test
