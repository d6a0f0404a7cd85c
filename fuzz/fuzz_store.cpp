// The progress store opening a prefs.db of arbitrary bytes and reading it:
// a damaged file is moved aside, an odd value gives the default, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/store/prefs_store.h"

namespace fs = std::filesystem;

namespace {
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sky::log::SetEcho(false);
  g_dir = (fs::temp_directory_path() / ("skyramp-fuzz-store-" + std::to_string(getpid()))).string();
  std::atexit([] {
    std::error_code e;
    fs::remove_all(g_dir, e);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  fs::create_directories(g_dir, ec);
  {
    std::ofstream out(g_dir + "/prefs.db", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  using sky::PrefsStore;
  PrefsStore::Open(g_dir);
  for (const char* key : {"", "x", "y", "Coins", "SelectedLevel", "UnlockedLevels0", "Name"}) {
    (void)PrefsStore::GetInt(key, 7);
    (void)PrefsStore::GetFloat(key, 0.5f);
    (void)PrefsStore::GetString(key, "d");
    (void)PrefsStore::HasKey(key);
  }
  PrefsStore::SetInt("Coins", PrefsStore::GetInt("Coins", 0) + 1);
  PrefsStore::Close();
  return 0;
}
