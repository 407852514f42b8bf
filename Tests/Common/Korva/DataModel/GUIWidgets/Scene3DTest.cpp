// The 3-D scene objects: ownership, visibility and change relays of the
// tree, and the colour surface, grid and XYZ curves drawn by Mesa's
// off-screen OpenGL, checked by counting evaluations and by their pixels.
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DColorSurface.h"
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DGrid.h"
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DXYZCurves.h"

#include "../../Graphics/ImageComparison.h"
#include "GraphTestSupport.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
using GUI::OpenGL::C3DCompositeObject;
using GUI::OpenGL::C3DObjectBase;
using GUI::OpenGL::I3DObject;

class CCountingEvent : public Core::ICommand
{
public:
  explicit CCountingEvent(Core::IEventProvider& event) : m_event(event) { m_event.AddListener(this); }
  ~CCountingEvent() override { m_event.RemoveListener(this); }
  void Execute() override { ++count; }
  int Take() { return std::exchange(count, 0); }
  int count = 0;

private:
  Core::IEventProvider& m_event;
};

// A leaf that counts its drawings and tells when it is destroyed.
class CProbe : public C3DObjectBase
{
public:
  CProbe(int& draws, int& alive) : m_draws(draws), m_alive(alive) { ++m_alive; }
  ~CProbe() override { --m_alive; }
  using C3DObjectBase::NotifyChanged;

protected:
  void DrawContent() override { ++m_draws; }

private:
  int& m_draws;
  int& m_alive;
};

// An off-screen OpenGL context of Mesa with the unit cube seen from the
// front, orthographically: x to the right, y upwards over the whole picture.
class COffscreenGL
{
public:
  COffscreenGL(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4)
  {
    // Mesa's softpipe, its vertex stage without LLVM: the sanitizer build
    // unwinds on every allocation, and the JIT registering its code from
    // inside such an unwind deadlocks in the unwinder.
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    setenv("DRAW_USE_LLVM", "0", 1);
    m_context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    if (m_context != nullptr &&
        OSMesaMakeCurrent(m_context, m_pixels.data(), GL_UNSIGNED_BYTE, width, height))
      OSMesaPixelStore(OSMESA_Y_UP, 0);
  }
  ~COffscreenGL()
  {
    if (m_context != nullptr)
    {
      OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
      OSMesaDestroyContext(m_context);
    }
  }
  bool Ready() const { return m_context != nullptr; }
  // margin: of the view round the unit square, in its units; turned: the
  // cube seen from above and aside, in perspective, its depth tested.
  void Render(I3DObject& object, double margin = 0, bool turned = false)
  {
    glViewport(0, 0, m_width, m_height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (turned)
      glFrustum(-0.5, 0.5, -0.375, 0.375, 1, 10);
    else
      glOrtho(-margin, 1 + margin, -margin, 1 + margin, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    if (turned)
    {
      glEnable(GL_DEPTH_TEST);
      glTranslated(0, 0, -3.4);
      glRotated(-60, 1, 0, 0);
      glRotated(-35, 0, 0, 1);
      glTranslated(-0.5, -0.5, -0.3);
    }
    else
      glDisable(GL_DEPTH_TEST);
    object.Draw();
    glFinish();
  }
  // RGBA of a pixel, rows from the top.
  const unsigned char* At(int x, int y) const { return &m_pixels[(size_t(y) * m_width + x) * 4]; }
  // Whether a pixel in the 3 by 3 square round (x, y) has any ink.
  bool InkNear(int x, int y) const
  {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && x + dx < m_width && y + dy < m_height && At(x + dx, y + dy)[3] != 0)
          return true;
    return false;
  }
  bool SavePNG(const std::string& path) const
  {
    std::vector<unsigned char> bgra = AsBGRA();
    cairo_surface_t* image = cairo_image_surface_create_for_data(bgra.data(), CAIRO_FORMAT_ARGB32, m_width, m_height,
                                                                 m_width * 4);
    const bool saved = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return saved;
  }
  // As premultiplied BGRA rows, for the image comparison.
  std::vector<unsigned char> AsBGRA() const
  {
    std::vector<unsigned char> bgra(m_pixels.size());
    for (size_t i = 0; i < m_pixels.size(); i += 4)
    {
      const unsigned a = m_pixels[i + 3];
      bgra[i] = static_cast<unsigned char>(m_pixels[i + 2] * a / 255);
      bgra[i + 1] = static_cast<unsigned char>(m_pixels[i + 1] * a / 255);
      bgra[i + 2] = static_cast<unsigned char>(m_pixels[i] * a / 255);
      bgra[i + 3] = static_cast<unsigned char>(a);
    }
    return bgra;
  }

private:
  int m_width, m_height;
  std::vector<unsigned char> m_pixels;
  OSMesaContext m_context = nullptr;
};

Objects::CParamInfo Unit() { return Objects::CParamInfo(Objects::kReal, "u", nullptr, nullptr, nullptr, 0, 1, 0); }

// A surface with every evaluation counted.
struct CCountedSurface
{
  explicit CCountedSurface(std::function<double(double, double)> f)
      : surface(new CLambdaSurfaceFunction([this, f](double x, double y) {
                  ++evaluations;
                  return f(x, y);
                }),
                1)
  {
    surface.GetWritableInfo().SetXInfo(Unit());
    surface.GetWritableInfo().SetYInfo(Unit());
    surface.GetWritableInfo().SetZInfo(Unit());
  }
  int evaluations = 0;
  Objects::CCaptureSurface surface;
};

TEST(Scene3D, AParentOwnsItsChildrenAndRelaysOnlyVisibleChanges)
{
  int draws = 0, alive = 0;
  {
    C3DCompositeObject root;
    CCountingEvent changed(root.GetChangedEvent());
    auto* first = static_cast<CProbe*>(root.AddChild(std::make_unique<CProbe>(draws, alive)));
    auto* second = static_cast<CProbe*>(root.AddChild(std::make_unique<CProbe>(draws, alive), first));
    EXPECT_EQ(root.GetChild(0), second) << "inserted before the first";
    EXPECT_EQ(changed.Take(), 2);
    first->SetOpacity(0.5f);
    EXPECT_EQ(changed.Take(), 1) << "a child's change reaches the root";
    first->SetOpacity(0.5f);
    first->SetOpacity(std::nanf(""));
    EXPECT_EQ(changed.Take(), 0);
    EXPECT_EQ(first->GetOpacity(), 0.5f);
    first->SetOpacity(7);
    EXPECT_EQ(first->GetOpacity(), 1.0f);
    (void)changed.Take();
    second->SetVisible(false);
    EXPECT_EQ(changed.Take(), 1) << "hiding redraws";
    second->NotifyChanged();
    EXPECT_EQ(changed.Take(), 0) << "an invisible child's changes do not reach the viewer";
    COffscreenGL gl(4, 4);
    ASSERT_TRUE(gl.Ready());
    gl.Render(root);
    EXPECT_EQ(draws, 1) << "only the visible child is drawn";
    std::unique_ptr<I3DObject> taken = root.RemoveChild(first);
    ASSERT_EQ(taken.get(), first);
    (void)changed.Take();
    first->SetOpacity(0.25f);
    EXPECT_EQ(changed.Take(), 0) << "a removed child is let go";
    EXPECT_EQ(root.RemoveChild(first), nullptr);
    root.SetVisible(false);
    (void)changed.Take();
    root.AddChild(std::move(taken));
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0) << "the root deleted its children, after letting go of their events";
}

TEST(Scene3D, SettersFireOnlyOnAChange)
{
  C3DColorSurface surface;
  C3DXYZCurves curves;
  CCountingEvent surfaceChanged(surface.GetChangedEvent());
  CCountingEvent curvesChanged(curves.GetChangedEvent());
  for (int i = 0; i < 2; ++i)
  {
    surface.SetLowColor(CColor(1, 2, 3));
    surface.SetHighColor(CColor(4, 5, 6));
    surface.SetDrawStyle(k3DWireframe);
    curves.SetColor(CColor(7, 8, 9));
    curves.SetPositionsCount(64);
  }
  EXPECT_EQ(surfaceChanged.Take(), 3);
  EXPECT_EQ(curvesChanged.Take(), 2);
  curves.SetPositionsCount(1 << 30);
  EXPECT_EQ(curves.GetPositionsCount(), C3DXYZCurves::kMaxPositionsCount);
}

TEST(Scene3D, TheColourSurfaceEvaluatesEachGridPointOncePerDrawing)
{
  COffscreenGL gl(8, 8);
  ASSERT_TRUE(gl.Ready());
  struct
  {
    const char* name;
    int xPositions, yPositions;
    int evaluations;
  } cases[] = {
      {"continuous: 128 by 128", -1, -1, 128 * 128},
      {"5 by 2: one row of quads", 5, 2, 10},
      {"positions beyond the cap", 1 << 20, 3, C3DColorSurface::kMaxPositions * 3},
      {"one position: nothing", 1, 4, 0},
  };
  for (const auto& c : cases)
  {
    CCountedSurface model([](double x, double) { return x; });
    C3DColorSurface surface;
    surface.GetViewer().ConnectSurface(&model.surface);
    surface.GetViewer().GetXConfig().SetPositionsCount(c.xPositions);
    surface.GetViewer().GetYConfig().SetPositionsCount(c.yPositions);
    gl.Render(surface);
    EXPECT_EQ(model.evaluations, c.evaluations) << c.name;
    model.evaluations = 0;
    gl.Render(surface);
    EXPECT_EQ(model.evaluations, c.evaluations) << c.name << ", drawn again with the cache reused";
  }
}

// The vertices OpenGL itself received, through its feedback mode: window
// coordinates (the unit square over 10 by 10 pixels), depth and colour.
struct CFedVertex
{
  float x, y, z, r, g, b, a;
};

std::vector<std::vector<CFedVertex>> FedPolygons(COffscreenGL& gl, I3DObject& object)
{
  std::vector<GLfloat> buffer(1 << 16);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  gl.Render(object);
  const int used = glRenderMode(GL_RENDER);
  std::vector<std::vector<CFedVertex>> polygons;
  for (int i = 0; i < used;)
  {
    const int token = static_cast<int>(buffer[i++]);
    if (token != GL_POLYGON_TOKEN)
      break;
    const int count = static_cast<int>(buffer[i++]);
    std::vector<CFedVertex> polygon;
    for (int v = 0; v < count; ++v, i += 7)
      polygon.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]});
    polygons.push_back(polygon);
  }
  return polygons;
}

TEST(Scene3D, TheColourSurfaceSendsEachQuadsCornersInOrderWithTheirValuesAndColours)
{
  COffscreenGL gl(10, 10);
  ASSERT_TRUE(gl.Ready());
  // z = x / 2 + y / 4 over 3 by 2 positions: two quads side by side.
  CCountedSurface model([](double x, double y) { return x / 2 + y / 4; });
  C3DColorSurface surface;
  surface.GetViewer().ConnectSurface(&model.surface);
  surface.GetViewer().GetXConfig().SetPositionsCount(3);
  surface.GetViewer().GetYConfig().SetPositionsCount(2);
  surface.SetOpacity(0.5f);
  const std::vector<std::vector<CFedVertex>> polygons = FedPolygons(gl, surface);
  // Mesa may hand a quad back as one polygon or as two triangles: gather the
  // distinct corners of each pair of triangles.
  std::vector<CFedVertex> corners;
  for (const auto& polygon : polygons)
    for (const CFedVertex& v : polygon)
      if (std::none_of(corners.begin(), corners.end(),
                       [&v](const CFedVertex& c) { return c.x == v.x && c.y == v.y; }))
        corners.push_back(v);
  ASSERT_EQ(corners.size(), 6u) << "3 by 2 grid points";
  for (const CFedVertex& v : corners)
  {
    const double x = v.x / 10, y = v.y / 10;
    const double value = x / 2 + y / 4;
    // The window depth of glOrtho's near -10 and far 10: 0.5 - z / 20.
    EXPECT_NEAR(v.z, 0.5 - value / 20, 1e-4) << x << "," << y;
    EXPECT_NEAR(v.r, value, 1.0 / 255 + 1e-6) << "grey of the value";
    EXPECT_NEAR(v.g, value, 1.0 / 255 + 1e-6);
    EXPECT_NEAR(v.a, 0.5, 1e-6) << "the opacity";
  }
  EXPECT_EQ(model.evaluations, 6) << "each grid point once";
  // The first quad starts at its lower left corner and goes on to the lower
  // right one, (x_prev, y) then (x, y); how it is split after that is Mesa's.
  ASSERT_FALSE(polygons.empty());
  ASSERT_GE(polygons[0].size(), 3u);
  EXPECT_NEAR(polygons[0][0].x, 0, 1e-4);
  EXPECT_NEAR(polygons[0][0].y, 0, 1e-4);
  EXPECT_NEAR(polygons[0][1].x, 5, 1e-4);
  EXPECT_NEAR(polygons[0][1].y, 0, 1e-4);
}

TEST(Scene3D, TheColourSurfaceRendersItsGradientAndItsStyles)
{
  constexpr int kSide = 16;
  CCountedSurface model([](double x, double) { return x; });
  C3DColorSurface surface;
  surface.GetViewer().ConnectSurface(&model.surface);
  surface.GetViewer().GetXConfig().SetPositionsCount(2);
  surface.GetViewer().GetYConfig().SetPositionsCount(2);
  COffscreenGL gl(kSide, kSide);
  ASSERT_TRUE(gl.Ready());
  gl.Render(surface);
  // One quad over the whole picture, black at x = 0 and white at x = 1,
  // shaded smoothly: column i is the grey of its centre.
  cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(expected);
  for (int i = 0; i < kSide; ++i)
  {
    const double grey = (i + 0.5) / kSide;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, i, 0, 1, kSide);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  namespace GT = Graphics::Testing;
  const std::vector<unsigned char> ours = gl.AsBGRA();
  EXPECT_TRUE(GT::ImagesMatch(GT::ImageOf(ours, kSide, kSide), GT::ImageOf(expected), GT::CImageTolerance::AtMost(2),
                              "solid"));
  cairo_surface_destroy(expected);
  // A value above the z range takes the high colour, below it the low one,
  // and is drawn beyond the unit cube.
  for (const auto& [z, red, blue] : {std::tuple{-3.0, 255, 0}, {4.0, 0, 255}})
  {
    CCountedSurface beyond([z = z](double, double) { return z; });
    C3DColorSurface clamped;
    clamped.GetViewer().ConnectSurface(&beyond.surface);
    clamped.GetViewer().GetXConfig().SetPositionsCount(2);
    clamped.GetViewer().GetYConfig().SetPositionsCount(2);
    clamped.SetLowColor(CColor(255, 0, 0));
    clamped.SetHighColor(CColor(0, 0, 255));
    gl.Render(clamped);
    EXPECT_EQ(gl.At(8, 8)[0], red) << z;
    EXPECT_EQ(gl.At(8, 8)[2], blue) << z;
  }
  // Wireframe draws the quad's edges only, points only its corners. With a
  // margin round the unit square the edges fall inside the picture.
  constexpr int kFramed = 20;
  COffscreenGL framed(kFramed, kFramed);
  ASSERT_TRUE(framed.Ready());
  surface.SetDrawStyle(k3DWireframe);
  framed.Render(surface, 0.25);
  EXPECT_EQ(framed.At(10, 10)[3], 0) << "inside the quad";
  EXPECT_TRUE(framed.InkNear(10, 16)) << "its bottom edge";
  surface.SetDrawStyle(k3DPoints);
  framed.Render(surface, 0.25);
  EXPECT_FALSE(framed.InkNear(10, 16)) << "no edge between the corners";
  EXPECT_TRUE(framed.InkNear(3, 16)) << "the corner";
}

TEST(Scene3D, TheGridDrawsElevenLinesOnAContinuousAxisAndNothingOverOnePosition)
{
  constexpr int kSide = 101;
  const Objects::CParamInfo info = Unit();
  C3DGrid grid;
  for (Controls::CParamViewerConfig* config : {&grid.GetXConfig(), &grid.GetYConfig(), &grid.GetZConfig()})
    config->SetInfo(&info);
  COffscreenGL gl(kSide, kSide);
  ASSERT_TRUE(gl.Ready());
  gl.Render(grid, 0.25);
  // Seen from the front, the plane z = 0 holds a line at every tenth along
  // x (vertical lines): count the runs of ink across a row between the
  // horizontal lines.
  auto runs = [&gl](int row) {
    int count = 0;
    for (int x = 0; x < kSide; ++x)
      count += gl.At(x, row)[3] != 0 && (x == 0 || gl.At(x - 1, row)[3] == 0) ? 1 : 0;
    return count;
  };
  const int row = kSide - static_cast<int>((0.55 + 0.25) / 1.5 * kSide);
  EXPECT_EQ(runs(row), 11);
  grid.GetZConfig().SetPositionsCount(1);
  gl.Render(grid, 0.25);
  EXPECT_EQ(runs(row), 0) << "an axis of one position draws nothing";
}

TEST(Scene3D, XYZCurvesDrawTheirLineAndHalfTransparentRibbon)
{
  CTestCurve xCurve([](double t) { return t; });
  CTestCurve yCurve([](double) { return 0.5; });
  C3DXYZCurves curves;
  curves.GetXCurve().ConnectCurve(&xCurve.curve);
  curves.GetYCurve().ConnectCurve(&yCurve.curve);
  curves.SetColor(CColor(0, 255, 0));
  curves.SetPositionsCount(2);
  COffscreenGL gl(20, 20);
  ASSERT_TRUE(gl.Ready());
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.Render(curves);
  // From the front: the line runs along y = 0.5 from x = 0 to 1, and the
  // ribbon down to the axis through the defaults (0, 0) is the triangle
  // below it, at half the opacity.
  const int lineRow = gl.At(10, 10)[1] == 255 ? 10 : 9;
  EXPECT_EQ(gl.At(10, lineRow)[1], 255) << "the line";
  EXPECT_NEAR(gl.At(4, 14)[1], 128, 2) << "the ribbon";
  EXPECT_EQ(gl.At(15, 16)[3], 0) << "below the ribbon's diagonal edge";
  EXPECT_EQ(gl.At(10, 4)[3], 0) << "above the line";
  curves.SetPositionsCount(1);
  gl.Render(curves);
  EXPECT_EQ(gl.At(10, lineRow)[3], 0) << "one position draws nothing";
}
// A whole scene, for a person to look at: the grid planes, a surface and a
// space curve under one root, saved as Scene3D-scene.png under the build
// folder.
TEST(Scene3D, SavesAPictureOfAScene)
{
  const Objects::CParamInfo info = Unit();
  CCountedSurface model([](double x, double y) { return 0.5 + 0.4 * std::sin(x * 7) * std::cos(y * 5); });
  CTestCurve xCurve([](double t) { return 0.5 + 0.4 * std::cos(t * 12); });
  CTestCurve yCurve([](double t) { return 0.5 + 0.4 * std::sin(t * 12); });
  C3DCompositeObject root;
  auto* grid = static_cast<C3DGrid*>(root.AddChild(std::make_unique<C3DGrid>()));
  for (Controls::CParamViewerConfig* config : {&grid->GetXConfig(), &grid->GetYConfig(), &grid->GetZConfig()})
    config->SetInfo(&info);
  auto* surface = static_cast<C3DColorSurface*>(root.AddChild(std::make_unique<C3DColorSurface>()));
  surface->GetViewer().ConnectSurface(&model.surface);
  surface->GetViewer().GetXConfig().SetPositionsCount(40);
  surface->GetViewer().GetYConfig().SetPositionsCount(40);
  surface->SetLowColor(CColor(0, 0, 160));
  surface->SetHighColor(CColor(255, 60, 0));
  auto* curves = static_cast<C3DXYZCurves*>(root.AddChild(std::make_unique<C3DXYZCurves>()));
  curves->GetXCurve().ConnectCurve(&xCurve.curve);
  curves->GetYCurve().ConnectCurve(&yCurve.curve);
  curves->SetColor(CColor(0, 200, 0));
  curves->SetPosition(0, 0, 0.2f);
  COffscreenGL gl(320, 240);
  ASSERT_TRUE(gl.Ready());
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.Render(root, 0, true);
  EXPECT_EQ(model.evaluations, 40 * 40);
  EXPECT_TRUE(gl.InkNear(160, 120));
  EXPECT_TRUE(gl.SavePNG(BuildPath("Scene3D-scene.png")));
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
