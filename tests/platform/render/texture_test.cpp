// Pictures in a run that never draws: checked and sized, no pixels kept.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/texture.h"

namespace sky {
namespace {

TEST(TextureDecode, ARunThatNeverDrawsKeepsTheSizeButNoPixels) {
  const std::string splash = std::string(SKY_CONTENT_DIR) + "/sprites/splash.png";
  std::string error;
  auto full = Texture::LoadFile(splash, error);
  ASSERT_NE(full, nullptr) << error;
  ASSERT_EQ(full->pixels.size(), static_cast<size_t>(full->width()) * static_cast<size_t>(full->height()) * 4);

  Texture::SetDecodePixels(false);
  auto sized = Texture::LoadFile(splash, error);
  auto broken = Texture::Decode(std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
                                "broken", error);
  Texture::SetDecodePixels(true);
  ASSERT_NE(sized, nullptr) << error;
  EXPECT_EQ(sized->width(), full->width());
  EXPECT_EQ(sized->height(), full->height());
  EXPECT_TRUE(sized->pixels.empty());
  sized->SetPixel(1, 1, Color::White());  // nothing to write into, and no fault
  EXPECT_EQ(sized->GetPixel(1, 1).a, 0.0f);
  // What is not a picture is still refused.
  EXPECT_EQ(broken, nullptr);
  EXPECT_NE(error.find("not a PNG or JPG"), std::string::npos) << error;
}

}  // namespace
}  // namespace sky
