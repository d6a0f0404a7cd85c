// A headless engine with the input and UI services, and helpers to build
// UI trees and to touch them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/input/input_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_service.h"
#include "support/engine_fixture.h"

namespace sky::test {

class UITest : public EngineTest {
 protected:
  UITest() : EngineTest("platform/ui/data") {}
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetResolution(1280, 720, false);
    input = std::make_unique<InputService>();
    ui = std::make_unique<UIService>();
    engine->AddService(input.get());  // input first: the UI reads this frame's pointers
    engine->AddService(ui.get());
  }
  void TearDown() override {
    engine->RemoveService(ui.get());
    engine->RemoveService(input.get());
    EngineTest::TearDown();  // objects go before the services they use
    ui.reset();
    input.reset();
    Screen::SetResolution(1280, 720, false);
  }

  // A canvas of 1280 × 720 units that matches the screen's width.
  GameObject* MakeCanvas(int sortingOrder = 0) {
    GameObject* g = GameObject::Create("Canvas");
    auto* c = g->AddComponent<Canvas>();
    c->matchWidthOrHeight = 0;
    c->sortingOrder = sortingOrder;
    return g;
  }
  // An element pinned at `anchor` (its pivot there too) with a size.
  GameObject* MakeRect(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* g = GameObject::Create(name, parent->transform());
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return g;
  }
  static Vec2 Center(GameObject* g) { return g->GetComponent<RectTransform>()->screenRect().center(); }

  // Pointer steps, each followed by a frame.
  void Down(int id, Vec2 p) { Input::SimulatePointerDown(id, p); Step(); }
  void Move(int id, Vec2 p) { Input::SimulatePointerMove(id, p); Step(); }
  void Up(int id, Vec2 p) { Input::SimulatePointerUp(id, p); Step(); }
  void Tap(int id, Vec2 p) { Down(id, p); Up(id, p); }

  std::unique_ptr<InputService> input;
  std::unique_ptr<UIService> ui;
};

}  // namespace sky::test
