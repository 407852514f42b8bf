#pragma once

// What the widget benchmarks draw: a film strip of a turning knob written
// into a temporary folder of the run's own, and the images they draw into.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Korva::Benchmarks {

// A temporary folder of the run's own, removed with what it holds.
class CWorkFolder
{
public:
  CWorkFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "korva-knobs-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
      m_path = pattern;
  }
  ~CWorkFolder()
  {
    std::error_code ignored;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }
  CWorkFolder(const CWorkFolder&) = delete;
  CWorkFolder& operator=(const CWorkFolder&) = delete;

  std::string Join(const char* name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

// frames frames of a knob (side pixels square) with its pointer turning,
// transparent outside the knob, written as "knob.png"; answers the path.
inline std::string WriteKnobStrip(const CWorkFolder& folder, int side, int frames)
{
  const std::string path = folder.Join("knob.png");
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side * frames);
  cairo_t* c = cairo_create(strip);
  for (int frame = 0; frame < frames; ++frame)
  {
    const double cx = side / 2.0, cy = frame * side + side / 2.0;
    cairo_arc(c, cx, cy, 14, 0, 2 * M_PI);
    cairo_set_source_rgb(c, 0.25, 0.27, 0.3);
    cairo_fill(c);
    const double angle = (-135.0 + 270.0 * frame / (frames - 1)) * M_PI / 180.0;
    cairo_move_to(c, cx, cy);
    cairo_line_to(c, cx + 12 * std::sin(angle), cy - 12 * std::cos(angle));
    cairo_set_source_rgb(c, 0.95, 0.8, 0.3);
    cairo_set_line_width(c, 2.5);
    cairo_stroke(c);
  }
  cairo_destroy(c);
  cairo_surface_write_to_png(strip, path.c_str());
  cairo_surface_destroy(strip);
  return path;
}
// An ARGB image of width × height points at a device scale, with its
// drawing context.
struct CScaledImage
{
  CScaledImage(int width, int height, double scale)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(width * scale)),
                                           static_cast<int>(std::lround(height * scale)))),
        context(cairo_create(surface))
  {
    cairo_surface_set_device_scale(surface, scale, scale);
  }
  ~CScaledImage()
  {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
  }
  CScaledImage(const CScaledImage&) = delete;
  CScaledImage& operator=(const CScaledImage&) = delete;
  cairo_surface_t* surface;
  cairo_t* context;
};
} // namespace Korva::Benchmarks
