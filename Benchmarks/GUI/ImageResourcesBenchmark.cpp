// SVG rendering against librsvg drawing the same documents into the same
// cairo surface (ours parsed once, as the resources manager keeps documents;
// and parsing included), and 200 skin images loaded and shared through the
// resources manager (three holders each, as several widgets share a file)
// against decoding each file once with libpng's own reader.
#include "RatioReporter.h"

#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"
#include "Korva/Graphics/SVG/CNanoSVGImage.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva::Graphics;

// Times two SVG workloads and one image-loading workload, each in a Korva and a Std variant that
// share the same input. The SVG variants draw every text in this array into a CTarget that is
// cleared before each drawing, with parsing either before the timed loop or inside it. The image
// variants read the PNG files that ImageFiles writes on its first call and then keeps listing.
// Item counts are documents or files handled, so both variants of a pair are measured in the same
// unit.
const char* const kDocuments[] = {
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="96" viewBox="0 0 64 48">
  <rect x="2" y="2" width="20" height="14" fill="#3060c0"/>
  <rect x="26" y="2" width="20" height="14" rx="4" fill="rgb(200,40,40)"/>
  <circle cx="56" cy="9" r="6" fill="green"/>
  <ellipse cx="12" cy="30" rx="10" ry="6" fill="#f0a000" fill-opacity="0.6"/>
  <polygon points="28,22 46,22 37,40" fill="purple"/>
  <path d="M50 22 h10 v10 h-10 z M52 24 v6 h6 v-6 z" fill="black" fill-rule="evenodd"/>
  <path d="M2 44 C10 36 20 36 28 44 S46 52 54 44 Q58 40 62 44 T62 46" fill="none" stroke="#00a0a0" stroke-width="1.5"/>
</svg>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="128" height="80" viewBox="0 0 64 40">
  <defs>
    <linearGradient id="lin"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff" stop-opacity="0.5"/></linearGradient>
    <linearGradient id="turned" xlink:href="#lin" gradientTransform="rotate(90 0.5 0.5)"/>
    <radialGradient id="rad" fx="0.3" fy="0.3"><stop offset="0" stop-color="white"/><stop offset="1" stop-color="#202080"/></radialGradient>
  </defs>
  <rect x="2" y="2" width="28" height="16" fill="url(#lin)"/>
  <rect x="2" y="22" width="28" height="16" fill="url(#turned)"/>
  <circle cx="47" cy="30" r="9" fill="url(#rad)"/>
  <g transform="translate(34 2) rotate(10)"><rect width="20" height="12" fill="#804000" stroke="black"/></g>
</svg>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 48 48">
  <circle cx="24" cy="24" r="16" fill="none" stroke="#a02060" stroke-width="4"/>
  <path d="M8 24 A16 16 0 0 1 40 24 L40 30 a8 12 30 1 0 -16 0 Z" fill="#204080" fill-opacity="0.5"/>
  <ellipse cx="24" cy="24" rx="6" ry="10" fill="#e0e0e0" stroke="black"/>
</svg>)svg",
};

struct CTarget
{
  CTarget() : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 96)), context(cairo_create(image)) {}
  ~CTarget()
  {
    // The context holds its own reference to the surface, so both releases are needed before the
    // pixels are freed.
    cairo_destroy(context);
    cairo_surface_destroy(image);
  }
  void Clear()
  {
    // Saving and restoring keeps the CLEAR operator local to this call; if it stayed set, the next
    // document would erase pixels instead of painting them.
    cairo_save(context);
    cairo_set_operator(context, CAIRO_OPERATOR_CLEAR);
    cairo_paint(context);
    cairo_restore(context);
  }
  // Must stay declared before context: members are initialised in declaration order, and the
  // context is created from this surface.
  cairo_surface_t* image;
  cairo_t* context;
};

void RenderSVGKorva(benchmark::State& state)
{
  CTarget target;
  // Declared after target so that it is destroyed first, while the context it was given still
  // exists.
  CairoDrawSurface surface(target.context);
  std::vector<std::unique_ptr<CNanoSVGImage>> images;
  for (const char* text : kDocuments)
    images.emplace_back(CNanoSVGImage::CreateFromText(text, 0));
  for (auto _ : state)
    for (const auto& image : images)
    {
      target.Clear();
      // The saved state brackets the scale below, so each document starts from the unscaled
      // transform and the factors don't build up from one drawing to the next.
      surface.SaveState();
      surface.GetTransform().Scale(128 / image->GetWidth(), 96 / image->GetHeight());
      image->Draw(surface);
      surface.RestoreState();
    }
  cairo_surface_flush(target.image);
  // One iteration draws all three documents, so 1000 iterations count as 3000 items.
  state.SetItemsProcessed(state.iterations() * std::size(kDocuments));
}

void RenderSVGStd(benchmark::State& state)
{
  CTarget target;
  std::vector<RsvgHandle*> handles;
  for (const char* text : kDocuments)
    handles.push_back(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text), std::strlen(text), nullptr));
  // Matches the size of CTarget; librsvg fits each document to this rectangle, where the Korva
  // variant sets a scale itself.
  const RsvgRectangle viewport{0, 0, 128, 96};
  for (auto _ : state)
    for (RsvgHandle* handle : handles)
    {
      target.Clear();
      rsvg_handle_render_document(handle, target.context, &viewport, nullptr);
    }
  cairo_surface_flush(target.image);
  // The handles are reference-counted GObjects held by raw pointer, so the vector won't release
  // them.
  for (RsvgHandle* handle : handles)
    g_object_unref(handle);
  state.SetItemsProcessed(state.iterations() * std::size(kDocuments));
}

void ParseAndRenderSVGKorva(benchmark::State& state)
{
  CTarget target;
  CairoDrawSurface surface(target.context);
  for (auto _ : state)
    for (const char* text : kDocuments)
    {
      // The image dies at the end of each pass, so freeing it is timed too, as the unref is in the
      // Std variant.
      std::unique_ptr<CNanoSVGImage> image(CNanoSVGImage::CreateFromText(text, 0));
      target.Clear();
      surface.SaveState();
      surface.GetTransform().Scale(128 / image->GetWidth(), 96 / image->GetHeight());
      image->Draw(surface);
      surface.RestoreState();
    }
  state.SetItemsProcessed(state.iterations() * std::size(kDocuments));
}

void ParseAndRenderSVGStd(benchmark::State& state)
{
  CTarget target;
  const RsvgRectangle viewport{0, 0, 128, 96};
  for (auto _ : state)
    for (const char* text : kDocuments)
    {
      RsvgHandle* handle =
          rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text), std::strlen(text), nullptr);
      target.Clear();
      rsvg_handle_render_document(handle, target.context, &viewport, nullptr);
      g_object_unref(handle);
    }
  state.SetItemsProcessed(state.iterations() * std::size(kDocuments));
}

constexpr int kImages = 200;
// Gives 200 * 3 = 600 GetImage calls per iteration, 200 of them first requests for a file.
constexpr int kHoldersPerImage = 3;

// 200 knob-sized images with alpha, written once per run.
const std::vector<std::string>& ImageFiles()
{
  // The lambda runs once, on whichever load benchmark calls first. Both call before their timed
  // loop, so writing the files is not measured.
  static const std::vector<std::string> files = [] {
    std::vector<std::string> paths;
    // The process id keeps runs that overlap in time out of each other's folder.
    const std::string folder = "/tmp/korva-image-bench-" + std::to_string(getpid());
    std::string command = "mkdir -p " + folder;
    if (std::system(command.c_str()) != 0)
      return paths;
    for (int i = 0; i < kImages; ++i)
    {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
      cairo_t* c = cairo_create(surface);
      // Image 10 gets red 3/7 and green 10/13. As 7 and 13 share no factor, a colour returns only
      // after 91 images, so 0, 91 and 182 look alike but have separate paths.
      cairo_set_source_rgba(c, (i % 7) / 7.0, (i % 13) / 13.0, 0.5, 0.9);
      // The end angle slightly exceeds a full turn, which closes the disc; radius 20 in a 48-pixel
      // square leaves a transparent border.
      cairo_arc(c, 24, 24, 20, 0, 6.3);
      cairo_fill(c);
      cairo_destroy(c);
      paths.push_back(folder + "/image" + std::to_string(i) + ".png");
      cairo_surface_write_to_png(surface, paths.back().c_str());
      cairo_surface_destroy(surface);
    }
    return paths;
  }();
  return files;
}

void LoadImagesKorva(benchmark::State& state)
{
  const std::vector<std::string>& files = ImageFiles();
  for (auto _ : state)
  {
    // Made anew in each iteration so that no iteration draws on an earlier manager. The holders
    // are declared later and thus released before it, and both teardowns are timed.
    CGraphicResourcesManager manager;
    std::vector<std::unique_ptr<ISharedBitmap>> holders;
    holders.reserve(files.size() * kHoldersPerImage);
    // All files are requested once before any is repeated, and the earlier holders are still alive
    // when the second and third passes ask again.
    for (int holder = 0; holder < kHoldersPerImage; ++holder)
      for (const std::string& file : files)
        holders.emplace_back(manager.GetImage(file.c_str(), nullptr, 1.0));
    benchmark::DoNotOptimize(holders.back()->GetPixels());
  }
  // Counts files, not holders, to match the Std variant, which decodes each file once.
  state.SetItemsProcessed(state.iterations() * files.size());
}

void LoadImagesStd(benchmark::State& state)
{
  const std::vector<std::string>& files = ImageFiles();
  for (auto _ : state)
  {
    std::vector<std::vector<unsigned char>> pixels;
    pixels.reserve(files.size());
    for (const std::string& file : files)
    {
      png_image image;
      // libpng's simplified reader needs a zeroed structure with its version set before reading
      // begins.
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_file(&image, file.c_str()))
        continue;
      // Set after the header is read, which fills in the file's own format, and before
      // PNG_IMAGE_SIZE, which depends on it: 48 * 48 * 4 = 9216 bytes.
      image.format = PNG_FORMAT_BGRA;
      pixels.emplace_back(PNG_IMAGE_SIZE(image));
      // A stride of 0 means tightly packed rows; no background colour is needed because the output
      // keeps its alpha.
      png_image_finish_read(&image, nullptr, pixels.back().data(), 0, nullptr);
    }
    benchmark::DoNotOptimize(pixels.back().data());
  }
  state.SetItemsProcessed(state.iterations() * files.size());
}
} // namespace

BENCHMARK(RenderSVGKorva)->Name("RenderSVG3/Korva");
BENCHMARK(RenderSVGStd)->Name("RenderSVG3/Std");
BENCHMARK(ParseAndRenderSVGKorva)->Name("ParseAndRenderSVG3/Korva");
BENCHMARK(ParseAndRenderSVGStd)->Name("ParseAndRenderSVG3/Std");
BENCHMARK(LoadImagesKorva)->Name("Load200ImagesShared/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadImagesStd)->Name("Load200ImagesShared/Std")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  // The BENCHMARK lines above register during static initialisation, so the list is complete
  // before main starts.
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}
