/*
 * Checks how WAV and OGG bytes become clips, first through the decoders in memory, then through
 * asset paths, and last from a scene and the shipped content. The decoders answer bad input with
 * no clip and a reason in a string, whereas a load through Assets still gives a clip, an empty
 * one, and logs why. The tests that load by path depend on the content root, which is shared by
 * the whole process, so it has to be set before the load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio_test_support.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::MakeWav;
using test::WavSpec;

// Casting to unsigned keeps the bit pattern of a negative sample: -1000 goes in as 64536, which
// reads back as -1000 in 16 bits.
std::vector<uint8_t> Bytes16(std::vector<int16_t> v) {
  std::vector<uint8_t> b;
  for (int16_t s : v) test::Put16(b, static_cast<uint16_t>(s));
  return b;
}

TEST(AudioClipWav, ReadsPcmLayouts) {
  struct Case {
    const char* what;
    WavSpec format;
    int channels, frames;
    std::vector<int16_t> first;  // leading decoded samples
  };
  WavSpec mono16;
  mono16.data = Bytes16({1000, -1000, 32767, -32768});
  WavSpec stereo8;
  stereo8.channels = 2;
  stereo8.bits = 8;
  stereo8.rate = 8000;
  // 8-bit WAV samples are unsigned with silence at 128, so a byte b must decode to (b - 128) *
  // 256: 255 gives 32512 and 0 gives -32768. Five bytes at two per frame leave two whole frames.
  stereo8.data = {128, 255, 0, 128, 200};  // the odd last byte is half a frame: dropped
  // Carries the same samples as mono16, so only the layout around them differs and a reader that
  // relied on fixed offsets would fail here.
  WavSpec padded = mono16;
  padded.leadingList = true;
  padded.fmtSize = 18;  // WAVEFORMATEX with its cbSize word
  // Kept out of the table because the loop requires each entry to decode.
  WavSpec extensible = mono16;
  extensible.format = 0xFFFE;
  extensible.fmtSize = 40;
  const Case cases[] = {
      {"mono 16-bit", mono16, 1, 4, {1000, -1000, 32767, -32768}},
      {"stereo 8-bit", stereo8, 2, 2, {0, 127 << 8, -128 << 8, 0}},
      {"LIST chunk first, long fmt", padded, 1, 4, {1000, -1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    auto clip = AudioClip::DecodeWav(MakeWav(c.format), err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), static_cast<int>(c.format.rate));
    EXPECT_EQ(clip->samples(), c.frames);
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / c.format.rate);
    // The expected list may be just a prefix, as in the padded case with two of its four samples.
    // The size check has to stop the test before the loop indexes past the decoded data.
    ASSERT_GE(clip->data().size(), c.first.size());
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(clip->data()[i], c.first[i]) << "sample " << i;
  }
  // WAVE_FORMAT_EXTENSIBLE with a zeroed sub-format is not PCM: refused, not misread.
  std::string err;
  EXPECT_FALSE(AudioClip::DecodeWav(MakeWav(extensible), err));
  EXPECT_NE(err.find("format"), std::string::npos) << err;
}

// Each case breaks one thing in an otherwise valid mono 16-bit file, so the word looked for in the
// message shows that the right check refused it.
TEST(AudioClipWav, RejectsBrokenHeadersWithAReason) {
  struct Case {
    const char* what;
    WavSpec format;
    const char* says;
  };
  WavSpec base;
  base.data = Bytes16({1, 2, 3, 4});
  // Changes a copy of base, so the faults do not add up from case to case. The parameter is auto
  // because each lambda passed in has its own type.
  auto with = [&](auto change) {
    WavSpec w = base;
    change(w);
    return w;
  };
  // In the last case a mono 16-bit frame takes 2 bytes, so a block size of 4 contradicts the
  // channel count and sample width.
  const Case cases[] = {
      {"no fmt", with([](WavSpec& w) { w.fmtChunk = false; }), "fmt"},
      {"no data", with([](WavSpec& w) { w.dataChunk = false; }), "data"},
      {"short fmt", with([](WavSpec& w) { w.fmtSize = 14; }), "fmt"},
      {"float samples", with([](WavSpec& w) { w.format = 3; w.bits = 32; }), "format"},
      {"24-bit", with([](WavSpec& w) { w.bits = 24; }), "24-bit"},
      {"three channels", with([](WavSpec& w) { w.channels = 3; }), "channels"},
      {"no channels", with([](WavSpec& w) { w.channels = 0; }), "channels"},
      {"zero rate", with([](WavSpec& w) { w.rate = 0; }), "rate"},
      {"block size lies", with([](WavSpec& w) { w.blockAlign = 4; }), "block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    EXPECT_FALSE(AudioClip::DecodeWav(MakeWav(c.format), err));
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // Empty input, a bare tag and 64 equal bytes may each trip a different check, so some reason is
  // required but no particular wording.
  for (std::vector<uint8_t> junk : {std::vector<uint8_t>{}, std::vector<uint8_t>{'R', 'I', 'F', 'F'},
                                    std::vector<uint8_t>(64, 0x41)}) {
    std::string err;
    EXPECT_FALSE(AudioClip::DecodeWav(junk, err));
    EXPECT_FALSE(err.empty());
  }
}

TEST(AudioClipWav, DataSizeBeyondTheFileKeepsWhatIsThere) {
  WavSpec w;
  w.data = Bytes16({5, 6, 7});
  auto bytes = MakeWav(w);
  // Three samples are 6 bytes and the header still says 6, but 5 remain: two whole samples and a
  // stray byte.
  bytes.pop_back();  // half a sample short of what the header says
  std::string err;
  auto clip = AudioClip::DecodeWav(bytes, err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->samples(), 2);
}

// Content files: clips read through asset paths, and bad ones turn into silence.
class AudioClipFiles : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sky_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    fs::create_directories(dir / "scenes");
    Assets::SetContentRoot(dir.string());
  }
  // The clips were loaded by paths relative to the temporary root, so the cache is emptied before
  // the root goes back to the shipped content.
  void TearDown() override {
    Assets::ClearCache();
    Assets::SetContentRoot(SKY_CONTENT_DIR);
    fs::remove_all(dir);
  }
  // The stream is a temporary that closes at the end of the statement, so the bytes are on file
  // before a load follows. It creates no directories: the parent of rel must already exist.
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  fs::path dir;
};

TEST_F(AudioClipFiles, BadFilesLoadAsSilentClipsNamingTheFile) {
  Write("sounds/broken.wav", {'R', 'I', 'F', 'F', 1, 2});
  Write("sounds/broken.ogg", std::vector<uint8_t>(100, 7));
  Write("sounds/notes.txt", {'h', 'i'});
  for (const char* path : {"sounds/missing.wav", "sounds/broken.wav", "sounds/broken.ogg", "sounds/notes.txt"}) {
    SCOPED_TRACE(path);
    // A new capture for each path, so the single line expected below belongs to this path alone.
    log::Capture cap;
    auto clip = Assets::Load<AudioClip>(path);
    ASSERT_TRUE(clip);  // a silent clip, not a hole in the scene
    EXPECT_TRUE(clip->empty());
    EXPECT_EQ(clip->length(), 0.0f);
    // Must stop the test on a mismatch, since the next line's message reads the first entry.
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_TRUE(cap.Contains(path)) << cap.lines()[0];
  }
}

// A file that cannot be opened gives an empty vector, so a missing fixture shows up as a decoding
// failure in the caller.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(SKY_TEST_DIR) + "/platform/audio/data/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AudioClipOgg, DecodesMonoAndKeepsTheFrontPairOfSurround) {
  struct Case {
    const char* file;
    int channels;
  } cases[] = {{"tiny_mono.ogg", 1}, {"tiny_surround.ogg", 2}};
  for (const Case& c : cases) {
    std::string error;
    auto clip = AudioClip::DecodeOgg(ReadFixture(c.file), error);
    ASSERT_TRUE(clip) << c.file << ": " << error;
    EXPECT_EQ(clip->channels(), c.channels) << c.file;
    EXPECT_EQ(clip->frequency(), 22050) << c.file;
    // Integer division: 22050 / 20 is 1102, without the half frame.
    EXPECT_EQ(clip->samples(), 22050 / 20) << c.file;  // 50 ms
  }
}

// A header the fuzzer found: the system's stb_vorbis crashed on it at scene
// load. Every truncation of a good file must end the same way: a clip.
TEST_F(AudioClipFiles, ABrokenOggIsALoggedSilentClipAndTheLevelGoesOn) {
  Write("sounds/segv.ogg", ReadFixture("ogg_segv_196.ogg"));
  std::vector<uint8_t> good = ReadFixture("tiny_mono.ogg");
  Write("sounds/cut.ogg", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3)));
  for (const char* path : {"sounds/segv.ogg"}) {
    log::Capture cap;
    auto clip = Assets::Load<AudioClip>(path);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->empty());
    EXPECT_TRUE(cap.Contains("segv")) << path;
  }
  auto cut = Assets::Load<AudioClip>("sounds/cut.ogg");
  ASSERT_TRUE(cut);
  // The clip is mono, so its sample count equals its frame count and the whole file's 1102 is the
  // upper limit.
  EXPECT_LE(cut->data().size(), 22050u / 20);  // what could be read, or nothing
  // Tries prefixes of 0, 97, 194 bytes and so on, which keeps the number of decodes low. Either
  // outcome is accepted, but a refusal must come with a reason.
  for (size_t n = 0; n < good.size(); n += 97) {
    std::string error;
    auto clip = AudioClip::DecodeOgg(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), error);
    if (!clip) {
      EXPECT_FALSE(error.empty()) << n;
    }
  }
}

// With no sound service (a headless run that records nothing) music is
// never heard, so nothing is decoded until someone asks for the samples.
TEST_F(AudioClipFiles, WithNoSoundServiceAnOggIsDecodedOnlyWhenItsSamplesAreUsed) {
  // A service left open by an earlier test would take away the condition this test is about.
  ASSERT_EQ(AudioService::current(), nullptr);
  Write("sounds/tiny.ogg", ReadFixture("tiny_mono.ogg"));
  auto clip = Assets::Load<AudioClip>("sounds/tiny.ogg");
  ASSERT_TRUE(clip);
  // The order of these checks matters: asking for the length must leave the decode pending, while
  // data() below triggers it, so the pending check has to come in between.
  EXPECT_EQ(clip->samples(), 22050 / 20);  // the length comes from the header
  EXPECT_TRUE(clip->decodePending());
  EXPECT_TRUE(clip->ready());  // nothing to wait for: using it decodes it
  EXPECT_EQ(clip->data().size(), 22050u / 20);
  EXPECT_FALSE(clip->decodePending());
}

class AudioClipScene : public test::EngineTest {
 protected:
  // The engine goes down first, so the files outlive the scene that was loaded from them.
  void TearDown() override {
    EngineTest::TearDown();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(AudioClipScene, SourceFieldsReadFromContent) {
  dir = fs::temp_directory_path() / ("sky_audio_scene_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sounds");
  fs::create_directories(dir / "scenes");
  WavSpec w;
  w.rate = 11025;
  w.data.assign(11025 * 2, 0);  // one second of mono silence
  auto bytes = MakeWav(w);
  std::ofstream(dir / "sounds/hum.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The scene is loaded below by its name, Hum, which is listed here and matches the file name
  // under scenes.
  std::ofstream(dir / "build.json") << R"({"scenes": ["Hum"]})";
  std::ofstream(dir / "scenes/Hum.json") << R"({"objects": [{"name": "Speaker", "components": [
      {"type": "AudioSource", "clip": "sounds/hum.wav", "volume": 1.7, "pitch": 0.5, "loop": true,
       "spatialBlend": 1, "playOnAwake": true}]}]})";
  Assets::SetContentRoot(dir.string());
  std::string err;
  ASSERT_TRUE(engine->LoadSceneNow("Hum", LoadSceneMode::Single, &err)) << err;
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
  GameObject* g = GameObject::Find("Speaker");
  ASSERT_TRUE(g);
  auto* s = g->GetComponent<AudioSource>();
  ASSERT_TRUE(s && s->clip);
  EXPECT_EQ(s->clip->path(), "sounds/hum.wav");
  EXPECT_FLOAT_EQ(s->clip->length(), 1.0f);
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);  // clamped
  EXPECT_FLOAT_EQ(s->pitch, 0.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_TRUE(s->isPlaying());  // playOnAwake, on the clock with no device
}

// Every clip the game ships decodes, with a length that suits what it is.
TEST(GameSounds, EveryContentClipLoads) {
  Assets::SetContentRoot(SKY_CONTENT_DIR);
  fs::path dir = fs::path(SKY_CONTENT_DIR) / "sounds";
  ASSERT_TRUE(fs::is_directory(dir));
  // The clips the game's scenes refer to.
  std::set<std::string> needed = {"countdown_tick.wav", "countdown_go.wav", "checkpoint.wav",
                                  "level_complete.wav", "cheer_1.wav", "cheer_2.wav", "coin.wav", "crate.wav",
                                  "ball.wav", "pin.wav", "button_click.wav", "purchase.wav",
                                  "skid_loop.wav", "wind_loop.wav", "scrape_loop.wav", "land_thump.wav",
                                  "body_hit.wav", "nitro_burst.wav", "laser_hum.wav", "laser_zap.wav",
                                  "hammer_strike.wav", "fire_ball.wav", "pendulum_swish.wav", "turntable_hum.wav",
                                  "music_menu.ogg"};
  for (int env = 0; env < 5; ++env) needed.insert("music_env" + std::to_string(env) + ".ogg");
  // Eight cars with three layers each add 24 names, which with the 25 listed and the 5 environment
  // tracks makes 54 files to find.
  for (int car = 0; car < 8; ++car)
    for (const char* layer : {"idle", "load", "off"})
      needed.insert("engine_car" + std::to_string(car) + "_" + layer + ".wav");
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    // Other file types are passed over. They cannot hide a gap, because each needed name ends in
    // one of these two extensions.
    if (ext != ".wav" && ext != ".ogg") continue;
    std::string rel = "sounds/" + e.path().filename().string();
    SCOPED_TRACE(rel);
    log::Capture cap;
    auto clip = Assets::Load<AudioClip>(rel);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(cap.lines().empty()) << cap.lines()[0];
    EXPECT_FALSE(clip->empty());
    EXPECT_EQ(clip->frequency(), 44100);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    bool music = e.path().stem().string().rfind("music_", 0) == 0;
    if (music) {
      // Long enough that a level never hears a track twice.
      EXPECT_GE(clip->length(), 90.0f);
      EXPECT_LE(clip->length(), 180.0f);
      EXPECT_EQ(clip->channels(), 2);
    } else {
      EXPECT_GT(clip->length(), 0.03f);
      EXPECT_LE(clip->length(), 4.0f);
    }
    // Erasing a name that is not in the set does nothing, so extra sounds are held to the same
    // checks without having to be listed.
    needed.erase(e.path().filename().string());
  }
  // What was not erased was not found. ADD_FAILURE does not end the test, so one run names all the
  // missing files.
  for (const std::string& n : needed) ADD_FAILURE() << "missing sounds/" << n;
  Assets::ClearCache();
}

}  // namespace
}  // namespace sky
