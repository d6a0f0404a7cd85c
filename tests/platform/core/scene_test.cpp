/*
 * Checks how scenes and assets come and go: single, additive and asynchronous loads, objects that
 * survive a change of scene, unloading, and templates held by handles. SceneManager requests take
 * effect during later Steps, whereas engine->LoadSceneNow acts at once, so tests that need a scene
 * ready use the latter. Failures are expected to leave the current state alone and to explain
 * themselves through an error string, a log entry or an empty result.
 */
#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace sky::test {
namespace {

class SceneTest : public EngineTest {
 protected:
  SceneTest() : EngineTest("platform/core/data") {}
  void SetUp() override {
    EngineTest::SetUp();
    Journal().clear();
  }
};

TEST_F(SceneTest, BuildListNamesAndIndices) {
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
  EXPECT_EQ(SceneManager::SceneNameAt(1), "Second");
  EXPECT_EQ(SceneManager::BuildIndexOf("First"), 0);
  EXPECT_EQ(SceneManager::BuildIndexOf("Nope"), -1);
  // The list has three entries, so 7 is out of range and gives an empty name instead of an error.
  EXPECT_EQ(SceneManager::SceneNameAt(7), "");
}

TEST_F(SceneTest, SingleLoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsMarkedObjects) {
  GameObject* kept = GameObject::Create("kept");
  DontDestroyOnLoad(kept);
  GameObject* gone = GameObject::Create("gone");
  Ref<GameObject> rk(kept), rg(gone);
  // The call only queues the load; the old scene's objects stay alive until the Step.
  SceneManager::LoadScene("First");
  EXPECT_TRUE(rg);  // not yet
  Step();
  EXPECT_FALSE(rg);
  EXPECT_TRUE(rk);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "First");
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 0);
  // Loads by build index this time, Second being entry 1. The kept object has to survive this
  // second replacement too.
  SceneManager::LoadScene(1);
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
  EXPECT_TRUE(rk);
  EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveSceneAndUnloadRemovesOnlyItsObjects) {
  ASSERT_TRUE(engine->LoadSceneNow("First", LoadSceneMode::Single));
  SceneManager::LoadScene("Second", LoadSceneMode::Additive);
  Step();
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  // An additive load does not change which scene is active, so First stays active with both
  // loaded.
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "First");
  EXPECT_NE(GameObject::Find("S2"), nullptr);
  EXPECT_NE(GameObject::Find("A"), nullptr);
  auto op = SceneManager::UnloadSceneAsync("Second");
  Step(2);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(GameObject::Find("S2"), nullptr);
  EXPECT_NE(GameObject::Find("A"), nullptr);
  EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("First")));
}

TEST_F(SceneTest, AsyncLoadCompletesOnTheNextFrameWithItsCallback) {
  bool called = false;
  auto op = SceneManager::LoadSceneAsync("Second", LoadSceneMode::Single);
  // The callback looks for an object of the new scene, so it records true only if the scene is
  // already in place when it runs.
  op->OnCompleted([&](AsyncOperation&) { called = GameObject::Find("S2") != nullptr; });
  // The first Step leaves the operation pending; the second completes it.
  Step();
  EXPECT_FALSE(op->isDone());
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(called);
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

TEST_F(SceneTest, AMissingSceneLeavesTheCurrentOneAndSaysWhy) {
  GameObject::Create("still-here");
  log::Capture cap;
  std::string err;
  EXPECT_FALSE(engine->LoadSceneNow("NoSuchScene", LoadSceneMode::Single, &err));
  EXPECT_NE(err.find("NoSuchScene"), std::string::npos);
  EXPECT_NE(GameObject::Find("still-here"), nullptr);
  // Here the file is found but does not parse, and the message must give the file and the line,
  // not just the scene name.
  EXPECT_FALSE(engine->LoadSceneNow("NotJson", LoadSceneMode::Single, &err));
  EXPECT_NE(err.find("NotJson.json:1"), std::string::npos) << err;
}

TEST_F(SceneTest, AssetHandlesLoadAsynchronouslyAndRelease) {
  AssetReference ref("resources/Levels/Level1");
  auto h = ref.LoadAssetAsync<Template>();
  EXPECT_TRUE(h.IsValid());
  EXPECT_FALSE(h.IsDone());
  Step(2);
  ASSERT_TRUE(h.IsDone());
  ASSERT_TRUE(h.Result());
  // The template has to be instantiated before Release, because the handle is no longer valid
  // afterwards. The object made from it lives on.
  GameObject* g = Instantiate(*h.Result());
  EXPECT_EQ(g->name, "Level1");
  h.Release();
  EXPECT_FALSE(h.IsValid());

  // Instances created through a reference are released through it.
  GameObject* inst = nullptr;
  // The instance is delivered through the callback in a later frame, so inst stays null until the
  // Steps below.
  ref.InstantiateAsync(Vec3(0, 0, 3), math::Identity(), [&](GameObject* x) { inst = x; });
  Step(2);
  ASSERT_NE(inst, nullptr);
  Ref<GameObject> ri(inst);
  // g was made by a direct Instantiate, so the call declines and returns false. Only inst is
  // destroyed, and that again waits for a Step.
  EXPECT_FALSE(AssetReference::ReleaseInstance(g));  // not made by a reference
  EXPECT_TRUE(AssetReference::ReleaseInstance(inst));
  Step();
  EXPECT_FALSE(ri);

  // A missing asset completes with no result.
  auto missing = AssetReference("resources/Levels/Nope").LoadAssetAsync<Template>();
  Step(2);
  // Being done does not mean having succeeded: a caller must check the result as well.
  EXPECT_TRUE(missing.IsDone());
  EXPECT_FALSE(missing.Result());
}

TEST_F(SceneTest, UnloadUnusedAssetsDropsOnlyUnheldAssets) {
  auto held = Resources::Load("Levels/Level1");
  // The returned handle is dropped at once, so nothing in the test holds this asset, while held
  // keeps the first one in use.
  Resources::Load("Others/Holder");
  EXPECT_GE(Assets::CachedCount(), 2u);
  auto op = Assets::UnloadUnusedAssets();
  Step(2);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(Assets::CachedCount(), 1u);
  // Getting the same asset as held shows that the entry stayed in the cache and was not loaded
  // anew.
  EXPECT_EQ(Resources::Load("Levels/Level1"), held);
}

TEST_F(SceneTest, TemplateInsideATemplateKeepsItsOwnReferences) {
  auto t = Resources::Load("Others/Holder");
  ASSERT_TRUE(t);
  GameObject* g = Instantiate(*t);
  Transform* inner = g->transform()->Find("Inner");
  ASSERT_NE(inner, nullptr);
  auto* p = inner->gameObject()->GetComponent<Probe>();
  ASSERT_TRUE(p->other);  // "Level1/Spawn" still names its own spawn after the rename
  // The reference must lead to the spawn directly under this Inner, not to one in some other copy
  // of the nested template.
  EXPECT_EQ(p->other->parent(), inner);
  EXPECT_NEAR(p->other->position().x, 10.0f, 1e-5f);
  EXPECT_TRUE(engine->loadErrors.empty());
}

TEST_F(SceneTest, PathsOutsideTheContentFolderAreRefused) {
  log::Capture cap;
  // A path that climbs out with ".." gives a null result and a log entry.
  EXPECT_EQ(Resources::Load("../../etc/passwd"), nullptr);
  EXPECT_TRUE(cap.Contains("may not leave the content folder"));
}

}  // namespace
}  // namespace sky::test
