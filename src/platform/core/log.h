// The engine's log: one line per message, to stderr, with an optional capture
// for tests. Messages from content and stored data name the place they came from.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sky {

enum class LogLevel { Debug, Info, Warning, Error };

namespace log {

void Write(LogLevel level, const std::string& message);

template <class... Args>
std::string Str(const Args&... args) {
  std::ostringstream os;
  (os << ... << args);
  return os.str();
}

template <class... Args> void Debug(const Args&... a) { Write(LogLevel::Debug, Str(a...)); }
template <class... Args> void Info(const Args&... a) { Write(LogLevel::Info, Str(a...)); }
template <class... Args> void Warn(const Args&... a) { Write(LogLevel::Warning, Str(a...)); }
template <class... Args> void Error(const Args&... a) { Write(LogLevel::Error, Str(a...)); }

// A refused call: an error line naming the source file and line, the failed
// condition and the message. Used through SKY_FAIL_IF.
void Fail(const char* file, int line, const char* condition, const std::string& message);

// Lines below this level are dropped (default: Info; Debug with SKYRAMP_DEBUG set).
void SetMinLevel(LogLevel level);
// When false, nothing reaches stderr (captures still see every line).
void SetEcho(bool echo);
// While one lives, lines echoed to stderr (from any thread) wait for it to
// go: code that points stderr elsewhere for a moment (a library's chatter)
// does not take the game's own lines with it. Write no log line while
// holding one.
class EchoHold {
 public:
  EchoHold();
  ~EchoHold();
  EchoHold(const EchoHold&) = delete;
  EchoHold& operator=(const EchoHold&) = delete;
};
// Also writes every shown line to `path`, after moving the logs of earlier
// runs aside (path.1, path.2, ... up to `keep` of them; the oldest goes).
// A run writes at most kMaxFileBytes there, so a message repeated every frame
// cannot fill the disk. False (and no file) when the file cannot be opened.
// An empty path closes the file.
constexpr long kMaxFileBytes = 4L << 20;
bool OpenFile(const std::string& path, int keep = 3);

// Receives every line while alive; tests use it to check what was said.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(const std::string& fragment) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace log
}  // namespace sky

// Soft failure with a voice: when `cond` holds, logs where and why and returns
// `ret` (leave it empty in a void function):
//   SKY_FAIL_IF(!std::isfinite(s), , "time scale ", s, " is not a number");
#define SKY_FAIL_IF(cond, ret, ...)                                                       \
  do {                                                                                    \
    if (cond) [[unlikely]] {                                                              \
      ::sky::log::Fail(__FILE__, __LINE__, #cond, ::sky::log::Str(__VA_ARGS__));         \
      return ret;                                                                         \
    }                                                                                     \
  } while (0)
