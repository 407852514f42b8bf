#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Korva::Graphics::Testing {
// Runs a shell command; true when it exits with 0.
inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The command's standard output as bytes.
inline std::vector<unsigned char> ReadCommandOutput(const std::string& command)
{
  std::vector<unsigned char> bytes;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr)
    return bytes;
  unsigned char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + read);
  pclose(pipe);
  return bytes;
}

// ImageMagick's decode of an image file to premultiplied B, G, R, A bytes,
// premultiplied as our decoders do: (v a + 127) / 255.
inline std::vector<unsigned char> ImageMagickPremultipliedBGRA(const std::string& path)
{
  std::vector<unsigned char> rgba = ReadCommandOutput("convert '" + path + "' -depth 8 rgba:-");
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
  {
    const unsigned a = rgba[i + 3];
    const unsigned r = (rgba[i] * a + 127) / 255, g = (rgba[i + 1] * a + 127) / 255, b = (rgba[i + 2] * a + 127) / 255;
    rgba[i] = static_cast<unsigned char>(b);
    rgba[i + 1] = static_cast<unsigned char>(g);
    rgba[i + 2] = static_cast<unsigned char>(r);
  }
  return rgba;
}
// A valid black PNG of any size, written by libpng as 1-bit grey so that
// even 16000 x 16000 pixels take a few hundred kB and a fraction of a second.
inline bool WriteBlackPNG(const std::string& path, unsigned width, unsigned height)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const std::vector<png_byte> row((width + 7) / 8, 0);
  bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
  {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < height; ++y)
      png_write_row(png, row.data());
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return std::fclose(file) == 0 && written;
}
} // namespace Korva::Graphics::Testing
