/*
 * Serves ads from a local folder: ads.json lists the creatives and the pictures lie beside it.
 * Init reads the list once, and Request picks a creative that has a picture for the asked format,
 * moving on by one each time. Both answer through their callback before they return, so Init must
 * have run before a Request can be filled. Pictures are decoded on first use and kept by file
 * name.
 */
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/ads/ad_source.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/render/texture.h"

namespace sky::ads {

// These words are also the keys under "images" in ads.json, since Read compares each key with
// them; changing one here changes the file format.
const char* FormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::MediumRectangle: return "medium";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
  }
  return "banner";
}

// rfind with start 0 can match only at the front, so this is a prefix test: "skyramp-test/a"
// passes, "a/skyramp-test/" does not.
bool IsTestUnit(const std::string& unit) { return unit.rfind("skyramp-test/", 0) == 0; }

namespace {

// House creatives are small files of our own, but a designer's replacement
// is still read with the same limits as anything off the network.
constexpr size_t kMaxHouseFile = 4 * 1024 * 1024;
constexpr int kMaxHouseSide = 4096;

// One entry of ads.json. The base serves as a template whose image stays null; Request fills that
// in on its own copy.
struct HouseAd {
  Creative base;
  std::map<AdFormat, std::string> images;  // format -> file
  std::vector<AdFormat> formats;
};

class EmbeddedSource final : public AdSource {
 public:
  explicit EmbeddedSource(std::string dir) : dir_(std::move(dir)) {}
  std::string name() const override { return "embedded"; }

  void Init(std::function<void(bool, std::string)> done) override {
    // An empty string from Read means success, even when the list held no usable creative and the
    // count is 0.
    std::string err = Read();
    done(err.empty(), err.empty() ? "house ads: " + std::to_string(ads_.size()) + " creatives" : err);
  }

  void Request(const std::string& unit, AdFormat format, std::function<void(AdResponse)> done) override {
    AdResponse r;
    // The pointers lead into ads_, which nothing but Read changes, so they hold for the whole
    // call.
    std::vector<const HouseAd*> fits;
    for (const auto& a : ads_)
      for (AdFormat f : a.formats)
        if (f == format) fits.push_back(&a);
    if (fits.empty()) {
      r.error = std::string("no house ad for ") + FormatName(format);
      done(std::move(r));
      return;
    }
    // Take turns, so that the player sees every house ad in time.
    const HouseAd* a = fits[next_[format]++ % fits.size()];
    // A copy, because the test mark depends on the unit asked for and must not stick to the shared
    // entry.
    auto c = std::make_shared<Creative>(a->base);
    c->test = IsTestUnit(unit);
    // A headless run draws no ad: its picture would be decoded for nothing.
    auto it = a->images.find(format);
    // A picture that fails to load leaves the image null and the ad is still filled; the screens
    // then draw a plain colour.
    if (it != a->images.end() && !Application::isHeadless()) c->image = Image(it->second);
    r.filled = true;
    r.creative = std::move(c);
    done(std::move(r));
  }

  void Report(const std::string& unit, const std::string& id, const std::string& kind) override {
    log::Debug("ads: ", kind, " ", id, " on ", unit);
  }

 private:
  std::string Read() {
    std::string file = dir_ + "/ads.json";
    std::ifstream in(file);
    if (!in) return "house ads: cannot read " + file;
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next
    // check catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("creatives") || !j["creatives"].is_array())
      return "house ads: " + file + " is not an object with a \"creatives\" list";
    size_t i = 0;
    for (const auto& e : j["creatives"]) {
      std::string where = file + ": creatives[" + std::to_string(i++) + "]";
      // The object test must come first: value() throws on anything but an object, and this line
      // stands outside the try.
      if (!e.is_object() || !e.value("id", nlohmann::json()).is_string()) {
        log::Error(where, ": needs an \"id\"; skipped");
        continue;
      }
      HouseAd a;
      Creative& c = a.base;
      // A field of the wrong type throws, and the whole creative is dropped. It joins ads_ only at
      // the end of the loop, so no half-read entry is ever served.
      try {
        c.id = e.at("id").get<std::string>();
        c.title = e.value("title", c.id);
        c.body = e.value("body", "");
        c.clickUrl = e.value("click", "");
        c.rewardType = e.value("rewardType", c.rewardType);
        c.rewardAmount = e.value("rewardAmount", c.rewardAmount);
        c.minViewSeconds = e.value("minViewSeconds", c.minViewSeconds);  // seconds
        c.videoSeconds = e.value("videoSeconds", c.videoSeconds);        // seconds
        if (e.contains("images") && e["images"].is_object())
          for (auto& [k, v] : e["images"].items()) {
            for (AdFormat f : {AdFormat::Banner, AdFormat::MediumRectangle, AdFormat::Interstitial, AdFormat::Rewarded})
              if (k == FormatName(f)) {
                a.images[f] = v.get<std::string>();
                a.formats.push_back(f);
              }
          }
      } catch (const std::exception& ex) {
        log::Error(where, ": ", ex.what(), "; skipped");
        continue;
      }
      // Out-of-range times take a default instead of the nearest limit: 45 becomes 5, while 0 and
      // 30 stay.
      if (c.minViewSeconds < 0 || c.minViewSeconds > 30) c.minViewSeconds = 5;
      // Zero is replaced too, because the rewarded screen divides by this length to fill its
      // progress bar.
      if (c.videoSeconds <= 0 || c.videoSeconds > 60) c.videoSeconds = 15;
      ads_.push_back(std::move(a));
    }
    return "";
  }

  std::shared_ptr<Texture> Image(const std::string& name) {
    // A stored null counts as a hit, so a bad file is read and logged once, not on every request.
    auto it = images_.find(name);
    if (it != images_.end()) return it->second;
    std::string file = dir_ + "/" + name;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string err;
    // Reading through rdbuf leaves the state of the stream itself alone, so this still tells
    // whether the file opened.
    auto t = in ? DecodeCreative(ss.str(), kMaxHouseFile, kMaxHouseSide, err) : nullptr;
    if (!in) err = "cannot read";
    if (!t) log::Error("house ads: ", file, ": ", err);
    images_[name] = t;
    return t;
  }

  std::string dir_;
  std::vector<HouseAd> ads_;
  std::map<AdFormat, size_t> next_;
  std::map<std::string, std::shared_ptr<Texture>> images_;
};

}  // namespace

std::unique_ptr<AdSource> MakeEmbeddedSource(const std::string& dir) { return std::make_unique<EmbeddedSource>(dir); }

}  // namespace sky::ads
