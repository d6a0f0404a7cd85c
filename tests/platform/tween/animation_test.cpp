/*
 * Plays animation clips on game objects and checks the resulting poses, field values, method calls
 * and messages. Most tests load a clip from the JSON test data, start it on an object, advance the
 * engine by a set time, and then read the transform, a Swatch or the calls noted by the Listener.
 * Curve evaluation and the mapping of play time into a clip are tested directly, without an
 * engine. Fault tests capture the log, because a bad curve or event must be reported while the
 * rest of the clip still plays. The last test loads every JSON asset in the game's own animations
 * folder.
 */
#include "platform/tween/animation.h"
#include "platform/tween/animator_controller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "support/engine_fixture.h"
#include "swatch.h"

namespace sky {
namespace {

using test::Listener;
using test::Swatch;

// Compares component by component within eps, which leaves room for the rounding that builds up
// over many small frames.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class AnimationTest : public test::EngineTest {
 protected:
  AnimationTest() : EngineTest("platform/tween/data") {}
  void SetUp() override {
    EngineTest::SetUp();
    // The name matters: the message expected for a misspelt clip quotes 'Actor'.
    obj = GameObject::Create("Actor");
    listener = obj->AddComponent<Listener>();
  }
  // An Animation on `obj` that plays `clipPath` from now on.
  Animation* Player(const std::string& clipPath) {
    auto* a = obj->AddComponent<Animation>();
    a->clip = Assets::Load<AnimationClip>(clipPath);
    // Non-fatal checks only: the fatal ones return without a value and so cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(a->clip) << clipPath;
    EXPECT_TRUE(a->Play());
    return a;
  }
  GameObject* obj = nullptr;
  Listener* listener = nullptr;
};

TEST(AnimationCurveTest, LinearAndSmoothKeys) {
  // Runs from value 0 at time 0 to value 4 at time 2, so it rises by 2 per second: 0.5 gives 1.
  // Outside the keys the end values hold.
  AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  AnimationCurve smooth;
  // The keys are listed latest first, so Read has to sort them. It returns an empty string on
  // success and the error text otherwise; the middle argument is how many numbers each value must
  // have.
  ASSERT_EQ(AnimationCurve::Read(nlohmann::json::parse(R"([{"time": 1, "value": 1}, {"time": 0, "value": 0}])"),
                                 1, smooth),
            "");
  // The smooth curve follows 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  const struct {
    const AnimationCurve* curve;
    float t, want;
  } cases[] = {
      {&line, -1, 0},   {&line, 0.5f, 1},        {&line, 1.5f, 3}, {&line, 3, 4},
      {&smooth, 0, 0},  {&smooth, 0.25f, 0.15625f}, {&smooth, 0.5f, 0.5f}, {&smooth, 2, 1},  // flat ends: smoothstep
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.want, 1e-5f) << "t = " << c.t;

  AnimationCurve bad;
  EXPECT_NE(AnimationCurve::Read(nlohmann::json::parse(R"([{"time": 0, "value": [1, 2]}])"), 3, bad)
                .find("key [0]: value: expected 3 numbers"),
            std::string::npos);
}

TEST(AnimationClipTimeTest, WrapModesMapPlayTimeIntoTheClip) {
  AnimationClip clip;
  clip.length = 2;
  // With a length of 2, looping takes the remainder, so 6.25 becomes 0.25. Ping-pong repeats every
  // 4 seconds: 2.5 is on the way back and gives 4 - 2.5 = 1.5, while 4.5 is going forward again
  // and gives 0.5.
  const struct {
    WrapMode mode;
    double play;
    float local;
  } cases[] = {
      {WrapMode::Once, 1.5, 1.5f},        {WrapMode::Once, 5, 2},
      {WrapMode::ClampForever, 9, 2},     {WrapMode::Loop, 2.5, 0.5f},
      {WrapMode::Loop, 6.25, 0.25f},      {WrapMode::PingPong, 1.5, 1.5f},
      {WrapMode::PingPong, 2.5, 1.5f},    {WrapMode::PingPong, 4.5, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(clip.LocalTime(c.play, c.mode), c.local, 1e-5f)
        << "mode " << static_cast<int>(c.mode) << " at " << c.play;
}

TEST_F(AnimationTest, TransformCurvesAreSampledBetweenKeys) {
  Animation* a = Player("animations/path.json");
  RunFor(0.5f);
  ExpectNear(obj->transform()->localPosition(), {5, 0, 0});
  // Measures the angle between the two rotations, since different Euler triples can describe the
  // same one.
  EXPECT_NEAR(math::Angle(obj->transform()->localRotation(), math::Euler(0, 90, 0)), 0, 0.05f);
  RunFor(1.0f);
  ExpectNear(obj->transform()->localPosition(), {10, 10, 0});  // keys given out of order
  EXPECT_NEAR(math::Angle(obj->transform()->localRotation(), math::Euler(0, 270, 0)), 0, 0.05f);
  // Brings the total to 2.5 s, past the end of the 2 s clip.
  RunFor(1.0f);
  ExpectNear(obj->transform()->localPosition(), {10, 20, 0});  // once: ends on the last pose
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(a->clip->length, 2.0f);  // no "length": the last key
}

TEST_F(AnimationTest, ColourAndFloatCurvesDriveReflectedFields) {
  GameObject* child = GameObject::Create("Child", obj->transform());
  auto* childSwatch = child->AddComponent<Swatch>();
  auto* own = obj->AddComponent<Swatch>();
  Player("animations/tint.json");
  RunFor(0.5f);
  EXPECT_NEAR(childSwatch->color.r, 0.5f, 1e-3f);
  EXPECT_NEAR(childSwatch->color.b, 0.5f, 1e-3f);
  EXPECT_NEAR(childSwatch->color.a, 0.5f, 1e-3f);
  EXPECT_NEAR(own->intensity, 1.0f, 1e-3f);  // smooth keys, half way
  // Both objects carry a Swatch, so this shows that the colour curve reached the child alone.
  EXPECT_EQ(own->color, Color(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST_F(AnimationTest, EventsFireOncePerPassEvenWhenAFrameStepsOverThem) {
  Animation* a = Player("animations/beat.json");
  // 0.3 s frames never land on 0.25 or 0.5.
  for (int i = 0; i < 7; ++i) Step(1, 0.3f);  // 2.1 s: passes 0, 1 and the start of 2
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"start", "quarter", "count", "start", "quarter", "count",
                                                        "start"}));
  listener->heard.clear();
  // The new speed applies to the clip already playing. Play time goes from 2.1 to 3.1, crossing
  // the events at 2.25, 2.5 and 3.0.
  a->SetSpeed("beat", 2);
  RunFor(0.5f);  // one more second of clip time, at double speed
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"quarter", "count", "start"}));
  EXPECT_FLOAT_EQ(a->GetSpeed("beat"), 2.0f);
}

TEST_F(AnimationTest, PingPongSwingsBackAndCallsEachEventOncePerPass) {
  Player("animations/swing.json");
  // The clip lasts 1 s, so 1.5 s of play is half a second into the return: 2 - 1.5 = 0.5.
  RunFor(1.5f);
  ExpectNear(obj->transform()->localPosition(), {0.5f, 0, 0});  // on its way back
  RunFor(0.6f);                                                 // 2.1 s: into the third pass
  // 0.25 forward, the turn at 1 once, 0.25 again on the way back (1.75 s of play).
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"count", "turn", "count"}));
}

TEST_F(AnimationTest, AnEventCanHideTheObjectMidClip) {
  Player("animations/hide.json");
  RunFor(1.0f);
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_EQ(listener->counts, 0);  // an inactive object's animation no longer advances
}

TEST_F(AnimationTest, PlayStopSpeedAndEnabled) {
  auto* a = obj->AddComponent<Animation>();
  // Only the list is filled and the default clip stays unset, so clips can be started by name
  // alone.
  a->clips = {Assets::Load<AnimationClip>("animations/ramp.json"), Assets::Load<AnimationClip>("animations/swing.json")};
  EXPECT_FALSE(a->isPlaying());  // no default clip: nothing plays by itself
  {
    log::Capture cap;
    EXPECT_FALSE(a->Play("rmap"));
    EXPECT_TRUE(cap.Contains("Animation on 'Actor': Play: no clip named 'rmap'"));
  }
  // Set before the clip has ever played, so the speed has to be remembered under the clip's name.
  a->SetSpeed("ramp", 0.5f);
  ASSERT_TRUE(a->Play("ramp"));
  EXPECT_TRUE(a->IsPlaying("ramp"));
  RunFor(1.0f);
  ExpectNear(obj->transform()->localPosition(), {0.5f, 0, 0});
  a->SetEnabled(false);
  RunFor(1.0f);
  ExpectNear(obj->transform()->localPosition(), {0.5f, 0, 0});  // disabled: holds
  a->SetEnabled(true);
  RunFor(0.5f);
  // The second spent disabled does not count: 0.5 plus half a second at half speed is 0.75.
  ExpectNear(obj->transform()->localPosition(), {0.75f, 0, 0});
  ASSERT_TRUE(a->Play("swing"));  // switches clip, from its start
  EXPECT_FALSE(a->IsPlaying("ramp"));
  RunFor(0.25f);
  // Speed belongs to a clip, not to the player: had the 0.5 of "ramp" carried over, this would be
  // 0.125.
  ExpectNear(obj->transform()->localPosition(), {0.25f, 0, 0});
  a->Stop();
  RunFor(0.25f);
  // Stopping freezes the pose where it is and does not return the object to the start.
  ExpectNear(obj->transform()->localPosition(), {0.25f, 0, 0});
  EXPECT_TRUE(a->SendMessage("Play", std::string("ramp")));  // published for content bindings
  EXPECT_TRUE(a->IsPlaying("ramp"));
}

TEST_F(AnimationTest, APlayerInASceneFileStartsOnItsOwnAndRunsOnRealTime) {
  ASSERT_TRUE(engine->LoadSceneNow("menu", LoadSceneMode::Single));
  EXPECT_TRUE(engine->loadErrors.empty());
  GameObject* button = GameObject::Find("Button");
  ASSERT_TRUE(button);
  auto* a = button->GetComponent<Animation>();
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->IsPlaying("ramp"));  // playAutomatically, the default
  EXPECT_TRUE(a->GetClip("swing"));
  // Scaled time now stands still, so the movement below can only come from unscaled time.
  Time::SetTimeScale(0);  // the pause panel's case
  RunFor(0.5f);
  ExpectNear(button->transform()->localPosition(), {0.5f, 0, 0});
}

TEST_F(AnimationTest, ClipFaultsAreReportedWithFileAndPlaceAndTheRestPlays) {
  // Capturing starts before the load, because these faults are reported while the clip is read.
  log::Capture cap;
  auto clip = Assets::Load<AnimationClip>("animations/bad.json");
  ASSERT_TRUE(clip);
  const char* expected[] = {
      "bad.json: curves[0] (Swatch.colour): Swatch has no field 'colour'",
      "bad.json: curves[1] (Nope.speed): unknown component type 'Nope'",
      "bad.json: curves[2] (Transform.position): Transform has no animatable property 'position'",
      "bad.json: curves[3] (Swatch.color): key [0]: value: expected 4 numbers",
      "bad.json: curves[4] (Swatch.label): field 'label' is not numeric",
      "bad.json: events[0]: no component type publishes a method 'Pnig'",
      "bad.json: events[1]: method 'Count' is given string but Listener.Count takes no argument",
  };
  // Each fault must appear twice: in the log, and in the engine's list of load errors.
  for (const char* e : expected) {
    EXPECT_TRUE(cap.Contains(e)) << e;
    bool listed = false;
    for (auto& l : engine->loadErrors) listed = listed || l.find(e) != std::string::npos;
    EXPECT_TRUE(listed) << e;
  }
  // The faulty curves and both events are dropped, but the clip itself remains usable with the one
  // good curve, whose scale is checked below.
  EXPECT_EQ(clip->curves.size(), 1u);
  EXPECT_TRUE(clip->events.empty());
  Player("animations/bad.json");
  RunFor(0.5f);
  ExpectNear(obj->transform()->localScale(), {2, 2, 2});
}

TEST_F(AnimationTest, BindFaultsNameTheClipAndTheObject) {
  GameObject* loner = GameObject::Create("Loner");  // no Swatch, no Listener
  log::Capture cap;
  auto* a = loner->AddComponent<Animation>();
  a->clip = Assets::Load<AnimationClip>("animations/lost.json");
  a->Play();
  // These faults depend on the object that plays the clip, so the messages name 'Loner' as well as
  // the file.
  EXPECT_TRUE(cap.Contains("lost.json: curves[0] on 'Loner': no object 'Missing' below it"));
  EXPECT_TRUE(cap.Contains("lost.json: curves[1] on 'Loner': 'Loner' has no Swatch for 'intensity'"));
  EXPECT_TRUE(cap.Contains("lost.json: event 'Count' at 0.5 s: 'Loner' has no component that publishes it"));
  RunFor(1.0f);
  // The curve that could be bound still runs to its end despite the three faults.
  ExpectNear(loner->transform()->localScale(), {4, 4, 4});
}

TEST_F(AnimationTest, AMissingClipFileIsAnErrorNotACrash) {
  log::Capture cap;
  // A failed load gives an empty handle, which the caller can test.
  EXPECT_FALSE(Assets::Load<AnimationClip>("animations/nothing.json"));
  EXPECT_TRUE(cap.Contains("animations/nothing.json"));
}

// The game's own clips load cleanly (a fault in one is a message at start-up,
// easy to miss in a running game).
class GameClipsTest : public test::EngineTest {};

TEST_F(GameClipsTest, EveryClipUnderContentAnimationsLoadsWithoutFaults) {
  std::filesystem::path dir = std::filesystem::path(Assets::ContentRoot()) / "animations";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no content/animations";
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(name);
    // Cleared for every file, so that an error counts against the clip that caused it and not
    // against those after it.
    engine->loadErrors.clear();
    // The file name decides the asset type: "door.controller.json" would load as a controller,
    // "door.json" as a clip.
    if (name.find(".controller.") != std::string::npos)
      EXPECT_TRUE(Assets::Load<AnimatorController>("animations/" + name));
    else
      EXPECT_TRUE(Assets::Load<AnimationClip>("animations/" + name));
    EXPECT_TRUE(engine->loadErrors.empty());
  }
}

}  // namespace
}  // namespace sky
