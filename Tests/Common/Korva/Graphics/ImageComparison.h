#pragma once

#include "Korva/Graphics/Bitmaps/IBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

// The one comparison of drawn images in the graphics tests. A mismatch
// leaves three pictures in the failures folder under the build folder, as
// cairo's own test harness does:
//
//   <suite>.<test>[.<case>].out.png       what we drew
//   <suite>.<test>[.<case>].expected.png  what the oracle drew
//   <suite>.<test>[.<case>].diff.png      where they differ, made visible
//
// and the failure message names them. A later passing run removes them.
//
//   EXPECT_TRUE(ImagesMatch(ImageOf(ours), ImageOf(reference), CImageTolerance::AtMost(1), c.name));
namespace Korva::Graphics::Testing {
// Pixel rows of 32-bit premultiplied B, G, R, A pixels: cairo's ARGB32
// layout on little-endian machines, and that of our 32-bit contexts.
struct CImageView
{
  const unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0; // bytes from the start of one row to the next
};

// Views of an ARGB32 cairo image surface (flushed first), of a 32-bit
// context and of tightly packed rows; an empty view (no pixels) for any
// other image, which matches nothing.
CImageView ImageOf(cairo_surface_t* surface);
CImageView ImageOf(NativeContextRef context);
CImageView ImageOf(const std::vector<unsigned char>& bgra, int width, int height);

// How far two images of one size may differ, byte for byte: no byte further
// off than maxDifference, a mean difference of at most maxMeanDifference,
// and at most maxFarFraction of the bytes further off than farDifference.
struct CImageTolerance
{
  int maxDifference = 0;
  double maxMeanDifference = 255;
  int farDifference = 255;
  double maxFarFraction = 0;

  static CImageTolerance Exact() { return {}; }
  static CImageTolerance AtMost(int difference) { return {difference, 255, 255, 0}; }
  // For oracles that anti-alias differently: small differences anywhere,
  // large ones on a few edge bytes.
  static CImageTolerance OnAverage(double meanDifference, int farDifference, double farFraction)
  {
    return {255, meanDifference, farDifference, farFraction};
  }
};

// What a comparison found, and where it left its pictures.
struct CImageComparison
{
  bool matches = false;
  bool sameSize = false;
  std::string outSize, expectedSize; // "width x height", or "no image"
  int maxDifference = 0;
  double meanDifference = 0;
  int farDifference = 255;
  long long bytesFarOff = 0; // further off than farDifference, the tolerance's
  long long differingPixels = 0;
  int firstX = -1, firstY = -1; // the first differing pixel in row order
  // Empty when the images match.
  std::string outPath, expectedPath, diffPath;

  std::string Describe() const;
};

// The folder where mismatching comparisons leave their pictures.
std::string FailuresFolder();

// The picture name of the running test, "<suite>.<test>" and ".<case>" when
// a case is named, with every character but letters, digits, '-' and '.'
// turned into '_'.
std::string PictureName(const std::string& caseName = std::string());

// Compares out with expected. On a mismatch writes the three pictures under
// name (see above) into the failures folder; on a match removes any left
// there by an earlier run. Never fails the test itself.
CImageComparison CompareImages(const CImageView& out, const CImageView& expected, const CImageTolerance& tolerance,
                               const std::string& name);

// For EXPECT_TRUE: success, or a failure saying how the images differ and
// where their pictures are.
::testing::AssertionResult AsAssertion(const CImageComparison& comparison);

// CompareImages under the running test's picture name, as an assertion.
::testing::AssertionResult ImagesMatch(const CImageView& out, const CImageView& expected,
                                       const CImageTolerance& tolerance = CImageTolerance::Exact(),
                                       const std::string& caseName = std::string());
} // namespace Korva::Graphics::Testing
