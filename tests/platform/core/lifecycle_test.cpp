#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

std::vector<std::string>& Events() {
  static std::vector<std::string> e;
  return e;
}

class Recorder : public Component {
  SKY_COMPONENT(Recorder, Component)
 public:
  std::string label = "r";
  void Awake() override { Events().push_back(label + ".Awake"); }
  void OnEnable() override { Events().push_back(label + ".OnEnable"); }
  void Start() override { Events().push_back(label + ".Start"); }
  void Update() override { Events().push_back(label + ".Update"); }
  void OnDisable() override { Events().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Events().push_back(label + ".OnDestroy"); }
};
SKY_REGISTER(Recorder) { t.Field("label", &Recorder::label); }

class LifecycleTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Events().clear();
  }
};

TEST_F(LifecycleTest, AddComponentAtRunTimeWakesAtOnceAndStartsBeforeUpdate) {
  GameObject* g = GameObject::Create("a");
  auto* r = g->AddComponent<Recorder>();
  EXPECT_EQ(Events(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update"}));
  Events().clear();
  g->SetActive(false);
  Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"r.OnDisable"}));
  Events().clear();
  Ref<Recorder> ref(r);
  GameObject::Destroy(g);
  EXPECT_TRUE(ref);  // deferred to the end of the frame
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(Events(), (std::vector<std::string>{"r.OnDestroy"}));
}

}  // namespace
}  // namespace sky
