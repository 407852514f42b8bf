/*
 * Checks HSV conversion and colour interpolation against Python's colorsys, which is run through a
 * pipe, and against fixed cases worked out by hand. CHSVColorRange counts hue from 0 to 6,
 * saturation from 0 to 1 and value from 0 to 255, while colorsys uses 0 to 1 for all three, so the
 * expected numbers are scaled before comparing. The comparisons with colorsys need python3 on the
 * PATH and fail without it.
 */
#include "Korva/Graphics/Drawing/CHSVColorRange.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
// Components are bytes in the range 0 to 255, held as int so that they print as numbers in the
// Python scripts.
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
  // The newline after the import is needed, since Python does not allow a for statement to follow
  // another statement on the same line.
  script << "python3 -c 'import colorsys\nfor r,g,b in [";
  for (const CRGB& c : kColours)
    script << "(" << c.r << "," << c.g << "," << c.b << "),";
  script << "]: print(*colorsys.rgb_to_hsv(r/255,g/255,b/255))'";
  FILE* pipe = popen(script.str().c_str(), "r");
  std::vector<std::vector<double>> rows;
  double h, s, v;
  // Reading stops at the first line that is not three numbers. If python3 cannot be run the result
  // is empty, which the caller notices from the row count.
  while (pipe != nullptr && std::fscanf(pipe, "%lf %lf %lf", &h, &s, &v) == 3)
    rows.push_back({h, s, v});
  if (pipe != nullptr)
    pclose(pipe);
  return rows;
}

TEST(CHSVColorRange, ConversionAgreesWithPythonColorsys)
{
  const std::vector<std::vector<double>> expected = ColorsysHSV();
  // Must hold before the loop, which indexes both lists with the same index.
  ASSERT_EQ(expected.size(), kColours.size());
  for (size_t index = 0; index < kColours.size(); ++index)
  {
    const CRGB& c = kColours[index];
    const CHSVColorRange::CHSV hsv = CHSVColorRange::ToHSV(c.r, c.g, c.b);
    // Green, for example, has the colorsys hue 1/3, which becomes 2 on the scale of 6.
    EXPECT_NEAR(hsv.hue, expected[index][0] * 6, 1e-9) << index;
    EXPECT_NEAR(hsv.saturation, expected[index][1], 1e-9) << index;
    EXPECT_NEAR(hsv.value, expected[index][2] * 255, 1e-9) << index;
    const CHSVColorRange::CRGBNormalized back = CHSVColorRange::ToRGB(hsv);
    // ToRGB returns components from 0 to 255, unlike GetColorAtNormalized, which uses the same
    // type for 0 to 1.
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
  // Halfway the value is 127.5, and the byte is cut down to 127, not rounded up.
  for (const Case& c : {Case{0, 0}, Case{1, 255}, Case{0.5, 127}})
  {
    const CHSVColorRange::CRGBBytes rgb = range.GetColorAt(c.t);
    EXPECT_EQ(rgb.red, c.level);
    EXPECT_EQ(rgb.green, c.level);
    EXPECT_EQ(rgb.blue, c.level);
  }
  EXPECT_NEAR(range.GetColorAtNormalized(1).red, 1.0, 1e-12);
  range.SetStartColor(128, 128, 128);
  // A grey has no hue of its own; it reads as 0 with saturation 0.
  EXPECT_EQ(range.GetStart().hue, 0);
  EXPECT_EQ(range.GetStart().saturation, 0);
}

TEST(CHSVColorRange, InterpolatesHueLinearlyWithoutWrapping)
{
  CHSVColorRange range;
  range.SetStartColor(255, 0, 0);  // hue 0
  range.SetEndColor(255, 0, 255);  // hue 5
  // Going the short way round from 0 to 5 would pass through 5.5, between magenta and red. At 2.5
  // green is full and blue is half, 127.5 cut to 127.
  const CHSVColorRange::CRGBBytes middle = range.GetColorAt(0.5); // hue 2.5: between green and cyan
  EXPECT_EQ(middle.red, 0);
  EXPECT_EQ(middle.green, 255);
  EXPECT_EQ(middle.blue, 127);
}

// Random colours and positions between them, checked both ways against
// colorsys: the ends' hue, saturation and value, and the colour of the
// interpolated hue, saturation and value.
TEST(CHSVColorRange, InterpolatedColoursAgreeWithColorsysOnRandomColours)
{
  // The fixed seed keeps the cases the same from run to run, so a failure can be repeated.
  std::mt19937 random(59);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_real_distribution<double> position(0, 1);
  struct CCase
  {
    CRGB low, high;
    double t;
  };
  std::vector<CCase> cases;
  // Braced initialisers are evaluated from left to right, which fixes the order of the random
  // draws.
  for (int i = 0; i < 200; ++i)
    cases.push_back({{byte(random), byte(random), byte(random)}, {byte(random), byte(random), byte(random)}, position(random)});
  std::ostringstream script;
  // Seventeen digits carry a double through text unchanged, so Python works with exactly the same
  // position.
  script.precision(17);
  script << "python3 -c 'import colorsys\nfor a,b,t in [";
  for (const CCase& c : cases)
    script << "((" << c.low.r << "," << c.low.g << "," << c.low.b << "),(" << c.high.r << "," << c.high.g << ","
           << c.high.b << ")," << c.t << "),";
  // The space after each newline is Python's indentation and keeps these statements in the loop
  // body.
  script << "]:\n h0,s0,v0=colorsys.rgb_to_hsv(*[x/255 for x in a])\n h1,s1,v1=colorsys.rgb_to_hsv(*[x/255 for "
            "x in b])\n print(*colorsys.hsv_to_rgb(min(h0+(h1-h0)*t,0.9999999999),s0+(s1-s0)*t,v0+(v1-v0)*t))'";
  FILE* pipe = popen(script.str().c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  for (const CCase& c : cases)
  {
    double r = 0, g = 0, b = 0;
    // The script prints one line per case in the order of the list, so this loop has to read them
    // in step.
    ASSERT_EQ(std::fscanf(pipe, "%lf %lf %lf", &r, &g, &b), 3);
    CHSVColorRange range;
    range.SetStartColor(c.low.r, c.low.g, c.low.b);
    range.SetEndColor(c.high.r, c.high.g, c.high.b);
    const CHSVColorRange::CRGBNormalized ours = range.GetColorAtNormalized(c.t);
    EXPECT_NEAR(ours.red, r, 1e-6);
    EXPECT_NEAR(ours.green, g, 1e-6);
    EXPECT_NEAR(ours.blue, b, 1e-6);
    const CHSVColorRange::CRGBBytes bytes = range.GetColorAt(c.t);
    // Cutting to a byte loses less than 1, hence the wide tolerance.
    EXPECT_NEAR(bytes.red, r * 255, 1.0);
    // The ends give back their own bytes exactly.
    const CHSVColorRange::CRGBBytes low = range.GetColorAt(0), high = range.GetColorAt(1);
    EXPECT_EQ((std::vector<int>{low.red, low.green, low.blue}), (std::vector<int>{c.low.r, c.low.g, c.low.b}));
    EXPECT_EQ((std::vector<int>{high.red, high.green, high.blue}), (std::vector<int>{c.high.r, c.high.g, c.high.b}));
  }
  pclose(pipe);
}

TEST(CHSVColorRange, RedToBluePassesGreenAndOutOfRangeComponentsClamp)
{
  CHSVColorRange range;
  range.SetStartColor(255, 0, 0);
  range.SetEndColor(0, 0, 255);
  // Red is hue 0 and blue is hue 4, so the middle is hue 2, pure green.
  const CHSVColorRange::CRGBBytes middle = range.GetColorAt(0.5);
  EXPECT_EQ(middle.red, 0);
  EXPECT_EQ(middle.green, 255);
  EXPECT_EQ(middle.blue, 0);
  struct CCase
  {
    const char* name;
    CHSVColorRange::CHSV hsv;
    double r, g, b;
  } cases[] = {
      {"hue 6 is red", {6, 1, 255}, 255, 0, 0},
      {"hue above 6 clamps to red", {7.5, 1, 255}, 255, 0, 0},
      {"negative hue clamps to red", {-0.5, 1, 255}, 255, 0, 0},
      {"value above 255 clamps", {2, 1, 300}, 0, 255, 0},
      {"negative value is black", {2, 1, -4}, 0, 0, 0},
      {"saturation above 1 clamps", {4, 1.5, 255}, 0, 0, 255},
      {"NaN hue reads 0", {std::nan(""), 1, 255}, 255, 0, 0},
  };
  // Hue is clamped, not wrapped: wrapping 7.5 to 1.5 would give a yellowish green where red is
  // expected.
  for (const CCase& c : cases)
  {
    const CHSVColorRange::CRGBNormalized rgb = CHSVColorRange::ToRGB(c.hsv);
    EXPECT_DOUBLE_EQ(rgb.red, c.r) << c.name;
    EXPECT_DOUBLE_EQ(rgb.green, c.g) << c.name;
    EXPECT_DOUBLE_EQ(rgb.blue, c.b) << c.name;
  }
  // Past the white end a grey stays white rather than wrapping to a dark byte.
  CHSVColorRange grey;
  // The value would reach 1.5 * 255 = 382.5 here, whose low byte is 126.
  EXPECT_EQ(grey.GetColorAt(1.5).red, 255);
  EXPECT_EQ(grey.GetColorAt(-0.5).red, 0);
  EXPECT_NEAR(grey.GetColorAtNormalized(2).red, 1.0, 1e-12);
}
} // namespace
} // namespace Korva::Graphics
