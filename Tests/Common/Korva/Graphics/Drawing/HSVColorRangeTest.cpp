#include "Korva/Graphics/Drawing/CHSVColorRange.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
struct CRGB
{
  int r, g, b;
};

const std::vector<CRGB> kColours = {{0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                    {0, 0, 255},   {255, 0, 255},   {200, 100, 50},  {12, 200, 190}, {90, 10, 250},
                                    {250, 10, 90}, {1, 2, 3},       {255, 254, 0},   {10, 255, 128}};

// Python's colorsys for every colour: h s v of the bytes / 255, one line each.
std::vector<std::vector<double>> ColorsysHSV()
{
  std::ostringstream script;
  script << "python3 -c 'import colorsys\nfor r,g,b in [";
  for (const CRGB& c : kColours)
    script << "(" << c.r << "," << c.g << "," << c.b << "),";
  script << "]: print(*colorsys.rgb_to_hsv(r/255,g/255,b/255))'";
  FILE* pipe = popen(script.str().c_str(), "r");
  std::vector<std::vector<double>> rows;
  double h, s, v;
  while (pipe != nullptr && std::fscanf(pipe, "%lf %lf %lf", &h, &s, &v) == 3)
    rows.push_back({h, s, v});
  if (pipe != nullptr)
    pclose(pipe);
  return rows;
}

TEST(CHSVColorRange, ConversionAgreesWithPythonColorsys)
{
  const std::vector<std::vector<double>> expected = ColorsysHSV();
  ASSERT_EQ(expected.size(), kColours.size());
  for (size_t index = 0; index < kColours.size(); ++index)
  {
    const CRGB& c = kColours[index];
    const CHSVColorRange::CHSV hsv = CHSVColorRange::ToHSV(c.r, c.g, c.b);
    EXPECT_NEAR(hsv.hue, expected[index][0] * 6, 1e-9) << index;
    EXPECT_NEAR(hsv.saturation, expected[index][1], 1e-9) << index;
    EXPECT_NEAR(hsv.value, expected[index][2] * 255, 1e-9) << index;
    const CHSVColorRange::CRGBNormalized back = CHSVColorRange::ToRGB(hsv);
    EXPECT_NEAR(back.red, c.r, 1e-9);
    EXPECT_NEAR(back.green, c.g, 1e-9);
    EXPECT_NEAR(back.blue, c.b, 1e-9);
  }
}

TEST(CHSVColorRange, DefaultRangeIsBlackToWhite)
{
  CHSVColorRange range;
  struct Case
  {
    double t;
    int level;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 255}, Case{0.5, 127}})
  {
    const CHSVColorRange::CRGBBytes rgb = range.GetColorAt(c.t);
    EXPECT_EQ(rgb.red, c.level);
    EXPECT_EQ(rgb.green, c.level);
    EXPECT_EQ(rgb.blue, c.level);
  }
  EXPECT_NEAR(range.GetColorAtNormalized(1).red, 1.0, 1e-12);
  range.SetStartColor(128, 128, 128);
  EXPECT_EQ(range.GetStart().hue, 0);
  EXPECT_EQ(range.GetStart().saturation, 0);
}

TEST(CHSVColorRange, InterpolatesHueLinearlyWithoutWrapping)
{
  CHSVColorRange range;
  range.SetStartColor(255, 0, 0);  // hue 0
  range.SetEndColor(255, 0, 255);  // hue 5
  const CHSVColorRange::CRGBBytes middle = range.GetColorAt(0.5); // hue 2.5: between green and cyan
  EXPECT_EQ(middle.red, 0);
  EXPECT_EQ(middle.green, 255);
  EXPECT_EQ(middle.blue, 127);
}
} // namespace
} // namespace Korva::Graphics
