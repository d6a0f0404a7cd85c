/*
 * Publishes by name what content can set or bind on a probe, and holds the journal its callbacks
 * append to.
 */
#include "probe.h"

#include "platform/core/codecs.h"

namespace sky::test {
std::vector<std::string>& Journal() {
  // One list for the whole process, so entries from earlier tests stay until a caller clears it.
  static std::vector<std::string> j;
  return j;
}
SKY_REGISTER(Probe) {
  t.Field("label", &Probe::label);
  t.Field("speed", &Probe::speed);
  t.Field("colour", &Probe::colour);
  t.Field("other", &Probe::other);
  t.Field("peer", &Probe::peer);
  t.Field("onPing", &Probe::onPing);
  t.Method("Ping", &Probe::Ping);
  t.Method("Tick", &Probe::Tick);
  t.Method("Echo", &Probe::Echo);
  t.Field("count", &Probe::count);
  t.Field("mass", &Probe::mass).Limit(1e-3, 1e7);
  t.Field("offset", &Probe::offset).Limit(-1e3, 1e3);
}
SKY_REGISTER(Counter) {}
}  // namespace sky::test
