// Content written to break the loader: every file ends with the loader's own
// message (file, object path, field) and the rest of the scene, never with a
// crash, a hang or an exception.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace sky::test {
namespace {

class HostileContent : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root_ = fs::temp_directory_path() / ("skyramp-hostile-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "scenes");
    fs::create_directories(root_ / "resources");
    Assets::SetContentRoot(root_.string());
    SceneManager::ReloadBuildList();
  }
  void TearDown() override {
    EngineTest::TearDown();
    fs::remove_all(root_);
    SceneManager::ReloadBuildList();
  }
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  bool HasError(const std::string& fragment) const {
    for (auto& e : engine->loadErrors)
      if (e.find(fragment) != std::string::npos) return true;
    return false;
  }
  std::string Errors() const {
    std::string all;
    for (auto& e : engine->loadErrors) all += e + "\n";
    return all;
  }
  fs::path root_;
};

// One scene per case: what it holds, and the message it must give. The
// "Survivor" object after the bad one shows the rest of the file still loads.
struct Case {
  const char* name;
  const char* object;
  const char* message;
};

TEST_F(HostileContent, WrongTypesAnywhereNameFileObjectAndField) {
  const Case cases[] = {
      {"NameNumber", R"({"name": 5})", "scenes/Case.json: GameObject: name: expected a string, found a number"},
      {"NameNull", R"({"name": null})", "name: expected a string, found null"},
      {"NameList", R"({"name": ["a"]})", "name: expected a string, found an array"},
      {"ChildName", R"({"name": "P", "children": [{"name": {}}]})", "scenes/Case.json: P/GameObject: name: expected a string"},
      {"LayerHuge", R"({"name": "L", "layer": 4294967296})", "L: layer: expected an integer from 0 to 31"},
      {"ScaleTooBig", R"({"name": "S", "scale": 1e300})", "S: scale: out of range"},
      {"FloatTooBig", R"({"name": "F", "components": [{"type": "Probe", "speed": 1e300}]})", "F: Probe.speed: out of range"},
      {"PositionTooBig", R"({"name": "P", "position": [1e39, 0, 0]})", "P: position: expected [x, y, z]"},
      {"TemplateNumber", R"({"name": "T", "template": 3})", "T: template: expected a resource path, found a number"},
      {"ComponentsObject", R"({"name": "C", "components": {"type": "Probe"}})", "C: components: expected an array"},
      // Bounded fields (a body's mass, its centre of mass): past the bounds is an error.
      {"MassZero", R"({"name": "M", "components": [{"type": "Probe", "mass": 0}]})", "M: Probe.mass: out of range"},
      {"MassNegative", R"({"name": "M", "components": [{"type": "Probe", "mass": -5}]})", "M: Probe.mass: out of range"},
      {"OffsetFarAway", R"({"name": "G", "components": [{"type": "Probe", "offset": [1e38, 0, 0]}]})",
       "G: Probe.offset: out of range"},
      {"ComponentNotObject", R"({"name": "N", "components": ["Rigidbody"]})", "N: a component needs a \"type\""},
      {"ComponentTypeNumber", R"({"name": "N", "components": [{"type": 3}]})", "N: a component needs a \"type\""},
      {"EventArgTooBig", R"({"name": "E", "components": [{"type": "Probe", "onPing": [{"target": "E", "method": "Ping", "arg": 1e300}]}]})",
       "E: Probe.onPing: [0]: arg: out of range"},
  };
  for (const Case& c : cases) {
    engine->loadErrors.clear();
    Write("scenes/Case.json", std::string(R"({"objects": [)") + c.object + R"(, {"name": "Survivor"}]})");
    ASSERT_TRUE(engine->LoadSceneNow("Case", LoadSceneMode::Single)) << c.name;
    EXPECT_TRUE(HasError(c.message)) << c.name << ": wanted '" << c.message << "' in\n" << Errors();
    EXPECT_NE(GameObject::Find("Survivor"), nullptr) << c.name;
  }
}

// Objects each the only child of the one before, `depth` deep.
std::string Nest(int depth) {
  std::string s = "{\"objects\": [";
  for (int i = 0; i < depth; ++i) s += "{\"name\": \"n\", \"children\": [";
  s += "{}";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "]}";
}

TEST_F(HostileContent, UnreadableFilesAreRefusedWithTheFileNamed) {
  struct File {
    const char* name;
    std::string text;
    const char* message;
  };
  const File files[] = {
      {"Overflow", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})", "number overflow"},
      {"Deep", std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 256 levels"},
      {"DeepObjects", Nest(5000), "nested deeper than 256 levels"},
      {"Huge", "{\"objects\": [], \"pad\": \"" + std::string(33u << 20, 'x') + "\"}", "too big for a content file"},
  };
  for (const File& f : files) {
    Write(std::string("scenes/") + f.name + ".json", f.text);
    std::string error;
    EXPECT_FALSE(engine->LoadSceneNow(f.name, LoadSceneMode::Single, &error)) << f.name;
    EXPECT_NE(error.find(std::string("scenes/") + f.name + ".json"), std::string::npos) << error;
    EXPECT_NE(error.find(f.message), std::string::npos) << f.name << ": " << error;
  }
}

// Only regular files inside the content folder are content: a pipe would
// block the loading for ever, a device would be read until memory ran out,
// and a link may not lead out of the folder.
TEST_F(HostileContent, FilesThatAreNotRegularOrLeadOutAreRefusedWithTheFileNamed) {
  fs::path outside = root_.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "x.json") << R"({"objects": [{"name": "Escaped"}]})";
  Write("scenes/Real.json", R"({"objects": [{"name": "Real"}]})");
  ASSERT_EQ(::mkfifo((root_ / "scenes/Pipe.json").c_str(), 0600), 0);
  fs::create_directories(root_ / "scenes/Folder.json");
  fs::create_symlink("/dev/zero", root_ / "scenes/Zero.json");
  fs::create_symlink(outside / "x.json", root_ / "scenes/Out.json");
  fs::create_symlink(root_ / "scenes/Missing.json", root_ / "scenes/Dangling.json");
  fs::create_symlink("Real.json", root_ / "scenes/Inside.json");  // a link that stays inside is fine
  const std::pair<const char*, const char*> cases[] = {
      {"Pipe", "a named pipe, not a file"},          {"Folder", "a folder, not a file"},
      {"Zero", "a device, not a file"},              {"Out", "a link that leads out of the content folder"},
      {"Dangling", "a link to a file that is not there"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(engine->LoadSceneNow(name, LoadSceneMode::Single, &error));
    EXPECT_NE(error.find(std::string("scenes/") + name + ".json"), std::string::npos) << error;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(GameObject::Find("Escaped"), nullptr);
  }
  // Templates and other assets go through the same door.
  fs::create_symlink(outside / "x.json", root_ / "resources/Out.json");
  EXPECT_EQ(Resources::Load("Out"), nullptr);
  std::string error;
  EXPECT_TRUE(engine->LoadSceneNow("Inside", LoadSceneMode::Single, &error)) << error;
  EXPECT_NE(GameObject::Find("Real"), nullptr);
  fs::remove_all(outside);
}

TEST_F(HostileContent, ComponentsPastTheLimitOfOneObjectAreSkippedWithAMessage) {
  std::string many;
  for (int i = 0; i < 5000; ++i) many += std::string(i ? "," : "") + R"({"type": "Probe"})";
  Write("scenes/Case.json", R"({"objects": [{"name": "Heap", "components": [)" + many + R"(]}, {"name": "Survivor"}]})");
  ASSERT_TRUE(engine->LoadSceneNow("Case", LoadSceneMode::Single));
  EXPECT_TRUE(HasError("scenes/Case.json: Heap: components: more than 64 on one object")) << Errors();
  EXPECT_EQ(GameObject::Find("Heap")->components().size(), 64u);
  EXPECT_NE(GameObject::Find("Survivor"), nullptr);
}

TEST_F(HostileContent, ObjectsNestedDeeperThanTheLoaderBuildsAreCut) {
  std::string text = Nest(100);
  Write("scenes/Case.json", text.substr(0, text.size() - 2) + R"(, {"name": "Survivor"}]})");
  ASSERT_TRUE(engine->LoadSceneNow("Case", LoadSceneMode::Single));
  EXPECT_TRUE(HasError("objects nest deeper than 64 levels")) << Errors();
  EXPECT_NE(GameObject::Find("Survivor"), nullptr);
}

TEST_F(HostileContent, TemplatesThatIncludeThemselvesOrMergeBadlyEndWithAMessage) {
  // A includes B, B includes A; C includes itself twice over (it would double every level).
  Write("resources/A.json", R"({"object": {"name": "A", "children": [{"template": "B"}]}})");
  Write("resources/B.json", R"({"object": {"name": "B", "children": [{"template": "A"}]}})");
  Write("resources/C.json", R"({"object": {"name": "C", "children": [{"template": "C"}, {"template": "C"}]}})");
  // The template's "components" is not a list; the instance adds a list to it.
  Write("resources/Odd.json", R"({"object": {"name": 7, "components": 3, "children": {"x": 1}}})");
  Write("scenes/Case.json", R"({"objects": [{"template": "A"}, {"template": "C"},
      {"template": "Odd", "name": "O", "components": [{"type": "Probe"}], "children": [{"name": "K"}]},
      {"name": "Survivor"}]})");
  // A template whose root is an instance of itself; one whose root is an
  // instance of another (a variant), which builds both.
  Write("resources/Self.json", R"({"object": {"template": "Self", "name": "S"}})");
  Write("resources/Base.json", R"({"object": {"name": "Base", "components": [{"type": "Probe"}]}})");
  Write("resources/Variant.json", R"({"object": {"template": "Base", "name": "V", "children": [{"name": "Extra"}]}})");
  Write("scenes/Case2.json", R"({"objects": [{"template": "Self"}, {"template": "Variant"}, {"name": "Survivor"}]})");
  ASSERT_TRUE(engine->LoadSceneNow("Case2", LoadSceneMode::Single));
  EXPECT_TRUE(HasError("scenes/Case2.json: /S: template: 'Self' includes itself")) << Errors();
  GameObject* v = GameObject::Find("V");
  ASSERT_NE(v, nullptr) << Errors();
  EXPECT_NE(v->GetComponent<Probe>(), nullptr);
  EXPECT_NE(v->transform()->Find("Extra"), nullptr);
  engine->loadErrors.clear();

  ASSERT_TRUE(engine->LoadSceneNow("Case", LoadSceneMode::Single));
  EXPECT_TRUE(HasError("scenes/Case.json: A/B/: template: 'A' includes itself")) << Errors();
  EXPECT_TRUE(HasError("C/: template: 'C' includes itself")) << Errors();
  // The instance's own list replaces what was not a list; its name wins.
  GameObject* o = GameObject::Find("O");
  ASSERT_NE(o, nullptr) << Errors();
  EXPECT_NE(o->GetComponent<Probe>(), nullptr);
  EXPECT_NE(GameObject::Find("Survivor"), nullptr);
}

TEST_F(HostileContent, AnEventThatTriggersItselfIsCutWithAMessage) {
  // Echo fires onPing, which is bound to Echo on the same object, twice.
  Write("scenes/Case.json", R"({"objects": [{"name": "Loop", "components": [{"type": "Probe",
      "onPing": [{"target": "Loop", "method": "Echo"}, {"target": "Loop", "method": "Echo"}]}]}]})");
  ASSERT_TRUE(engine->LoadSceneNow("Case", LoadSceneMode::Single));
  EXPECT_TRUE(engine->loadErrors.empty()) << Errors();
  log::Capture cap;
  auto* p = GameObject::Find("Loop")->GetComponent<Probe>();
  p->onPing.Invoke();
  EXPECT_TRUE(cap.Contains("calls itself through its own events")) << "no message";
  EXPECT_LE(p->pings, 64);  // cut at the nesting limit, not 2^32 calls later
  // Cut once, not for good: the next press runs again.
  p->pings = 0;
  p->onPing.Invoke();
  EXPECT_GT(p->pings, 0);
}

TEST_F(HostileContent, NamesMayNotLeaveTheContentFolder) {
  fs::create_directories(root_ / "outside");
  Write("outside/x.json", R"({"objects": [{"name": "Escaped"}]})");
  Write("scenes/Real.json", R"({"objects": [{"name": "Real"}]})");
  for (const char* name : {"../outside/x", "../../x", "/etc/passwd", "a/../../outside/x", ""}) {
    std::string error;
    EXPECT_FALSE(engine->LoadSceneNow(name, LoadSceneMode::Single, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(GameObject::Find("Escaped"), nullptr) << name;
  }
  // A too-long name is simply a scene that is not there.
  std::string error;
  EXPECT_FALSE(engine->LoadSceneNow(std::string(300, 'A'), LoadSceneMode::Single, &error));
  EXPECT_NE(error.find("cannot open file"), std::string::npos) << error;
  // Build-list entries that name folders are skipped but keep their slot.
  Write("build.json", R"({"scenes": ["../outside/x", "Real", 5, "/abs"]})");
  SceneManager::ReloadBuildList();
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 4);
  EXPECT_EQ(SceneManager::SceneNameAt(0), "");
  EXPECT_EQ(SceneManager::SceneNameAt(1), "Real");
  EXPECT_EQ(SceneManager::SceneNameAt(3), "");
  // Asset paths: no way out either.
  EXPECT_EQ(Resources::Load("../outside/x"), nullptr);
  EXPECT_EQ(Assets::Load<Template>("/etc/passwd"), nullptr);
}

TEST_F(HostileContent, AContentFolderThatCannotBeEnteredIsAMessage) {
  // Root ignores permissions, so a name that is too long stands in for the
  // folder that cannot be searched: both made fs::exists throw.
  Assets::SetContentRoot((root_ / std::string(5000, 'd')).string());
  std::string error;
  EXPECT_FALSE(engine->LoadSceneNow("Real", LoadSceneMode::Single, &error));
  EXPECT_NE(error.find("cannot open file"), std::string::npos) << error;
  EXPECT_EQ(Resources::Load("Levels/Level1"), nullptr);
  if (::geteuid() != 0) {
    fs::create_directories(root_ / "locked" / "scenes");
    fs::permissions(root_ / "locked", fs::perms::none);
    Assets::SetContentRoot((root_ / "locked").string());
    EXPECT_FALSE(engine->LoadSceneNow("Real", LoadSceneMode::Single, &error));
    fs::permissions(root_ / "locked", fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace sky::test
