#include "platform/analytics/analytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {
namespace fs = std::filesystem;

struct TempDir {
  TempDir() {
    std::string t = (fs::temp_directory_path() / "skyramp-analytics-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (fs::path(path) / name).string(); }
  std::string path;
};

using EventList = std::vector<std::pair<std::string, double>>;

// UTC now to the second, in the layout of the wall-clock column.
std::string UtcSecondsNow() {
  // The same clock as the sink: time() reads a coarser clock that can lag a
  // few milliseconds behind, and so a whole second near a boundary.
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

// The wall-clock column, read the way someone looking into the file would.
std::vector<std::string> WallClocks(const std::string& file) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT wall_clock FROM events ORDER BY id", -1, &s, nullptr), SQLITE_OK);
  while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

class AnalyticsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    log::SetEcho(false);
    ASSERT_TRUE(Analytics::Open(dir.path));
  }
  void TearDown() override {
    Analytics::Close();
    log::SetEcho(true);
    EngineTest::TearDown();
  }
  TempDir dir;
};

TEST_F(AnalyticsTest, EventsKeepNameGameTimeAndOrder) {
  log::Capture cap;
  Analytics::LogEvent("GAME_PAUSE_MODE0_ENV1_Level3");
  const double t0 = Time::time();
  // Half speed: the recorded time is game time, not real time.
  Time::SetTimeScale(0.5f);
  Step(60);
  const double t1 = Time::time();
  ASSERT_GT(t1, t0);
  Analytics::LogEvent("GAME_PAUSE_MODE0_Level3");
  Analytics::LogEvent("Select_Level__MODE1_ENV0_Level4");

  EXPECT_EQ(Analytics::Events(), (EventList{{"GAME_PAUSE_MODE0_ENV1_Level3", t0},
                                            {"GAME_PAUSE_MODE0_Level3", t1},
                                            {"Select_Level__MODE1_ENV0_Level4", t1}}));
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"analytics: GAME_PAUSE_MODE0_ENV1_Level3",
                                                   "analytics: GAME_PAUSE_MODE0_Level3",
                                                   "analytics: Select_Level__MODE1_ENV0_Level4"}));
}

TEST_F(AnalyticsTest, NamesAreStoredVerbatim) {
  // The sink does not tidy names: that is the caller's job, and a name with
  // quotes must not be able to break the insert.
  const std::vector<std::string> names = {"with space", "it's \"quoted\"); DROP TABLE events; --", "",
                                          "\xC3\xA9v\xC3\xA9nement"};
  for (const std::string& n : names) Analytics::LogEvent(n);
  EventList got = Analytics::Events();
  ASSERT_EQ(got.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(got[i].first, names[i]);
}

TEST_F(AnalyticsTest, EventsSurviveReopenWithUtcWallClock) {
  // A local zone far from UTC, so that a local-time clock cannot pass.
  const char* tz0 = std::getenv("TZ");
  const std::string savedTz = tz0 ? tz0 : "";
  setenv("TZ", "IST-5:30", 1);
  tzset();
  const std::string before = UtcSecondsNow();
  Analytics::LogEvent("GAME_WIN_MODE0_ENV0_Level6");
  Analytics::LogEvent("GAME_WIN_MODE0_Level6");
  Analytics::Close();
  ASSERT_TRUE(Analytics::Open(dir.path));
  Analytics::LogEvent("GAME_EXIT_MODE0_ENV0_Level5");
  const std::string after = UtcSecondsNow() + ".999Z";
  if (tz0) setenv("TZ", savedTz.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  EventList events = Analytics::Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].first, "GAME_WIN_MODE0_ENV0_Level6");
  EXPECT_EQ(events[2].first, "GAME_EXIT_MODE0_ENV0_Level5");

  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (const std::string& c : WallClocks(dir / "analytics.db")) {
    EXPECT_TRUE(std::regex_match(c, iso)) << c;
    // ISO text sorts as time does.
    EXPECT_GE(c, before);
    EXPECT_LE(c, after);
  }
}

TEST_F(AnalyticsTest, DependencyCheckReflectsTheDatabase) {
  EXPECT_TRUE(Analytics::dependenciesOk());
  EXPECT_EQ(Analytics::status(), "ok");
  EXPECT_EQ(Analytics::path(), dir / "analytics.db");

  // Not opened: events still land somewhere, but the check says so.
  Analytics::Close();
  EXPECT_FALSE(Analytics::dependenciesOk());
  {
    log::Capture cap;
    Analytics::LogEvent("GAME_FAIL_MODE2_ENV0_Level0");
    EXPECT_TRUE(cap.Contains("before Open"));
  }
  EXPECT_EQ(Analytics::Events(), (EventList{{"GAME_FAIL_MODE2_ENV0_Level0", Time::time()}}));
  EXPECT_FALSE(Analytics::dependenciesOk());

  // A folder that cannot exist: the reason is reported and nothing crashes.
  std::ofstream(dir / "blocker") << "x";
  log::Capture cap;
  EXPECT_FALSE(Analytics::Open(dir / "blocker/sub"));
  EXPECT_TRUE(cap.Contains("blocker/sub"));
  EXPECT_FALSE(Analytics::dependenciesOk());
  EXPECT_NE(Analytics::status().find("blocker/sub"), std::string::npos) << Analytics::status();
  Analytics::LogEvent("GAME_RESUME_MODE0_Level0");
  EXPECT_EQ(Analytics::Events().size(), 1u);
}

TEST_F(AnalyticsTest, DamagedFileIsMovedAside) {
  Analytics::Close();
  TempDir data;
  const std::string file = data / "analytics.db";
  std::string garbage(5000, '\x7f');
  std::ofstream(file, std::ios::binary) << garbage;

  log::Capture cap;
  EXPECT_TRUE(Analytics::Open(data.path));
  std::string moved;
  for (const auto& e : fs::directory_iterator(data.path)) {
    std::string n = e.path().string();
    if (n.find("analytics.db.corrupt-") != std::string::npos && n.find("-wal") == std::string::npos &&
        n.find("-shm") == std::string::npos)
      moved = n;
  }
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(fs::file_size(moved), garbage.size());
  EXPECT_TRUE(cap.Contains(moved));
  EXPECT_TRUE(Analytics::dependenciesOk());
  Analytics::LogEvent("GAME_PAUSE_MODE1_Level2");
  EXPECT_EQ(Analytics::Events().size(), 1u);
}

}  // namespace
}  // namespace sky
