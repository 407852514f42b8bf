// PNG decoding through libpng into 32-bit premultiplied BGRA contexts.
#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <cairo.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace Korva::Graphics {
namespace {
// Everything the decoder owns lives here, outside the frame that libpng's
// error jump leaves, and is given back when the state goes, whichever way
// decoding ended; a decoded context is taken out of it first.
struct CPNGReadState
{
  CPNGReadState() = default;
  CPNGReadState(const CPNGReadState&) = delete;
  CPNGReadState& operator=(const CPNGReadState&) = delete;
  ~CPNGReadState()
  {
    if (png != nullptr)
      png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    delete[] rows;
    if (file != nullptr)
      std::fclose(file);
  }

  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  Platform::CGContextHandle context;
  png_bytep* rows = nullptr;
};

void SetUpTransformations(png_structp png, png_infop info, int colourType, int bitDepth, int interlace)
{
  if (colourType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
    png_set_tRNS_to_alpha(png);
  if (bitDepth == 16)
    png_set_strip_16(png);
  if (bitDepth < 8)
    png_set_packing(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (interlace != PNG_INTERLACE_NONE)
    png_set_interlace_handling(png);
}

// libpng's messages are not ours to print: errors end decoding through the
// jump, warnings change nothing.
[[noreturn]] void RaiseError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Opens libpng on state.file and reads the chunks before the image data;
// false when libpng refuses them. Sizes are left for the caller to judge
// against the budget, which says why it refuses them.
bool ReadInfo(CPNGReadState& state)
{
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &RaiseError, &IgnoreWarning);
  if (state.png == nullptr)
    return false;
  state.info = png_create_info_struct(state.png);
  if (state.info == nullptr)
    return false;
  if (setjmp(png_jmpbuf(state.png)) != 0)
    return false;
  png_set_user_limits(state.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_init_io(state.png, state.file);
  png_read_info(state.png, state.info);
  return true;
}

// Decodes into state.context as R, G, B, A bytes; false on any failure, with
// the outcome and the stated size in the report. No object with a
// destructor may live in this frame (libpng jumps out of it).
bool DecodeInto(CPNGReadState& state, CImageLoadReport& report)
{
  report.outcome = CImageLoadReport::kFailed;
  if (!ReadInfo(state))
    return false;
  if (setjmp(png_jmpbuf(state.png)) != 0)
    return false;
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  report.width = width;
  report.height = height;
  if (!IsWithinImageBudget(width, height))
  {
    if (width != 0 && height != 0)
      report.outcome = CImageLoadReport::kOverBudget;
    return false;
  }
  SetUpTransformations(state.png, state.info, colourType, bitDepth, interlace);
  png_read_update_info(state.png, state.info);
  if (png_get_rowbytes(state.png, state.info) != png_size_t(width) * 4)
    return false;
  state.context.reset(CreateTopDownBitmapContext(Core::C2DSize(int(width), int(height)), 32));
  unsigned char* pixels = state.context != nullptr ? state.context->GetData() : nullptr;
  if (pixels == nullptr)
    return false;
  const int stride = state.context->GetBytesPerRow();
  state.rows = new png_bytep[height];
  for (png_uint_32 row = 0; row < height; ++row)
    state.rows[row] = pixels + std::size_t(row) * stride;
  png_read_image(state.png, state.rows);
  report.outcome = CImageLoadReport::kLoaded;
  return true;
}

// The stated size, read as DecodeInto reads it (the getters raise no error).
bool ReadHeaderSize(CPNGReadState& state, png_uint_32& width, png_uint_32& height)
{
  if (!ReadInfo(state))
    return false;
  width = png_get_image_width(state.png, state.info);
  height = png_get_image_height(state.png, state.info);
  return true;
}

// (v a + 127) / 255 without a division: the same value for every byte pair.
inline unsigned Premultiply(unsigned v, unsigned a)
{
  const unsigned t = v * a + 128;
  return (t + (t >> 8)) >> 8;
}

// R, G, B, A bytes to premultiplied B, G, R, A; true when any alpha < 255.
// One row at a time without branches, so the compiler can vectorise it
// (an opaque pixel comes out unchanged but for the swap: v 255 / 255 is v).
bool PremultiplyRow(unsigned char* p, int width)
{
  unsigned minimumAlpha = 255;
  for (int x = 0; x < width; ++x, p += 4)
  {
    const unsigned a = p[3];
    const unsigned red = p[0], green = p[1], blue = p[2];
    p[0] = static_cast<unsigned char>(Premultiply(blue, a));
    p[1] = static_cast<unsigned char>(Premultiply(green, a));
    p[2] = static_cast<unsigned char>(Premultiply(red, a));
    minimumAlpha = a < minimumAlpha ? a : minimumAlpha;
  }
  return minimumAlpha < 255;
}

bool PremultiplyToBGRA(NativeContextRef context)
{
  unsigned char* pixels = context->GetData();
  const int stride = context->GetBytesPerRow();
  bool transparent = false;
  for (int y = 0; y < context->GetHeight(); ++y)
    transparent = PremultiplyRow(pixels + std::size_t(y) * stride, context->GetWidth()) || transparent;
  cairo_surface_mark_dirty(context->GetSurface());
  return transparent;
}
} // namespace

NativeContextRef LoadPNGFile(const char* path, bool* hasTransparency, CImageLoadReport* report)
{
  if (hasTransparency != nullptr)
    *hasTransparency = false;
  CImageLoadReport outcome;
  outcome.outcome = CImageLoadReport::kFailed;
  CPNGReadState state;
  state.file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  const bool decoded = state.file != nullptr && DecodeInto(state, outcome);
  if (report != nullptr)
    *report = outcome;
  if (!decoded)
    return nullptr;
  const bool transparent = PremultiplyToBGRA(state.context.get());
  if (hasTransparency != nullptr)
    *hasTransparency = transparent;
  return state.context.release();
}

bool ReadPNGHeaderSize(const char* path, std::uint32_t& width, std::uint32_t& height)
{
  CPNGReadState state;
  state.file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  png_uint_32 statedWidth = 0, statedHeight = 0;
  const bool read = state.file != nullptr && ReadHeaderSize(state, statedWidth, statedHeight);
  width = statedWidth;
  height = statedHeight;
  return read;
}
} // namespace Korva::Graphics
