// Two engines in one process: what the first set must not be what the second
// starts with, and what the front end sets before an engine starts must reach it.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"

namespace sky {
namespace {

TEST(EngineStateTest, SecondEngineStartsFromDefaults) {
  {
    Engine first;
    Screen::SetResolution(640, 480, true);
    Screen::SetWindowResolution(800, 600);
    Screen::SetSleepTimeout(Screen::NeverSleep);
    QualitySettings::SetQualityLevel(0);
    QualitySettings::SetVSyncCount(0);
    Input::SimulateKeyDown(KeyCode::W);
    Input::SetVirtualAxis("Lean", 0.5f);
    Input::SimulateGamepadConnected(true);
    Physics::IgnoreLayerCollision(3, 5);
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color(0.1f, 0.1f, 0.2f, 1);
    RenderSettings::glow = 1;
    RenderSettings::skybox = Material::Create("Skybox/Gradient");
    ASSERT_TRUE(Input::GetKey(KeyCode::W));
    ASSERT_TRUE(Physics::GetIgnoreLayerCollision(5, 3));
  }
  Engine second;
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  EXPECT_FALSE(Screen::fullScreen());
  EXPECT_EQ(Screen::windowResolution(), (Resolution{1280, 720}));
  EXPECT_EQ(Screen::sleepTimeout(), Screen::SystemSetting);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(QualitySettings::vSyncCount(), 1);
  EXPECT_EQ(QualitySettings::antiAliasing(), 4);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(Input::anyKey());
  EXPECT_FALSE(Input::gamepadConnected());
  EXPECT_EQ(Input::GetAxis("Lean"), 0.0f);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 5));
  EXPECT_EQ(Physics::CollisionMaskOf(3), ~0);
  EXPECT_FALSE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::fogColor, Color(0.72f, 0.8f, 0.9f, 1));
  EXPECT_EQ(RenderSettings::glow, 0.0f);
  EXPECT_EQ(RenderSettings::skybox, nullptr);
}

TEST(EngineStateTest, WhatIsSetBeforeAnEngineReachesOnlyTheNextOne) {
  // The front end sizes the screen and reads the quality before the engine starts.
  Screen::SetResolution(1024, 576, false);
  QualitySettings::SetQualityLevel(1);
  {
    Engine engine;
    EXPECT_EQ(Screen::width(), 1024);
    EXPECT_EQ(Screen::height(), 576);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  }
  Engine next;
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
}

}  // namespace
}  // namespace sky
