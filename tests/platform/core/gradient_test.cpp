// Colour gradients: blending between keys, the ends held, and bad content.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/gradient.h"

#include "platform/core/codecs.h"

namespace {

// Checks gradients from two sides: colours evaluated from keys set in code, then keys read from
// JSON through the field codec. Colour and alpha have separate key lists, each blended on its own
// times.
TEST(Gradient, BlendsBetweenKeysAndHoldsTheEnds) {
  sky::Gradient g;
  g.colorKeys = {{0.25f, {1, 0, 0, 1}}, {0.75f, {0, 0, 1, 1}}};
  g.alphaKeys = {{0, 1}, {1, 0}};
  // At t = 0.5 the colour is (0.5 - 0.25) / (0.75 - 0.25) = half way from red to blue, while
  // alpha, keyed from 0 to 1, is 1 - 0.5 = 0.5.
  const struct { float t; float r, b, a; } cases[] = {
      {-1, 1, 0, 1}, {0, 1, 0, 1}, {0.25f, 1, 0, 0.75f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.75f, 0, 1, 0.25f}, {2, 0, 1, 0}};
  for (auto c : cases) {
    sky::Color col = g.Evaluate(c.t);
    EXPECT_NEAR(col.r, c.r, 1e-5) << c.t;
    EXPECT_NEAR(col.b, c.b, 1e-5) << c.t;
    EXPECT_NEAR(col.a, c.a, 1e-5) << c.t;
  }
  EXPECT_EQ(sky::Gradient{}.Evaluate(0.3f), sky::Color::White());
}

TEST(Gradient, ReadsContentAndNamesWhatIsWrong) {
  sky::Gradient g;
  auto read = [&](const char* text) {
    sky::ReadContext ctx;
    return sky::FieldCodec<sky::Gradient>::Read(nlohmann::json::parse(text), g, ctx);
  };
  EXPECT_EQ(read(R"({"colorKeys": [[1, "#0000ff"], [0, [1, 0, 0]]], "alphaKeys": [[0, 0.5]]})"), "");
  EXPECT_NEAR(g.Evaluate(0).r, 1, 1e-5);  // sorted by time
  EXPECT_NEAR(g.Evaluate(1).b, 1, 1e-5);
  // The only alpha key sits at time 0, and its value holds here too.
  EXPECT_NEAR(g.Evaluate(1).a, 0.5f, 1e-5);
  for (const char* bad : {R"([1, 2])", R"({"colorKeys": [[0]]})", R"({"colorKeys": [[0, "red"]]})",
                          R"({"alphaKeys": [["a", 1]]})", R"({"keys": []})"})
    EXPECT_NE(read(bad), "") << bad;
}

}  // namespace
