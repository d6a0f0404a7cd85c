// The store when the disk says no: a file locked by a second connection, a
// full file system, a table changed under the game. Nothing acknowledged as
// saved may be lost, and nothing unsaved may pass for saved.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/prefs_store.h"

namespace sky {
namespace {
namespace fs = std::filesystem;

std::string FreshDir(const char* what) {
  static int n = 0;
  fs::path d = fs::temp_directory_path() / ("skyramp-faults-" + std::to_string(::getpid()) + "-" + what + "-" +
                                            std::to_string(n++));
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

// A second program's connection to the same file: it can hold the write
// lock, and it reads what is really on disk.
class Other {
 public:
  explicit Other(const std::string& file) { sqlite3_open(file.c_str(), &db_); }
  ~Other() {
    Release();
    sqlite3_close(db_);
  }
  bool Lock() { return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK; }
  void Release() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The int stored under `key`, or `def`.
  long long Int(const std::string& key, long long def = -1) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1 AND type = 'int'", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    long long v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : def;
    sqlite3_finalize(s);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Retries run at most twice a second; this waits out one interval.
void PastRetryInterval() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }

class StoreFaults : public ::testing::Test {
 protected:
  void SetUp() override { log::SetEcho(false); }
  void TearDown() override {
    PrefsStore::Close();
    log::SetEcho(true);
    for (auto& d : dirs_) fs::remove_all(d);
  }
  std::string Dir(const char* what) {
    dirs_.push_back(FreshDir(what));
    return dirs_.back();
  }
  std::vector<std::string> dirs_;
};

TEST_F(StoreFaults, ASetOverAKeyOfAnotherTypeWarns) {
  ASSERT_TRUE(PrefsStore::Open(Dir("type")));
  PrefsStore::SetString("Name", "Ana");
  log::Capture cap;
  PrefsStore::SetInt("Name", 3);
  EXPECT_TRUE(cap.Contains("\"Name\" held a string and is overwritten with an int")) << ::testing::PrintToString(cap.lines());
  EXPECT_EQ(PrefsStore::GetInt("Name"), 3);
  cap.Clear();
  PrefsStore::SetInt("Name", 4);  // same type: nothing to say
  EXPECT_TRUE(cap.lines().empty());
}

// Each fault refuses writes until it is taken away; the store must keep the
// values, read them back, say they are unsaved, and write them later.
struct Fault {
  const char* name;
  std::function<bool(Other&)> on;
  std::function<void(Other&)> off;
};

TEST_F(StoreFaults, RefusedWritesAreKeptUnsavedAndWrittenOnceTheFileTakesThem) {
  const Fault faults[] = {
      {"locked by a second connection", [](Other& o) { return o.Lock(); }, [](Other& o) { o.Release(); }},
      {"a table the store does not expect",
       [](Other& o) {
         return o.Exec("CREATE TRIGGER no_writes BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'read only'); END;"
                       "CREATE TRIGGER no_inserts BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'read only'); END;");
       },
       [](Other& o) { o.Exec("DROP TRIGGER no_writes; DROP TRIGGER no_inserts;"); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    std::string dir = Dir("refused");
    ASSERT_TRUE(PrefsStore::Open(dir));
    PrefsStore::SetInt("TotalCoins", 40);
    PrefsStore::SetInt("SelectedLevel", 0);
    Other other(dir + "/prefs.db");
    ASSERT_TRUE(f.on(other));

    log::Capture cap;
    // The end of a level: three values, one transaction.
    PrefsStore::BeginBatch();
    PrefsStore::SetInt("SelectedLevel", 1);
    PrefsStore::SetInt("TotalCoins", 1540);
    PrefsStore::SetInt("Unlocked", 2);
    EXPECT_FALSE(PrefsStore::EndBatch());
    for (int i = 0; i < 20; ++i) PrefsStore::SetInt("Later", i);  // more sets while it fails
    EXPECT_FALSE(PrefsStore::allSaved());
    EXPECT_EQ(PrefsStore::unsavedCount(), 4u);
    // The game reads what it set; the disk still holds every earlier value.
    EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 1540);
    EXPECT_EQ(PrefsStore::GetInt("Later"), 19);
    EXPECT_EQ(other.Int("TotalCoins"), 40);
    EXPECT_EQ(other.Int("SelectedLevel"), 0);
    EXPECT_EQ(other.Int("Unlocked"), -1);
    // Said once, not once per key or per retry.
    int said = 0;
    for (auto& l : cap.lines()) said += l.find("failed on") != std::string::npos;
    EXPECT_EQ(said, 1) << ::testing::PrintToString(cap.lines());

    PastRetryInterval();
    EXPECT_FALSE(PrefsStore::RetryUnsaved());  // still refused
    f.off(other);
    PastRetryInterval();
    EXPECT_TRUE(PrefsStore::RetryUnsaved());
    EXPECT_TRUE(PrefsStore::allSaved());
    EXPECT_EQ(other.Int("TotalCoins"), 1540);
    EXPECT_EQ(other.Int("SelectedLevel"), 1);
    EXPECT_EQ(other.Int("Unlocked"), 2);
    EXPECT_EQ(other.Int("Later"), 19);
    EXPECT_TRUE(cap.Contains("works again"));
    PrefsStore::Close();
  }
}

// A payment made while earlier values wait unsaved (a level's coins behind a
// locked file) must not be overwritten by them when the file takes writes
// again, and its parts must reach the disk together.
TEST_F(StoreFaults, APaymentWhileValuesWaitUnsavedIsNeitherUndoneNorSplit) {
  std::string dir = Dir("payment");
  ASSERT_TRUE(PrefsStore::Open(dir));
  PrefsStore::SetInt("TotalCoins", 100);
  Other other(dir + "/prefs.db");
  log::Capture cap;
  ASSERT_TRUE(other.Lock());
  PrefsStore::SetInt("TotalCoins", 3100);  // a win, refused by the lock
  other.Release();
  PastRetryInterval();
  // The purchase commits (and with it the waiting win): 3100 - 3000.
  EXPECT_TRUE(PrefsStore::SetInts({{"TotalCoins", 100}, {"Car1", 1}}));
  EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 100);
  EXPECT_TRUE(PrefsStore::RetryUnsaved());
  EXPECT_EQ(other.Int("TotalCoins"), 100);
  EXPECT_EQ(other.Int("Car1"), 1);

  // Refused again: both parts wait in memory, read as set, and land as one.
  ASSERT_TRUE(other.Lock());
  EXPECT_FALSE(PrefsStore::SetInts({{"TotalCoins", 40}, {"Car2", 1}}));
  EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 40);
  EXPECT_EQ(PrefsStore::GetInt("Car2"), 1);
  EXPECT_EQ(other.Int("TotalCoins"), 100);
  EXPECT_EQ(other.Int("Car2"), -1);
  other.Release();
  PastRetryInterval();
  EXPECT_TRUE(PrefsStore::RetryUnsaved());
  EXPECT_EQ(other.Int("TotalCoins"), 40);
  EXPECT_EQ(other.Int("Car2"), 1);
  PrefsStore::Close();
}

TEST_F(StoreFaults, ValuesStillUnsavedAtCloseAreTriedOnceMoreThenNamed) {
  std::string dir = Dir("close");
  ASSERT_TRUE(PrefsStore::Open(dir));
  Other other(dir + "/prefs.db");
  ASSERT_TRUE(other.Lock());
  PrefsStore::SetInt("Coins", 5);
  log::Capture cap;
  PrefsStore::Close();
  EXPECT_TRUE(cap.Contains("1 changed values could not be saved and are lost: \"Coins\"")) << ::testing::PrintToString(cap.lines());
  other.Release();
  ASSERT_TRUE(PrefsStore::Open(dir));
  EXPECT_EQ(PrefsStore::GetInt("Coins", -1), -1);
}

// A file locked at start is not given up for the whole run: once the lock
// goes, what the run kept in memory is written into it and the file is used.
TEST_F(StoreFaults, AFileLockedAtStartIsReconnectedOnceTheLockGoes) {
  std::string dir = Dir("reconnect");
  ASSERT_TRUE(PrefsStore::Open(dir));
  PrefsStore::SetInt("TotalCoins", 777);
  PrefsStore::SetInt("OnlyOnDisk", 5);
  PrefsStore::Close();
  Other other(dir + "/prefs.db");
  ASSERT_TRUE(other.Lock());
  log::Capture cap;
  EXPECT_FALSE(PrefsStore::Open(dir));
  PrefsStore::SetInt("TotalCoins", 800);
  PrefsStore::SetInt("Car1", 1);
  EXPECT_FALSE(PrefsStore::RetryUnsaved());  // still locked
  EXPECT_FALSE(PrefsStore::allSaved());
  other.Release();
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // the reconnect interval
  EXPECT_TRUE(PrefsStore::RetryUnsaved());
  EXPECT_TRUE(PrefsStore::allSaved());
  EXPECT_TRUE(PrefsStore::isOpen());
  EXPECT_TRUE(cap.Contains("takes writes again")) << ::testing::PrintToString(cap.lines());
  EXPECT_EQ(other.Int("TotalCoins"), 800);
  EXPECT_EQ(other.Int("Car1"), 1);
  EXPECT_EQ(other.Int("OnlyOnDisk"), 5);
  // From now on every set is on disk at once.
  PrefsStore::SetInt("TotalCoins", 801);
  EXPECT_EQ(other.Int("TotalCoins"), 801);
  PrefsStore::Close();
}

TEST_F(StoreFaults, AFileLockedAtStartIsReadIntoTheMemoryFallback) {
  std::string dir = Dir("fallback");
  ASSERT_TRUE(PrefsStore::Open(dir));
  PrefsStore::SetInt("TotalCoins", 777);
  PrefsStore::SetString("Name", "Ana");
  PrefsStore::Close();
  Other other(dir + "/prefs.db");
  ASSERT_TRUE(other.Lock());
  log::Capture cap;
  EXPECT_FALSE(PrefsStore::Open(dir));
  EXPECT_TRUE(cap.Contains("starting from what the file holds")) << ::testing::PrintToString(cap.lines());
  EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 777);
  EXPECT_EQ(PrefsStore::GetString("Name"), "Ana");
  PrefsStore::SetInt("TotalCoins", 800);  // works for this run, but it is not saved
  EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 800);
  EXPECT_FALSE(PrefsStore::allSaved());
  PrefsStore::Close();
  other.Release();
  EXPECT_EQ(other.Int("TotalCoins"), 777);
}

// A real full file system: a small tmpfs, filled to the last block.
class FullDisk {
 public:
  FullDisk() {
    dir_ = FreshDir("tmpfs");
    mounted_ = ::mount("skyramp-test", dir_.c_str(), "tmpfs", 0, "size=2m") == 0;
  }
  ~FullDisk() {
    Free();
    if (mounted_) ::umount(dir_.c_str());
    fs::remove_all(dir_);
  }
  bool mounted() const { return mounted_; }
  const std::string& dir() const { return dir_; }
  void Fill() {
    std::FILE* f = std::fopen((dir_ + "/filler").c_str(), "wb");
    std::vector<char> block(4096, 'x');
    while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    if (f) std::fclose(f);
  }
  void Free() { fs::remove(dir_ + "/filler"); }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST_F(StoreFaults, AFullDiskKeepsEveryEarlierValueAndTheLevelEndIsWrittenOnceThereIsRoom) {
  FullDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs the right to mount); full-disk case not run";
  ASSERT_TRUE(PrefsStore::Open(disk.dir()));
  PrefsStore::SetInt("TotalCoins", 40);
  PrefsStore::SetInt("SelectedLevel", 0);
  disk.Fill();
  PrefsStore::BeginBatch();
  PrefsStore::SetInt("SelectedLevel", 1);
  // Enough to need new pages: a full disk refuses it whatever the page cache holds.
  PrefsStore::SetString("Replay", std::string(64 * 1024, 'r'));
  PrefsStore::SetInt("TotalCoins", 1540);
  EXPECT_FALSE(PrefsStore::EndBatch());
  EXPECT_FALSE(PrefsStore::allSaved());
  {
    Other other(disk.dir() + "/prefs.db");
    EXPECT_EQ(other.Int("TotalCoins"), 40);
    EXPECT_EQ(other.Int("SelectedLevel"), 0);
  }
  disk.Free();
  PastRetryInterval();
  EXPECT_TRUE(PrefsStore::RetryUnsaved());
  PrefsStore::Close();
  ASSERT_TRUE(PrefsStore::Open(disk.dir()));
  EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 1540);
  EXPECT_EQ(PrefsStore::GetInt("SelectedLevel"), 1);
  EXPECT_EQ(PrefsStore::GetString("Replay").size(), 64u * 1024);
  PrefsStore::Close();
}

}  // namespace
}  // namespace sky
