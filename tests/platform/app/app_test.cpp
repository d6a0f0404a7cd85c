/*
 * Checks the command line layer from both ends: ParseOptions directly, with values it accepts and
 * refuses, and Run through RunWith, for its exit status and the files a run leaves behind. The
 * statuses expected are 0 for a normal run, 1 for a screenshot that could not be written, 2 for
 * bad usage and 3 for content that cannot be loaded. Runs are headless or use SDL's offscreen
 * driver, so no display is needed, and their data goes to temporary folders. The content root and
 * the environment belong to the whole process and carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/store/prefs_store.h"
#include "support/temp_dir.h"

namespace sky::app {
namespace {

// The arguments are taken by value because argv points into their strings, which must stay alive
// and writable until Run returns. The program name goes in before the pointers are collected,
// since a later insert could move the strings and leave the pointers dangling.
int RunWith(std::vector<std::string> args) {
  args.insert(args.begin(), "skyramp");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return Run(static_cast<int>(argv.size()), argv.data());
}

TEST(OptionsTest, ParsesEveryOptionAndRejectsBadValues) {
  GameHooks hooks;
  // The second field names the option's value, and an empty one marks a plain switch. Below,
  // --autopilot is followed by --frame-jitter and must not swallow it as its value.
  hooks.options = {{"--mode", "M", "game mode"}, {"--autopilot", "", "drive by itself"}};
  std::string seenMode;
  bool autopilot = false;
  // The hook answers with an error text, and an empty string means the option is accepted. For
  // "--mode 7" the text returned here has to show up in ParseOptions' own error.
  hooks.onOption = [&](const std::string& n, const std::string& v) -> std::string {
    if (n == "--mode") {
      if (v != "0" && v != "1" && v != "2") return "--mode takes 0, 1 or 2";
      seenMode = v;
    }
    if (n == "--autopilot") autopilot = true;
    return "";
  };
  Options o;
  std::string err;
  bool help = false;
  ASSERT_TRUE(ParseOptions({"--headless", "--fps", "30", "--scene", "GamePlay", "--seconds", "2.5", "--data", "/tmp/x",
                            "--seed", "42", "--mode", "1", "--autopilot", "--frame-jitter", "8,50"},
                           hooks, o, err, help))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.scene, "GamePlay");
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_DOUBLE_EQ(o.jitterMinMs, 8);
  EXPECT_DOUBLE_EQ(o.jitterMaxMs, 50);
  EXPECT_EQ(seenMode, "1");
  EXPECT_TRUE(autopilot);

  // The message only has to occur somewhere in the error, so text around it may change. Some
  // values probe overflow: 4294967360 is 2^32 + 64, which would pass as a width of 64 if cut to 32
  // bits, 18446744073709551616 is 2^64, one more than a 64-bit seed can hold, and 1e999 is too
  // large for a double.
  struct Bad {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"--fps"}, "--fps needs a value"},
      {{"--fps", "abc"}, "--fps takes a whole number"},
      {{"--fps", "2.5"}, "--fps takes a whole number"},
      {{"--seconds", "-1"}, "--seconds takes a number"},
      {{"--frame-jitter", "8"}, "--frame-jitter takes MIN,MAX"},
      {{"--frame-jitter", "50,8"}, "--frame-jitter takes MIN,MAX"},
      {{"--frame-jitter", "0,8"}, "--frame-jitter takes MIN,MAX"},
      {{"--seed", "x1"}, "--seed takes a whole number"},
      {{"--size", "10x10"}, "--size takes WIDTHxHEIGHT"},
      {{"--mode", "7"}, "--mode takes 0, 1 or 2"},
      {{"--what"}, "unknown option '--what'"},
      {{"--data", ""}, "--data takes a folder, not an empty name"},
      {{"--screenshot", ""}, "--screenshot takes a file name"},
      // NaN and infinity pass every range check; each numeric option refuses them.
      {{"--seconds", "nan"}, "--seconds takes a number"},
      {{"--seconds", "inf"}, "--seconds takes a number"},
      {{"--seconds", "-inf"}, "--seconds takes a number"},
      {{"--seconds", "1e999"}, "--seconds takes a number"},
      {{"--seconds", " 5"}, "--seconds takes a number"},
      {{"--seconds", "0x10"}, "--seconds takes a number"},
      {{"--fps", "nan"}, "--fps takes a whole number"},
      {{"--fps", "infinity"}, "--fps takes a whole number"},
      {{"--frame-jitter", "nan,5"}, "--frame-jitter takes MIN,MAX"},
      {{"--frame-jitter", "1,inf"}, "--frame-jitter takes MIN,MAX"},
      {{"--size", "1280x720junk"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", "4294967360x720"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", "1280x-720"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", " 1280x720"}, "--size takes WIDTHxHEIGHT"},
      {{"--seed", "-1"}, "--seed takes a whole number"},
      {{"--seed", "+1"}, "--seed takes a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed takes a whole number"},
      {{"--scene", "../../x"}, "--scene takes the name of a scene"},
      {{"--scene", "/etc/passwd"}, "--scene takes the name of a scene"},
      {{"--scene", ""}, "--scene takes the name of a scene"},
  };
  for (const Bad& b : bad) {
    // Fresh options for each case, so that nothing parsed in one case carries over into the next.
    Options x;
    EXPECT_FALSE(ParseOptions(b.args, hooks, x, err, help)) << b.args[0];
    EXPECT_NE(err.find(b.message), std::string::npos) << err;
  }
  // The edges that are fine stay fine.
  Options edge;
  // The largest seed is 2^64 - 1, one below the value refused above. An exponent is fine in a
  // number of seconds, while the hexadecimal form is not.
  ASSERT_TRUE(ParseOptions({"--size", "8192x64", "--seed", "18446744073709551615", "--seconds", "1e3"}, hooks, edge,
                           err, help))
      << err;
  EXPECT_EQ(edge.width, 8192);
  EXPECT_EQ(edge.seed, UINT64_MAX);
  EXPECT_DOUBLE_EQ(edge.seconds, 1000);
  // Help returns false just as an error does, so a caller has to look at the help flag to tell the
  // two apart.
  EXPECT_FALSE(ParseOptions({"--help"}, hooks, o, err, help));
  EXPECT_TRUE(help);
  EXPECT_NE(Usage(hooks).find("--autopilot"), std::string::npos);
}

TEST(AppTest, ExitStatusForANormalRunBadUsageAndAMissingScene) {
  test::TempDir dir("skyramp-app-test");
  std::string data = dir.str();
  std::string content = std::string(SKY_TEST_DIR) + "/platform/core/data";
  EXPECT_EQ(RunWith({"--headless", "--seconds", "1", "--data", data, "--content", content}), 0);
  // The preferences database in the given folder shows that --data was followed.
  EXPECT_TRUE(std::filesystem::exists(data + "/prefs.db"));
  EXPECT_EQ(RunWith({"--headless", "--nonsense"}), 2);
  // The name itself is acceptable here, so the failure comes from loading the scene and gives 3,
  // not the 2 of a refused option.
  EXPECT_EQ(RunWith({"--headless", "--data", data, "--content", content, "--scene", "Missing"}), 3);
  EXPECT_EQ(RunWith({"--headless", "--data", data, "--content", content, "--scene", "NotJson"}), 3);
  // Names the file system refuses (too long) are a scene that cannot be loaded, not a crash.
  EXPECT_EQ(RunWith({"--headless", "--data", data, "--content", content, "--scene", std::string(300, 'A')}), 3);
  EXPECT_EQ(RunWith({"--headless", "--data", data, "--content", content + "/" + std::string(5000, 'd')}), 3);
  // A name with path parts is turned down while the options are parsed, so this is bad usage, not
  // a missing scene.
  EXPECT_EQ(RunWith({"--headless", "--data", data, "--content", content, "--scene", "../../x"}), 2);
  EXPECT_EQ(RunWith({"--headless", "--data", data, "--content", content, "--seconds", "nan"}), 2);
  EXPECT_TRUE(Application::isHeadless());
  // The runs above used the small test content. Later tests pass no --content and need the shipped
  // scenes.
  Assets::SetContentRoot(SKY_CONTENT_DIR);
}

}  // namespace
}  // namespace sky::app

// The whole windowed path, offscreen: window, renderer, UI and screenshot.
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace sky::app {
namespace {

// The last frames of a run, one numbered file each, and nothing before them.
TEST(AppTest, ScreenshotFramesWritesTheLastFramesNumbered) {
  namespace fs = std::filesystem;
  test::TempDir dir("skyramp-app-series");
  fs::path data = dir.path();
  // Must be set before Run, because SDL reads the variable when its video part starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string png = (data / "s.png").string();
  // A quarter of a second at 40 frames a second is about 10 frames, of which the last three are
  // kept. Their numbers count the kept files from 1, not the frames of the run.
  ASSERT_EQ(RunWith({"--scene", "Sandbox", "--screenshot", png, "--screenshot-frames", "3", "--seconds", "0.25",
                     "--fps", "40", "--data", data.string(), "--size", "160x90"}),
            0);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().extension() == ".png") files.push_back(e.path().filename().string());
  // A directory is listed in no particular order. The padded numbers make the sorted order the
  // order of the frames.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"s-01.png", "s-02.png", "s-03.png"}));
}

// A screenshot that cannot be written (a full disk, a folder that is not
// there) fails the run and is not reported as saved.
TEST(AppTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side apart, and the removal clears what an
  // earlier process with the same id may have left.
  fs::path data = fs::temp_directory_path() / ("skyramp-app-noshot-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The device /dev/full can be opened but fails on writing, while the path in the missing folder
  // cannot be opened at all. Both kinds of failure must end in status 1.
  for (std::string target : {std::string("/dev/full"), (data / "missing" / "s.png").string()}) {
    SCOPED_TRACE(target);
    if (target == "/dev/full" && !fs::exists(target)) continue;
    // A new capture for each target, so that the message from one cannot satisfy the check for the
    // other.
    log::Capture cap;
    EXPECT_EQ(RunWith({"--scene", "Sandbox", "--screenshot", target, "--seconds", "0.1", "--data", data.string(),
                       "--size", "160x90"}),
              1);
    EXPECT_FALSE(cap.Contains("screenshot: " + target));
    EXPECT_TRUE(cap.Contains("cannot write the file"));
  }
  fs::remove_all(data);
}

TEST(AppTest, ScreenshotOfTheSandboxShowsSkyCarAndHud) {
  test::TempDir dir("skyramp-app-shot");
  std::string data = dir.str();
  std::string png = data + "/sandbox.png";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(RunWith({"--scene", "Sandbox", "--screenshot", png, "--seconds", "1", "--data", data, "--size", "640x360"}), 0);
  int w = 0, h = 0, n = 0;
  // The final 3 asks for RGB whatever the file holds, which is what the step of three bytes per
  // pixel below relies on. The file's own channel count goes to n.
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  auto at = [&](float fx, float fy) {  // fractions of the picture, y down
    // Scaling by the size less one keeps a fraction of 1 inside the picture. At 640x360, (0.5,
    // 0.05) gives x = 319 and y = 17.
    int x = static_cast<int>(fx * (w - 1)), y = static_cast<int>(fy * (h - 1));
    const unsigned char* p = px + (y * w + x) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto sky = at(0.5f, 0.05f);
  // The colour checks compare two channels with a margin instead of exact values, so small changes
  // in light or shading do not fail them.
  EXPECT_GT(sky[2], sky[0] + 40) << "the sky is blue at the top";
  auto car = at(0.5f, 0.55f);
  EXPECT_GT(car[0], car[1] + 60) << "the red car sits in the middle";
  auto gas = at(0.95f, 0.78f);  // a corner of the button, clear of its label
  EXPECT_GT(gas[1], gas[0] + 60) << "the green gas button at the bottom right";
  auto brake = at(0.05f, 0.78f);
  EXPECT_GT(brake[0], brake[1] + 60) << "the red brake button at the bottom left";
  stbi_image_free(px);
}

}  // namespace
}  // namespace sky::app
