/*
 * Runs the ads of the game: loading, banners, full-screen screens and the callbacks to game code.
 * A load goes through Fetch to the source, whose answer is posted to the AdService queue;
 * BeginFrame empties that queue on the main thread, and there the ad objects take their creative.
 * Showing hands the creative back to the service, which builds the objects on its own canvas. A
 * full-screen ad pauses the app, is moved on by Advance once a frame and is torn down by
 * CloseFullScreen. The ad objects find the service through one global pointer, so it must exist
 * before they load or show.
 */
#include "platform/ads/mobile_ads.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace sky::ads {

namespace {
// Set by the constructor and cleared by the destructor. Posted answers compare it with the service
// they started from and are dropped when the two differ.
AdService* g_service = nullptr;
bool g_pauseOption = false;

// Above every canvas a scene may have.
constexpr int kCanvasOrder = 32000;
// Canvas units per density-independent pixel on the 1280x720 reference
// screen: a landscape phone of 640x360 dp.
constexpr float kUnitsPerDp = 2;

// Anchors are fractions of the parent. A child that fills its parent passes (0,0) and (1,1) and
// leaves the size zero; one of fixed size passes the same point twice and gives a size, as the
// 72x72 close button does.
GameObject* Child(GameObject* parent, const std::string& name, Vec2 amin, Vec2 amax, Vec2 pos = {0, 0},
                  Vec2 size = {0, 0}, Vec2 pivot = {0.5f, 0.5f}) {
  GameObject* g = GameObject::Create(name, parent->transform());
  auto* rt = g->AddComponent<RectTransform>();
  rt->SetAnchors(amin, amax);
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return g;
}

Text* AddText(GameObject* g, const std::string& s, int size, Color c, TextAnchor a = TextAnchor::MiddleCenter) {
  auto* t = g->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  t->alignment = a;
  // Text takes no pointer, so a press on a caption reaches the button it lies on.
  t->raycastTarget = false;
  return t;
}

Image* AddPicture(GameObject* g, const std::shared_ptr<const Creative>& c, Color fallback) {
  auto* img = g->AddComponent<Image>();
  // A missing image is a normal case, such as a headless run or an unreadable file. White leaves
  // the picture's own colours untinted.
  if (c && c->image) {
    img->sprite = Sprite::Create(c->image);
    img->color = Color::White();
  } else {
    img->color = fallback;
  }
  return img;
}

Button* AddButton(GameObject* g, const std::string& caption, Color bg, std::function<void()> fn) {
  auto* img = g->AddComponent<Image>();
  img->color = bg;
  auto* b = g->AddComponent<Button>();
  b->onClick.AddListener(std::move(fn));
  if (!caption.empty()) {
    GameObject* t = Child(g, "Caption", {0, 0}, {1, 1});
    AddText(t, caption, 26, Color::White());
  }
  return b;
}

// Anchor and pivot are the same point, which sets the banner flush with its edge or corner: for
// BottomRight both are (1,0), so the banner's lower right corner lies on that of the canvas.
void Place(RectTransform* rt, BannerPosition p, Vec2 size) {
  Vec2 a{0.5f, 0.5f};
  switch (p) {
    case BannerPosition::Top: a = {0.5f, 1}; break;
    case BannerPosition::Bottom: a = {0.5f, 0}; break;
    case BannerPosition::TopLeft: a = {0, 1}; break;
    case BannerPosition::TopRight: a = {1, 1}; break;
    case BannerPosition::BottomLeft: a = {0, 0}; break;
    case BannerPosition::BottomRight: a = {1, 0}; break;
    case BannerPosition::Center: a = {0.5f, 0.5f}; break;
  }
  rt->SetAnchors(a, a);
  rt->pivot = a;
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = size;
}

// Only the start is tested. An empty address fails as well, and house ads without a "click" entry
// have just that.
bool WebAddress(const std::string& u) { return u.rfind("https://", 0) == 0 || u.rfind("http://", 0) == 0; }
}  // namespace

// Owned by banners_ through a unique_ptr, so its address stays the same while the list grows or
// shrinks. A BannerView holds that address as a plain pointer.
struct AdService::BannerSlot {
  Ref<GameObject> object;
  std::shared_ptr<const Creative> creative;
  std::string unit;
  std::function<void()> onClosed;
};

// Exists exactly as long as a full-screen ad is up; a non-null screen_ is the test for that
// everywhere. Once set, earned and closing are not cleared again, while asking goes on and off
// with the question.
struct AdService::Screen {
  std::shared_ptr<const Creative> creative;
  std::string unit;
  bool rewarded = false;
  float elapsed = 0;  // real seconds the ad has been watched
  bool asking = false;
  bool earned = false;
  // Buttons and keys only raise this flag, and the next BeginFrame that sees it does the closing.
  // Tearing down at once would destroy a button in the middle of its own click.
  bool closing = false;
  std::function<void()> onShown;
  std::function<void(Reward)> onReward;
  std::function<void()> onClosed;
  // The question and the bar are made for rewarded ads only, so they stay empty on an
  // interstitial.
  Ref<GameObject> root, close, countdown, question, bar, picture;
  // The same clock serves both kinds: with videoSeconds 15 and minViewSeconds 5, a rewarded ad
  // runs to 15 and an interstitial to 5.
  float limit() const { return rewarded ? creative->videoSeconds : creative->minViewSeconds; }
};

AdService::AdService(AdServiceOptions options) : source_(std::move(options.source)) {
  if (g_service) log::Error("ads: a second ad service replaces the first");
  g_service = this;
}

AdService::~AdService() {
  // The source's worker goes first, so that nothing is posted to a dead queue.
  source_.reset();
  // An ad still up holds the app pause, and CloseFullScreen will no longer run to release it.
  if (screen_ && Engine::TryGet()) Engine::Get().SetAppPaused(false);
  if (Engine* e = Engine::TryGet()) e->RemoveService(this);
  // A later service may have taken the pointer over; then it must stay.
  if (g_service == this) g_service = nullptr;
}

AdService* AdService::current() { return g_service; }

void AdService::Post(std::function<void()> fn) {
  // Workers of the source push here while the main thread swaps the list out, so both sides take
  // the lock.
  std::lock_guard<std::mutex> l(m_);
  posted_.push_back(std::move(fn));
}

// A copy of the state at this moment; with no ad up it is the default, of kind None.
ScreenState AdService::screen() const {
  ScreenState s;
  if (!screen_) return s;
  s.kind = screen_->rewarded ? ScreenKind::Rewarded : ScreenKind::Interstitial;
  s.closeShown = screen_->close && screen_->close->activeSelf();
  s.askingToGiveUp = screen_->asking;
  s.rewardEarned = screen_->earned;
  // Held at zero, since the clock can step past the limit: 5 seconds less 5.02 watched gives 0.
  s.remaining = std::max(0.0f, screen_->limit() - screen_->elapsed);
  s.test = screen_->creative->test;
  s.title = screen_->creative->title;
  return s;
}

size_t AdService::bannersShown() const { return banners_.size(); }

void AdService::BeginFrame() {
  Engine& e = Engine::Get();
  // Whether this frame runs the game was settled when it began; an ad that
  // closes now lets game code hear of it from the next frame on.
  const bool paused = e.appPaused();
  if (screen_) {
    // Closing has a frame to itself. When Escape raises the flag in frame 10, frame 11 takes the
    // screen down and returns below, and the callbacks run in frame 12.
    if (screen_->closing) CloseFullScreen();
    else Advance(e.clock.appDeltaTime);
  }
  // Game code hears from the SDK only while the game runs: what arrives
  // behind a full-screen ad waits for its close.
  if (paused) return;
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> l(m_);
    // The list is taken under the lock but run outside it. A callback may load or show another ad,
    // which posts again; with the lock held that would deadlock. What it posts waits for a later
    // frame.
    batch.swap(posted_);
  }
  for (auto& fn : batch) fn();
}

void AdService::EnsureCanvas() {
  if (canvas_) return;
  GameObject* g = GameObject::Create(kCanvasName);
  // Banners and their slots outlive a scene change, so the canvas under them must too.
  DontDestroyOnLoad(g);
  auto* c = g->AddComponent<Canvas>();
  c->sortingOrder = kCanvasOrder;
  // Banners and ad screens never take the menu focus: an arrow press must not
  // land on an advertiser's page. Ad screens close with Escape or B.
  c->navigation = false;
  canvas_ = g;
}

AdService::BannerSlot* AdService::ShowBanner(const std::shared_ptr<const Creative>& c, AdSize size,
                                             BannerPosition pos, const std::string& unit,
                                             std::function<void()> onClosed) {
  EnsureCanvas();
  auto slot = std::make_unique<BannerSlot>();
  slot->creative = c;
  slot->unit = unit;
  slot->onClosed = std::move(onClosed);
  bool medium = size == AdSize::MediumRectangle();
  GameObject* g = GameObject::Create(medium ? "MediumBanner" : "Banner", canvas_->transform());
  auto* rt = g->AddComponent<RectTransform>();
  // A standard banner of 320x50 becomes 640x100 canvas units, a medium rectangle 600x500.
  Place(rt, pos, {size.width * kUnitsPerDp, size.height * kUnitsPerDp});
  AddPicture(g, c, Color(0.12f, 0.14f, 0.2f, 1));
  BannerSlot* raw = slot.get();
  auto* b = g->AddComponent<Button>();
  // The raw pointer is compared with the live slots before it is used, so a click that comes after
  // the banner's removal finds no match and does nothing.
  b->onClick.AddListener([this, raw] {
    for (auto& s : banners_)
      if (s.get() == raw) {
        Click(raw->unit, raw->creative);
        // The player comes back from the page the click opened.
        Post([cb = raw->onClosed] {
          if (cb) cb();
        });
      }
  });
  // The picture leaves its left side dark for the title.
  AddText(Child(g, "Title", {0.04f, 0}, {0.62f, medium ? 0.3f : 1.0f}), c->title, medium ? 34 : 24, Color::White(),
          TextAnchor::MiddleLeft);
  GameObject* badge = Child(g, "Badge", {0, 1}, {0, 1}, {4, -4}, {48, 26}, {0, 1});
  badge->AddComponent<Image>()->color = Color(1, 0.8f, 0.1f, 1);
  AddText(Child(badge, "Caption", {0, 0}, {1, 1}), "Ad", 18, Color(0.1f, 0.1f, 0.1f, 1));
  if (c->test) {
    GameObject* t = Child(g, "TestLabel", {0.5f, 1}, {0.5f, 1}, {0, -2}, {220, 30}, {0.5f, 1});
    t->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
    AddText(Child(t, "Caption", {0, 0}, {1, 1}), "Test ad", 20, Color::White());
  }
  slot->object = g;
  if (source_) source_->Report(unit, c->id, "impression");
  // Moving the unique_ptr does not move the slot, so raw stays valid for the caller and the click
  // handler.
  banners_.push_back(std::move(slot));
  return raw;
}

// Only addresses are compared, so a pointer this service does not know, or has already removed, is
// ignored.
void AdService::RemoveBanner(BannerSlot* slot) {
  auto it = std::find_if(banners_.begin(), banners_.end(), [slot](auto& s) { return s.get() == slot; });
  if (it == banners_.end()) return;
  if ((*it)->object) GameObject::Destroy((*it)->object.get());
  banners_.erase(it);
}

void AdService::Click(const std::string& unit, const std::shared_ptr<const Creative>& c) {
  if (!WebAddress(c->clickUrl)) {
    log::Warn("ads: creative ", c->id, " has no web address to open");
    return;
  }
  Application::OpenURL(c->clickUrl);
  // Reported only after an address was handed to OpenURL; a refused one counts as no click.
  if (source_) source_->Report(unit, c->id, "click");
}

bool AdService::ShowFullScreen(const std::shared_ptr<const Creative>& c, bool rewarded, const std::string& unit,
                               std::function<void()> onShown, std::function<void(Reward)> onReward,
                               std::function<void()> onClosed) {
  // One full-screen ad at a time. A null creative is turned down in the same way, before any state
  // changes.
  if (screen_ || !c) return false;
  screen_ = std::make_unique<Screen>();
  // All fields are filled before BuildFullScreen, which reads them from screen_.
  Screen& s = *screen_;
  s.creative = c;
  s.rewarded = rewarded;
  s.unit = unit;
  s.onShown = std::move(onShown);
  s.onReward = std::move(onReward);
  s.onClosed = std::move(onClosed);
  EnsureCanvas();
  BuildFullScreen();
  if (source_) source_->Report(unit, c->id, "impression");
  // The app is paused just below, and BeginFrame delivers nothing while it is. The caller
  // therefore hears of the showing after the ad has closed, in the order posted: shown, reward,
  // closed.
  if (s.onShown) Post(s.onShown);
  Engine::Get().SetAppPaused(true);
  return true;
}

void AdService::BuildFullScreen() {
  Screen& s = *screen_;
  const auto& c = s.creative;
  GameObject* root = Child(canvas_.get(), s.rewarded ? "Rewarded" : "Interstitial", {0, 0}, {1, 1});
  root->AddComponent<Image>()->color = Color(0.02f, 0.02f, 0.04f, 1);  // covers the game and takes every pointer
  s.root = root;

  GameObject* pic = Child(root, "Creative", {0.08f, 0.2f}, {0.92f, 0.88f});
  auto* img = AddPicture(pic, c, Color(0.12f, 0.14f, 0.2f, 1));
  img->preserveAspect = true;
  // The click handler holds its own share of the creative and its own copy of the unit, so it does
  // not depend on screen_ being there.
  std::shared_ptr<const Creative> keep = c;
  std::string unit = s.unit;
  pic->AddComponent<Button>()->onClick.AddListener([this, unit, keep] { Click(unit, keep); });
  s.picture = pic;

  std::string caption = c->title + (c->body.empty() ? "" : " - " + c->body);
  AddText(Child(root, "Title", {0.08f, 0.09f}, {0.92f, 0.19f}), caption, 30, Color::White());

  GameObject* badge = Child(root, "Badge", {0, 1}, {0, 1}, {24, -24}, {64, 34}, {0, 1});
  badge->AddComponent<Image>()->color = Color(1, 0.8f, 0.1f, 1);
  AddText(Child(badge, "Caption", {0, 0}, {1, 1}), "Ad", 24, Color(0.1f, 0.1f, 0.1f, 1));
  if (c->test) {
    GameObject* t = Child(root, "TestLabel", {0.5f, 1}, {0.5f, 1}, {0, -20}, {300, 44}, {0.5f, 1});
    t->AddComponent<Image>()->color = Color(0.8f, 0.1f, 0.1f, 0.9f);
    AddText(Child(t, "Caption", {0, 0}, {1, 1}), "Test ad", 30, Color::White());
  }

  // A video's countdown sits left of its close button; an interstitial's
  // count stands where its close button will come.
  Vec2 countAt = s.rewarded ? Vec2{-110, -30} : Vec2{-24, -30};
  // Placed by its upper right corner. The close button covers 24 to 96 units from the right edge,
  // so a video's count at 110 leaves a gap of 14.
  GameObject* count = Child(root, "Countdown", {1, 1}, {1, 1}, countAt, {300, 60}, {1, 1});
  AddText(count, "", 28, Color::White(), TextAnchor::MiddleRight);
  s.countdown = count;

  GameObject* close = Child(root, "Close", {1, 1}, {1, 1}, {-24, -24}, {72, 72}, {1, 1});
  AddButton(close, "X", Color(0.25f, 0.25f, 0.3f, 0.95f), [this] {
    if (!screen_) return;
    // Before the reward is earned the button only raises the question; afterwards, and on an
    // interstitial, it closes.
    if (screen_->rewarded && !screen_->earned) {
      screen_->asking = true;
      if (screen_->question) screen_->question->SetActive(true);
    } else {
      screen_->closing = true;
    }
  });
  close->SetActive(s.rewarded);  // a video can always be left, an interstitial only after its time
  s.close = close;

  if (s.rewarded) {
    GameObject* track = Child(root, "Progress", {0.08f, 0.04f}, {0.92f, 0.04f}, {0, 0}, {0, 10});
    track->AddComponent<Image>()->color = Color(1, 1, 1, 0.2f);
    GameObject* bar = Child(track, "Bar", {0, 0}, {1, 1});
    auto* bi = bar->AddComponent<Image>();
    bi->color = Color(1, 0.8f, 0.1f, 1);
    bi->type = ImageType::Filled;
    bi->fillMethod = FillMethod::Horizontal;
    bi->fillAmount = 0;
    bi->raycastTarget = false;
    s.bar = bar;

    GameObject* q = Child(root, "GiveUp", {0, 0}, {1, 1});
    q->AddComponent<Image>()->color = Color(0, 0, 0, 0.7f);
    GameObject* box = Child(q, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 300});
    box->AddComponent<Image>()->color = Color(0.15f, 0.16f, 0.22f, 1);
    AddText(Child(box, "Question", {0.05f, 0.45f}, {0.95f, 0.95f}), "Close the video? You will lose the reward.", 30,
            Color::White());
    // Clearing asking is what lets the countdown run on, from where it stood.
    AddButton(Child(box, "KeepWatching", {0.05f, 0.08f}, {0.48f, 0.38f}), "Resume video", Color(0.1f, 0.55f, 0.25f, 1),
              [this] {
                if (!screen_) return;
                screen_->asking = false;
                if (screen_->question) screen_->question->SetActive(false);
              });
    AddButton(Child(box, "CloseVideo", {0.52f, 0.08f}, {0.95f, 0.38f}), "Close video", Color(0.5f, 0.15f, 0.15f, 1),
              [this] {
                // No reward is posted on this path. The clock stands while the question is up, so
                // the video cannot become earned behind it.
                if (screen_) screen_->closing = true;
              });
    q->SetActive(false);
    s.question = q;
  }
  // A step of zero seconds sets the texts and the close button before the first frame. An
  // interstitial with a minimum time of 0 gets its button at once.
  Advance(0);
}

void AdService::Advance(float dt) {
  Screen& s = *screen_;
  // The automated player watches every ad to its end, then presses close.
  if (automatedViewer_ && s.close && s.close->activeSelf() && (!s.rewarded || s.earned)) {
    // Goes through the button's own handler, as a finger would. The handler raises closing, and
    // the next BeginFrame takes the screen down.
    if (auto* b = s.close->GetComponent<Button>()) b->onClick.Invoke();
    return;
  }
  // Escape and the gamepad's B belong to the ad while it shows.
  if (Input::GetKeyDown(KeyCode::Escape) || Input::GetGamepadButtonDown(GamepadButton::East)) {
    // The question comes first, so a second Escape backs out of it instead of closing the ad. On
    // an interstitial whose time is not up, no branch applies and the key does nothing.
    if (s.asking) {
      s.asking = false;
      if (s.question) s.question->SetActive(false);
    } else if (s.rewarded && !s.earned) {
      s.asking = true;
      if (s.question) s.question->SetActive(true);
    } else if (s.close && s.close->activeSelf()) {
      s.closing = true;
      return;
    }
  }
  // The clock stands while the question is up, and stops for good once the reward is earned.
  if (!s.asking && !s.earned) s.elapsed += dt;
  float left = std::max(0.0f, s.limit() - s.elapsed);
  // Rounds up, so 2.3 seconds left reads 3 and 0 appears only at the end. The small offset absorbs
  // float error: 3.00005 reads 3, not 4.
  int whole = static_cast<int>(std::ceil(left - 1e-4f));
  Text* t = s.countdown ? s.countdown->GetComponent<Text>() : nullptr;
  if (s.rewarded) {
    if (!s.earned && left <= 0) {
      // Set before anything is sent, so the report and the reward go out once however many frames
      // follow.
      s.earned = true;
      if (source_) source_->Report(s.unit, s.creative->id, "reward");
      Reward r{s.creative->rewardType, s.creative->rewardAmount};
      // The reward is copied into the posted call, which runs after the screen and its creative
      // may be gone.
      if (s.onReward) Post([cb = s.onReward, r] { cb(r); });
    }
    if (t) t->text = s.earned ? "Reward earned" : "Reward in " + std::to_string(whole) + " s";
    // The division needs a limit above zero, which a source has to provide in videoSeconds.
    if (s.bar)
      if (auto* bi = s.bar->GetComponent<Image>()) bi->fillAmount = std::min(1.0f, s.elapsed / s.limit());
    // A slow push-in on the picture: the video plays.
    if (s.picture) {
      // Grows evenly with the time watched: halfway through a video the scale is 1.03, at the end
      // 1.06.
      float k = 1 + 0.06f * std::min(1.0f, s.elapsed / s.limit());
      s.picture->transform()->SetLocalScale({k, k, 1});
    }
  } else {
    bool ready = left <= 0;
    // Switched only on a change, not set again on every frame.
    if (s.close && ready != s.close->activeSelf()) s.close->SetActive(ready);
    if (s.countdown) s.countdown->SetActive(!ready);
    if (t) t->text = "Close in " + std::to_string(whole);
  }
}

void AdService::CloseFullScreen() {
  // Taking the screen out first makes the service count as free at once, while s keeps the data
  // alive for the report and the callback below.
  auto s = std::move(screen_);
  if (s->root) GameObject::DestroyImmediate(s->root.get());
  if (source_) source_->Report(s->unit, s->creative->id, "close");
  // Waits in the queue behind a reward posted earlier, so game code hears of the reward before the
  // close.
  if (s->onClosed) Post(s->onClosed);
  Engine::Get().SetAppPaused(false);
}

// ---------------------------------------------------------------- MobileAds

void MobileAds::SetiOSAppPauseOnBackground(bool pause) { g_pauseOption = pause; }
bool MobileAds::appPauseOnBackground() { return g_pauseOption; }

// The source is started once. Callers that come while it starts wait in initWaiters and share its
// result; later ones get a posted success.
void MobileAds::Initialize(std::function<void(bool, std::string)> done) {
  AdService* svc = AdService::current();
  if (!svc || !svc->source()) {
    log::Info("ads: no ad source; no ads this run");
    return;
  }
  if (svc->initialized) {
    svc->Post([done] { done(true, "already initialised"); });
    return;
  }
  svc->initWaiters.push_back(std::move(done));
  if (svc->initStarted) return;
  svc->initStarted = true;
  // The source may answer at once or from a worker. Either way the answer only posts, so the flags
  // and the waiters are touched on the main thread alone.
  svc->source()->Init([svc](bool ok, std::string msg) {
    svc->Post([svc, ok, msg] {
      if (AdService::current() != svc) return;
      svc->initialized = true;  // a failed init still lets loads try, and fail, one by one
      if (!ok) log::Warn("ads: ", msg);
      // The list is emptied before the callbacks run. One that calls Initialize again finds
      // initialized set and gets a posted answer, without touching the list being walked.
      auto waiters = std::move(svc->initWaiters);
      svc->initWaiters.clear();
      for (auto& w : waiters) w(ok, msg);
    });
  });
}

namespace {
// Asks the source and brings the answer to the main thread; `done` is
// dropped when the service has gone in between.
void Fetch(const std::string& unit, AdFormat f, std::function<void(AdResponse)> done) {
  AdService* svc = AdService::current();
  if (!svc || !svc->source()) {
    done(AdResponse{false, "no ad source", nullptr});
    return;
  }
  // On the source's thread nothing but Post runs. The service is still there at that time, because
  // its destructor drops the source before anything else.
  svc->source()->Request(unit, f, [svc, done = std::move(done)](AdResponse r) {
    svc->Post([svc, done, r = std::move(r)] {
      if (AdService::current() == svc) done(r);
    });
  });
}
}  // namespace

// ---------------------------------------------------------------- banner

std::shared_ptr<BannerView> BannerView::Create(std::string unit, AdSize size, BannerPosition position) {
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<BannerView> b(new BannerView());
  b->unit_ = std::move(unit);
  b->size_ = size;
  b->position_ = position;
  return b;
}

BannerView::~BannerView() { Destroy(); }

void BannerView::LoadAd(const AdRequest&) {
  if (destroyed_) return;
  // Held weakly, so a load on its way does not keep a dropped view alive.
  std::weak_ptr<BannerView> self = weak_from_this();
  // Numbers the loads so that only the newest counts: after two calls load_ is 2, and the answer
  // carrying 1 is thrown away.
  uint64_t n = ++load_;
  Fetch(unit_, size_ == AdSize::MediumRectangle() ? AdFormat::MediumRectangle : AdFormat::Banner,
        [self, n](AdResponse r) {
          auto b = self.lock();
          if (!b || b->destroyed_ || n != b->load_) return;
          if (!r.filled) {
            log::Info("ads: banner ", b->unit_, ": ", r.error);
            if (b->OnBannerAdLoadFailed) b->OnBannerAdLoadFailed(r.error);
            return;
          }
          AdService* svc = AdService::current();
          // The old banner goes only when its successor is here, so a failed reload leaves it on
          // screen.
          if (b->slot_) svc->RemoveBanner(b->slot_);
          std::weak_ptr<BannerView> w = b;
          // A strong pointer would let the slot keep its view alive, and the destructor that
          // removes the banner would never run.
          b->slot_ = svc->ShowBanner(r.creative, b->size_, b->position_, b->unit_, [w] {
            if (auto v = w.lock())
              if (!v->destroyed_ && v->OnAdFullScreenContentClosed) v->OnAdFullScreenContentClosed();
          });
          if (b->OnBannerAdLoaded) b->OnBannerAdLoaded();
        });
}

// Final: later loads and pending answers see destroyed_ and stop. A second call, such as the one
// from the destructor, finds no slot and does nothing.
void BannerView::Destroy() {
  destroyed_ = true;
  if (slot_)
    if (AdService* svc = AdService::current()) svc->RemoveBanner(slot_);
  slot_ = nullptr;
}

// ---------------------------------------------------------------- interstitial

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string unit) {
  std::shared_ptr<InterstitialAd> a(new InterstitialAd());
  a->unit_ = std::move(unit);
  return a;
}

void InterstitialAd::LoadAd(const AdRequest&) {
  if (destroyed_) return;
  std::weak_ptr<InterstitialAd> self = weak_from_this();
  uint64_t n = ++load_;
  Fetch(unit_, AdFormat::Interstitial, [self, n](AdResponse r) {
    auto a = self.lock();
    if (!a || a->destroyed_ || n != a->load_) return;
    if (!r.filled) {
      log::Info("ads: interstitial ", a->unit_, ": ", r.error);
      if (a->OnAdFailedToLoad) a->OnAdFailedToLoad(r.error);
      return;
    }
    a->creative_ = r.creative;
    // Makes the same object usable again: after one ad was shown, a new load allows another Show.
    a->shown_ = false;
    if (a->OnAdLoaded) a->OnAdLoaded();
  });
}

void InterstitialAd::Show() {
  AdService* svc = AdService::current();
  if (!IsLoaded() || !svc) return;
  std::weak_ptr<InterstitialAd> self = weak_from_this();
  // The ad is spent only when the service accepted it. If another ad is up, this one stays loaded
  // for a later try.
  if (svc->ShowFullScreen(creative_, false, unit_, nullptr, nullptr, [self] {
        if (auto a = self.lock())
          if (a->OnAdClosed) a->OnAdClosed();
      }))
    shown_ = true;  // an interstitial is seen once
}

// ---------------------------------------------------------------- rewarded

void RewardedInterstitialAd::Load(std::string unit, const AdRequest&,
                                  std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::string)> done) {
  // The object is made only once there is a creative. The caller has to keep the pointer, since
  // the events set up in Show reach the ad through a weak one.
  Fetch(unit, AdFormat::Rewarded, [unit, done = std::move(done)](AdResponse r) {
    if (!r.filled) {
      log::Info("ads: rewarded ", unit, ": ", r.error);
      done(nullptr, r.error);
      return;
    }
    std::shared_ptr<RewardedInterstitialAd> a(new RewardedInterstitialAd());
    a->unit_ = unit;
    a->creative_ = r.creative;
    done(a, "");
  });
}

Reward RewardedInterstitialAd::reward() const {
  return creative_ ? Reward{creative_->rewardType, creative_->rewardAmount} : Reward{};
}

void RewardedInterstitialAd::Show(std::function<void(Reward)> onReward) {
  AdService* svc = AdService::current();
  std::weak_ptr<RewardedInterstitialAd> self = weak_from_this();
  // Posts the reason, so the failure arrives later from BeginFrame and never inside Show. With no
  // service nothing is reported.
  auto fail = [&](const std::string& why) {
    if (svc) svc->Post([self, why] {
        if (auto a = self.lock())
          if (a->OnAdFailedToPresentFullScreenContent) a->OnAdFailedToPresentFullScreenContent(why);
      });
  };
  if (shown_) return fail("this ad has been shown already");
  if (!svc) return;
  bool ok = svc->ShowFullScreen(
      creative_, true, unit_,
      [self] {
        if (auto a = self.lock()) {
          if (a->OnAdDidPresentFullScreenContent) a->OnAdDidPresentFullScreenContent();
          if (a->OnPaidEvent) a->OnPaidEvent(0);
        }
      },
      std::move(onReward),
      [self] {
        if (auto a = self.lock())
          if (a->OnAdDidDismissFullScreenContent) a->OnAdDidDismissFullScreenContent();
      });
  if (!ok) return fail("another ad is showing");
  // Reached only when the ad went up; one refused because another was showing can be tried again.
  shown_ = true;
}

}  // namespace sky::ads
