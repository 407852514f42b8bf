#pragma once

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
} // namespace Korva::Graphics::Testing
