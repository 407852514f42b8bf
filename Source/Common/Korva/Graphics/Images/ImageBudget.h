#pragma once

#include <cstdint>

namespace Korva::Graphics {
// The most a skin image may decode to: a PNG file, an SVG document rendered
// at some scale, or a scaled copy of either. Any skin may name any file, and
// a 300 kB PNG can ask for 16000 x 16000 pixels (1 GiB, seconds of work), so
// sizes are judged from the header before anything large is allocated.
//
// 32 Mi pixels (128 MiB at 32 bits) holds the tallest film strips skins use
// four times over (128 frames of 256 x 256 are 8 Mi pixels). A side may have
// 32767 pixels, the most a cairo image surface has, so tall strips fit.
constexpr std::int64_t kMaxDecodedPixels = std::int64_t(32) * 1024 * 1024;
constexpr int kMaxDecodedDimension = 32767;

// Whether an image of this size fits the budget; false for a side below 1 or
// one that is no number.
inline bool IsWithinImageBudget(double width, double height)
{
  return width >= 1 && height >= 1 && width <= kMaxDecodedDimension && height <= kMaxDecodedDimension &&
         width * height <= double(kMaxDecodedPixels);
}

// How a load ended, for the message its caller writes.
struct CImageLoadReport
{
  enum EOutcome : int
  {
    kLoaded = 0,
    // Unreadable, damaged, no image of the format, or an empty size.
    kFailed = 1,
    // Refused before decoding: the size below is outside the budget.
    kOverBudget = 2,
  };
  EOutcome outcome = kLoaded;
  // The pixel size the image asks for, when known.
  double width = 0;
  double height = 0;
};
} // namespace Korva::Graphics
