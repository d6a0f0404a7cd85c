/*
 * Registers the fields and methods of two test components under string names, so they can be found
 * by name.
 */
#include "swatch.h"

#include "platform/core/codecs.h"

namespace sky::test {

SKY_REGISTER(Swatch) {
  t.Field("color", &Swatch::color);
  t.Field("intensity", &Swatch::intensity);
  t.Field("label", &Swatch::label);
}

SKY_REGISTER(Listener) {
  t.Method("Ping", &Listener::Ping);
  t.Method("Count", &Listener::Count);
  t.Method("Hide", &Listener::Hide);
}

}  // namespace sky::test
