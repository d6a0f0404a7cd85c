// Cost of the progress store and the analytics sink on a real file in a temp
// folder. Every PrefsStore set is a committed, fully synced transaction; the
// Raw* cases price that choice against SQLite's NORMAL sync on the same
// statement, so the difference is what "never lose a win" costs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/analytics/analytics.h"
#include "platform/core/log.h"
#include "platform/store/prefs_store.h"

namespace {
namespace fs = std::filesystem;

struct TempDir {
  TempDir() {
    std::string t = (fs::temp_directory_path() / "skyramp-bench-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

// One open store per benchmark, with the log quiet (the sink logs every event).
struct OpenStore {
  OpenStore() {
    sky::log::SetEcho(false);
    sky::PrefsStore::Open(dir.path);
    sky::Analytics::Open(dir.path);
  }
  ~OpenStore() {
    sky::PrefsStore::Close();
    sky::Analytics::Close();
  }
  TempDir dir;
};

void BM_SetInt(benchmark::State& state) {
  OpenStore store;
  int i = 0;
  for (auto _ : state) sky::PrefsStore::SetInt("TotalCoins", ++i);
}
BENCHMARK(BM_SetInt);

void BM_GetIntHit(benchmark::State& state) {
  OpenStore store;
  sky::PrefsStore::SetInt("TotalCoins", 1500);
  for (auto _ : state) benchmark::DoNotOptimize(sky::PrefsStore::GetInt("TotalCoins"));
}
BENCHMARK(BM_GetIntHit);

void BM_GetIntMiss(benchmark::State& state) {
  OpenStore store;
  sky::PrefsStore::SetInt("TotalCoins", 1500);
  for (auto _ : state) benchmark::DoNotOptimize(sky::PrefsStore::GetInt("unlockstatus_megaramp", 1));
}
BENCHMARK(BM_GetIntMiss);

void BM_SetString(benchmark::State& state) {
  OpenStore store;
  int i = 0;
  for (auto _ : state) sky::PrefsStore::SetString("PlayerName", "Player " + std::to_string(++i));
}
BENCHMARK(BM_SetString);

// The keys a won level writes (the unlock, the next level, the coins), as the
// game writes them: one batch, one synced commit. Arg 1 writes them one by
// one instead, each its own commit, for the difference.
void BM_LevelEndWrites(benchmark::State& state) {
  OpenStore store;
  const bool separate = state.range(0) == 1;
  int i = 0;
  for (auto _ : state) {
    ++i;
    if (!separate) sky::PrefsStore::BeginBatch();
    sky::PrefsStore::SetInt("unlockstatus", i);
    sky::PrefsStore::SetInt("SelectedLevel", i);
    sky::PrefsStore::SetInt("TotalCoins", 1500 * i);
    if (!separate && !sky::PrefsStore::EndBatch()) state.SkipWithError("the batch did not reach the disk");
  }
  state.SetLabel(separate ? "three commits" : "one batch");
}
BENCHMARK(BM_LevelEndWrites)->Arg(0)->Arg(1);

void BM_AnalyticsLogEvent(benchmark::State& state) {
  OpenStore store;
  for (auto _ : state) sky::Analytics::LogEvent("GAME_PAUSE_MODE0_ENV1_Level3");
}
BENCHMARK(BM_AnalyticsLogEvent);

// The same upsert PrefsStore runs, on a bare connection with a chosen sync level.
void BM_RawUpsert(benchmark::State& state) {
  TempDir dir;
  sqlite3* db = nullptr;
  sqlite3_open((dir.path + "/raw.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, state.range(0) ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr,
               nullptr);
  sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs(key, type, value) VALUES (?1, 'int', ?2)"
                     " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     -1, &s, nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_text(s, 1, "TotalCoins", -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 2, ++i);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  state.SetLabel(state.range(0) ? "synchronous=FULL" : "synchronous=NORMAL");
}
BENCHMARK(BM_RawUpsert)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
