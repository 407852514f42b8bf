// The OpenGL view: its test scene rendered off-screen and its pixels
// checked, and its trackball, pan and wheel maths against GLU's own
// projection.
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/GUI/OpenGL/CGUI3DObjectViewer.h"
#include "Korva/GUI/OpenGL/COpenGLWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "OffscreenWidgets.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::OpenGL;
namespace VM = Korva::GUI::OpenGL::ViewMath;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

// Implements both the mouse and the wheel interface, so one object can be passed to each handler
// of the view's mouse target. Position, modifiers and wheel delta are fixed at construction.
class CFakeMouse : public IMouseEvent, public IMouseWheelEvent
{
public:
  CFakeMouse(int x, int y, bool ctrl = false, bool shift = false, int delta = 0)
      : m_x(x), m_y(y), m_ctrl(ctrl), m_shift(shift), m_delta(delta)
  {
  }
  INativeEvent* GetNativeEvent() const override { return m_dummy.GetNativeEvent(); }
  C2DPoint GetPosition() const override { return C2DPoint(m_x, m_y); }
  bool IsModifierDown(int modifier) const override
  {
    // Only ctrl and shift can read as down. The comparison is for equality, so a combined mask of
    // several modifiers reads as up.
    return (modifier == Keys::kModifierCtrl && m_ctrl) || (modifier == Keys::kModifierShift && m_shift);
  }
  // Button 0 reads as held in every event, including the one Drag passes to OnLeftButtonUp.
  bool IsButtonDown(int button) const override { return button == 0; }
  bool IsAnyButtonDown() const override { return true; }
  int GetDelta() const override { return m_delta; }

private:
  int m_x, m_y;
  bool m_ctrl, m_shift;
  int m_delta;
  Private::CDummyEvent m_dummy;
};

class CCounter : public Korva::Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Where the view's origin lands in OpenGL window coordinates.
VM::SVector ProjectedOrigin(const COpenGLWidget& view)
{
  GLdouble model[16];
  GLdouble project[16];
  const VM::CMatrix projection = view.GetProjection();
  for (int i = 0; i < 16; ++i)
  {
    // i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so the model matrix
    // is the identity.
    model[i] = i % 5 == 0 ? 1 : 0;
    project[i] = projection[static_cast<size_t>(i)];
  }
  const std::array<int, 4> viewport = view.GetViewport();
  const GLint box[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
  VM::SVector window;
  // With an identity model matrix the view's translation is itself the point to project. The
  // rotation can be left out, since it does not move the origin. The resulting window y counts
  // from the bottom, unlike the mouse's y.
  gluProject(view.GetTranslationX(), view.GetTranslationY(), view.GetTranslationZ(), model, project, box, &window.x,
             &window.y, &window.z);
  return window;
}

// Plays a whole left-button gesture: the press at from, four evenly spaced moves, and the release
// at to. The ctrl flag is given to the moves only, not to the press or the release.
void Drag(COpenGLWidget& view, C2DPoint from, C2DPoint to, bool ctrl = false)
{
  view.GetMouseTarget().OnLeftButtonDown(CFakeMouse(from.x, from.y));
  const int steps = 4;
  // Multiplying before dividing keeps the integer steps even and makes the last one land exactly
  // on the target. A drag of 60 pixels passes 15, 30, 45 and 60; one of -30 passes -7, -15, -22
  // and -30.
  for (int i = 1; i <= steps; ++i)
    view.GetMouseTarget().OnDragDetect(CFakeMouse(from.x + (to.x - from.x) * i / steps,
                                                  from.y + (to.y - from.y) * i / steps, ctrl));
  view.GetMouseTarget().OnLeftButtonUp(CFakeMouse(to.x, to.y));
}

class OpenGLView : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Mesa's softpipe instead of llvmpipe: the sanitizer build unwinds on
    // every allocation, which deadlocks with llvmpipe's code generator
    // registering its unwind tables. Both draw these pixels alike.
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    m_view.SetSize(C2DSize(200, 150));
    // The home distance has to be set before ResetView, which is what brings the scene to it.
    m_view.SetHomeTranslationZ(-6);
    m_view.ResetView();
  }
  COpenGLWidget m_view;
};

TEST_F(OpenGLView, TheTestSceneRendersItsPyramidAndBlueQuadOverATransparentBackground)
{
  std::vector<uint8_t> rgba;
  // The buffer is filled with four bytes a pixel in rows of 200. The assertion stops the test on
  // failure, because everything below indexes into the buffer.
  ASSERT_TRUE(m_view.Render(200, 150, rgba));
  EXPECT_NE(std::string(m_view.GetRenderer()), "");
  auto pixel = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 4]; };
  const uint8_t* corner = pixel(2, 2);
  EXPECT_EQ(corner[3], 0) << "the clear colour is transparent";
  // The quad sits 1.5 to the right at z = -6: its centre projects there.
  const int quadX = static_cast<int>(std::lround(100 + 1.5 / (6 * std::tan(22.5 * M_PI / 180)) * 75));
  // The scale is half the height, 75 pixels, because the 45 degree angle of view is vertical. At
  // distance 6 half the view is 6 * tan(22.5 degrees) = 2.485 high, so 1.5 to the right is 1.5 /
  // 2.485 * 75 = 45.3 pixels, which gives column 145.
  const uint8_t* quad = pixel(quadX, 75);
  EXPECT_NEAR(quad[0], 128, 2);
  EXPECT_NEAR(quad[1], 128, 2);
  EXPECT_EQ(quad[2], 255);
  EXPECT_EQ(quad[3], 255);
  // The pyramid is probed at the mirrored column, 200 - 145 = 55.
  const uint8_t* pyramid = pixel(200 - quadX, 80);
  EXPECT_EQ(pyramid[3], 255);
  EXPECT_GT(pyramid[0] + pyramid[1] + pyramid[2], 150) << "lit by its corner colours";
  // The picture is for looking at after a run. Nothing is asserted about it, nor whether it could
  // be written.
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 150);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture));
  // One running index covers the whole surface because a row of 200 four-byte pixels needs no
  // padding in cairo's stride.
  for (int i = 0; i < 200 * 150; ++i)
  {
    const uint8_t* p = &rgba[static_cast<size_t>(i) * 4];
    // ARGB32 is a native 32-bit word with alpha on top and premultiplied colours. Forcing alpha to
    // 0xFF spares the multiplication and shows the transparent background as opaque; the quad's
    // 128, 128, 255 becomes 0xFF8080FF.
    data[i] = 0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
  }
  // Cairo must be told that the pixels were written behind its back before it uses the surface
  // again.
  cairo_surface_mark_dirty(picture);
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/OpenGLView-scene.png").c_str());
  cairo_surface_destroy(picture);
}

TEST_F(OpenGLView, AHorizontalDragThroughTheCentreTurnsAboutTheVerticalAxis)
{
  const VM::SVector centre = ProjectedOrigin(m_view);
  const int cx = static_cast<int>(centre.x);
  // OpenGL's y counts from the bottom and the mouse's from the top, so the row is taken from the
  // height of 150.
  const int cy = 150 - static_cast<int>(centre.y);
  CCounter turnedY;
  m_view.GetRotationYChangedEvent().AddListener(&turnedY);
  Drag(m_view, C2DPoint(cx - 30, cy), C2DPoint(cx + 30, cy));
  EXPECT_GT(std::fabs(m_view.GetRotationY()), 10.0f);
  EXPECT_NEAR(m_view.GetRotationX(), 0.0f, 0.01f);
  EXPECT_NEAR(m_view.GetRotationZ(), 0.0f, 0.01f);
  // One notification for each of Drag's four moves; the press and the release turn nothing.
  EXPECT_EQ(turnedY.count, 4);
  EXPECT_FALSE(m_view.GetCapture().IsCapturing());
  // The fixture's view outlives this local counter, so the listener is removed before the counter
  // goes.
  m_view.GetRotationYChangedEvent().RemoveListener(&turnedY);
}

// The origin's projection follows the mouse both ways (OpenGL's y is up).
TEST_F(OpenGLView, ACtrlDragMovesTheSceneWithTheMouse)
{
  const struct
  {
    int dx, dy;
  } cases[] = {{40, 0}, {0, 25}, {-30, -20}};
  for (const auto& c : cases)
  {
    // Each case starts from home again, so the shifts do not add up.
    m_view.ResetView();
    const VM::SVector before = ProjectedOrigin(m_view);
    Drag(m_view, C2DPoint(100, 75), C2DPoint(100 + c.dx, 75 + c.dy), true);
    const VM::SVector after = ProjectedOrigin(m_view);
    EXPECT_NEAR(after.x - before.x, c.dx, 0.5) << c.dx << "," << c.dy;
    // Dragging down by 25 raises the mouse's y but lowers the window y, so the expected change is
    // -25.
    EXPECT_NEAR(after.y - before.y, -c.dy, 0.5) << c.dx << "," << c.dy;
    // With ctrl held the drag pans only and must leave the trackball's rotation alone.
    EXPECT_NEAR(m_view.GetRotationY(), 0.0f, 1e-6f);
  }
}

TEST_F(OpenGLView, TheWheelMovesBetweenZeroAndMinusTenByItsSteps)
{
  // One unit of delta moves by 0.3, or by 0.03 with shift, and a positive delta moves away from
  // the viewer. The last three cases hit the limits: -0.1 + 0.3 stops at 0, -9.9 - 0.3 at -10, and
  // three units at -10 change nothing.
  const struct
  {
    float start;
    int delta;
    bool shift;
    float end;
  } cases[] = {{-6, 1, false, -6.3f}, {-6, -1, false, -5.7f}, {-6, 1, true, -6.03f},
               {-0.1f, -1, false, 0}, {-9.9f, 1, false, -10}, {-10, 3, false, -10}};
  for (const auto& c : cases)
  {
    m_view.SetTranslationZ(c.start);
    m_view.GetMouseTarget().OnMouseWheel(CFakeMouse(0, 0, false, c.shift, c.delta));
    EXPECT_NEAR(m_view.GetTranslationZ(), c.end, 1e-5f) << c.start << " " << c.delta;
  }
}

TEST_F(OpenGLView, ARightClickGoesHomeAndTellsEachValueOnce)
{
  m_view.SetHomeRotationX(20);
  m_view.SetTranslationX(1);
  m_view.SetRotationY(45);
  // The listeners are added after the setters above, so they count the right click alone.
  CCounter counters[6];
  Korva::Core::IEventProvider* events[6] = {
      &m_view.GetTranslationXChangedEvent(), &m_view.GetTranslationYChangedEvent(),
      &m_view.GetTranslationZChangedEvent(), &m_view.GetRotationXChangedEvent(),
      &m_view.GetRotationYChangedEvent(),    &m_view.GetRotationZChangedEvent()};
  for (int i = 0; i < 6; ++i)
    events[i]->AddListener(&counters[i]);
  m_view.GetMouseTarget().OnRightButtonDown(CFakeMouse(5, 5));
  for (int i = 0; i < 6; ++i)
  {
    // The reset tells all six values, even the y translation, which was at home already. The
    // single setters differ: they stay silent when nothing changes.
    EXPECT_EQ(counters[i].count, 1) << i;
    events[i]->RemoveListener(&counters[i]);
  }
  EXPECT_EQ(m_view.GetTranslationX(), 0);
  EXPECT_NEAR(m_view.GetRotationX(), 20, 1e-4);
  EXPECT_EQ(m_view.GetRotationY(), 0);
}

TEST_F(OpenGLView, ARotationSetterNotifiesOnlyAChange)
{
  CCounter counter;
  m_view.GetRotationXChangedEvent().AddListener(&counter);
  m_view.SetRotationX(90);
  // Setting the same angle again must not notify, so the count stays at the one change from 0 to
  // 90.
  m_view.SetRotationX(90);
  EXPECT_EQ(counter.count, 1);
  m_view.SetRotationX(30);
  EXPECT_NEAR(m_view.GetRotationX(), 30, 1e-4);
  m_view.GetRotationXChangedEvent().RemoveListener(&counter);
}

// The angles read back from any rotation rebuild it, also at and beyond
// ±90 degrees about y, where the sign must not flip.
TEST(OpenGLViewMath, AnglesOfAMatrixRebuildItThroughPlusMinusNinetyDegrees)
{
  // Pi / 2 as a float; the angles below are in radians.
  const float half = 1.5707963f;
  const VM::SAngles cases[] = {
      {0.3f, 0.5f, 0.7f}, {1.0f, -1.2f, 0.4f}, {-2.0f, 0.2f, 2.5f}, {0.4f, half, 0.9f},
      {0.4f, -half, 0.9f}, {0.2f, half + 0.1f, -0.3f}, {0.2f, -half - 0.1f, -0.3f}, {0, 0, 0},
  };
  for (const VM::SAngles& a : cases)
  {
    const VM::CMatrix m = VM::RotationMatrix(a);
    // The matrices are compared and not the angles, because several triples describe one rotation.
    // At exactly 90 degrees about y the x and z turns share an axis, so they cannot be told apart.
    const VM::CMatrix rebuilt = VM::RotationMatrix(VM::AnglesOfMatrix(m));
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(rebuilt[static_cast<size_t>(i)], m[static_cast<size_t>(i)], 2e-5f)
          << a.x << " " << a.y << " " << a.z << " [" << i << "]";
  }
  const VM::SAngles up = VM::AnglesOfMatrix(VM::RotationMatrix({0, half, 0}));
  EXPECT_NEAR(up.y, half, 1e-4f) << "+90 stays +90";
}

// The projection is the one gluPerspective makes.
TEST(OpenGLViewMath, ThePerspectiveProjectsAsGLUDoes)
{
  // The aspect ratio must match the 400 x 300 viewport below.
  const VM::CMatrix projection = VM::Perspective(4.0 / 3.0);
  GLdouble model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLdouble project[16];
  for (int i = 0; i < 16; ++i)
    project[i] = projection[static_cast<size_t>(i)];
  const GLint viewport[4] = {0, 0, 400, 300};
  GLdouble x = 0, y = 0, z = 0;
  // Under the default depth range a point on the near plane has window depth 0 and one on the far
  // plane has 1.
  gluProject(0, 0, -VM::kNear, model, project, viewport, &x, &y, &z);
  EXPECT_NEAR(z, 0, 1e-5);
  gluProject(0, 0, -VM::kFar, model, project, viewport, &x, &y, &z);
  EXPECT_NEAR(z, 1, 1e-5);
  // Half the visible height at distance 5 is 5 * tan(22.5 degrees) = 2.071, so that point must
  // land on the viewport's top edge, y = 300.
  const double edge = std::tan(22.5 * M_PI / 180) * 5;
  gluProject(0, edge, -5, model, project, viewport, &x, &y, &z);
  EXPECT_NEAR(y, 300, 1e-3) << "45 degrees of view from bottom to top";
  // The way back: the window point just found, put on the plane z = -5, must give x = 0 and y =
  // 2.071 again.
  const VM::SVector back = VM::UnprojectToPlane(x, y, -5, projection, {0, 0, 400, 300});
  EXPECT_NEAR(back.y, edge, 1e-4);
  EXPECT_NEAR(back.x, 0, 1e-4);
}
// A green square the viewer draws at the origin while it is visible.
class CSquare : public I3DObject
{
public:
  // Both results go to variables of the test, which can still read them once the object has been
  // deleted.
  explicit CSquare(int& draws, bool& deleted) : m_draws(draws), m_deleted(deleted) {}
  ~CSquare() override { m_deleted = true; }
  bool IsVisible() const override { return visible; }
  void Draw() override
  {
    ++m_draws;
    glPushMatrix();
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex3f(-1, 1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(-1, -1, 0);
    glEnd();
    glPopMatrix();
  }
  Korva::Core::IEventProvider& GetChangedEvent() override { return changed; }
  bool visible = true;
  Korva::Core::CEventProvider changed;

private:
  int& m_draws;
  bool& m_deleted;
};

class CPlainWindow : public CWindow
{
protected:
  bool CreateNative(Korva::Platform::NativeGUI::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, Korva::Platform::NativeGUI::kWindowTitleBar);
  }
};

TEST(GUI3DObjectViewer, DrawsItsVisibleObjectRedrawsOnItsChangesAndDeletesIt)
{
  // This test does not use the fixture, so it selects the driver itself, before anything is
  // rendered.
  setenv("GALLIUM_DRIVER", "softpipe", 1);
  int draws = 0;
  bool deleted = false;
  // The viewer takes ownership, so the test never deletes the square and must not use the pointer
  // after the block below.
  auto* square = new CSquare(draws, deleted);
  {
    CPlainWindow window;
    window.SetSize(C2DSize(120, 90));
    ASSERT_TRUE(window.Create(static_cast<Korva::Platform::NativeGUI::INativeWindow*>(nullptr)));
    CGUI3DObjectViewer viewer(square);
    viewer.SetSize(C2DSize(120, 90));
    viewer.SetTranslationZ(-5);
    ASSERT_TRUE(viewer.Create(static_cast<IWindow&>(window)));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(viewer.Render(120, 90, rgba));
    EXPECT_EQ(draws, 1);
    // Row 45, column 60 of a 120-pixel-wide picture: pixel 5460, byte 21840. The square spans the
    // origin, so it covers this centre pixel.
    const uint8_t* centre = &rgba[(45 * 120 + 60) * 4];
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[0], 0);
    // No change is notified here; the next Render asks IsVisible again by itself.
    square->visible = false;
    ASSERT_TRUE(viewer.Render(120, 90, rgba));
    EXPECT_EQ(draws, 1) << "a hidden object is not drawn";
    // The alpha byte is back to 0, so the square of the first rendering has been cleared away.
    EXPECT_EQ(rgba[(45 * 120 + 60) * 4 + 3], 0);
    auto& view = *static_cast<Korva::Platform::NativeGUI::COffscreenView*>(viewer.GetNativeView());
    (void)view.TakeInvalidations();
    // The invalidations gathered so far were taken just above, so whatever is found now comes from
    // this notification.
    square->changed.Notify();
    EXPECT_FALSE(view.GetInvalidations().empty()) << "a change of the object redraws the view";
  }
  EXPECT_TRUE(deleted);
}
} // namespace
