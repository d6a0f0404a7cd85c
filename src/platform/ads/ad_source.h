// Where ads come from: the ad-source interface under the advertising SDK and
// its two sources.
//
//   embedded  the game's own house ads, read from content/ads/ads.json and its
//             PNG creatives (made by tools/make_ad_creatives.cpp). No network,
//             always fills, so revive and unlock work for every player.
//   network   an ad server over HTTP (skyramp-adserver or any server of the
//             same protocol, see tools/adserver/PROTOCOL.md). Every call runs
//             on the source's own worker thread with connect and read
//             timeouts, every body is capped, and creatives are decoded only
//             after their size has been checked.
//
// A source may answer from any thread (the embedded one answers at once, the
// network one from its worker); the SDK moves every answer onto the main
// thread before game code sees it. A source never blocks its caller.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace sky {
class Texture;
}

namespace sky::ads {

enum class AdFormat { Banner, MediumRectangle, Interstitial, Rewarded };
const char* FormatName(AdFormat f);  // "banner", "medium", "interstitial", "rewarded"

// The network's public test units: they always fill and their creatives say
// "Test ad". Builds point `testAds` at these.
inline constexpr const char* kTestBannerUnit = "skyramp-test/banner";
inline constexpr const char* kTestInterstitialUnit = "skyramp-test/interstitial";
inline constexpr const char* kTestRewardedUnit = "skyramp-test/rewarded-interstitial";
bool IsTestUnit(const std::string& unit);

struct Creative {
  std::string id;
  std::string title;
  std::string body;
  std::string clickUrl;  // opened on a click; only http/https ever are
  std::shared_ptr<Texture> image;  // decoded picture; null: the screen draws the title alone
  bool test = false;               // labelled "Test ad"
  std::string rewardType = "coins";
  double rewardAmount = 1;
  float minViewSeconds = 5;  // an interstitial's close shows after this
  float videoSeconds = 15;   // a rewarded video's countdown
};

struct AdResponse {
  bool filled = false;
  std::string error;  // why there is no ad (for the log); empty with a fill
  std::shared_ptr<const Creative> creative;
};

// Limits of the network source; all sizes in bytes.
struct NetworkLimits {
  float connectSeconds = 1.5f;
  float readSeconds = 2.5f;
  size_t maxJsonBytes = 16 * 1024;
  size_t maxImageBytes = 1024 * 1024;
  int maxImageSide = 2048;  // pixels
};

class AdSource {
 public:
  virtual ~AdSource() = default;
  virtual std::string name() const = 0;
  // Readies the source; `done(ok, message)` may run on any thread.
  virtual void Init(std::function<void(bool, std::string)> done) = 0;
  // Asks for an ad of `format` for `unit`; `done` runs exactly once, on any thread.
  virtual void Request(const std::string& unit, AdFormat format, std::function<void(AdResponse)> done) = 0;
  // Reports what the player saw: "impression", "click", "reward", "close".
  // Fire and forget.
  virtual void Report(const std::string& unit, const std::string& creativeId, const std::string& kind) = 0;
};

// House ads from `dir` (normally <content>/ads).
std::unique_ptr<AdSource> MakeEmbeddedSource(const std::string& dir);
// An ad server at `baseUrl` ("http://127.0.0.1:8790"); null with `error` when
// the address is not an http or https URL.
std::unique_ptr<AdSource> MakeNetworkSource(const std::string& baseUrl, const NetworkLimits& limits,
                                            std::string& error);

// Decodes a PNG or JPEG held in memory, refusing more than `maxBytes` or a
// side above `maxSide` before any pixel is decoded. Null with `error`.
std::shared_ptr<Texture> DecodeCreative(const std::string& bytes, size_t maxBytes, int maxSide, std::string& error);

}  // namespace sky::ads
