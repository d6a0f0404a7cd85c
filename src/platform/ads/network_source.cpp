/*
 * Asks an ad server over HTTP for ads, downloads and decodes their pictures, and posts event
 * reports back. Init, Request and Report each put a job in a queue, and one worker thread runs the
 * jobs in order, so callers don't wait for the network. A job opens a client, reads the answer
 * under size and time limits, checks the JSON field by field, then calls its done callback on the
 * worker thread. The queue, the client in use and the stop flag are shared under one mutex, which
 * lets the destructor drop waiting jobs and interrupt a running transfer.
 */
#include <httplib.h>
#include <stb_image.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <type_traits>

#include "platform/ads/ad_source.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace sky::ads {

// Returns null and sets error on failure; on success error is left as it was. The tests go from
// cheap to costly: byte count, then header, then the full decode.
std::shared_ptr<Texture> DecodeCreative(const std::string& bytes, size_t maxBytes, int maxSide, std::string& error) {
  if (bytes.empty()) {
    error = "empty picture";
    return nullptr;
  }
  if (bytes.size() > maxBytes) {
    error = "picture of " + std::to_string(bytes.size()) + " bytes is over the limit of " + std::to_string(maxBytes);
    return nullptr;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  // stb_image takes its length as an int, so maxBytes has to stay within an int's range for this
  // cast to hold.
  int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  // The header first: a small file can claim a huge picture.
  if (!stbi_info_from_memory(data, len, &w, &h, &n)) {
    error = "not a PNG or JPEG picture";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    error = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " is over the limit of " +
            std::to_string(maxSide) + " a side";
    return nullptr;
  }
  // The final 4 asks for RGBA whatever the file holds, while n reports the file's own channel
  // count. The copy below therefore uses 4 and not n: a 100x50 picture gives 100 * 50 * 4 = 20000
  // bytes, even from a grey or RGB file.
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!px) {
    error = std::string("cannot decode the picture: ") + stbi_failure_reason();
    return nullptr;
  }
  auto t = Texture::Create(w, h);
  t->pixels.assign(px, px + static_cast<size_t>(w) * h * 4);
  t->wrapMode = TextureWrap::Clamp;
  t->Apply();
  // The pixels were copied into the texture above, so stb_image's buffer has to be released here.
  stbi_image_free(px);
  return t;
}

namespace {

using Clock = std::chrono::steady_clock;

// Reads an optional field of an answer into `out` when it has the right type;
// a field of another type (or a missing required one) is refused, never
// converted, with `why` naming it.
const char* TypeName(const bool&) { return "true or false"; }
const char* TypeName(const std::string&) { return "a string"; }
const char* TypeName(const float&) { return "a number"; }
const char* TypeName(const double&) { return "a number"; }
// The second argument only selects the overload by the type of the target. A JSON null fits none
// of these types, so a field sent as null is refused, unlike one left out.
bool Fits(const nlohmann::json& v, const bool&) { return v.is_boolean(); }
bool Fits(const nlohmann::json& v, const std::string&) { return v.is_string(); }
bool Fits(const nlohmann::json& v, const float&) { return v.is_number(); }
bool Fits(const nlohmann::json& v, const double&) { return v.is_number(); }

template <class T>
bool Take(const nlohmann::json& obj, const char* key, T& out, std::string& why, bool required = false) {
  // A missing optional field counts as success and leaves out untouched, so the value the caller
  // put there beforehand serves as the default.
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) why = std::string("field \"") + key + "\" is missing";
    return !required;
  }
  if (!Fits(*it, out)) {
    why = std::string("field \"") + key + "\" is not " + TypeName(out);
    return false;
  }
  if constexpr (std::is_same_v<T, float>) {
    // Past a float's range reads as NaN, which the sanity checks below replace.
    double d = it->template get<double>();
    out = std::fabs(d) <= FLT_MAX ? static_cast<float>(d) : NAN;
  } else {
    out = it->template get<T>();
  }
  return true;
}

class NetworkSource final : public AdSource {
 public:
  NetworkSource(std::string base, NetworkLimits limits) : base_(std::move(base)), limits_(limits) {
    // Started in the constructor's body, when the mutex, queue and flag that Work uses are already
    // built.
    worker_ = std::thread([this] { Work(); });
  }
  // Jobs still waiting are dropped without their done callbacks being called, but a running job
  // may still call its own before join returns. The object must not be destroyed from inside such
  // a callback, because the worker would then join itself.
  ~NetworkSource() override {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
      jobs_.clear();
      if (current_) current_->stop();  // cuts a slow answer short
    }
    cv_.notify_all();
    worker_.join();
  }
  std::string name() const override { return "network " + base_; }

  void Init(std::function<void(bool, std::string)> done) override {
    Queue([this, done = std::move(done)] {
      std::string body, err;
      if (!Fetch("/v1/init", limits_.maxJsonBytes, body, err)) return done(false, err);
      // The false turns off exceptions: bad JSON comes back as a discarded value, which is tested
      // below together with valid JSON that is not an object.
      auto j = nlohmann::json::parse(body, nullptr, false);
      bool ok = false;
      std::string network = "ready";
      if (j.is_discarded() || !j.is_object()) return done(false, "the ad server's init answer is not a JSON object");
      // An answer without "ok" passes this check with ok still false and is refused by the next
      // one.
      if (!Take(j, "ok", ok, err) || !Take(j, "network", network, err))
        return done(false, "the ad server's init answer: " + err);
      if (!ok) return done(false, "the ad server's init answer is not {\"ok\": true, ...}");
      done(true, "ad server " + base_ + ": " + network);
    });
  }

  void Request(const std::string& unit, AdFormat format, std::function<void(AdResponse)> done) override {
    Queue([this, unit, format, done = std::move(done)] {
      AdResponse r;
      std::string body;
      httplib::Params q{{"unit", unit}, {"format", FormatName(format)}};
      std::string path = "/v1/ad?" + httplib::detail::params_to_query_str(q);
      // Fetch writes its message straight into r.error, so the response can be handed over as it
      // is.
      if (!Fetch(path, limits_.maxJsonBytes, body, r.error)) return done(std::move(r));
      auto j = nlohmann::json::parse(body, nullptr, false);
      if (j.is_discarded() || !j.is_object()) {
        r.error = "the ad answer is not a JSON object";
        return done(std::move(r));
      }
      // Every field is checked for its type: a server (or a proxy in
      // between) that sends "true" for true fails the request, not the game.
      std::string why;
      bool fill = false;
      if (!Take(j, "fill", fill, why)) {
        r.error = "the ad answer is malformed: " + why;
        return done(std::move(r));
      }
      if (!fill) {
        r.error = "no fill";
        return done(std::move(r));
      }
      auto c = std::make_shared<Creative>();
      std::string image;
      bool test = false;
      auto it = j.find("ad");
      bool good = it != j.end() && it->is_object();
      if (!good) why = "field \"ad\" is not an object";
      if (good) {
        const auto& a = *it;
        // The chain stops at the first field that fails, so why names that one. Only "id" is
        // required; the other fields keep the defaults of Creative or of the locals above.
        good = Take(a, "id", c->id, why, /*required=*/true) && Take(a, "title", c->title, why) &&
               Take(a, "body", c->body, why) && Take(a, "click", c->clickUrl, why) && Take(a, "test", test, why) &&
               Take(a, "minViewSeconds", c->minViewSeconds, why) && Take(a, "videoSeconds", c->videoSeconds, why) &&
               Take(a, "image", image, why);
        if (good && a.contains("reward")) {
          const auto& rw = a["reward"];
          if (!rw.is_object()) {
            good = false;
            why = "field \"reward\" is not an object";
          } else {
            good = Take(rw, "type", c->rewardType, why) && Take(rw, "amount", c->rewardAmount, why);
          }
        }
      }
      // Pictures come from the same server only: a creative cannot send the
      // game to fetch from anywhere else.
      if (good && !image.empty() && image[0] != '/') {
        good = false;
        why = "image must be a path on the ad server";
      }
      if (!good) {
        r.error = "the ad answer is malformed: " + why;
        return done(std::move(r));
      }
      c->test = test || IsTestUnit(unit);
      if (!image.empty()) {
        std::string bytes, err;
        // The picture is fetched within the same job, so done hears of a filled ad only once its
        // picture is decoded. If either step fails, the whole request fails with err as the
        // reason.
        if (!Fetch(image, limits_.maxImageBytes, bytes, err) ||
            !(c->image = DecodeCreative(bytes, limits_.maxImageBytes, limits_.maxImageSide, err))) {
          r.error = "creative " + c->id + ": " + err;
          return done(std::move(r));
        }
      }
      // Screens stay sane whatever the server says.
      if (!(c->minViewSeconds >= 0 && c->minViewSeconds <= 30)) c->minViewSeconds = 5;
      if (!(c->videoSeconds > 0 && c->videoSeconds <= 60)) c->videoSeconds = 15;
      if (!(c->rewardAmount >= 0 && c->rewardAmount <= 1e6)) c->rewardAmount = 1;
      r.filled = true;
      r.creative = std::move(c);
      done(std::move(r));
    });
  }

  void Report(const std::string& unit, const std::string& id, const std::string& kind) override {
    Queue([this, unit, id, kind] {
      nlohmann::json j = {{"unit", unit}, {"ad", id}, {"kind", kind}};
      auto cli = Open();
      if (!cli) return;
      // A result exists for any HTTP status, so the message below covers transport failures such
      // as a refused connection or a timeout.
      auto res = cli->Post("/v1/event", j.dump(), "application/json");
      Close();
      if (!res) log::Debug("ads: event ", kind, " not delivered: ", httplib::to_string(res.error()));
    });
  }

 private:
  void Queue(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> l(m_);
      // Once stopping has begun, new jobs are dropped, and their callbacks with them.
      if (stop_) return;
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs with the mutex released: the job locks it again in Open and Close, and its callback
      // may queue another request.
      job();
    }
  }

  // Makes a fresh client for each transfer and publishes it in current_. Callers pair it with
  // Close when the transfer is over; a null result needs no Close.
  std::shared_ptr<httplib::Client> Open() {
    auto cli = std::make_shared<httplib::Client>(base_);
    if (!cli->is_valid()) return nullptr;
    auto us = [](float s) { return std::chrono::microseconds(static_cast<int64_t>(s * 1e6f)); };
    cli->set_connection_timeout(us(limits_.connectSeconds));
    cli->set_read_timeout(us(limits_.readSeconds));
    cli->set_write_timeout(us(limits_.readSeconds));
    // A redirect could lead to another host, so it is not followed: a 302 ends as the error "HTTP
    // 302".
    cli->set_follow_location(false);
    std::lock_guard<std::mutex> l(m_);
    // Checking stop_ and setting current_ under one lock leaves no gap: the destructor either
    // finds this client to stop, or has set the flag already and the transfer doesn't begin.
    if (stop_) return nullptr;
    current_ = cli;
    return cli;
  }
  void Close() {
    std::lock_guard<std::mutex> l(m_);
    current_.reset();
  }

  // GET `path` into `out`, no more than `cap` bytes and no longer than the
  // read time twice over in all (a server dribbling bytes is cut off too).
  bool Fetch(const std::string& path, size_t cap, std::string& out, std::string& err) {
    // The size test counts what out already holds, so callers pass an empty string. After a
    // failure it may contain part of an answer.
    auto cli = Open();
    if (!cli) {
      err = "the ad server address is not usable";
      return false;
    }
    // Set before connecting, so connection time counts as well. With a read time of 5 seconds the
    // limit is 5 * 2000 = 10000 ms.
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(limits_.readSeconds * 2000));
    bool tooBig = false, tooSlow = false;
    int status = 0;
    auto res = cli->Get(
        path,
        [&](const httplib::Response& r) {
          status = r.status;
          std::string cl = r.get_header_value("Content-Length");
          // Refuses a declared size before any of the body is read. An answer without this header
          // is held to the cap by the running count below.
          if (!cl.empty() && std::strtoull(cl.c_str(), nullptr, 10) > cap) tooBig = true;
          return status == 200 && !tooBig;
        },
        [&](const char* data, size_t n) {
          if (out.size() + n > cap) {
            tooBig = true;
            return false;
          }
          if (Clock::now() > deadline) {
            tooSlow = true;
            return false;
          }
          out.append(data, n);
          return true;
        });
    Close();
    // Stopping a transfer from a handler also makes res an error, so the reasons recorded by the
    // handlers are tested before the library's own.
    if (tooBig) err = path + ": the answer is over the limit of " + std::to_string(cap) + " bytes";
    else if (tooSlow) err = path + ": the answer took too long";
    else if (status != 0 && status != 200) err = path + ": HTTP " + std::to_string(status);
    else if (!res) err = path + ": " + httplib::to_string(res.error());
    else return true;
    return false;
  }

  std::string base_;
  NetworkLimits limits_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  // Set between Open and Close, so the destructor can reach the transfer in progress.
  std::shared_ptr<httplib::Client> current_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace

// Checks the form of the address without contacting the server; whether it answers shows when Init
// runs.
std::unique_ptr<AdSource> MakeNetworkSource(const std::string& baseUrl, const NetworkLimits& limits,
                                            std::string& error) {
  bool web = baseUrl.rfind("http://", 0) == 0 || baseUrl.rfind("https://", 0) == 0;
  if (!web || baseUrl.find_first_of(" \t\r\n") != std::string::npos || baseUrl.size() > 512) {
    error = "the ad server must be an http:// or https:// address, not '" + baseUrl + "'";
    return nullptr;
  }
  // Request paths begin with their own slash, so those at the end of the address are removed.
  std::string base = baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return std::make_unique<NetworkSource>(base, limits);
}

}  // namespace sky::ads
