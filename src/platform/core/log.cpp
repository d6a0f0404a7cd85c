/*
 * Sends a message to the captures first and then, if its level is high enough, to an optional file
 * and to stderr. The shared state sits in function-local statics built on first use, so logging
 * also works during static initialisation elsewhere. One mutex orders the file and stderr output,
 * and EchoHold takes that same mutex.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace sky::log {
namespace {
std::mutex& EchoMutex() {
  static std::mutex m;
  return m;
}
std::vector<Capture*>& Captures() {
  static std::vector<Capture*> c;
  return c;
}
LogLevel& MinLevel() {
  static LogLevel l = std::getenv("SKYRAMP_DEBUG") ? LogLevel::Debug : LogLevel::Info;
  return l;
}
bool& Echo() {
  static bool e = true;
  return e;
}
struct LogFile {
  std::FILE* f = nullptr;
  long written = 0;
  ~LogFile() {
    if (f) std::fclose(f);
  }
};
LogFile& File() {
  static LogFile lf;
  return lf;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug: ";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

void Write(LogLevel level, const std::string& message) {
  std::string line = std::string(Prefix(level)) + message;
  for (Capture* c : Captures()) const_cast<std::vector<std::string>&>(c->lines()).push_back(line);
  if (level < MinLevel()) return;
  // The file and the echo take lines in one order, whichever thread writes.
  std::lock_guard<std::mutex> hold(EchoMutex());
  LogFile& lf = File();
  if (lf.f && lf.written < kMaxFileBytes) {
    // Counts the line and its newline before choosing what to print. The line that would reach the
    // limit gives way to the notice: at 4194300 bytes written, a 10-character line makes 4194311,
    // and from then on the file is skipped.
    lf.written += static_cast<long>(line.size()) + 1;
    std::fprintf(lf.f, "%s\n", lf.written < kMaxFileBytes ? line.c_str() : "(log full; later lines are not kept)");
    std::fflush(lf.f);  // a crash must not lose the lines that explain it
  }
  if (!Echo()) return;
  std::fprintf(stderr, "%s\n", line.c_str());
}

// std::mutex is not recursive, so the holding thread must not reach the lock in Write.
EchoHold::EchoHold() { EchoMutex().lock(); }
EchoHold::~EchoHold() { EchoMutex().unlock(); }

bool OpenFile(const std::string& path, int keep) {
  namespace fs = std::filesystem;
  LogFile& lf = File();
  if (lf.f) std::fclose(lf.f);
  lf.f = nullptr;
  lf.written = 0;
  if (path.empty()) return true;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  auto nth = [&](int i) { return i == 0 ? path : path + "." + std::to_string(i); };
  fs::remove(nth(keep), ec);
  // Runs from the oldest down so that no rename lands on a log still to be kept: with keep at 3,
  // path.2 becomes path.3, path.1 becomes path.2, and path becomes path.1.
  for (int i = keep - 1; i >= 0; --i)
    if (fs::exists(nth(i), ec)) fs::rename(nth(i), nth(i + 1), ec);
  lf.f = std::fopen(path.c_str(), "w");
  return lf.f != nullptr;
}

void SetMinLevel(LogLevel level) { MinLevel() = level; }
void SetEcho(bool echo) { Echo() = echo; }

Capture::Capture() { Captures().push_back(this); }
Capture::~Capture() {
  auto& c = Captures();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool Capture::Contains(const std::string& f) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(f) != std::string::npos; });
}

void Fail(const char* file, int line, const char* condition, const std::string& message) {
  // The path from src/ on: the same on every machine that builds it.
  std::string f = file;
  // Cuts after the last match: "/w/src/platform/a.cpp" becomes "platform/a.cpp".
  if (size_t at = f.rfind("/src/"); at != std::string::npos) f = f.substr(at + 5);
  Write(LogLevel::Error, Str(f, ":", line, ": ", message, " (refused: ", condition, ")"));
}

}  // namespace sky::log
