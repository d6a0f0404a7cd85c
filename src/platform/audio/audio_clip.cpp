#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <vorbis/vorbisfile.h>

#include "platform/audio/audio_service.h"
#include "platform/core/log.h"
#include "platform/core/read_file.h"

namespace sky {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Anything above this is not a sound a game ships; a bigger number is a broken header.
constexpr uint32_t kMaxFrequency = 192000;

std::string StemOf(const std::string& file) { return std::filesystem::path(file).stem().string(); }

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> interleaved,
                                                  int channels, int frequency) {
  auto c = std::make_shared<AudioClip>();
  c->name_ = std::move(name);
  c->channels_ = std::clamp(channels, 1, 2);
  c->frequency_ = std::max(1, frequency);
  c->data_ = std::move(interleaved);
  c->data_.resize(c->data_.size() - c->data_.size() % c->channels_);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name) { return FromSamples(std::move(name), {}, 1, 44100); }

std::shared_ptr<AudioClip> AudioClip::DecodeWav(const std::vector<uint8_t>& b, std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return nullptr;
  }
  const uint8_t* fmt = nullptr;
  uint32_t fmtSize = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // Walk the chunks; unknown ones (LIST, fact, cue, ...) are skipped. Chunks
  // are padded to an even size.
  while (pos + 8 <= b.size()) {
    const uint8_t* id = b.data() + pos;
    uint32_t size = U32(id + 4);
    size_t body = pos + 8;
    size_t avail = b.size() - body;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (size < 16 || size > avail) {
        error = "broken 'fmt ' chunk";
        return nullptr;
      }
      fmt = b.data() + body;
      fmtSize = size;
    } else if (std::memcmp(id, "data", 4) == 0) {
      data = b.data() + body;
      // Writers that stream often leave the size unset or too big: take what is there.
      dataSize = std::min<size_t>(size, avail);
      if (size > avail) log::Warn("WAV data chunk says ", size, " bytes but the file holds ", avail);
      if (fmt) break;
    }
    if (size > avail) break;
    pos = body + size + (size & 1u);
  }
  if (!fmt) {
    error = "no 'fmt ' chunk";
    return nullptr;
  }
  if (!data) {
    error = "no 'data' chunk";
    return nullptr;
  }
  uint16_t format = U16(fmt);
  uint16_t channels = U16(fmt + 2);
  uint32_t rate = U32(fmt + 4);
  uint16_t blockAlign = U16(fmt + 12);
  uint16_t bits = U16(fmt + 14);
  if (format == kFormatExtensible && fmtSize >= 40) format = U16(fmt + 24);  // the sub-format GUID's first word
  if (format != kFormatPcm) {
    error = "unsupported sample format " + std::to_string(format) + " (only PCM is read)";
    return nullptr;
  }
  if (channels != 1 && channels != 2) {
    error = std::to_string(channels) + " channels (mono or stereo only)";
    return nullptr;
  }
  if (bits != 8 && bits != 16) {
    error = std::to_string(bits) + "-bit samples (8 or 16 only)";
    return nullptr;
  }
  if (rate == 0 || rate > kMaxFrequency) {
    error = "sample rate " + std::to_string(rate) + " out of range";
    return nullptr;
  }
  if (blockAlign != channels * bits / 8) {
    error = "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
            " channels of " + std::to_string(bits) + " bits";
    return nullptr;
  }
  size_t frames = dataSize / blockAlign;
  std::vector<int16_t> out(frames * channels);
  if (bits == 8) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) << 8);
  } else {
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(U16(data + 2 * i));
  }
  return FromSamples("", std::move(out), channels, static_cast<int>(rate));
}

namespace {
// OGG Vorbis through the reference decoder, reading from memory. A file that
// the decoder refuses anywhere (header or a later page) is a reason, never a crash.
struct MemoryOgg {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};
size_t OggRead(void* ptr, size_t size, size_t count, void* src) {
  auto* m = static_cast<MemoryOgg*>(src);
  if (size == 0) return 0;
  size_t n = std::min(count, (m->bytes->size() - m->pos) / size);
  std::memcpy(ptr, m->bytes->data() + m->pos, n * size);
  m->pos += n * size;
  return n;
}
int OggSeek(void* src, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryOgg*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->pos)
                                                                 : static_cast<ogg_int64_t>(m->bytes->size());
  ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}
long OggTell(void* src) { return static_cast<long>(static_cast<MemoryOgg*>(src)->pos); }

// Ten minutes of 48 kHz audio: longer is not a game sound but a broken length.
constexpr long kMaxOggFrames = 48000L * 600;

class OggFile {
 public:
  explicit OggFile(const std::vector<uint8_t>& b) : mem_{&b} {}
  ~OggFile() {
    if (open_) ov_clear(&vf_);
  }
  OggFile(const OggFile&) = delete;
  OggFile& operator=(const OggFile&) = delete;
  // The header; false with a reason.
  bool Open(int& channels, int& rate, long& frames, std::string& error) {
    ov_callbacks cb{OggRead, OggSeek, nullptr, OggTell};
    if (mem_.bytes->empty() || ov_open_callbacks(&mem_, &vf_, nullptr, 0, cb) != 0) {
      error = "not a readable OGG Vorbis file";
      return false;
    }
    open_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > static_cast<long>(kMaxFrequency)) {
      error = "OGG file with no channels or a sample rate out of range";
      return false;
    }
    channels = info->channels;
    rate = static_cast<int>(info->rate);
    ogg_int64_t total = ov_pcm_total(&vf_, -1);
    frames = total > 0 ? static_cast<long>(std::min<ogg_int64_t>(total, kMaxOggFrames)) : 0;
    return true;
  }
  OggVorbis_File* get() { return &vf_; }

 private:
  MemoryOgg mem_;
  OggVorbis_File vf_{};
  bool open_ = false;
};

// PCM of an OGG file, front pair of channels kept; false with a reason.
// Touches no engine object, so a worker thread may run it.
bool DecodeOggPcm(const std::vector<uint8_t>& b, int& channels, int& rate, std::vector<int16_t>& out,
                  std::string& error) {
  channels = 0;
  rate = 0;
  long frames = 0;
  OggFile f(b);
  if (!f.Open(channels, rate, frames, error)) return false;
  out.clear();
  const int keep = std::min(channels, 2);
  // Room for the length the header gives, so the samples land in place
  // instead of growing (and copying) into it; a damaged header's length is
  // only believed up to what the file's bytes could hold.
  size_t want = static_cast<size_t>(std::max(frames, 0L)) * static_cast<size_t>(keep);
  if (want <= b.size() * 64) out.reserve(want);
  int section = 0;
  std::vector<int16_t> buf(4096);
  while (true) {
    int current = section;
    long got = ov_read(f.get(), reinterpret_cast<char*>(buf.data()), static_cast<int>(buf.size() * 2), 0, 2, 1,
                       &current);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the stream: skip it, as players do
    if (got < 0) {
      error = "damaged OGG Vorbis data";
      return false;
    }
    // A chained file may change its layout between sections; only ours is read.
    vorbis_info* info = ov_info(f.get(), current);
    if (!info || info->channels != channels) {
      error = "OGG file whose channel count changes midway";
      return false;
    }
    size_t n = static_cast<size_t>(got) / 2 / static_cast<size_t>(channels);
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < keep; ++c) out.push_back(buf[i * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
    if (out.size() / static_cast<size_t>(keep) > static_cast<size_t>(kMaxOggFrames)) {
      error = "OGG file longer than ten minutes";
      return false;
    }
  }
  channels = keep;
  return true;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeOgg(const std::vector<uint8_t>& b, std::string& error) {
  int channels = 0, rate = 0;
  std::vector<int16_t> out;
  if (!DecodeOggPcm(b, channels, rate, out, error)) return nullptr;
  return FromSamples("", std::move(out), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::StartOgg(std::vector<uint8_t> bytes, std::string& error) {
  int channels = 0, rate = 0;
  long frames = 0;
  {
    OggFile f(bytes);
    if (!f.Open(channels, rate, frames, error)) return nullptr;
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->channels_ = std::min(channels, 2);
  clip->frequency_ = rate;
  clip->frames_ = static_cast<int>(frames);
  AudioClip* raw = clip.get();  // the clip outlives its worker: Finish joins it
  // With no sound service (a headless run that records nothing) no music is
  // ever heard: the decode waits for the first use of the samples, which
  // never comes.
  auto policy = AudioService::current() ? std::launch::async : std::launch::deferred;
  clip->decoding_ = std::async(policy, [raw, bytes = std::move(bytes)] {
    std::string e;
    int channels = 0, rate = 0;
    std::vector<int16_t> pcm;
    if (DecodeOggPcm(bytes, channels, rate, pcm, e)) raw->data_ = std::move(pcm);
    else raw->decodeError_ = e.empty() ? "cannot be decoded" : e;
  });
  return clip;
}

void AudioClip::Finish() const {
  if (!decoding_.valid()) return;
  decoding_.get();
  if (!decodeError_.empty()) log::Error("sound '", name_, "': ", decodeError_, "; it plays as silence");
  decodeError_.clear();
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file) {
  std::string error;
  std::shared_ptr<AudioClip> clip;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(file, bytes)) {
    error = "file not found";
  } else {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".wav") clip = DecodeWav(bytes, error);
    else if (ext == ".ogg") clip = StartOgg(std::move(bytes), error);
    else error = "unknown sound file type '" + ext + "' (.wav or .ogg)";
  }
  if (!clip) {
    log::Error("sound '", file, "': ", error, "; it plays as silence");
    clip = Silent("");
  }
  clip->name_ = StemOf(file);
  return clip;
}

namespace {
struct ClipLoaderInit {
  ClipLoaderInit() {
    Assets::RegisterLoader<AudioClip>(
        [](const std::string& file, std::string&) -> std::shared_ptr<Asset> { return AudioClip::LoadFile(file); });
  }
} g_clipLoader;
}  // namespace

}  // namespace sky
