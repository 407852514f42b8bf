// Light-widget trees at work.
//
// Frames: a tree of 500 film-strip knobs (20 rows of 25 under an opaque
// background), a tenth of them turned each frame, drawn whole into an image
// surface at device scales 1, 1.5 and 2, with the knobs buffered or not;
// against the same frames drawn with plain cairo calls from the strip
// prepared at device resolution (the ideal: one clipped paint per knob).
// Aim: within 1.3 times the plain calls.
//
// Mouse moves: a tree ten levels deep with three siblings at every level,
// the pointer moving inside the deepest widget (the search from the root,
// the translation and the dispatch to its mouse target, as the host routes
// each native move); against a plain walk of the same rectangles calling one
// virtual function. Aim: under 5 µs an event.
#include "KnobStripFixture.h"
#include "RatioReporter.h"

#include "Common/Korva/GUI/OffscreenWidgets.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"
#include "Korva/Graphics/Images/CMultiFilmStripDrawer.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;
using Core::C2DPoint;
using Core::C2DSize;
using GUI::LightWidgets::CGraphicsLightWidget;

constexpr int kKnob = 32;
constexpr int kFrames = 64;
constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kPitch = 34;
constexpr int kWidth = kColumns * kPitch + 8;
constexpr int kHeight = kRows * kPitch + 8;

using Benchmarks::CWorkFolder;

std::string WriteStrip(const CWorkFolder& folder) { return Benchmarks::WriteKnobStrip(folder, kKnob, kFrames); }

C2DPoint KnobAt(int index)
{
  return C2DPoint(4 + (index % kColumns) * kPitch, 4 + (index / kColumns) * kPitch);
}

// The frame each knob shows in a given frame of the run: a tenth turn each time.
struct CTurns
{
  std::vector<int> frames = std::vector<int>(kColumns * kRows, 0);
  int step = 0;
  // The knobs changed this time.
  template <class Changed>
  void Next(const Changed& changed)
  {
    ++step;
    for (int index = step % 10; index < static_cast<int>(frames.size()); index += 10)
    {
      frames[index] = (frames[index] + 7) % kFrames;
      changed(index, frames[index]);
    }
  }
};

// The frame's image at a device scale.
struct CImage : Benchmarks::CScaledImage
{
  explicit CImage(double scale) : CScaledImage(kWidth, kHeight, scale) {}
};

// One frame of each kind, apart from the setting up, so that instruction
// counts of a frame can be read from a profile (callgrind's toggle-collect).
[[gnu::noinline]] void TreeFrame(CTurns& turns, const std::vector<Graphics::CMultiFilmStripDrawer*>& knobs,
                                 CGraphicsLightWidget& root, Graphics::IDrawSurface& surface)
{
  turns.Next([&](int index, int frame) { knobs[static_cast<size_t>(index)]->SetFrame(frame); });
  root.GetTreeGraphics()->Draw(surface);
}

[[gnu::noinline]] void DrawersFrame(CTurns& turns,
                                    const std::vector<std::unique_ptr<Graphics::CMultiFilmStripDrawer>>& knobs,
                                    cairo_t* context, Graphics::IDrawSurface& surface)
{
  turns.Next([&](int index, int frame) { knobs[static_cast<size_t>(index)]->SetFrame(frame); });
  cairo_set_source_rgb(context, 48 / 255.0, 50 / 255.0, 56 / 255.0);
  cairo_paint(context);
  for (size_t index = 0; index < knobs.size(); ++index)
  {
    const C2DPoint at = KnobAt(static_cast<int>(index));
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(at.x, at.y, kKnob, kKnob);
    surface.ClipWithPath();
    surface.GetTransform().Translate(at.x, at.y);
    knobs[index]->Draw(surface);
    surface.RestoreState();
  }
}

[[gnu::noinline]] void PlainFrame(CTurns& turns, cairo_t* c, cairo_surface_t* strip, double scale)
{
  turns.Next([](int, int) {});
  cairo_set_source_rgb(c, 48 / 255.0, 50 / 255.0, 56 / 255.0);
  cairo_paint(c);
  for (size_t index = 0; index < turns.frames.size(); ++index)
  {
    const C2DPoint at = KnobAt(static_cast<int>(index));
    cairo_save(c);
    cairo_rectangle(c, at.x, at.y, kKnob, kKnob);
    cairo_clip(c);
    cairo_translate(c, at.x, at.y - turns.frames[index] * kKnob);
    cairo_scale(c, 1 / scale, 1 / scale);
    cairo_set_source_surface(c, strip, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
    cairo_paint(c);
    cairo_restore(c);
  }
}

void KnobsKorva(benchmark::State& state)
{
  const double scale = state.range(0) / 10.0;
  const bool buffered = state.range(1) != 0;
  const CWorkFolder folder;
  const std::string strip = WriteStrip(folder);
  Graphics::CGraphicResourcesManager manager;
  auto* background = new Graphics::CColorDrawer(Core::CColor(48, 50, 56), true);
  background->SetSize(C2DSize(kWidth, kHeight));
  CGraphicsLightWidget root(background, true);
  std::vector<Graphics::CMultiFilmStripDrawer*> knobs;
  for (int row = 0; row < kRows; ++row)
  {
    auto* rowGraphics = new Graphics::C2DEmptyGraphics(/*transparent=*/true, /*hitArea=*/false);
    rowGraphics->SetSize(C2DSize(kWidth, kPitch));
    auto* rowWidget = new CGraphicsLightWidget(rowGraphics, true);
    rowWidget->SetPosition(C2DPoint(0, row * kPitch));
    root.InsertChild(rowWidget, true, nullptr);
    for (int column = 0; column < kColumns; ++column)
    {
      auto* drawer = new Graphics::CMultiFilmStripDrawer();
      drawer->GetCatalog().SetCount(1);
      drawer->GetCatalog().SetImage(0, manager.CreateImageResource(strip.c_str(), 1.0), nullptr);
      drawer->SetFramesCount(kFrames);
      drawer->SizeToFrames();
      auto* knob = new CGraphicsLightWidget(drawer, true);
      const C2DPoint at = KnobAt(row * kColumns + column);
      knob->SetPosition(C2DPoint(at.x, at.y - row * kPitch));
      knob->SetBuffered(buffered);
      rowWidget->InsertChild(knob, true, nullptr);
      knobs.push_back(drawer);
    }
  }
  CImage image(scale);
  Graphics::CairoDrawSurface surface(image.context);
  // The first frame makes the strip's device copy and the knobs' caches.
  root.GetTreeGraphics()->Draw(surface);
  CTurns turns;
  for (auto _ : state)
    TreeFrame(turns, knobs, root, surface);
  cairo_surface_flush(image.surface);
  state.SetItemsProcessed(state.iterations());
}

// The film-strip drawers alone, each drawn with a saved state, a clip and a
// translation as a tree places it, without the tree: what the graphics layer
// costs over the plain calls, of which the tree's own cost is the rest.
void KnobDrawersKorva(benchmark::State& state)
{
  const double scale = state.range(0) / 10.0;
  const CWorkFolder folder;
  const std::string strip = WriteStrip(folder);
  Graphics::CGraphicResourcesManager manager;
  std::vector<std::unique_ptr<Graphics::CMultiFilmStripDrawer>> knobs;
  for (int index = 0; index < kColumns * kRows; ++index)
  {
    auto drawer = std::make_unique<Graphics::CMultiFilmStripDrawer>();
    drawer->GetCatalog().SetCount(1);
    drawer->GetCatalog().SetImage(0, manager.CreateImageResource(strip.c_str(), 1.0), nullptr);
    drawer->SetFramesCount(kFrames);
    drawer->SizeToFrames();
    knobs.push_back(std::move(drawer));
  }
  CImage image(scale);
  Graphics::CairoDrawSurface surface(image.context);
  for (auto& knob : knobs) // the first frame makes the strip's device copy
    knob->Draw(surface);
  CTurns turns;
  for (auto _ : state)
    DrawersFrame(turns, knobs, image.context, surface);
  cairo_surface_flush(image.surface);
  state.SetItemsProcessed(state.iterations());
}

// The strip at device resolution, as the image resources keep it.
cairo_surface_t* DeviceStrip(const std::string& path, double scale)
{
  cairo_surface_t* strip = cairo_image_surface_create_from_png(path.c_str());
  const int width = static_cast<int>(std::lround(kKnob * scale));
  const int height = static_cast<int>(std::lround(kKnob * kFrames * scale));
  cairo_surface_t* device = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* c = cairo_create(device);
  cairo_scale(c, scale, scale);
  cairo_set_source_surface(c, strip, 0, 0);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_destroy(strip);
  return device;
}

void KnobsStd(benchmark::State& state)
{
  const double scale = state.range(0) / 10.0;
  const CWorkFolder folder;
  cairo_surface_t* strip = DeviceStrip(WriteStrip(folder), scale);
  CImage image(scale);
  cairo_t* c = image.context;
  CTurns turns;
  for (auto _ : state)
    PlainFrame(turns, c, strip, scale);
  cairo_surface_flush(image.surface);
  cairo_surface_destroy(strip);
  state.SetItemsProcessed(state.iterations());
}

// ---- mouse moves ---------------------------------------------------------------

constexpr int kLevels = 10;
constexpr int kSiblings = 3;

// A light widget that counts the moves its mouse target receives.
class CCountingLight : public CGraphicsLightWidget
{
public:
  explicit CCountingLight(const C2DSize& size)
      : CGraphicsLightWidget(new Graphics::CColorDrawer(Core::CColor(0, 0, 0), true), true)
  {
    SetSize(size);
  }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_target; }
  long Moves() const { return m_target.moves; }

private:
  struct CTarget : GUI::CMouseTarget
  {
    void OnMouseMove(const GUI::IMouseEvent& event) override { moves += event.GetPosition().x & 1 ? 1 : 2; }
    long moves = 0;
  } m_target;
};

// Level k: a widget at (6, 6) inside the one above, 12 units smaller, with
// three siblings beside it that the pointer never reaches.
CCountingLight* BuildLevels(GUI::ILightWidget& root)
{
  GUI::ILightWidget* parent = &root;
  CCountingLight* deepest = nullptr;
  int size = 400;
  for (int level = 0; level < kLevels; ++level)
  {
    size -= 12;
    auto* inner = new CCountingLight(C2DSize(size, size));
    inner->SetPosition(C2DPoint(6, 6));
    parent->InsertChild(inner, true, nullptr);
    for (int sibling = 0; sibling < kSiblings; ++sibling)
    {
      auto* other = new CCountingLight(C2DSize(4, 4));
      other->SetPosition(C2DPoint(size + 7, 6 + sibling * 5));
      parent->InsertChild(other, true, nullptr);
    }
    parent = inner;
    deepest = inner;
  }
  return deepest;
}

void MouseMovesKorva(benchmark::State& state)
{
  auto* root = new CCountingLight(C2DSize(420, 420));
  CCountingLight* deepest = BuildLevels(*root);
  auto* window = Platform::NativeGUI::GetNativeGUI().CreateWindow({0, 0, 500, 500}, 0);
  {
    GUI::Testing::CTestLightHost host(root);
    host.Create(&window->GetContentView());
    window->Show(true);
    Platform::NativeGUI::SMouseEvent event = GUI::Testing::MouseAt(Platform::NativeGUI::EMouseEventKind::kMove, 150, 150);
    host.View()->DispatchMouse(event); // the first move enters
    int step = 0;
    for (auto _ : state)
    {
      event.position.x = 150 + (++step & 7);
      host.View()->DispatchMouse(event);
    }
    benchmark::DoNotOptimize(deepest->Moves());
  }
  window->Close();
  state.SetItemsProcessed(state.iterations());
}

// The same rectangles as plain data, walked top-most first as the search
// walks them, and a virtual call with the translated point.
struct SNode
{
  int x, y, width, height;
  std::vector<SNode> children;
};

struct IReceiver
{
  virtual void OnMove(int x, int y) = 0;
  virtual ~IReceiver() = default;
};

struct CReceiver : IReceiver
{
  void OnMove(int x, int) override { moves += x & 1 ? 1 : 2; }
  long moves = 0;
};

const SNode* Deepest(const SNode& node, int& x, int& y)
{
  for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
    if (x > child->x && x < child->x + child->width && y > child->y && y < child->y + child->height)
    {
      x -= child->x;
      y -= child->y;
      return Deepest(*child, x, y);
    }
  return &node;
}

void MouseMovesStd(benchmark::State& state)
{
  SNode root{0, 0, 420, 420, {}};
  SNode* parent = &root;
  int size = 400;
  for (int level = 0; level < kLevels; ++level)
  {
    size -= 12;
    parent->children.push_back({6, 6, size, size, {}});
    for (int sibling = 0; sibling < kSiblings; ++sibling)
      parent->children.push_back({size + 7, 6 + sibling * 5, 4, 4, {}});
    parent = &parent->children[parent->children.size() - 1 - kSiblings];
  }
  CReceiver receiver;
  IReceiver* target = &receiver;
  int step = 0;
  for (auto _ : state)
  {
    int x = 150 + (++step & 7), y = 150;
    benchmark::DoNotOptimize(Deepest(root, x, y));
    target->OnMove(x, y);
  }
  benchmark::DoNotOptimize(receiver.moves);
  state.SetItemsProcessed(state.iterations());
}

void ScalesAndBuffering(benchmark::internal::Benchmark* benchmark)
{
  for (int scale : {10, 15, 20})
    for (int buffered : {0, 1})
      benchmark->Args({scale, buffered});
}

void Scales(benchmark::internal::Benchmark* benchmark)
{
  for (int scale : {10, 15, 20})
    for (int buffered : {0, 1})
      benchmark->Args({scale, buffered}); // the same frames for both rows of ours
}

BENCHMARK(KnobsKorva)->Name("Knobs500/Korva")->Apply(ScalesAndBuffering)->Unit(benchmark::kMillisecond);
BENCHMARK(KnobsStd)->Name("Knobs500/Std")->Apply(Scales)->Unit(benchmark::kMillisecond);
BENCHMARK(KnobDrawersKorva)->Name("KnobDrawers500/Korva")->Args({10, 0})->Args({15, 0})->Args({20, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(KnobsStd)->Name("KnobDrawers500/Std")->Args({10, 0})->Args({15, 0})->Args({20, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(MouseMovesKorva)->Name("MouseMove10Levels/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(MouseMovesStd)->Name("MouseMove10Levels/Std")->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: a light-widget tree against plain cairo calls drawing the same frames (aim: 1.3 or less), "
      "and the host's routing of a mouse move against a plain walk of the same rectangles (aim: under 5 us an "
      "event, shown in the table above).");
}
