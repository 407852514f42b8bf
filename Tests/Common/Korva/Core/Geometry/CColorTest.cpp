/*
 * Checks the conversion between byte channels and the range 0.0 to 1.0, and the ordering of colors
 * by their packed value.
 */
#include "Korva/Core/Geometry/CColor.h"

#include <gtest/gtest.h>

#include <limits>

using Korva::Core::CColor;

TEST(CColorTest, NormalizedReadEndsAreExact)
{
  const CColor color(0, 128, 255);
  EXPECT_EQ(color.GetNormalizedRed(), 0.0);
  EXPECT_DOUBLE_EQ(color.GetNormalizedGreen(), 128.0 / 255.0);
  EXPECT_EQ(color.GetNormalizedBlue(), 1.0);
}

TEST(CColorTest, NormalizedWriteClampsAndRounds)
{
  // The expected byte is value times 255, rounded: 0.5 gives 127.5 and becomes 128, 0.002 gives
  // 0.51 and becomes 1. Out-of-range input clamps, and NaN ends up at 255.
  struct
  {
    double value;
    int expected;
  } const cases[] = {
      {0.0, 0},
      {1.0, 255},
      {0.5, 128},
      {0.498, 127},
      {0.002, 1},
      {-0.2, 0},
      {1.5, 255},
      {std::numeric_limits<double>::infinity(), 255},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 255},
  };
  for (const auto& c : cases)
  {
    CColor color;
    color.SetNormalizedGreen(c.value);
    EXPECT_EQ(color.GetGreen(), c.expected) << c.value;
    EXPECT_EQ(color.GetRed(), 0);
    EXPECT_EQ(color.GetBlue(), 0);
  }
}

TEST(CColorTest, EveryByteSurvivesANormalizedRoundTrip)
{
  // Division by 255 can be inexact, so the write must round; truncation could turn a byte into the
  // one below.
  for (int byte = 0; byte < 256; ++byte)
  {
    CColor color(0, 0, std::uint8_t(byte));
    CColor copy;
    copy.SetNormalizedBlue(color.GetNormalizedBlue());
    EXPECT_EQ(copy, color);
  }
}

TEST(CColorTest, ComparesAsOne24BitValue)
{
  EXPECT_EQ(CColor(0xFF, 0x80, 0x00).GetRGB(), 0xFF8000u);
  // Red is the most significant byte: 0x00FFFF is below 0x010000.
  EXPECT_LT(CColor(0, 255, 255), CColor(1, 0, 0));
  EXPECT_LT(CColor(5, 0, 255), CColor(5, 1, 0));
  EXPECT_NE(CColor(1, 2, 3), CColor(1, 2, 4));
}
