/*
 * Checks how JSON content becomes live objects: field values, transforms, references by path,
 * event bindings, and the error text for each mistake. Some tests load whole scenes through the
 * engine, which gathers problems in loadErrors; others pass inline JSON to ContentLoader::Build
 * with their own error list and then call Activate. A mistake is reported but does not stop the
 * rest from loading. The last test uses the type information behind this to call methods and set
 * fields by name.
 */
#include <gtest/gtest.h>

#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace sky::test {
namespace {

class LoaderTest : public EngineTest {
 protected:
  LoaderTest() : EngineTest("platform/core/data") {}
  void SetUp() override {
    EngineTest::SetUp();
    Journal().clear();
  }
  // Matches any part of a stored message, so callers can leave out the details they do not care
  // about.
  bool HasError(const std::string& fragment) const {
    for (auto& e : engine->loadErrors)
      if (e.find(fragment) != std::string::npos) return true;
    return false;
  }
};

TEST_F(LoaderTest, FieldsTransformsReferencesAndEventsLoad) {
  ASSERT_TRUE(engine->LoadSceneNow("First", LoadSceneMode::Single));
  // An empty list here means that each field, path and method name in the scene was resolved.
  EXPECT_TRUE(engine->loadErrors.empty());
  GameObject* b = GameObject::Find("B");
  EXPECT_NEAR(b->transform()->position().z, 3.0f, 1e-5f);
  EXPECT_NEAR(b->transform()->eulerAngles().y, 90.0f, 1e-3f);
  auto* p = b->GetComponent<Probe>();
  ASSERT_TRUE(p->other);
  EXPECT_EQ(p->other->gameObject()->name, "A1");
  EXPECT_EQ(p->peer->name, "A");
  // The binding comes from the scene file: firing B's event calls Ping once on A with the argument
  // 7 stored there.
  p->onPing.Invoke();
  auto* a = GameObject::Find("A")->GetComponent<Probe>();
  EXPECT_EQ(a->pings, 1);
  EXPECT_EQ(a->lastArg, 7);
}

TEST_F(LoaderTest, EveryKindOfMistakeIsReportedWithFileObjectAndFieldAndTheRestLoads) {
  log::Capture cap;
  // The load still returns true with five mistakes in the scene; the messages are the only sign of
  // trouble.
  ASSERT_TRUE(engine->LoadSceneNow("Broken", LoadSceneMode::Single));
  const char* expected[] = {
      "scenes/Broken.json: Bad: unknown component type 'NoSuchComponent'",
      "scenes/Broken.json: Bad: Probe.label: expected a string, found a number",
      "scenes/Broken.json: Bad: Probe.speed: expected a number, found a string",
      "scenes/Broken.json: Bad: Probe: dangling reference 'Nowhere/Child'",
      "scenes/Broken.json: Bad: Probe: [0]: unknown method 'Pnig' on 'Good'",
  };
  for (const char* e : expected) EXPECT_TRUE(HasError(e)) << "missing: " << e;
  EXPECT_FALSE(HasError("colour")) << "a valid colour was reported";
  // The count must match exactly, so an additional message fails the test even when all the
  // expected ones are present.
  EXPECT_EQ(engine->loadErrors.size(), std::size(expected));
  EXPECT_TRUE(cap.Contains("dangling reference"));
  // What was right still loaded, with defaults where a value was wrong.
  ASSERT_NE(GameObject::Find("Good"), nullptr);
  auto* bad = GameObject::Find("Bad")->GetComponent<Probe>();
  ASSERT_NE(bad, nullptr);
  // A value of the wrong type leaves the member at its initial value from the class, "p" for the
  // label and 1 for the speed.
  EXPECT_EQ(bad->label, "p");
  EXPECT_EQ(bad->speed, 1.0f);
  EXPECT_NE(GameObject::Find("Child"), nullptr);
}

TEST_F(LoaderTest, UnknownFieldsAndObjectKeysAreErrors) {
  std::vector<std::string> errors;
  auto doc = nlohmann::json::parse(R"([
    {"name": "X", "colour": 3, "components": [{"type": "Probe", "sped": 2}]},
    {"name": "Y", "components": [{"type": "Probe", "other": "./Missing"}, {"nope": 1}]},
    "not an object"
  ])");
  // Build puts its messages in the caller's list. Activate is a separate, later step that takes
  // the roots Build returned.
  auto roots = ContentLoader::Build(doc, "inline.json", SceneManager::GetActiveScene(), nullptr, errors);
  ContentLoader::Activate(roots);
  auto has = [&](const std::string& f) {
    for (auto& e : errors)
      if (e.find(f) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("inline.json: X: unknown key 'colour'"));
  EXPECT_TRUE(has("inline.json: X: Probe.sped: unknown field"));
  EXPECT_TRUE(has("Y: Probe: dangling reference './Missing'"));
  EXPECT_TRUE(has("Y: a component needs a \"type\""));
  EXPECT_TRUE(has("an object entry must be a JSON object"));
  // X and Y both become roots in spite of their errors; the bare string produces a message but no
  // object.
  EXPECT_EQ(roots.size(), 2u);
}

TEST_F(LoaderTest, RelativeAndBareNamePaths) {
  std::vector<std::string> errors;
  auto doc = nlohmann::json::parse(R"([
    {"name": "Root", "children": [
      {"name": "Left", "components": [{"type": "Probe", "other": "../Right", "peer": "Deep"}]},
      {"name": "Right", "children": [{"name": "Deep"}]}
    ]}
  ])");
  auto roots = ContentLoader::Build(doc, "inline.json", SceneManager::GetActiveScene(), nullptr, errors);
  ContentLoader::Activate(roots);
  EXPECT_TRUE(errors.empty());
  // From Left, "../Right" climbs to Root and comes down to the sibling. "Deep" is a plain name and
  // is found even though it sits under Right, not under Left.
  auto* p = roots[0]->transform()->Find("Left")->gameObject()->GetComponent<Probe>();
  EXPECT_EQ(p->other->gameObject()->name, "Right");
  EXPECT_EQ(p->peer->name, "Deep");
}

TEST_F(LoaderTest, MethodsCanBeCalledByName) {
  GameObject* g = GameObject::Create("g");
  auto* p = g->AddComponent<Probe>();
  EXPECT_TRUE(p->SendMessage("Ping", 3));
  EXPECT_EQ(p->lastArg, 3);
  log::Capture cap;
  // Probe registers no method called Pong, so the call returns false and logs the name instead of
  // failing silently.
  EXPECT_FALSE(p->SendMessage("Pong"));
  EXPECT_TRUE(cap.Contains("no published method 'Pong'"));
  const TypeInfo* t = TypeInfo::Find("Probe");
  ASSERT_NE(t, nullptr);
  // The argument kind follows the C++ signature: Ping takes an int, Tick takes nothing.
  EXPECT_EQ(t->FindMethod("Ping")->arg, ArgKind::Int);
  EXPECT_EQ(t->FindMethod("Tick")->arg, ArgKind::None);
  // Numeric fields are reachable as floats (animation uses this).
  const FieldInfo* f = t->FindField("colour");
  ASSERT_EQ(f->floatCount, 4);
  float rgba[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  // A colour is exposed as four floats in r, g, b, a order, so the third value, 0.3, must arrive
  // in b.
  f->setFloats(p, rgba);
  EXPECT_FLOAT_EQ(p->colour.b, 0.3f);
}

}  // namespace
}  // namespace sky::test
