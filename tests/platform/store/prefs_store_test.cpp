/*
 * Exercises PrefsStore, a typed key-value store kept in prefs.db, through its public calls and by
 * looking at or altering its files directly. The store is reached through static calls, so tests
 * share one open store and must Close it before opening another folder or editing the file. One
 * table of cases runs against both the file and the in-memory fallback, so the two cannot drift
 * apart. Other tests prepare damaged, unusable or hand-edited files and check both what the store
 * returns and what it logs. The durability test kills a writing child process and compares the
 * reopened store with the writes the child had reported.
 */
#include "platform/store/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/sqlite_db.h"

namespace sky {
namespace {
namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
struct TempDir {
  TempDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer; the pointer it
    // returns points into t and is copied into path before t goes away.
    std::string t = (fs::temp_directory_path() / "skyramp-store-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Entries cannot be deleted from a folder its owner may not write to, so the rights come back
    // first. The error_code overloads keep this destructor from throwing.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (fs::path(path) / name).string(); }
  std::string path;
};

// Reads the whole file without newline translation, so results can be compared byte for byte. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& p, const std::string& bytes) {
  // Replaces whatever the file held. The temporary stream closes at the end of the statement, so
  // the bytes are written out before the caller opens the file by other means.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Runs SQL on a database file through a connection of its own, as a hand
// edit or an old build would.
void RawExec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  // The message is allocated by SQLite and must be released by it; after a success err is still
  // null and this does nothing.
  sqlite3_free(err);
  sqlite3_close(db);
}

// Names in dir that start with prefix; an empty prefix lists everything. Directory order is
// unspecified, so the names are sorted, which also puts a file ahead of its companions: "x" comes
// before "x-wal".
std::vector<std::string> Entries(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test.
    if (n.rfind(prefix, 0) == 0) out.push_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class PrefsStoreTest : public ::testing::Test {
 protected:
  // The folder is a member, so it exists before this runs and is deleted only after TearDown has
  // closed the store.
  void SetUp() override {
    log::SetEcho(false);
    ASSERT_TRUE(PrefsStore::Open(dir.path));
  }
  void TearDown() override {
    PrefsStore::Close();
    log::SetEcho(true);
  }
  TempDir dir;
};

// ---- semantics ----

struct Expect {
  // What the getters must give after the write: a getter of the wrong type returns its default, so
  // at most one of i, f and s differs from the defaults below.
  bool has;
  int i;
  float f;
  std::string s;
};
// No case stores any of these three defaults, so a default in the result cannot be mistaken for a
// stored value.
constexpr int kIntDef = -7;
constexpr float kFloatDef = -7.5f;
const std::string kStrDef = "dflt";

struct SemanticsCase {
  const char* what;
  std::string key;
  // Receives the case's key, though a case may write to another key, as the case-sensitivity one
  // does.
  std::function<void(const std::string&)> write;
  Expect expect;
};

// In the last case the length 4 carries the string past its zero byte, where a plain literal would
// end after "a". The key's literal is split before "ame" because "a" is a hex digit and would be
// read as part of the escape.
std::vector<SemanticsCase> SemanticsCases() {
  using P = PrefsStore;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  return {
      {"absent key gives every default", "x", [](auto&) {}, {false, kIntDef, kFloatDef, kStrDef}},
      {"int is read by GetInt only", "x", [](auto& k) { P::SetInt(k, 42); }, {true, 42, kFloatDef, kStrDef}},
      {"float is read by GetFloat only", "x", [](auto& k) { P::SetFloat(k, 0.1f); }, {true, kIntDef, 0.1f, kStrDef}},
      {"string is read by GetString only", "x", [](auto& k) { P::SetString(k, "hello"); },
       {true, kIntDef, kFloatDef, "hello"}},
      {"zero is a stored value, not a miss", "x", [](auto& k) { P::SetInt(k, 0); }, {true, 0, kFloatDef, kStrDef}},
      {"empty string is a stored value", "x", [](auto& k) { P::SetString(k, ""); }, {true, kIntDef, kFloatDef, ""}},
      {"overwrite int with string", "x", [](auto& k) { P::SetInt(k, 1); P::SetString(k, "one"); },
       {true, kIntDef, kFloatDef, "one"}},
      {"overwrite string with float", "x", [](auto& k) { P::SetString(k, "a"); P::SetFloat(k, 2.5f); },
       {true, kIntDef, 2.5f, kStrDef}},
      {"overwrite float with int", "x", [](auto& k) { P::SetFloat(k, 2.5f); P::SetInt(k, 3); },
       {true, 3, kFloatDef, kStrDef}},
      {"deleted key is absent", "x", [](auto& k) { P::SetInt(k, 5); P::DeleteKey(k); },
       {false, kIntDef, kFloatDef, kStrDef}},
      {"deleting another key leaves this one", "x", [](auto& k) { P::SetInt(k, 5); P::DeleteKey("y"); },
       {true, 5, kFloatDef, kStrDef}},
      {"keys are case-sensitive", "car1", [](auto&) { P::SetInt("Car1", 1); }, {false, kIntDef, kFloatDef, kStrDef}},
      {"smallest int", "x", [](auto& k) { P::SetInt(k, INT_MIN); }, {true, INT_MIN, kFloatDef, kStrDef}},
      {"largest int", "x", [](auto& k) { P::SetInt(k, INT_MAX); }, {true, INT_MAX, kFloatDef, kStrDef}},
      {"infinite float", "x", [=](auto& k) { P::SetFloat(k, inf); }, {true, kIntDef, inf, kStrDef}},
      {"NaN is refused and the old value kept", "x", [=](auto& k) { P::SetFloat(k, 1.5f); P::SetFloat(k, nan); },
       {true, kIntDef, 1.5f, kStrDef}},
      {"key that looks like SQL", "a'); DROP TABLE prefs; --", [](auto& k) { P::SetInt(k, 3); },
       {true, 3, kFloatDef, kStrDef}},
      {"empty key", "", [](auto& k) { P::SetInt(k, 9); }, {true, 9, kFloatDef, kStrDef}},
      {"any bytes in key and value", "Spieler \xC3\x91" "ame \xE2\x9C\x93",
       [](auto& k) { P::SetString(k, std::string("a\0b\xff", 4)); }, {true, kIntDef, kFloatDef, std::string("a\0b\xff", 4)}},
  };
}

void CheckSemantics() {
  for (const SemanticsCase& c : SemanticsCases()) {
    SCOPED_TRACE(c.what);
    // Nearly all cases use the key "x", so a value left from the previous case would decide the
    // next one.
    PrefsStore::DeleteAll();
    c.write(c.key);
    EXPECT_EQ(PrefsStore::HasKey(c.key), c.expect.has);
    EXPECT_EQ(PrefsStore::GetInt(c.key, kIntDef), c.expect.i);
    // Compared exactly on purpose: 0.1f has to come back as the very same float, not a close one.
    EXPECT_EQ(PrefsStore::GetFloat(c.key, kFloatDef), c.expect.f);
    EXPECT_EQ(PrefsStore::GetString(c.key, kStrDef), c.expect.s);
  }
}

TEST_F(PrefsStoreTest, TypedSemanticsOnFile) { CheckSemantics(); }

TEST_F(PrefsStoreTest, TypedSemanticsInMemoryMatchTheFile) {
  // Without an open file the same calls work on memory, so the identical table of cases applies.
  PrefsStore::Close();
  CheckSemantics();
}

TEST_F(PrefsStoreTest, GettersWithoutDefaultReturnZeroOrEmpty) {
  EXPECT_EQ(PrefsStore::GetInt("missing"), 0);
  EXPECT_EQ(PrefsStore::GetFloat("missing"), 0.0f);
  EXPECT_EQ(PrefsStore::GetString("missing"), "");
}

// ---- persistence ----

TEST_F(PrefsStoreTest, ValuesSurviveCloseAndReopen) {
  EXPECT_TRUE(PrefsStore::isOpen());
  EXPECT_EQ(PrefsStore::path(), dir / "prefs.db");
  PrefsStore::SetInt("TotalCoins", 1500);
  PrefsStore::SetFloat("SoundVolume", 0.3f);
  PrefsStore::SetString("PlayerName", "Ada");
  PrefsStore::SetInt("Car3", 1);
  // The second set changes the type under the same key. After reopening, GetInt must miss and give
  // -1, which shows that no int row was left beside the string.
  PrefsStore::SetString("Car3", "changed type");
  PrefsStore::SetInt("GotOriginals", 1);
  PrefsStore::DeleteKey("GotOriginals");
  PrefsStore::Close();
  EXPECT_FALSE(PrefsStore::isOpen());

  ASSERT_TRUE(PrefsStore::Open(dir.path));
  EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 1500);
  EXPECT_EQ(PrefsStore::GetFloat("SoundVolume", 0.5f), 0.3f);
  EXPECT_EQ(PrefsStore::GetString("PlayerName"), "Ada");
  EXPECT_EQ(PrefsStore::GetInt("Car3", -1), -1);
  EXPECT_EQ(PrefsStore::GetString("Car3"), "changed type");
  EXPECT_FALSE(PrefsStore::HasKey("GotOriginals"));

  // The removal has to reach the file as well, hence another close and reopen before looking.
  PrefsStore::DeleteAll();
  PrefsStore::Close();
  ASSERT_TRUE(PrefsStore::Open(dir.path));
  EXPECT_FALSE(PrefsStore::HasKey("TotalCoins"));
  EXPECT_FALSE(PrefsStore::HasKey("PlayerName"));
}

TEST_F(PrefsStoreTest, FileUsesWriteAheadLog) {
  // The journal mode is recorded in the file itself; a plain rollback
  // journal would make every set cost far more and tear under a crash differently.
  PrefsStore::SetInt("a", 1);
  // A separate connection asks, so the answer comes from the file and not from a setting held by
  // the store's connection.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // The text belongs to the statement, so it is compared before the statement is finalized.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// A new file switches to its write-ahead log without waiting for the disk
// (it holds nothing yet); from then on, and on every later open, writes are
// synced as the store asks, and what was written is there on the next open.
TEST(StoreFile, NewAndReopenedFilesSyncAsConfigured) {
  struct Case {
    bool fullSync;
    const char* synchronous;  // PRAGMA synchronous: 2 FULL, 1 NORMAL
  };
  for (const Case& c : {Case{true, "2"}, Case{false, "1"}}) {
    SCOPED_TRACE(c.fullSync ? "full sync" : "normal sync");
    TempDir dir;
    // First column of the first row as text, or an empty string if the statement fails or yields
    // no row. The text is copied into out before finalizing frees it.
    auto pragma = [](store_internal::Database& db, const char* sql) {
      sqlite3_stmt* s = nullptr;
      std::string out;
      if (sqlite3_prepare_v2(db.handle(), sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      sqlite3_finalize(s);
      return out;
    };
    // Both passes use the same folder. The first counts 0 rows and inserts one; the second must
    // count 1. The synchronous setting belongs to a connection and is not recorded in the file, so
    // it has to be checked again after reopening.
    for (int open = 0; open < 2; ++open) {
      SCOPED_TRACE(open == 0 ? "new file" : "reopened");
      store_internal::Database db({"Test", "t", "CREATE TABLE IF NOT EXISTS t(v INTEGER);",
                                   {"INSERT INTO t(v) VALUES (7)", "SELECT count(*) FROM t"}, c.fullSync});
      ASSERT_TRUE(db.OpenFile(dir.path, "t.db"));
      EXPECT_EQ(pragma(db, "PRAGMA journal_mode"), "wal");
      EXPECT_EQ(pragma(db, "PRAGMA synchronous"), c.synchronous);
      EXPECT_EQ(pragma(db, "SELECT count(*) FROM t"), open == 0 ? "0" : "1");
      // Statement 0 is the INSERT from the list above. Outside a transaction it commits on its own
      // when the step reports done.
      ASSERT_EQ(sqlite3_step(db.statement(0)), SQLITE_DONE);
      sqlite3_reset(db.statement(0));
    }
  }
}

TEST_F(PrefsStoreTest, BeforeOpenWorksInMemoryWithOneWarning) {
  // The fixture has already opened the store, so it is closed to get back to the state without a
  // file.
  PrefsStore::Close();
  log::Capture cap;
  PrefsStore::SetInt("k", 4);
  PrefsStore::SetString("s", "v");
  EXPECT_EQ(PrefsStore::GetInt("k"), 4);
  EXPECT_EQ(PrefsStore::GetString("s"), "v");
  EXPECT_FALSE(PrefsStore::isOpen());
  EXPECT_EQ(PrefsStore::path(), "");
  auto warnings = std::count_if(cap.lines().begin(), cap.lines().end(),
                                [](const std::string& l) { return l.find("before Open") != std::string::npos; });
  EXPECT_EQ(warnings, 1);
}

// ---- damaged and unusable files ----

std::string GarbageBytes() {
  // At least 8192 bytes, rounded up to whole lines. The content matters as well as the size:
  // SQLite takes an empty file for a new database, but refuses one whose first bytes are not its
  // header.
  std::string g;
  while (g.size() < 8192) g += "this is not a database, only some bytes a player's disk mangled\n";
  return g;
}

// A real database whose table pages are overwritten: the header is fine, the tree is not.
std::string DatabaseWithBrokenPages(const std::string& scratch) {
  std::error_code ec;
  fs::remove(scratch, ec);
  // The page size takes effect only if set before the first table is made. One transaction around
  // the 400 inserts avoids a commit for each row.
  std::string sql = "PRAGMA page_size=1024; CREATE TABLE t(a, b); BEGIN;";
  for (int i = 0; i < 400; ++i) sql += "INSERT INTO t VALUES (" + std::to_string(i) + ", hex(randomblob(40)));";
  sql += "COMMIT;";
  RawExec(scratch, sql);
  std::string bytes = ReadFile(scratch);
  // With 1024-byte pages, offsets 2048 to 6143 are pages 3 to 6. Page 1, with the file header and
  // the schema, stays whole, so the file still opens as a database. Each of the 400 rows holds 80
  // hex characters, over 30 KB together, so the file is long enough to have these pages.
  for (std::size_t i = 1024 * 2; i < bytes.size() && i < 1024 * 6; ++i) bytes[i] = static_cast<char>(0x5a);
  fs::remove(scratch, ec);
  return bytes;
}

// A sound SQLite file whose prefs table has two columns, name and data, where the store's rows
// have a key, a type and a value. Nothing but the table's shape can give it away.
std::string DatabaseWithAnotherLayout(const std::string& scratch) {
  std::error_code ec;
  fs::remove(scratch, ec);
  RawExec(scratch, "CREATE TABLE prefs(name, data); INSERT INTO prefs VALUES ('TotalCoins', 10);");
  std::string bytes = ReadFile(scratch);
  fs::remove(scratch, ec);
  return bytes;
}

TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsFresh) {
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
    bool withWal;
  };
  // The case functions refer to this folder, so it must outlive them. It is kept apart from the
  // data folder so that the files used for preparation never show up in its listing.
  TempDir scratch;
  const std::vector<Case> cases = {
      {"not a database", GarbageBytes, true},
      {"fails the integrity check", [&] { return DatabaseWithBrokenPages(scratch / "broken.db"); }, false},
      {"a table of another shape", [&] { return DatabaseWithAnotherLayout(scratch / "other.db"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrefsStore::Close();
    TempDir data;
    const std::string file = data / "prefs.db";
    const std::string original = c.bytes();
    WriteFile(file, original);
    if (c.withWal) WriteFile(file + "-wal", "wal garbage");

    log::Capture cap;
    EXPECT_TRUE(PrefsStore::Open(data.path));
    // The file and its companions go together, byte for byte as they were.
    std::vector<std::string> aside = Entries(data.path, "prefs.db.corrupt-");
    ASSERT_FALSE(aside.empty()) << ::testing::PrintToString(Entries(data.path, ""));
    // The list is sorted, so the first name is the database itself and any companion with a longer
    // name, such as "-wal", follows it.
    const std::string moved = data / aside[0];
    // Compared through a bool so that a failure does not print kilobytes of raw bytes.
    EXPECT_TRUE(ReadFile(moved) == original) << "moved copy differs from the damaged file";
    if (c.withWal) {
      EXPECT_EQ(ReadFile(moved + "-wal"), "wal garbage");
    }
    // Companions must carry the database's new name as their beginning, otherwise SQLite would no
    // longer find the log that belongs to the moved file.
    for (const std::string& n : aside) EXPECT_EQ(n.rfind(aside[0], 0), 0u) << n;
    // One line tells whoever reads the log both where the data was and where it went.
    auto line = std::find_if(cap.lines().begin(), cap.lines().end(), [&](const std::string& l) {
      // The space after the old path matters: the new path begins with the old one, "prefs.db" and
      // "prefs.db.corrupt-...", so without it the new path alone would satisfy both searches.
      return l.find(file + " ") != std::string::npos && l.find(moved) != std::string::npos;
    });
    ASSERT_NE(line, cap.lines().end()) << ::testing::PrintToString(cap.lines());
    EXPECT_EQ(line->find('\n'), std::string::npos) << *line;

    EXPECT_FALSE(PrefsStore::HasKey("TotalCoins"));
    PrefsStore::SetInt("TotalCoins", 77);
    PrefsStore::Close();
    // The second open must find the fresh file in order: no log line, the value still there, and
    // nothing more moved aside.
    cap.Clear();
    EXPECT_TRUE(PrefsStore::Open(data.path));
    EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 77);
    EXPECT_TRUE(cap.lines().empty()) << ::testing::PrintToString(cap.lines());
    EXPECT_EQ(Entries(data.path, "prefs.db.corrupt-").size(), aside.size());
    PrefsStore::Close();
  }
}

TEST_F(PrefsStoreTest, UnusableFolderFallsBackToMemoryAndTouchesNothing) {
  struct Case {
    const char* what;
    std::function<std::string(const TempDir&)> prepare;  // returns the data folder to open
    std::string named;                                    // what the message must name
  };
  const std::vector<Case> cases = {
      {"the folder path runs through a file",
       [](const TempDir& d) {
         // A regular file stands where a parent folder is needed, so "blocker/sub" cannot be
         // created.
         WriteFile(d / "blocker", "keep me");
         return d / "blocker/sub";
       },
       "blocker/sub"},
      {"prefs.db is a folder",
       [](const TempDir& d) {
         fs::create_directory(d / "data");
         fs::create_directory(d / "data/prefs.db");
         return d / "data";
       },
       "data/prefs.db"},
      {"the folder is read-only",
       [](const TempDir& d) {
         fs::create_directory(d / "ro");
         fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return d / "ro";
       },
       "ro/prefs.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Permissions do not bind the superuser, so that case proves nothing there.
    if (std::string(c.what) == "the folder is read-only" && geteuid() == 0) continue;
    PrefsStore::Close();
    TempDir root;
    const std::string dataDir = c.prepare(root);
    log::Capture cap;
    EXPECT_FALSE(PrefsStore::Open(dataDir));
    // The message must name the path that failed, so that whoever reads the log knows which folder
    // to look at.
    EXPECT_TRUE(cap.Contains(c.named)) << ::testing::PrintToString(cap.lines());
    EXPECT_FALSE(PrefsStore::isOpen());
    EXPECT_EQ(PrefsStore::path(), "");
    PrefsStore::SetInt("k", 5);
    EXPECT_EQ(PrefsStore::GetInt("k"), 5);
    EXPECT_FALSE(cap.Contains("before Open"));  // the fallback was already announced
    if (fs::exists(root / "blocker")) {
      EXPECT_EQ(ReadFile(root / "blocker"), "keep me");
    }
    // A folder in the file's place is not a damaged database, so it must stay where it is and not
    // be renamed.
    if (std::string(c.what) == "prefs.db is a folder") {
      EXPECT_TRUE(fs::is_directory(root / "data/prefs.db"));
      EXPECT_TRUE(Entries(root / "data", "prefs.db.corrupt-").empty());
    }
  }
}

TEST_F(PrefsStoreTest, HandEditedValuesGiveTheDefaultAndNameTheKey) {
  struct Case {
    const char* key;
    const char* type;
    const char* sqlValue;
    // Reads the key with a default of its own and tells whether that default came back.
    std::function<bool()> readsDefault;
  };
  // The value of huge_int is 2 to the 40th, too large for an int. Cut down to 32 bits it would
  // read as 0, so getting the default 5 shows that the range is checked.
  const std::vector<Case> cases = {
      {"words_for_int", "int", "'abc'", [] { return PrefsStore::GetInt("words_for_int", 5) == 5; }},
      {"huge_int", "int", "1099511627776", [] { return PrefsStore::GetInt("huge_int", 5) == 5; }},
      {"words_for_float", "float", "'loud'", [] { return PrefsStore::GetFloat("words_for_float", 0.5f) == 0.5f; }},
      {"null_string", "string", "NULL", [] { return PrefsStore::GetString("null_string", "NO NAME") == "NO NAME"; }},
  };
  // The table already exists from the fixture's open. Closing leaves the raw connection alone with
  // the file while the rows go in.
  PrefsStore::Close();
  for (const Case& c : cases)
    RawExec(dir / "prefs.db", std::string("INSERT INTO prefs VALUES ('") + c.key + "', '" + c.type + "', " +
                                  c.sqlValue + ")");
  ASSERT_TRUE(PrefsStore::Open(dir.path));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    log::Capture cap;
    EXPECT_TRUE(c.readsDefault());
    // The key is looked for with its quotes, so the message has to name exactly this key.
    EXPECT_TRUE(cap.Contains(std::string("\"") + c.key + "\"")) << ::testing::PrintToString(cap.lines());
    EXPECT_TRUE(cap.Contains(dir / "prefs.db"));
  }
  // A whole number typed in for a float is still read as that number.
  PrefsStore::Close();
  RawExec(dir / "prefs.db", "INSERT INTO prefs VALUES ('MusicVolume', 'float', 1)");
  ASSERT_TRUE(PrefsStore::Open(dir.path));
  EXPECT_EQ(PrefsStore::GetFloat("MusicVolume", 0.5f), 1.0f);
}

// ---- where the data lives ----

TEST(PrefsStoreDataDir, FollowsTheDesktopConventions) {
  struct Case {
    // nullopt leaves the variable unset, while "" sets it to nothing; both must lead to the folder
    // under HOME.
    std::optional<std::string> xdg, home;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"/data/xdg", "/home/p", "/data/xdg/skyramp"},
      {std::nullopt, "/home/p", "/home/p/.local/share/skyramp"},
      {"", "/home/p", "/home/p/.local/share/skyramp"},
      {"relative/xdg", "/home/p", "/home/p/.local/share/skyramp"},  // relative values are to be ignored
  };
  // Returns a copy, because the pointer from getenv may stop being valid once the variable is set
  // again.
  auto saved = [](const char* n) -> std::optional<std::string> {
    const char* v = std::getenv(n);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto put = [](const char* n, const std::optional<std::string>& v) {
    if (v) setenv(n, v->c_str(), 1);
    else unsetenv(n);
  };
  const auto xdg0 = saved("XDG_DATA_HOME"), home0 = saved("HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want + " from XDG_DATA_HOME=" + c.xdg.value_or("(unset)"));
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    // EXPECT rather than ASSERT: a failed case must not leave the test before both variables are
    // put back for the tests that follow.
    EXPECT_EQ(PrefsStore::DefaultDataDir(), c.want);
  }
  put("XDG_DATA_HOME", xdg0);
  put("HOME", home0);
}

// ---- durability ----

// A child writes keys in a loop and reports each set as soon as it returns;
// the parent kills it at a random moment. Every reported write must be on
// disk: a set that returned is a win the player will not lose.
TEST(PrefsStoreDurability, EveryAcknowledgedWriteSurvivesSigkill) {
  // The fixed seed repeats the same targets and delays on every run, though where exactly the kill
  // lands still depends on scheduling.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PrefsStore::Close();  // no SQLite connection may cross a fork
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      log::SetEcho(false);
      // The child leaves only through _exit, which runs no destructors; a normal return would have
      // its copy of dir delete the folder the parent is about to check. The codes 2, 3 and 4 tell
      // a failed open, report and batch apart in the parent's message.
      if (!PrefsStore::Open(dir.path)) _exit(2);
      for (int32_t seq = 0;; ++seq) {
        const std::string n = std::to_string(seq);
        // The value depends on both the key and the round, so a row mixed up with another would be
        // noticed.
        PrefsStore::SetInt("n/" + n, seq * 31 + round);
        if (seq % 5 == 0) PrefsStore::SetString("s/" + n, "v" + n);
        if (seq % 3 == 0) PrefsStore::SetFloat("f/" + n, seq * 0.25f);
        PrefsStore::SetInt("last", seq);
        // A level's end: both values in one transaction, or neither.
        PrefsStore::BeginBatch();
        PrefsStore::SetInt("level", seq);
        PrefsStore::SetInt("coins", seq * 1500);
        if (!PrefsStore::EndBatch()) _exit(4);
        // The report goes out only after every set of this iteration, the batch included, has
        // returned. A write this small reaches a pipe whole, so the parent never reads half a
        // number.
        if (write(fds[1], &seq, sizeof seq) != static_cast<ssize_t>(sizeof seq)) _exit(3);
      }
    }
    // The parent's copy of the write end must go, or its reads would never see end of file once
    // the child is dead.
    close(fds[1]);
    const int target = std::uniform_int_distribution<int>(1, 250)(rng);
    const int extraMicros = std::uniform_int_distribution<int>(0, 4000)(rng);
    int32_t lastAck = -1, seq = 0;
    // Numbers start at 0, so lastAck + 1 is how many have arrived: a target of 3 stops at lastAck
    // 2. If the child ends early, read returns 0 and the loop stops too.
    while (lastAck + 1 < target && read(fds[0], &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq)) {
      ASSERT_EQ(seq, lastAck + 1);
      lastAck = seq;
    }
    // Up to 4 ms more lets the child run on, so that the kill can fall anywhere within an
    // iteration.
    usleep(static_cast<useconds_t>(extraMicros));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that left through _exit was not ended by a signal, so a failed open or batch is
    // reported here and not as lost data.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;
    // Acknowledgements written before the kill still sit in the pipe.
    while (read(fds[0], &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq)) lastAck = seq;
    close(fds[0]);
    ASSERT_GE(lastAck, target - 1);

    ASSERT_TRUE(PrefsStore::Open(dir.path));
    // At least, not equal: the child may have stored a newer value and been killed before
    // reporting it.
    EXPECT_GE(PrefsStore::GetInt("last", -1), lastAck);
    EXPECT_GE(PrefsStore::GetInt("level", -1), lastAck);
    // Holds even for a batch that was never reported, since a batch is stored whole or not at all.
    EXPECT_EQ(PrefsStore::GetInt("coins", -1), PrefsStore::GetInt("level", -1) * 1500);
    int lost = 0;
    // Recomputes what the child wrote. In round 2, iteration 15 must have left 15 * 31 + 2 = 467,
    // "v15" and 15 * 0.25 = 3.75. Multiples of 0.25 this small are exact in a float, so plain
    // comparison will do.
    for (int32_t i = 0; i <= lastAck; ++i) {
      const std::string n = std::to_string(i);
      if (PrefsStore::GetInt("n/" + n, -1) != i * 31 + round) ++lost;
      if (i % 5 == 0 && PrefsStore::GetString("s/" + n) != "v" + n) ++lost;
      if (i % 3 == 0 && PrefsStore::GetFloat("f/" + n, -1.0f) != i * 0.25f) ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << lastAck + 1 << " acknowledged iterations";
    PrefsStore::Close();
  }
}

TEST_F(PrefsStoreTest, IntsWrittenTogetherAreStoredTogether) {
  PrefsStore::SetInt("TotalCoins", 10);
  // Stored as a string first, so that the group write also has to change a key's type.
  PrefsStore::SetString("SpinWheelOwed", "a string first");
  EXPECT_TRUE(PrefsStore::SetInts({{"TotalCoins", 310}, {"SpinWheelOwed", 0}, {"SpinWheelDay", 20240611}}));
  // An empty list has nothing to store and counts as success.
  EXPECT_TRUE(PrefsStore::SetInts({}));
  PrefsStore::Close();
  ASSERT_TRUE(PrefsStore::Open(dir.path));
  EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 310);
  // The default -1 tells a stored 0 from a missing or still textual value.
  EXPECT_EQ(PrefsStore::GetInt("SpinWheelOwed", -1), 0);
  EXPECT_EQ(PrefsStore::GetInt("SpinWheelDay"), 20240611);
  // A later single write still commits on its own (no transaction left open).
  PrefsStore::SetInt("TotalCoins", 311);
  // Had SetInts left its transaction open, closing would roll back the 311 and the reopened file
  // would still say 310.
  PrefsStore::Close();
  ASSERT_TRUE(PrefsStore::Open(dir.path));
  EXPECT_EQ(PrefsStore::GetInt("TotalCoins"), 311);
}

}  // namespace
}  // namespace sky
