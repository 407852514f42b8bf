// Drawing a light-widget tree: a scene of about fifty widgets (images, texts
// and shapes; opacity groups, a cached subtree, a blend mode, hidden and
// clipped widgets) drawn through the root's tree graphics at device scales
// 1, 1.5 and 2, against the same scene drawn by plain draw-surface calls:
// every visible widget's graphics in z-order, clipped to its rectangle, and
// the groups drawn into a bitmap at device resolution and painted back. The
// reference removes nothing from the clip and caches nothing, so the tree's
// exclusion pass and its cached bitmaps must leave every pixel as it is.
// The pictures are saved under the build folder, with a difference image
// beside them when they differ.
#include "Korva/GUI/LightWidget/CLightWidgetParts.h"
#include "Korva/GUI/LightWidgets/CBitmapLightWidget.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "Korva/Graphics/Images/CMultiFilmStripDrawer.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Surfaces/DrawTypes.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Common/Korva/Graphics/ImageComparison.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <string>
#include <vector>

namespace Korva::GUI {
namespace {
using Core::C2DPoint;
using Core::C2DSize;
using Core::CColor;
using Graphics::IDrawSurface;
using Testing::CTestLight;
namespace NG = Platform::NativeGUI;
using Graphics::Testing::CImageTolerance;
using Graphics::Testing::ImageOf;
using Graphics::Testing::ImagesMatch;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// An image file with a gradient and transparent corners, written with cairo.
std::string WriteBadge(const Korva::Testing::CTestFolder& folder)
{
  const std::string path = folder.Join("badge.png");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 24);
  cairo_t* context = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 24, 24);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.9, 0.3, 0.1);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1, 0.3, 0.9);
  cairo_arc(context, 12, 12, 11, 0, 2 * M_PI);
  cairo_set_source(context, gradient);
  cairo_fill(context);
  cairo_pattern_destroy(gradient);
  cairo_destroy(context);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return path;
}

ILightWidget* AddBlock(ILightWidget& parent, C2DPoint at, C2DSize size, CColor colour)
{
  auto* block = new CTestLight(at, size, colour);
  parent.InsertChild(block, true, nullptr);
  return block;
}

// The scene: a background with four panels and a row of images.
class CScene
{
public:
  explicit CScene(const std::string& badge) : m_badge(badge)
  {
    root = new CTestLight(C2DPoint(0, 0), C2DSize(kWidth, kHeight), CColor(236, 236, 232));
    for (int i = 0; i < 4; ++i)
      AddPanel(i);
    for (int i = 0; i < 12; ++i)
      AddBadge(*root, C2DPoint(8 + i * 26, 206));
    // A shape added onto what lies under it, and a widget hanging off the edge.
    auto* glow = new CTestLight(C2DPoint(150, 170), C2DSize(40, 30), CColor(60, 20, 90), /*disc=*/true);
    glow->SetBlendMode(Graphics::kDrawOpAdd);
    root->InsertChild(glow, true, nullptr);
    AddBlock(*root, C2DPoint(296, 150), C2DSize(50, 40), CColor(200, 90, 40));
  }
  ~CScene() { delete root; }

  CTestLight* root;
  ILightWidget* buffered = nullptr;
  CTestLight* bufferedLeaf = nullptr;
  int count = 1;

private:
  void AddBadge(ILightWidget& parent, C2DPoint at)
  {
    auto* widget = new LightWidgets::CBitmapLightWidget();
    widget->GetImageGraphics().SetImage(m_manager.CreateImageResource(m_badge.c_str(), 1.0), nullptr);
    widget->GetImageGraphics().SetSizeFromFirstImage();
    widget->SetPosition(at);
    parent.InsertChild(widget, true, nullptr);
    ++count;
  }

  void AddText(ILightWidget& parent, C2DPoint at, const std::string& text, double opacity)
  {
    auto* label = new LightWidgets::CTextLightWidget(/*transparent=*/true, /*autoSize=*/true);
    label->GetText().SetValue(text.c_str());
    label->GetTextDrawer().SetTextColor(CColor(20, 20, 30));
    label->SetPosition(at);
    label->SetOpacity(static_cast<float>(opacity));
    parent.InsertChild(label, true, nullptr);
    ++count;
  }

  // Panel 1 is drawn at half opacity, panel 2 is cached, panel 3 is a disc
  // (transparent, so its children are walked by the exclusion pass).
  void AddPanel(int index)
  {
    const CColor colours[] = {CColor(90, 130, 170), CColor(170, 110, 60), CColor(80, 150, 90), CColor(150, 80, 140)};
    auto* panel = new CTestLight(C2DPoint(8 + index * 78, 8), C2DSize(72, 190), colours[index], index == 3);
    root->InsertChild(panel, true, nullptr);
    ++count;
    if (index == 1)
      panel->SetOpacity(0.5f);
    if (index == 2)
    {
      panel->SetBuffered(true);
      buffered = panel;
    }
    (void)AddBlock(*panel, C2DPoint(4, 4), C2DSize(30, 20), CColor(250, 250, 250));
    (void)AddBlock(*panel, C2DPoint(38, 4), C2DSize(30, 20), CColor(30, 30, 30));
    count += 2;
    AddBadge(*panel, C2DPoint(4, 30));
    auto* faded = new CTestLight(C2DPoint(34, 30), C2DSize(24, 24), CColor(250, 200, 0), true, /*acceptsOpacity=*/true);
    faded->SetOpacity(0.7f);
    panel->InsertChild(faded, true, nullptr);
    ++count;
    AddText(*panel, C2DPoint(4, 60), "Panel " + std::to_string(index + 1), index == 0 ? 0.6 : 1.0);
    // A nested group, partly outside its panel, with a hidden member.
    ILightWidget* group = AddBlock(*panel, C2DPoint(30, 90), C2DSize(60, 60), CColor(210, 210, 160));
    ILightWidget* inner = AddBlock(*group, C2DPoint(5, 5), C2DSize(20, 20), CColor(120, 20, 20));
    ILightWidget* hidden = AddBlock(*group, C2DPoint(30, 5), C2DSize(20, 20), CColor(0, 255, 0));
    hidden->Show(false);
    auto* leaf = new CTestLight(C2DPoint(3, 3), C2DSize(14, 14), CColor(240, 240, 0));
    inner->InsertChild(leaf, true, nullptr);
    if (index == 2)
      bufferedLeaf = leaf;
    count += 4;
    AddText(*panel, C2DPoint(4, 160), "x" + std::to_string(index), 1.0);
  }

  std::string m_badge;
  Graphics::CGraphicResourcesManager m_manager;
};

// ---- the reference ---------------------------------------------------------

void Clip(IDrawSurface& surface, double x, double y, double width, double height)
{
  surface.GetPath().Clear();
  surface.GetPath().Rectangle(x, y, width, height);
  surface.ClipWithPath();
}

bool HasChildren(ILightWidget& widget)
{
  const std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> children(widget.GetChildren());
  children->Start();
  return !children->IsDone();
}

void ReferenceWidget(IDrawSurface& surface, ILightWidget& widget);

void ReferenceContents(IDrawSurface& surface, ILightWidget& widget)
{
  surface.SaveState();
  widget.GetGraphics()->Draw(surface);
  surface.RestoreState();
  const std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> children(widget.GetChildren());
  for (children->Start(); !children->IsDone(); children->Next())
  {
    ILightWidget* child = children->GetCurrent();
    if (!child->IsVisible())
      continue;
    surface.SaveState();
    const C2DPoint at = child->GetPosition();
    Clip(surface, at.x, at.y, child->GetSize().width, child->GetSize().height);
    surface.GetTransform().Translate(at.x, at.y);
    ReferenceWidget(surface, *child);
    surface.RestoreState();
  }
}

// A group: the contents at device resolution in a bitmap, painted back.
void ReferenceGroup(IDrawSurface& surface, ILightWidget& widget, double opacity)
{
  const C2DSize size = widget.GetSize();
  const Graphics::CDoublePair scale = surface.GetDeviceScale();
  const C2DSize pixels(static_cast<int>(std::lround(size.width * scale.x)),
                       static_cast<int>(std::lround(size.height * scale.y)));
  Graphics::CDIBBitmap bitmap(pixels, 32);
  {
    const std::unique_ptr<IDrawSurface> inside(bitmap.CreateDrawSurface());
    inside->GetTransform().Scale(double(pixels.width) / size.width, double(pixels.height) / size.height);
    ReferenceContents(*inside, widget);
  }
  surface.GetTransform().Scale(double(size.width) / pixels.width, double(size.height) / pixels.height);
  surface.GetSource().SetBitmap(bitmap, 0, 0, Graphics::kExtendNone, Graphics::kFilterBilinear);
  Clip(surface, 0, 0, pixels.width, pixels.height);
  if (opacity == 1.0)
    surface.Paint();
  else
    surface.PaintWithAlpha(opacity);
}

void ReferenceWidget(IDrawSurface& surface, ILightWidget& widget)
{
  surface.SaveState();
  Clip(surface, 0, 0, widget.GetSize().width, widget.GetSize().height);
  const double opacity = widget.GetOpacity();
  const bool leaf = !HasChildren(widget);
  const bool applied = leaf && !widget.IsBuffered() && widget.GetGraphics()->SetOpacity(opacity);
  surface.GetSettings().SetBlendMode(widget.GetBlendMode());
  if (!widget.IsBuffered() && (opacity >= 1.0 || applied) && (widget.GetBlendMode() == 2 || leaf))
    ReferenceContents(surface, widget);
  else
    ReferenceGroup(surface, widget, opacity);
  surface.RestoreState();
}

// ---- pictures ----------------------------------------------------------------

struct CImage
{
  explicit CImage(double scale)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth * scale),
                                           static_cast<int>(kHeight * scale)))
  {
    cairo_surface_set_device_scale(surface, scale, scale);
  }
  ~CImage() { cairo_surface_destroy(surface); }
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  template <class Draw>
  void DrawWith(const Draw& draw)
  {
    cairo_t* context = cairo_create(surface);
    {
      Graphics::CairoDrawSurface drawSurface(context);
      draw(drawSurface);
    }
    cairo_destroy(context);
    cairo_surface_flush(surface);
  }
  void Save(const std::string& name) const
  {
    cairo_surface_write_to_png(surface, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str());
  }
  const uint32_t* Row(int y) const
  {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                             y * cairo_image_surface_get_stride(surface));
  }
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }

  cairo_surface_t* surface;
};

// A difference expected on purpose, so no pictures of it are left.
bool SamePixels(const CImage& a, const CImage& b)
{
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y)))
      return false;
  return true;
}

class SceneAtScale : public ::testing::TestWithParam<double>
{
};

TEST_P(SceneAtScale, TheTreeDrawsWhatPlainDrawingCallsDraw)
{
  const double scale = GetParam();
  const std::string name = "LightWidgetScene-x" + std::to_string(static_cast<int>(scale * 10));
  const Korva::Testing::CTestFolder folder;
  CScene scene(WriteBadge(folder));
  ASSERT_GE(scene.count, 45);
  const auto tree = [&](IDrawSurface& surface) { scene.root->GetTreeGraphics()->Draw(surface); };
  const auto reference = [&](IDrawSurface& surface) { ReferenceWidget(surface, *scene.root); };

  CImage first(scale), second(scale), expected(scale);
  first.DrawWith(tree);
  second.DrawWith(tree); // the cached panel now comes from its bitmap
  expected.DrawWith(reference);
  first.Save(name + ".png");
  EXPECT_TRUE(ImagesMatch(ImageOf(first.surface), ImageOf(expected.surface)));
  EXPECT_TRUE(ImagesMatch(ImageOf(second.surface), ImageOf(expected.surface), CImageTolerance::Exact(), "cached"));
  auto& cache = dynamic_cast<CLightWidget::CRecursiveGraphics&>(*scene.buffered->GetTreeGraphics());
  EXPECT_EQ(cache.GetRenderCount(), 1) << "a cached subtree renders once until something in it changes";

  // A change deep inside the cached panel reaches its cache through the tree.
  scene.bufferedLeaf->Graphics().SetColour(CColor(0, 90, 255));
  CImage changed(scale), changedExpected(scale);
  changed.DrawWith(tree);
  changedExpected.DrawWith(reference);
  EXPECT_EQ(cache.GetRenderCount(), 2);
  EXPECT_TRUE(ImagesMatch(ImageOf(changed.surface), ImageOf(changedExpected.surface), CImageTolerance::Exact(), "changed"));
  EXPECT_FALSE(SamePixels(changed, first)) << "the change shows";
}

// A strip of three 16 x 21 frames, each its own colour with a transparent
// notch, in a 16 x 64 image: the frames fall on fractions of pixels.
std::string WriteStrip(const Korva::Testing::CTestFolder& folder)
{
  const std::string path = folder.Join("strip.png");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 64);
  cairo_t* context = cairo_create(surface);
  for (int frame = 0; frame < 3; ++frame)
  {
    cairo_set_source_rgba(context, 0.2 + 0.3 * frame, 0.8 - 0.25 * frame, 0.4, 0.9);
    cairo_rectangle(context, 0, frame * 64.0 / 3, 16, 64.0 / 3);
    cairo_fill(context);
  }
  cairo_set_operator(context, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(context, 10, 0, 6, 64);
  cairo_fill(context);
  cairo_destroy(context);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return path;
}

// Film-strip leaves draw their frame without a saved state or a clip of
// their own inside the tree's: every frame (one past the last draws
// nothing), a dimmed one and, at whole scales, buffered ones must come out
// as each drawer alone draws clipped to its rectangle.
TEST_P(SceneAtScale, FilmStripLeavesDrawThroughTheTreeAsEachDrawerAlone)
{
  const double scale = GetParam();
  const bool wholeScale = scale == std::floor(scale);
  const Korva::Testing::CTestFolder folder;
  const std::string strip = WriteStrip(folder);
  Graphics::CGraphicResourcesManager manager;
  auto* background = new Graphics::CColorDrawer(CColor(40, 44, 50), true);
  background->SetSize(C2DSize(kWidth, kHeight));
  LightWidgets::CGraphicsLightWidget root(background, true);
  struct CStrip
  {
    Graphics::CMultiFilmStripDrawer* drawer;
    C2DPoint at;
    float opacity;
    int blendMode;
  };
  std::vector<CStrip> strips;
  for (int index = 0; index < 12; ++index)
  {
    auto* drawer = new Graphics::CMultiFilmStripDrawer();
    drawer->GetCatalog().SetCount(1);
    drawer->GetCatalog().SetImage(0, manager.CreateImageResource(strip.c_str(), 1.0), nullptr);
    drawer->SetFramesCount(3);
    drawer->SizeToFrames();
    drawer->SetFrame(index % 4);
    auto* widget = new LightWidgets::CGraphicsLightWidget(drawer, true);
    const C2DPoint at(5 + index * 19, 7 + (index % 3) * 13);
    widget->SetPosition(at);
    const float opacity = index == 5 ? 0.5f : 1.0f;
    widget->SetOpacity(opacity);
    widget->SetBuffered(wholeScale && index % 4 == 1);
    const int blendMode = index == 6 ? Graphics::kDrawOpAdd : Graphics::kDrawOpOver;
    widget->SetBlendMode(blendMode);
    root.InsertChild(widget, true, nullptr);
    strips.push_back({drawer, at, opacity, blendMode});
  }
  const auto tree = [&](IDrawSurface& surface) { root.GetTreeGraphics()->Draw(surface); };
  const auto alone = [&](IDrawSurface& surface) {
    background->Draw(surface);
    for (const CStrip& each : strips)
    {
      surface.SaveState();
      surface.GetPath().Clear();
      surface.GetPath().Rectangle(each.at.x, each.at.y, 16, 21);
      surface.ClipWithPath();
      surface.GetTransform().Translate(each.at.x, each.at.y);
      surface.GetSettings().SetBlendMode(each.blendMode);
      if (each.opacity == 1.0f)
        each.drawer->Draw(surface);
      else
      {
        (void)each.drawer->SetOpacity(each.opacity);
        each.drawer->Draw(surface);
        (void)each.drawer->SetOpacity(1.0);
      }
      surface.RestoreState();
    }
  };
  CImage drawn(scale), twice(scale), expected(scale);
  drawn.DrawWith(tree);
  twice.DrawWith(tree); // the buffered strips from their bitmaps
  expected.DrawWith(alone);
  EXPECT_TRUE(ImagesMatch(ImageOf(drawn.surface), ImageOf(expected.surface), CImageTolerance::Exact(), "strips"));
  EXPECT_TRUE(ImagesMatch(ImageOf(twice.surface), ImageOf(expected.surface), CImageTolerance::Exact(), "strips again"));
  // The tree's state is its caller's again: a fill after it covers the whole image.
  CImage after(scale), filled(scale);
  const auto fill = [](IDrawSurface& surface) {
    surface.GetSource().SetRGB(0, 0, 1);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, kWidth, kHeight);
    surface.FillPath();
  };
  after.DrawWith([&](IDrawSurface& surface) {
    tree(surface);
    fill(surface);
  });
  filled.DrawWith(fill);
  EXPECT_TRUE(SamePixels(after, filled)) << "transform, clip or source left changed by the tree";
}

// The same strip as an opaque image (no alpha channel).
std::string WriteOpaqueStrip(const Korva::Testing::CTestFolder& folder)
{
  const std::string path = folder.Join("opaque.png");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 64);
  cairo_t* context = cairo_create(surface);
  cairo_set_source_rgb(context, 0.9, 0.9, 0.2);
  cairo_paint(context);
  cairo_destroy(context);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return path;
}

// A leaf's face that turns opaque or transparent between frames: the
// background under it is left out only while it is opaque, so whatever the
// order of the changes the tree draws what the background and the face
// alone draw.
TEST_P(SceneAtScale, AFaceTurningOpaqueOrTransparentIsDrawnOverWhatLiesUnderIt)
{
  const double scale = GetParam();
  const Korva::Testing::CTestFolder folder;
  Graphics::CGraphicResourcesManager manager;
  auto* background = new Graphics::CColorDrawer(CColor(200, 40, 50), true);
  background->SetSize(C2DSize(kWidth, kHeight));
  LightWidgets::CGraphicsLightWidget root(background, true);
  auto* drawer = new Graphics::CMultiFilmStripDrawer();
  drawer->GetCatalog().SetCount(2);
  drawer->GetCatalog().SetImage(0, manager.CreateImageResource(WriteStrip(folder).c_str(), 1.0), nullptr);
  drawer->GetCatalog().SetImage(1, manager.CreateImageResource(WriteOpaqueStrip(folder).c_str(), 1.0), nullptr);
  drawer->SetFramesCount(3);
  drawer->SizeToFrames();
  auto* widget = new LightWidgets::CGraphicsLightWidget(drawer, true);
  const C2DPoint at(30, 20);
  widget->SetPosition(at);
  root.InsertChild(widget, true, nullptr);
  const auto alone = [&](IDrawSurface& surface) {
    background->Draw(surface);
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(at.x, at.y, 16, 21);
    surface.ClipWithPath();
    surface.GetTransform().Translate(at.x, at.y);
    drawer->Draw(surface);
    surface.RestoreState();
  };
  for (const int image : {1, 0, 0, 1, 1, 0, 1})
  {
    SCOPED_TRACE(image);
    drawer->SetImageIndex(image);
    EXPECT_EQ(drawer->IsTransparent(), image == 0);
    CImage drawn(scale), expected(scale);
    drawn.DrawWith([&](IDrawSurface& surface) { root.GetTreeGraphics()->Draw(surface); });
    expected.DrawWith(alone);
    EXPECT_TRUE(ImagesMatch(ImageOf(drawn.surface), ImageOf(expected.surface), CImageTolerance::Exact(),
                            "turning face " + std::to_string(image)));
  }
}

INSTANTIATE_TEST_SUITE_P(DeviceScales, SceneAtScale, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "x" + std::to_string(static_cast<int>(info.param * 10));
                         });

// The off-screen back end shows a window as its views draw: the light
// widget host's view gives the picture of its tree at the window's scale.
TEST(LightWidgetDrawing, AWindowShowsItsTreeAtTheWindowsScale)
{
  const Korva::Testing::CTestFolder folder;
  auto* scene = new CScene(WriteBadge(folder));
  NG::COffscreenGUI& gui = NG::COffscreenGUI::GetInstance();
  gui.SetDefaultScale(2.0);
  NG::INativeWindow* window = gui.CreateWindow({40, 40, kWidth, kHeight}, NG::kWindowTitleBar);
  gui.SetDefaultScale(1.0);
  {
    Testing::CTestLightHost host(scene->root);
    scene->root = nullptr; // the host owns it now
    host.Create(&window->GetContentView());
    window->Show(true);
    cairo_surface_t* shown = static_cast<NG::COffscreenView&>(window->GetContentView()).Render();
    cairo_surface_write_to_png(shown, (std::string(KORVA_TEST_BINARY_DIR) + "/LightWidgetWindow-x20.png").c_str());
    CImage expected(2.0);
    expected.DrawWith([&](IDrawSurface& surface) { host.Root().GetTreeGraphics()->Draw(surface); });
    EXPECT_EQ(cairo_image_surface_get_width(shown), expected.Width());
    int differences = 0;
    for (int y = 0; y < expected.Height(); ++y)
    {
      const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shown) +
                                                          y * cairo_image_surface_get_stride(shown));
      for (int x = 0; x < expected.Width(); ++x)
        differences += row[x] == expected.Row(y)[x] ? 0 : 1;
    }
    EXPECT_EQ(differences, 0);
    cairo_surface_destroy(shown);
  }
  window->Close();
  delete scene;
}

// Drawing into one small surface, for the cases below.
void DrawTree(ILightWidget& root, double scale)
{
  CImage image(scale);
  image.DrawWith([&](IDrawSurface& surface) { root.GetTreeGraphics()->Draw(surface); });
}

// Fully opaque children remove their area before the parent draws: a parent
// covered entirely is not drawn at whole scales, and is at a fractional one
// (where the exclusions' edges would fall inside pixels).
TEST(LightWidgetDrawing, ACoveredParentIsNotDrawnAtWholeScales)
{
  struct Case
  {
    double scale;
    float childOpacity;
    int blendMode;
    int parentDraws;
  };
  for (const Case& c : {Case{1.0, 1.0f, 2, 0}, Case{2.0, 1.0f, 2, 0}, Case{1.5, 1.0f, 2, 1}, Case{1.0, 0.99f, 2, 1},
                        Case{1.0, 1.0f, Graphics::kDrawOpAdd, 1}})
  {
    SCOPED_TRACE(c.scale);
    CTestLight parent(C2DPoint(0, 0), C2DSize(20, 20));
    auto* child = new CTestLight(C2DPoint(0, 0), C2DSize(20, 20), CColor(1, 2, 3), false, true);
    child->SetOpacity(c.childOpacity);
    child->SetBlendMode(c.blendMode);
    parent.InsertChild(child, true, nullptr);
    DrawTree(parent, c.scale);
    EXPECT_EQ(parent.Graphics().draws, c.parentDraws);
    EXPECT_EQ(child->Graphics().draws, 1);
  }
}

// How opacity and blend mode pick the direct or the bitmap path, and the
// bitmap's size at a device scale.
TEST(LightWidgetDrawing, GroupsAreDrawnThroughABitmapAtDeviceResolution)
{
  struct Case
  {
    const char* name;
    double scale;
    C2DSize size;
    float opacity;
    bool child;
    bool acceptsOpacity;
    bool buffered;
    int renders;     // into the bitmap
    C2DSize pixels;  // of the bitmap
  };
  const Case cases[] = {
      {"accepting leaf at half opacity: direct", 1.0, {10, 7}, 0.5f, false, true, false, 0, {0, 0}},
      {"refusing leaf at half opacity", 1.0, {10, 7}, 0.5f, false, false, false, 1, {10, 7}},
      {"parent at half opacity", 2.0, {10, 7}, 0.5f, true, true, false, 1, {20, 14}},
      {"at 1.5, 7.5 rounds to 8", 1.5, {5, 5}, 0.5f, true, true, false, 1, {8, 8}},
      {"parent at opacity 0 draws nothing", 1.0, {10, 7}, 0.0f, true, true, false, 0, {0, 0}},
      {"accepting leaf at opacity 0: direct", 1.0, {10, 7}, 0.0f, false, true, false, 0, {0, 0}},
      {"buffered at full opacity", 2.0, {10, 7}, 1.0f, false, true, true, 1, {20, 14}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CTestLight widget(C2DPoint(0, 0), c.size, CColor(9, 9, 9), false, c.acceptsOpacity);
    if (c.child)
      widget.InsertChild(new CTestLight(C2DPoint(1, 1), C2DSize(2, 2)), true, nullptr);
    widget.SetOpacity(c.opacity);
    widget.SetBuffered(c.buffered);
    DrawTree(widget, c.scale);
    auto& tree = dynamic_cast<CLightWidget::CRecursiveGraphics&>(*widget.GetTreeGraphics());
    EXPECT_EQ(tree.GetRenderCount(), c.renders);
    EXPECT_EQ(tree.GetCachedSize(), c.pixels);
    const bool drawsNothing = c.child && c.opacity == 0.0f;
    EXPECT_EQ(widget.Graphics().draws, drawsNothing ? 0 : 1);
  }
}

TEST(LightWidgetDrawing, ACachedWidgetRendersAgainOnlyAfterARedrawRequest)
{
  CTestLight widget(C2DPoint(0, 0), C2DSize(16, 16));
  auto* child = new CTestLight(C2DPoint(2, 2), C2DSize(4, 4));
  widget.InsertChild(child, true, nullptr);
  widget.SetBuffered(true);
  auto& tree = dynamic_cast<CLightWidget::CRecursiveGraphics&>(*widget.GetTreeGraphics());
  DrawTree(widget, 1.0);
  DrawTree(widget, 1.0);
  EXPECT_EQ(tree.GetRenderCount(), 1);
  child->SetPosition(C2DPoint(3, 3)); // placement: the parent's picture is invalidated through the parent
  DrawTree(widget, 1.0);
  EXPECT_EQ(tree.GetRenderCount(), 2);
  DrawTree(widget, 2.0); // another device size makes a new bitmap
  EXPECT_EQ(tree.GetRenderCount(), 3);
  widget.SetBuffered(false);
  DrawTree(widget, 1.0);
  DrawTree(widget, 1.0);
  EXPECT_EQ(tree.GetRenderCount(), 3) << "not buffered and fully opaque: drawn directly";
}

} // namespace
} // namespace Korva::GUI
