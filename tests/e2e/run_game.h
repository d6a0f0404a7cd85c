// Whole runs of the real binary, headless, each on a fresh store in its own
// temp folder: the command line in, the exit status and the output out.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace e2e {

namespace fs = std::filesystem;

inline fs::path FreshDataDir() {
  static int n = 0;
  fs::path d = fs::temp_directory_path() / ("skyramp-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

struct RunResult {
  int status = -1;
  std::string output;
  std::string last;  // the last line
};

// Runs a shell command line and gathers what it printed.
inline RunResult RunCommand(const std::string& cmd) {
  RunResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::string s = r.output;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  r.last = s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
  return r;
}

// Runs the game headless on the store in `data` (kept afterwards).
inline RunResult RunGameIn(const fs::path& data, const std::string& args) {
  return RunCommand(std::string(SKY_BINARY_DIR "/skyramp --headless --data ") + data.string() + " " + args + " 2>&1");
}

// Runs the game headless on a fresh store, removed afterwards.
inline RunResult RunGame(const std::string& args) {
  fs::path data = FreshDataDir();
  RunResult r = RunGameIn(data, args);
  fs::remove_all(data);
  return r;
}

}  // namespace e2e
