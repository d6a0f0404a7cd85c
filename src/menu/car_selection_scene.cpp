/*
 * Shows one car at a time on the menu's stand and works out the bar figures for it. Awake reads
 * each car's template as JSON and turns its mass, tyre, brake and steering figures into shares
 * from 0 to 1; Start then brings up the saved car. Browsing runs a coroutine that clears the
 * stand, loads the template and instantiates it, with loadSerial_ letting the newest request win.
 * Each copy reports its destruction to Remove, which releases the load handle once no copy from
 * that path is left. Update and FixedUpdate follow the graphics level and turn the stand.
 */
#include "menu/car_selection_scene.h"
#include "flow/graphics_level.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "menu/game_main_menu_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/core/content_loader.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/prefs_store.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/detach_from_parent.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"
#include "state/owned_vehicles.h"
#include "state/notify_on_destroy.h"
#include "state/record_codec.h"

using sky::GameObject;
using sky::PrefsStore;

namespace {
// A function-local static is built on first use, so the codec below can name this function as a
// template argument without depending on the order in which globals are initialised.
const std::vector<RecordField<CarSpeccificationValues>>& SpecFields() {
  static const std::vector<RecordField<CarSpeccificationValues>> f = {
      RecordMember("speed", &CarSpeccificationValues::speed), RecordMember("handling", &CarSpeccificationValues::handling),
      RecordMember("brake", &CarSpeccificationValues::brake), RecordMember("grip", &CarSpeccificationValues::grip)};
  return f;
}
const std::vector<RecordField<CarRefrence>>& CarFields() {
  static const std::vector<RecordField<CarRefrence>> f = {
      RecordMember("carRefrence", &CarRefrence::carRefrence),
      RecordMember("carSpeccificationValues", &CarRefrence::carSpeccificationValues),
      RecordMember("carPrice", &CarRefrence::carPrice)};
  return f;
}
}  // namespace

// Both specialisations stand ahead of the registration, whose carsAssets field is made of these
// records: C++ does not allow a specialisation after the first use that would instantiate it.
template <>
struct sky::FieldCodec<CarSpeccificationValues> : RecordCodec<CarSpeccificationValues, SpecFields> {};
template <>
struct sky::FieldCodec<CarRefrence> : RecordCodec<CarRefrence, CarFields> {};

// The strings are the registered names and are independent of the C++ members, odd spellings
// included. Renaming a member is harmless as long as its string stays the same.
SKY_REGISTER(CarSelectionScene) {
  t.Field("carsAssets", &CarSelectionScene::carsAssets);
  t.Field("carInitposition", &CarSelectionScene::carInitposition);
  t.Field("carSelecctionParticals", &CarSelectionScene::carSelecctionParticals);
  t.Field("carParticalsPosition", &CarSelectionScene::carParticalsPosition);
  t.Field("carChangeSound", &CarSelectionScene::carChangeSound);
  t.Field("Particels", &CarSelectionScene::Particels);
  t.Field("turntable", &CarSelectionScene::turntable);
  t.Field("turntableSpeed", &CarSelectionScene::turntableSpeed);
  t.Method("GenrateCar", &CarSelectionScene::GenrateCar);
  t.Method("ChangeCar", &CarSelectionScene::ChangeCar);
  t.Method("CheckForNextCarToUnlock5Levels", &CarSelectionScene::CheckForNextCarToUnlock5Levels);
  t.Method("GenerateParticles", &CarSelectionScene::GenerateParticles);
  t.Method("DestroyForcefully", &CarSelectionScene::DestroyForcefully);
}

namespace {
// Full bars: figures no car of the game reaches (speed and braking are in
// the class, for the figures the menu prints).
constexpr float kFullSpeedKmh = CarSelectionScene::kFullSpeedKmh;
constexpr float kFullGrip = 4.0f;        // tyre grip (greatest force over load)
constexpr float kFullBrakeMs2 = CarSelectionScene::kFullBrakeMs2;
// At this lock and the mass below, both correction factors in handling are 1, so a grip of 2 gives
// 2 / 4 = 0.5. The same car at 2400 kg gets 0.5 * 0.5^0.25, about 0.42.
constexpr float kRefSteerDegrees = 34;   // the starting car's lock
constexpr float kRefMassKg = 1200;       // the starting car's mass
constexpr float kDownForceGrip = 0.01f;  // grip per N/(km/h) of down force
constexpr float kGravity = 9.81f;
}  // namespace

// Works on the template's JSON without instantiating the car. `out` is written only after every
// figure has been found, so on false it still holds what the caller put there and `error` names
// the file and the cause.
bool CarSelectionScene::SpecFromVehicle(const std::string& path, CarSpeccificationValues& out, std::string& error) {
  nlohmann::json doc;
  if (!sky::ContentLoader::ReadFile(sky::Assets::Resolve(path), doc, error)) return false;
  if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object()) {
    error = path + ": (file): object: not a vehicle template";
    return false;
  }
  const nlohmann::json& root = doc["object"];
  // Names and types of the wrong kind are the loader's to name; here they
  // read as absent, never as an abort.
  auto text = [](const nlohmann::json& o, const char* k, const char* def) {
    auto it = o.find(k);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string(def);
  };
  std::string name = text(root, "name", "GameObject");
  std::map<std::string, float> fig;
  float gripSum = 0;
  int wheels = 0;
  auto number = [](const nlohmann::json& c, const char* k, float& v) {
    // The lookup by key on a const json object requires the key to exist, so contains() has to
    // come first.
    if (!c.contains(k) || !c[k].is_number()) return false;
    double d = c[k].get<double>();
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(std::fabs(d) <= 1e9)) return false;  // past any car's figures: not a figure
    v = static_cast<float>(d);
    return true;
  };
  // A lambda cannot call itself by name, so it is handed itself as `self`. It walks the object
  // tree depth first, since wheels and controllers may sit on any child.
  auto visit = [&](auto&& self, const nlohmann::json& o) -> void {
    if (!o.is_object()) return;
    if (o.contains("components") && o["components"].is_array())
      for (const auto& c : o["components"]) {
        if (!c.is_object()) continue;
        std::string type = text(c, "type", "");
        float v = 0;
        if (type == "Rigidbody" && number(c, "mass", v)) fig["Rigidbody.mass"] = v;
        // Both controller types store under the same keys; if a tree holds several, the last one
        // visited wins.
        if (type == "StuntVehicleController" || type == "VehicleController")
          for (const char* k : {"maxSpeed", "maxSteerAngle", "brakeForce", "downForce"})
            if (number(c, k, v)) fig[std::string("VehicleController.") + k] = v;
        if (type == "WheelCollider") {
          if (!number(c, "frictionSlip", v)) {
            error = path + ": " + name + "/" + text(o, "name", "GameObject") +
                    ": WheelCollider.frictionSlip: missing (the showroom's grip bar is made from it)";
            // The return leaves only this object and the walk goes on through its siblings. The
            // large negative count survives the wheels still to be counted, so the check after the
            // walk sees the failure.
            wheels = -1000;
            return;
          }
          gripSum += v;
          ++wheels;
        }
      }
    if (o.contains("children") && o["children"].is_array())
      for (const auto& ch : o["children"]) self(self, ch);
  };
  visit(visit, root);
  if (wheels < 0) return false;
  // Besides giving a clear message, this keeps the average below from dividing by zero.
  if (wheels == 0) {
    error = path + ": " + name + ": WheelCollider: no wheels (the showroom's grip bar is made from them)";
    return false;
  }
  for (const char* k : {"Rigidbody.mass", "VehicleController.maxSpeed", "VehicleController.maxSteerAngle",
                        "VehicleController.brakeForce", "VehicleController.downForce"})
    if (!fig.count(k)) {
      error = path + ": " + name + ": " + k + ": missing (the showroom's bars are made from it)";
      return false;
    }
  // The floor of 1 keeps the divisions by mass finite for a template with mass 0.
  float mass = std::max(fig["Rigidbody.mass"], 1.0f);
  // The mean over the wheels: two at 1.5 and two at 2.5 give 2. With a mass of 1200 the tyres then
  // hold 2 * 1200 * 9.81 = 23544, so a brake force of 5000 per wheel (20000) counts in full and
  // 6000 (24000) is cut to 23544.
  float grip = gripSum / static_cast<float>(wheels);
  // Braking is all four wheels' brakes, but never more than the tyres hold.
  float brake = std::min(4 * fig["VehicleController.brakeForce"], grip * mass * kGravity) / mass;
  out.speed = fig["VehicleController.maxSpeed"] / kFullSpeedKmh;
  // Handling: grip and steering lock, a little better the lighter the car.
  out.handling = grip / kFullGrip * std::sqrt(fig["VehicleController.maxSteerAngle"] / kRefSteerDegrees) *
                 std::pow(kRefMassKg / mass, 0.25f);
  out.brake = brake / kFullBrakeMs2;
  // Grip 2 with a down force of 50 gives (2 + 0.5) / 4 = 0.625.
  out.grip = (grip + kDownForceGrip * fig["VehicleController.downForce"]) / kFullGrip;
  for (float* f : {&out.speed, &out.handling, &out.brake, &out.grip}) *f = std::clamp(*f, 0.0f, 1.0f);
  return true;
}

void CarSelectionScene::Awake() {
  _instance = this;
  // The bars come from each car's own figures; the scene's values stand only
  // for a car whose file cannot say (and the log says why).
  for (CarRefrence& c : carsAssets) {
    std::string error;
    if (!SpecFromVehicle(c.carRefrence.path(), c.carSpeccificationValues, error)) sky::log::Warn("CarSelectionScene: ", error);
  }
  // The decorative particles are a high-end extra.
  if (Particels) Particels->SetActive(graphics::ExtrasOn());
}

void CarSelectionScene::Start() {
  totalCars = static_cast<int>(carsAssets.size());
  // Leaving here also protects the clamp below, whose upper bound would be -1 for an empty list.
  if (totalCars == 0) {
    sky::log::Error("CarSelectionScene: no vehicles in carsAssets; the stand stays empty");
    return;
  }
  int index = PrefsStore::GetInt(DatabaseStrings::SelectedCar, 0);
  // The saved index may not fit the present list: 9 with four cars becomes 3. The saved value
  // itself is not rewritten.
  index = std::clamp(index, 0, totalCars - 1);
  carNum = index;
  // Set before RefreshCarControls, so the menu already has the new index when it refreshes.
  GameMainMenuManager::carNum = index;
  if (GameMainMenuManager* menu = GameMainMenuManager::instance.get()) menu->RefreshCarControls();
  StartCoroutine(GenrateCarUsingAssetRefrence(carsAssets[static_cast<size_t>(index)].carRefrence));
}

void CarSelectionScene::OnDisable() { DestroyCar(); }

void CarSelectionScene::GenrateCar(int index) {
  if (Valid(index)) StartCoroutine(GenrateCarUsingAssetRefrence(carsAssets[static_cast<size_t>(index)].carRefrence));
}
void CarSelectionScene::ChangeCar(int index) { GenrateCar(index); }

// A refused index yields default values here and a price of 0 below, so callers need no range
// check but cannot tell such a price from a real 0.
CarSpeccificationValues CarSelectionScene::GetCarinfoValues(int index) const {
  return Valid(index) ? carsAssets[static_cast<size_t>(index)].carSpeccificationValues : CarSpeccificationValues{};
}

int CarSelectionScene::GetCarPrice(int index) const {
  return Valid(index) ? carsAssets[static_cast<size_t>(index)].carPrice : 0;
}

// The reference is emptied at once, so FixedUpdate stops turning the car and a second call does
// nothing.
void CarSelectionScene::DestroyCar() {
  if (GameObject* c = _car.get()) GameObject::Destroy(c);
  _car.reset();
}

// The reference is taken by value because the coroutine outlives its caller's argument while it
// waits for the load.
sky::Routine CarSelectionScene::GenrateCarUsingAssetRefrence(sky::AssetReference carAsset) {
  // A later browse supersedes a load still running: only the newest shows.
  const int serial = ++loadSerial_;
  GameMainMenuManager* menu = GameMainMenuManager::instance.get();
  // Locked until the newest load ends, whether it succeeds or fails; each finishing path below has
  // to unlock it again.
  if (menu) menu->ChnageButtonLockState(true);
  isCarGenrated = false;
  DestroyCar();
  if (_asyncOperationHandle.IsValid()) _asyncOperationHandle.Release();
  _asyncOperationHandle = carAsset.LoadAssetAsync<sky::Template>();
  _asyncOperationHandles[carAsset.path()] = _asyncOperationHandle;
  // A local copy, because a later browse overwrites the member while this coroutine is suspended.
  sky::AssetHandle<sky::Template> handle = _asyncOperationHandle;
  co_await handle.operation();
  // If requests 7 and 8 overlap, 7 wakes to find 8 and leaves without a car. It also leaves the
  // buttons locked, as request 8 will unlock them.
  if (serial != loadSerial_) co_return;
  std::shared_ptr<sky::Template> tmpl = handle.Result();
  // Fetched again because the menu may have gone away during the wait.
  menu = GameMainMenuManager::instance.get();
  if (!tmpl) {
    sky::log::Error("CarSelectionScene: cannot load the vehicle '", carAsset.path(), "'");
    if (menu) menu->ChnageButtonLockState(false);
    co_return;
  }
  sky::Vec3 pos = carInitposition ? carInitposition->position() : sky::Vec3(0.0f);
  sky::Quat rot = carInitposition ? carInitposition->rotation() : sky::Quat(1, 0, 0, 0);
  GameObject* car = sky::Instantiate(*tmpl, pos, rot);
  // A copy on a stand: silent, still, deaf to the driving keys (they move the
  // menu's focus here), and with its parts kept together - a part that would
  // leave its car for the level (the revive point) would be left behind by
  // every browse.
  for (auto* vc : car->GetComponentsInChildren<sky::VehicleController>(true)) {
    vc->engineAudio = false;
    vc->canControl = false;
    vc->usePlayerInput = false;
  }
  // FixedUpdate turns the car with MoveRotation, which is the way to move a kinematic body.
  for (auto* rb : car->GetComponentsInChildren<sky::Rigidbody>(true)) rb->isKinematic = true;
  for (auto* d : car->GetComponentsInChildren<DetachFromParent>(true)) d->SetEnabled(false);
  _car = car;
  auto* notify = car->AddComponent<NotifyOnDestroy>();
  notify->AssetReference = carAsset;
  // The callback holds a Ref, not a bare pointer, because a car can be destroyed after this
  // component is gone; the Ref then reads null and nothing is called.
  sky::Ref<CarSelectionScene> self = this;
  notify->Subscribe([self](const sky::AssetReference& ref, NotifyOnDestroy* obj) {
    if (CarSelectionScene* s = self.get()) s->Remove(ref, obj);
  });
  // Keyed by path like _asyncOperationHandles, which is how Remove gets from a destroyed car to
  // its handle.
  _spawnedVehicels[carAsset.path()].push_back(car);
  isCarGenrated = true;
  if (menu) menu->ChnageButtonLockState(false);
}

// Runs when a spawned car is destroyed. With two copies listed under one path, the first removal
// only shortens the list; the second empties it, releases the handle and drops both map entries.
void CarSelectionScene::Remove(const sky::AssetReference& assetReference, NotifyOnDestroy* obj) {
  auto it = _spawnedVehicels.find(assetReference.path());
  if (it == _spawnedVehicels.end()) return;
  GameObject* g = obj ? obj->gameObject() : nullptr;
  // Dead references go along with the reported car, so they cannot keep the list from becoming
  // empty.
  std::erase_if(it->second, [g](const sky::Ref<GameObject>& r) { return !r || r.get() == g; });
  if (it->second.empty()) {
    auto h = _asyncOperationHandles.find(assetReference.path());
    if (h != _asyncOperationHandles.end()) {
      if (h->second.IsValid()) h->second.Release();
      _asyncOperationHandles.erase(h);
    }
    _spawnedVehicels.erase(it);
  }
}

void CarSelectionScene::DestroyForcefully() { DestroyCar(); }

// Cars already marked for destruction are left out, though they stay listed until Remove runs for
// them.
size_t CarSelectionScene::spawnedCount() const {
  size_t n = 0;
  for (auto& [k, v] : _spawnedVehicels)
    for (auto& r : v)
      if (r && !r->destroyPending()) ++n;
  return n;
}

// Acts only when the counter is exactly 5. If GiveNextVehicle returns nothing above 0, getlevel
// stays true and the counter stays at 5, so the next call tries again. totalCars is set in Start,
// which has to run first.
void CarSelectionScene::CheckForNextCarToUnlock5Levels() {
  if (MyLevelManager::LevelIndexCheck != 5) return;
  getlevel = true;
  if (GiveNextVehicle(totalCars) > 0) {
    getlevel = false;
    MyLevelManager::LevelIndexCheck = 0;
  }
}

void CarSelectionScene::Update() {
  // Follows the graphics level while the showroom is up.
  bool extras = graphics::ExtrasOn();
  // Compared first, so SetActive is called only when the level has really changed.
  if (GameObject* p = Particels.get(); p && p->activeSelf() != extras) p->SetActive(extras);
}

// In the physics steps: the car is a kinematic body, turned the way such a
// body is moved, so the step does not put it back.
void CarSelectionScene::FixedUpdate() {
  // Degrees for one step: a speed of 30 with a step of 0.02 s turns 0.6 degrees.
  float turn = turntableSpeed * sky::Time::fixedDeltaTime();
  if (turn == 0) return;
  sky::Quat q = glm::angleAxis(glm::radians(turn), sky::Vec3(0, 1, 0));
  // Multiplying from the left turns about the world's vertical axis even if the object is tilted.
  // The car gets the same q, so the two stay in step.
  if (sky::Transform* t = turntable.get()) t->SetRotation(q * t->rotation());
  if (GameObject* car = _car.get()) {
    sky::Quat to = q * car->transform()->rotation();
    if (auto* rb = car->GetComponent<sky::Rigidbody>()) rb->MoveRotation(to);
    else car->transform()->SetRotation(to);
  }
}

// The effect object is created once and then reused, being moved to the stand and restarted on
// each later call.
void CarSelectionScene::GenerateParticles() {
  sky::Vec3 at = carParticalsPosition ? carParticalsPosition->position() : sky::Vec3(0.0f);
  // Below the top graphics level the change is heard, not sparkled.
  if (!graphics::ExtrasOn()) {
    if (GameObject* p = _carSelectionParticels.get()) p->SetActive(false);
    if (carChangeSound) carChangeSound->Play();
    return;
  }
  if (GameObject* p = _carSelectionParticels.get()) {
    // Switching it off first makes the activation below a real change, so an effect still showing
    // starts afresh.
    if (p->activeSelf()) p->SetActive(false);
    p->transform()->SetPosition(at);
    p->SetActive(true);
    if (carChangeSound) carChangeSound->Play();
    return;
  }
  if (carSelecctionParticals) SpawnParticle(carSelecctionParticals, at);
}

// Keeps the new object in _carSelectionParticels, which sends later calls down the reuse branch.
// It plays the sound itself, so the caller must not play it again.
void CarSelectionScene::SpawnParticle(const std::shared_ptr<sky::Template>& partical, sky::Vec3 position) {
  if (!partical) return;
  _carSelectionParticels = sky::Instantiate(*partical, position, sky::Quat(1, 0, 0, 0));
  if (carChangeSound) carChangeSound->Play();
}
