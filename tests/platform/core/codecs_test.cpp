// What each kind of field makes of a JSON value: the value read, or the
// message the loader reports. The codecs reach the JSON library only through
// out-of-line helpers, so these answers pin what they see of each value
// (booleans, unsigned, signed and fractional numbers, strings, arrays).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/codecs.h"

namespace sky::test {
namespace {

// Parses short JSON texts and hands each to the codec of one field type, then checks the value or
// the error text that comes back. An empty string means success, so Ok and Bad both compare what
// Read returns. Messages are compared whole, so rewording one in the codecs breaks these tests.
enum class Shade { Light = 1, Dark = 4 };

template <class T>
std::string Read(const char* text, T& out) {
  // The context is dropped on return, so a test that inspects the references a read collects must
  // call the codec itself.
  ReadContext ctx;
  return FieldCodec<T>::Read(nlohmann::json::parse(text), out, ctx);
}

// `text` reads into `want`, or is refused with `error`.
template <class T>
void Ok(const char* text, const T& want) {
  T v{};
  EXPECT_EQ(Read(text, v), "") << text;
  EXPECT_EQ(v, want) << text;
}
template <class T>
void Bad(const char* text, const std::string& error) {
  T v{};
  EXPECT_EQ(Read(text, v), error) << text;
}

TEST(FieldCodecs, NumbersAreReadInRangeAndRefusedOutOfIt) {
  Ok<int>("5", 5);
  Ok<int>("-3", -3);
  // The parser stores 2.0 as floating point, yet an integer field takes it because nothing is
  // lost; bool and enum fields below refuse 1.0 and 4.0.
  Ok<int>("2.0", 2);
  Bad<int>("2.5", "expected an integer, found a number");
  Bad<int>("2147483648", "out of range");
  Bad<int>("-2147483649", "out of range");
  Bad<int>("1e300", "out of range");
  // This is 2^64 - 1, held as unsigned; narrowed to int without a range check it would become -1
  // and be accepted.
  Bad<int>("18446744073709551615", "out of range");
  Bad<int>("\"7\"", "expected an integer, found a string");
  Bad<int>("true", "expected an integer, found a boolean");
  Ok<uint8_t>("255", 255);
  Bad<uint8_t>("256", "out of range");
  Bad<uint8_t>("-1", "out of range");
  Ok<uint64_t>("18446744073709551615", UINT64_MAX);
  Bad<uint64_t>("-1", "out of range");
  Ok<int64_t>("-9223372036854775808", INT64_MIN);
  Bad<int64_t>("18446744073709551615", "out of range");
  Ok<float>("1.5", 1.5f);
  Ok<float>("3", 3.0f);
  Ok<float>("-4", -4.0f);
  Bad<float>("1e300", "out of range");
  Bad<float>("null", "expected a number, found null");
  Bad<float>("false", "expected a number, found a boolean");
  Ok<bool>("true", true);
  Ok<bool>("false", false);
  Ok<bool>("1", true);
  Ok<bool>("0", false);
  Ok<bool>("-2", true);
  Bad<bool>("1.0", "expected a boolean, found a number");
  Bad<bool>("\"yes\"", "expected a boolean, found a string");
}

TEST(FieldCodecs, StringsEnumsAndListsNameWhatIsWrong) {
  Ok<std::string>("\"ramp\"", "ramp");
  Ok<std::string>("\"\"", "");
  Bad<std::string>("3", "expected a string, found a number");

  // Registration has to come before the reads: names are matched against this table, and the error
  // for "Grey" lists its entries.
  RegisterEnum<Shade>({{"Light", 1}, {"Dark", 4}});
  Ok<Shade>("\"Dark\"", Shade::Dark);
  Ok<Shade>("1", Shade::Light);
  Bad<Shade>("\"Grey\"", "unknown value \"Grey\" (one of: Light, Dark)");
  Bad<Shade>("2", "no value numbered 2");
  Bad<Shade>("-4", "no value numbered -4");
  Bad<Shade>("4.0", "expected a name, found a number");
  Bad<Shade>("[]", "expected a name, found an array");

  Ok<std::vector<int>>("[1, 2, 3]", std::vector<int>{1, 2, 3});
  Ok<std::vector<int>>("[]", std::vector<int>{});
  // The index counts from zero, so [1] is the second element, followed by that element's own
  // message.
  Bad<std::vector<int>>("[1, \"x\"]", "[1]: expected an integer, found a string");
  Bad<std::vector<int>>("{}", "expected an array, found an object");
  Bad<std::vector<int>>("7", "expected an array, found a number");

  Quat q;
  EXPECT_EQ(Read("[0, 0, 0, 1]", q), "");
  EXPECT_FLOAT_EQ(q.w, 1.0f);
  EXPECT_EQ(Read("[0, 90, 0]", q), "");
  EXPECT_EQ(Read("[1, 2]", q), "expected Euler angles [x, y, z] or a quaternion [x, y, z, w], found an array");

  Ref<GameObject> ref;
  EXPECT_EQ(Read("null", ref), "");
  EXPECT_EQ(Read("\"\"", ref), "");
  EXPECT_EQ(Read("5", ref), "expected an object path, found a number");
  // The read succeeds although no such object exists here: the path is only queued in refs, so
  // this context must outlive the call.
  ReadContext ctx;
  EXPECT_EQ(FieldCodec<Ref<GameObject>>::Read(nlohmann::json("Root/Child"), ref, ctx), "");
  ASSERT_EQ(ctx.refs.size(), 1u);
  EXPECT_EQ(ctx.refs[0].path, "Root/Child");
}

}  // namespace
}  // namespace sky::test
