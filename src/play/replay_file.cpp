/*
 * Turns a recorded run into bytes and back, keeps those bytes on disk, and answers where the
 * recorded car was at a given step. WriteFile passes the run through Encode before touching the
 * disk; ReadFile loads the whole file and leaves every judgement of its content to Decode. Encode
 * and Decode walk the same untagged fields in the same order, so a change to one needs the same
 * change in the other and a new kFormatVersion. Errors travel back as values: a ReadResult with a
 * message, or a non-empty string.
 */
#include "play/replay_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace replay {

namespace {

constexpr char kMagic[8] = {'S', 'K', 'Y', 'R', 'P', 'L', 'Y', 0x1a};
// Nothing we write comes near these; a bigger count is damage, and must not
// make the reader reserve gigabytes.
constexpr uint32_t kMaxSteps = 50u * 60 * 60;  // an hour at 50 steps a second
// Caps the checkpoint count as well as the event count.
constexpr uint32_t kMaxEvents = 100000;
// Has to fit the single length byte that Writer::Text puts in front of the characters.
constexpr size_t kMaxText = 64;

// The common reflected CRC-32: the text "123456789" gives 0xcbf43926. The table is built on the
// first call and kept, so each byte costs one lookup instead of eight shifts.
uint32_t Crc32(const uint8_t* p, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

class Writer {
 public:
  std::vector<uint8_t> out;
  void U8(uint8_t v) { out.push_back(v); }
  void U16(uint16_t v) { Raw(v, 2); }
  void U32(uint32_t v) { Raw(v, 4); }
  void U64(uint64_t v) { Raw(v, 8); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // The bits are copied, not the value converted, so a float reads back exactly as it was, down to
  // the last digit.
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  // Seven bits a byte, lowest first; a set top bit says more follow. 300 becomes 0xac 0x02, and
  // anything below 128, zero included, takes one byte.
  void Var(uint64_t v) {
    while (v >= 0x80) {
      out.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
  }
  // Longer text is cut to kMaxText bytes, because Reader::Text refuses a greater length.
  void Text(const std::string& s) {
    size_t n = std::min(s.size(), kMaxText);
    U8(static_cast<uint8_t>(n));
    out.insert(out.end(), s.begin(), s.begin() + static_cast<long>(n));
  }

 private:
  // Shifting instead of copying memory gives the low byte first on any machine: 0x1234 in two
  // bytes is 0x34, 0x12.
  void Raw(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

// Reads until the first short read; after that every value is 0 and `ok` false.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // Once false it stays false, so a caller may read a whole group of fields and test it once at
  // the end.
  bool ok = true;
  size_t left() const { return n_ - at_; }
  uint8_t U8() { return static_cast<uint8_t>(Raw(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Raw(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Raw(4)); }
  uint64_t U64() { return Raw(8); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // Takes ten bytes at most (shifts 0 to 63). If the tenth still announces another, the number is
  // refused.
  uint64_t Var() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = U8();
      // A short read hands back 0, which has no top bit and would otherwise pass for the number's
      // last byte.
      if (!ok) return 0;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  std::string Text() {
    size_t n = U8();
    // The characters are taken straight from the buffer, not through Raw, so the length has to be
    // checked here first.
    if (n > kMaxText || n > left()) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  uint64_t Raw(int bytes) {
    // All or nothing: a value that does not fit entirely leaves the position where it was.
    if (!ok || left() < static_cast<size_t>(bytes)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p_[at_ + i]) << (8 * i);
    at_ += static_cast<size_t>(bytes);
    return v;
  }
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

// The HUD's buttons give gas, brake and nitro 0 or 1, the handbrake 0 or 10
// and the wheel -1, 0 or 1: one byte says all of that. Anything else (an
// analogue stick someday) is written out in full after code 0xff.
constexpr uint8_t kRawInputs = 0xff;

// Bits 0 to 3 hold gas, brake, handbrake and nitro, bits 4 and 5 the wheel (1 for -1, 2 for 1).
// Gas with the wheel at 1 is 0x21. The highest code is 0x2f, so none can be mistaken for
// kRawInputs. A NaN equals neither allowed value and goes out in full.
uint8_t InputCode(const sky::DriverInputs& in) {
  auto bit = [](float v, float on) { return v == 0 ? 0 : v == on ? 1 : -1; };
  int g = bit(in.gas, 1), b = bit(in.brake, 1), h = bit(in.handbrake, 10), n = bit(in.nos, 1);
  int s = in.steer == 0 ? 0 : in.steer == -1 ? 1 : in.steer == 1 ? 2 : -1;
  if (g < 0 || b < 0 || h < 0 || n < 0 || s < 0) return kRawInputs;
  return static_cast<uint8_t>(g | b << 1 | h << 2 | n << 3 | s << 4);
}

sky::DriverInputs FromCode(uint8_t c) {
  sky::DriverInputs in;
  in.gas = c & 1 ? 1.0f : 0.0f;
  in.brake = c & 2 ? 1.0f : 0.0f;
  in.handbrake = c & 4 ? 10.0f : 0.0f;
  in.nos = c & 8 ? 1.0f : 0.0f;
  int s = (c >> 4) & 3;
  in.steer = s == 1 ? -1.0f : s == 2 ? 1.0f : 0.0f;
  return in;
}

// Compares bits, not numbers: a NaN matches an identical NaN, and 0 and -0 count as different.
bool SameInputs(const sky::DriverInputs& a, const sky::DriverInputs& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

ReadResult Fail(ReadError e, std::string message) {
  ReadResult r;
  r.error = e;
  r.message = std::move(message);
  return r;
}

}  // namespace

// Two FNV-1a hashes over the same 28 bytes. `value` carries on from step to step and stands for
// the whole run; `step` starts afresh, so the check byte depends on this pose alone. Both work on
// the raw bits, so the smallest difference in a pose changes the input to the hash. The order of
// the steps matters for `value`.
uint8_t TrajectoryHash::Add(const float pose[7]) {
  uint64_t step = 0xcbf29ce484222325ull;
  const auto* bytes = reinterpret_cast<const uint8_t*>(pose);
  for (size_t i = 0; i < 7 * sizeof(float); ++i) {
    value = (value ^ bytes[i]) * 0x100000001b3ull;
    step = (step ^ bytes[i]) * 0x100000001b3ull;
  }
  // Folds bytes 0, 1, 2 and 4 of the step's hash into one.
  return static_cast<uint8_t>(step ^ (step >> 8) ^ (step >> 16) ^ (step >> 32));
}

std::vector<uint8_t> Encode(const Run& run) {
  Writer w;
  w.out.insert(w.out.end(), std::begin(kMagic), std::end(kMagic));
  w.U16(kFormatVersion);
  w.U16(run.physicsVersion);
  w.Text(run.gameVersion);
  w.U64(run.seed);
  w.I32(run.mode);
  w.I32(run.level);
  w.I32(run.vehicle);
  w.I32(run.env);
  w.F32(run.fixedDeltaTime);
  w.I32(run.unlockedBefore);
  w.U8(static_cast<uint8_t>(run.outcome));
  w.F32(run.seconds);
  w.I32(run.coins);
  w.U64(run.trajectoryHash);
  w.Var(run.inputs.size());
  for (size_t i = 0; i < run.inputs.size();) {
    // `j` ends on the first step whose inputs differ. 200 steps of plain gas become three bytes:
    // code 0x01, then the length as 0xc8 0x01.
    size_t j = i + 1;
    while (j < run.inputs.size() && SameInputs(run.inputs[j], run.inputs[i])) ++j;
    uint8_t code = InputCode(run.inputs[i]);
    w.U8(code);
    if (code == kRawInputs) {
      const sky::DriverInputs& in = run.inputs[i];
      for (float f : {in.gas, in.brake, in.handbrake, in.steer, in.nos}) w.F32(f);
    }
    w.Var(j - i);
    i = j;
  }
  w.Var(run.events.size());
  uint32_t last = 0;
  for (const Event& e : run.events) {
    // Steps as gaps from the event before: they are small and ordered.
    w.Var(e.step >= last ? e.step - last : 0);
    last = std::max(last, e.step);
    // Phase in the high half, kind in the low: a BrakeUp in phase 1 is 0x12.
    w.U8(static_cast<uint8_t>(e.phase << 4 | static_cast<uint8_t>(e.kind)));
  }
  w.Var(run.checks.size());
  w.out.insert(w.out.end(), run.checks.begin(), run.checks.end());
  w.Var(run.poses.size());
  for (const Pose& p : run.poses)
    for (float f : p.v) w.F32(f);
  w.Var(run.checkpoints.size());
  // Checkpoints have their own chain of gaps, starting from 0 again: steps 300 and 520 are stored
  // as 300 and 220.
  last = 0;
  for (uint32_t c : run.checkpoints) {
    w.Var(c >= last ? c - last : 0);
    last = std::max(last, c);
  }
  // Has to come last, since it covers everything written so far, magic and version included.
  w.U32(Crc32(w.out.data(), w.out.size()));
  // A member of a local is not moved on return by itself; without the move the whole buffer would
  // be copied.
  return std::move(w.out);
}

ReadResult Decode(const uint8_t* data, size_t size) {
  // The size is tested first, so an empty buffer is never looked into.
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0)
    return Fail(ReadError::NotAReplay, "not a replay file");
  Reader head(data + sizeof kMagic, size - sizeof kMagic);
  uint16_t format = head.U16();
  if (!head.ok) return Fail(ReadError::Truncated, "the replay file is cut short");
  // Judged before the checksum: a newer layout need not keep its checksum where this one does, and
  // would be reported as damaged.
  if (format > kFormatVersion)
    return Fail(ReadError::NewerFormat, "the replay was written by a newer game (replay format " +
                                            std::to_string(format) + "; this game reads up to " +
                                            std::to_string(kFormatVersion) + ")");
  if (format == 0) return Fail(ReadError::Corrupt, "the replay file is damaged (format 0)");
  // Magic, version and checksum make 14 bytes; with fewer, the body length worked out below would
  // wrap round.
  if (size < sizeof kMagic + 2 + 4) return Fail(ReadError::Truncated, "the replay file is cut short");
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(data[size - 4 + i]) << (8 * i);
  if (stored != Crc32(data, size - 4))
    return Fail(ReadError::Corrupt, "the replay file is damaged or cut short (its checksum does not match)");

  // Spans the body only, without the checksum, so that nothing left at the end means the body was
  // used up exactly.
  Reader r(data + sizeof kMagic + 2, size - sizeof kMagic - 2 - 4);
  ReadResult out;
  Run& run = out.run;
  run.physicsVersion = r.U16();
  run.gameVersion = r.Text();
  run.seed = r.U64();
  run.mode = r.I32();
  run.level = r.I32();
  run.vehicle = r.I32();
  run.env = r.I32();
  run.fixedDeltaTime = r.F32();
  run.unlockedBefore = r.I32();
  uint8_t outcome = r.U8();
  run.seconds = r.F32();
  run.coins = r.I32();
  run.trajectoryHash = r.U64();
  auto bad = [](const std::string& why) { return Fail(ReadError::Corrupt, "the replay file is damaged: " + why); };
  if (!r.ok) return bad("its header is short");
  if (outcome > 2) return bad("unknown outcome " + std::to_string(outcome));
  run.outcome = static_cast<Outcome>(outcome);
  if (run.mode < 0 || run.mode > 2 || run.level < 0 || run.level > 999 || run.vehicle < 0 || run.vehicle > 999 ||
      run.env < 0 || run.env > 999)
    return bad("its mode, level, vehicle or sky is out of range");
  // Put as "not inside the range" so that a NaN, which fails both comparisons, is refused too.
  if (!(run.fixedDeltaTime >= 0.001f && run.fixedDeltaTime <= 0.1f)) return bad("its physics step is out of range");
  uint64_t steps = r.Var();
  if (!r.ok || steps > kMaxSteps) return bad("its step count is out of range");
  run.inputs.reserve(steps);
  while (r.ok && run.inputs.size() < steps) {
    uint8_t code = r.U8();
    sky::DriverInputs in;
    if (code == kRawInputs) {
      float v[5];
      // Same order as Encode: gas, brake, handbrake, steer, nos. A short read gives zeros that
      // pass the range test; the `ok` test after the run length catches it.
      for (float& f : v) f = r.F32();
      for (float f : v)
        if (!std::isfinite(f) || std::fabs(f) > 100) return bad("an input is out of range");
      in = {v[0], v[1], v[2], v[3], v[4]};
    } else if (code & 0xc0) {
      // InputCode never sets the top two bits, and 0xff was taken by the branch above.
      return bad("unknown input code " + std::to_string(code));
    } else {
      in = FromCode(code);
    }
    uint64_t count = r.Var();
    if (!r.ok) break;
    // The loop condition keeps the subtraction from going below zero. With 10 steps announced and
    // 7 filled, a run of 4 is refused.
    if (count == 0 || count > steps - run.inputs.size()) return bad("an input run is out of range");
    run.inputs.insert(run.inputs.end(), count, in);
  }
  uint64_t events = r.Var();
  if (!r.ok || events > kMaxEvents) return bad("its event count is out of range");
  uint64_t at = 0;
  for (uint64_t i = 0; i < events && r.ok; ++i) {
    at += r.Var();
    uint8_t b = r.U8();
    Event e;
    e.phase = b >> 4;
    uint8_t kind = b & 0x0f;
    // A short read ends here as well, since it gives kind 0. The step is bounded before it is
    // narrowed to 32 bits.
    if (e.phase > 1 || kind < 1 || kind > 5 || at > kMaxSteps * 2ull) return bad("an event is out of range");
    e.step = static_cast<uint32_t>(at);
    e.kind = static_cast<EventKind>(kind);
    run.events.push_back(e);
  }
  uint64_t checks = r.Var();
  // Each check is one byte, so comparing with the bytes left means the loop below cannot run
  // short.
  if (!r.ok || checks > steps || checks > r.left()) return bad("its step checks are out of range");
  for (uint64_t i = 0; i < checks; ++i) run.checks.push_back(r.U8());
  uint64_t poses = r.Var();
  // A pose is 28 bytes, seven floats. 11 steps allow 11 / 5 + 1 = 3 poses, for steps 0, 5 and 10.
  // The count is bounded before it is multiplied.
  if (!r.ok || poses > steps / kPoseEvery + 1 || poses * 28 > r.left()) return bad("its poses are out of range");
  for (uint64_t i = 0; i < poses; ++i) {
    Pose p;
    for (float& f : p.v) {
      f = r.F32();
      if (!std::isfinite(f) || std::fabs(f) > 1e6f) return bad("a pose is out of range");
    }
    run.poses.push_back(p);
  }
  uint64_t checkpoints = r.Var();
  if (!r.ok || checkpoints > kMaxEvents) return bad("its checkpoints are out of range");
  uint64_t cp = 0;
  for (uint64_t i = 0; i < checkpoints && r.ok; ++i) {
    cp += r.Var();
    if (cp > kMaxSteps) return bad("a checkpoint is out of range");
    run.checkpoints.push_back(static_cast<uint32_t>(cp));
  }
  if (!r.ok) return bad("it ends early");
  if (r.left() != 0) return bad("it has bytes after its end");
  return out;
}

ReadResult ReadFile(const std::string& path, bool moveAsideWhenDamaged) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(ReadError::NotAReplay, "cannot open the replay file '" + path + "'");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the rename below, because Windows does not normally move a file that is still
  // open.
  in.close();
  ReadResult r = Decode(bytes.data(), bytes.size());
  if (r.ok()) return r;
  r.message = "'" + path + "': " + r.message;
  if (moveAsideWhenDamaged && (r.error == ReadError::Corrupt || r.error == ReadError::Truncated ||
                               r.error == ReadError::NotAReplay)) {
    std::error_code ec;
    std::filesystem::rename(path, path + ".damaged", ec);
    r.message += ec ? " (and it could not be moved aside: " + ec.message() + ")"
                    : "; it was moved aside to '" + path + ".damaged'";
  }
  return r;
}

std::string WriteFile(const std::string& path, const Run& run) {
  std::vector<uint8_t> bytes = Encode(run);
  std::error_code ec;
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // Next to the target, so the rename stays within one file system.
  std::string temp = path + ".writing";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write '" + temp + "'";
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out now, so that a full disk shows in the stream's state before the
    // old file is replaced.
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return "cannot write '" + temp + "' (disk full?)";
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return "cannot replace '" + path + "': " + ec.message();
  }
  return "";
}

// Blends the two stored poses around `step`: with one every 5 steps, step 12 is 2.4, so pose 2
// moved 0.4 of the way to pose 3.
bool PoseAt(const Run& run, double step, float out[7]) {
  if (run.poses.empty()) return false;
  double at = std::clamp(step / kPoseEvery, 0.0, static_cast<double>(run.poses.size() - 1));
  size_t i = static_cast<size_t>(at);
  // At the last pose both ends are the same one, which holds the car there.
  size_t j = std::min(i + 1, run.poses.size() - 1);
  float t = static_cast<float>(at - static_cast<double>(i));
  const float *a = run.poses[i].v, *b = run.poses[j].v;
  for (int k = 0; k < 3; ++k) out[k] = a[k] + (b[k] - a[k]) * t;
  // The shorter way round between the two rotations, then normalised: a
  // tenth of a second apart they are close.
  float dot = a[3] * b[3] + a[4] * b[4] + a[5] * b[5] + a[6] * b[6];
  // q and -q are the same rotation, so a negative dot product means one end has to be flipped
  // before blending.
  float sign = dot < 0 ? -1.0f : 1.0f;
  float len = 0;
  for (int k = 3; k < 7; ++k) {
    out[k] = a[k] + (sign * b[k] - a[k]) * t;
    len += out[k] * out[k];
  }
  len = std::sqrt(len);
  // Unit rotations cannot cancel out after the flip; this is for stored ones near zero, whose
  // length Decode does not check.
  if (len < 1e-6f) {
    for (int k = 3; k < 7; ++k) out[k] = a[k];
  } else {
    for (int k = 3; k < 7; ++k) out[k] /= len;
  }
  return true;
}

// The physics version alone decides, whether older or newer; the game version only fills in the
// message.
std::string CompatibilityNote(const Run& run) {
  if (run.physicsVersion == kPhysicsVersion) return "";
  return "the replay was recorded with physics version " + std::to_string(run.physicsVersion) + " (game " +
         (run.gameVersion.empty() ? std::string("unknown") : run.gameVersion) + "); this game runs physics version " +
         std::to_string(kPhysicsVersion) + ", so the run may not play out as recorded";
}

}  // namespace replay
