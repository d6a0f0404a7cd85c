#include "play/complete_script.h"

#include "menu/game_main_menu_manager.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/prefs_store.h"
#include "state/coins.h"
#include "state/database_strings.h"

using sky::PrefsStore;

SKY_REGISTER(Complete_script) {
  t.Field("CompletePanal", &Complete_script::CompletePanal);
  t.Field("Failpanal", &Complete_script::Failpanal);
  t.Field("SkipLevelPanel", &Complete_script::SkipLevelPanel);
  t.Field("camera", &Complete_script::camera);
  t.Field("vehiclecam", &Complete_script::vehiclecam);
  t.Field("SkippedBool", &Complete_script::SkippedBool);
  t.Field("temp", &Complete_script::temp);
  t.Field("a", &Complete_script::a);
  t.Method("complete", &Complete_script::complete);
  t.Method("fail", &Complete_script::fail);
  t.Method("Failed", &Complete_script::Failed);
}

void Complete_script::Start() { instance = this; }

void Complete_script::OnTriggerEnter(sky::Collider* other) {
  if (!other) return;
  const std::string& tag = other->tag();
  if (tag == "finish") {
    // One win per scene, however many finish volumes the car crosses.
    if (finishSeen_) return;
    finishSeen_ = true;
    sky::log::Debug("win");
    Invoke(&Complete_script::complete, 2.0f);
    a = PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 0);
  } else if (tag == "fail") {
    if (SkipLevelPanel) SkipLevelPanel->SetActive(true);
    Invoke(&Complete_script::fail, 5.0f);
  } else if (tag == "active") {
    if (camera) camera->SetActive(true);
    if (vehiclecam) vehiclecam->SetActive(false);
  }
}

void Complete_script::complete() {
  if (auto* rb = GetComponent<sky::Rigidbody>()) rb->isKinematic = true;
  if (CompletePanal) CompletePanal->SetActive(true);
  // Paid once per scene, however many finish volumes the car crossed.
  if (temp) {
    int n = GameMainMenuManager::levelNum;
    int pay = n < 6 ? 300 : n * 100 - 200;
    // Coins and unlock together, or neither.
    PrefsStore::BeginBatch();
    PayCoins(pay);
    // Only a win at or beyond the unlock count opens the next level; replays
    // of earlier levels leave it as it is.
    if (n >= a) PrefsStore::SetInt(DatabaseStrings::ModeCarrerUnlockState, NextCountSaturating(n));
    PrefsStore::EndBatch();
    temp = false;
  }
}

void Complete_script::fail() {
  if (SkipLevelPanel) SkipLevelPanel->SetActive(false);
  if (SkippedBool)
    complete();
  else
    Failed();
}

void Complete_script::Failed() {
  if (Failpanal) Failpanal->SetActive(true);
}
