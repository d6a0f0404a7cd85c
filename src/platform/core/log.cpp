#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sky::log {
namespace {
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
  if (level < MinLevel() || !Echo()) return;
  std::fprintf(stderr, "%s\n", line.c_str());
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

}  // namespace sky::log
