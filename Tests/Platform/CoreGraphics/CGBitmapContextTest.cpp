#include "Platform/CoreGraphics/CGBitmapContext.h"

#include "Platform/CoreGraphics/CairoFormats.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <gtest/gtest.h>

namespace Korva::Platform {
namespace {
// Bitmap views over pixel memory come in 1, 8 and 32 bits.
TEST(CairoFormatOfDepth, OneEightAndThirtyTwoBitsHaveAFormat)
{
  const struct
  {
    int bits;
    std::optional<cairo_format_t> format;
  } cases[] = {{1, CAIRO_FORMAT_A1}, {8, CAIRO_FORMAT_A8},      {32, CAIRO_FORMAT_ARGB32},
               {0, std::nullopt},    {16, std::nullopt},        {24, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(CairoFormatOfDepth(c.bits), c.format) << c.bits;
}

// A context is 8 or 32 bits deep and says so; a 1-bit one, though cairo
// has its format, is refused: its bits per pixel and rows would be taken
// for those of a 32-bit context.
TEST(CGBitmapContext, IsMadeEightOrThirtyTwoBitsDeepOnly)
{
  const struct
  {
    int bits;
    bool made;
    int bytesPerRow; // for 5 pixels
  } cases[] = {{8, true, 8}, {32, true, 20}, {1, false, 0}, {16, false, 0}, {24, false, 0}, {0, false, 0}};
  for (const auto& c : cases)
  {
    const CGContextHandle context(CGBitmapContext::Create(5, 3, c.bits));
    ASSERT_EQ(context != nullptr, c.made) << c.bits;
    if (context == nullptr)
      continue;
    EXPECT_EQ(context->GetBitsPerPixel(), c.bits);
    EXPECT_EQ(context->GetBytesPerRow(), c.bytesPerRow);
    EXPECT_EQ(context->GetWidth(), 5);
    EXPECT_EQ(context->GetHeight(), 3);
  }
  EXPECT_EQ(CGBitmapContext::Create(0, 3, 32), nullptr);
}
} // namespace
} // namespace Korva::Platform
