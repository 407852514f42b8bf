// An OpenGL view on a real X server of the test's own: it draws into a GLX
// window of Mesa's (softpipe, as the off-screen tests), the pixels the
// server shows are those the off-screen context draws, and the window and
// the view's projection follow the view's size; on a server without GLX
// the view draws off-screen and shows the pixels. The screenshot is saved
// under the build folder.
#include "Korva/GUI/OpenGL/COpenGLWidget.h"
#include "Support/CX11ServerTest.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::OpenGL;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

struct SPixel
{
  int red, green, blue;
};

// What the server holds for a window, as rows of pixels.
class CServerImage
{
public:
  CServerImage(Display* display, Window window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    m_width = attributes.width;
    m_height = attributes.height;
    m_image = XGetImage(display, window, 0, 0, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height),
                        AllPlanes, ZPixmap);
  }
  ~CServerImage()
  {
    if (m_image != nullptr)
      XDestroyImage(m_image);
  }
  bool IsValid() const { return m_image != nullptr; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  SPixel At(int x, int y) const
  {
    const unsigned long value = XGetPixel(m_image, x, y);
    return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>(value & 0xFF)};
  }
  void Save(const std::string& path) const
  {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height);
    auto* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
      {
        const SPixel pixel = At(x, y);
        reinterpret_cast<uint32_t*>(data + y * stride)[x] =
            (static_cast<uint32_t>(pixel.red) << 16) | (static_cast<uint32_t>(pixel.green) << 8) | pixel.blue;
      }
    cairo_surface_mark_dirty(picture);
    cairo_surface_write_to_png(picture, path.c_str());
    cairo_surface_destroy(picture);
  }

private:
  XImage* m_image = nullptr;
  int m_width = 0;
  int m_height = 0;
};

// The only child window of a view's window: the GLX window over it.
Window OnlyChild(Display* display, Window parent)
{
  Window root = 0;
  Window grandParent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, parent, &root, &grandParent, &children, &count);
  const Window child = count == 1 ? children[0] : 0;
  if (children != nullptr)
    XFree(children);
  return child;
}

// Where the test scene's blue quad (1.5 right of the origin at z = -6)
// projects, at the height of the view's centre, for a view of that size.
int QuadCentreX(int width, int height)
{
  return static_cast<int>(std::lround(width / 2.0 + 1.5 / (6 * std::tan(22.5 * M_PI / 180)) * height / 2.0));
}

class X11OpenGLView : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    // As the off-screen tests: llvmpipe's code generator deadlocks with the
    // sanitizer's unwinding.
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
    m_window.SetPosition(C2DPoint(50, 50));
    m_window.SetSize(C2DSize(240, 180));
    m_content.SetSize(C2DSize(240, 180));
    ASSERT_TRUE(m_window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    ASSERT_TRUE(m_content.Create(static_cast<IWindow&>(m_window)));
    m_view.SetSize(C2DSize(200, 150));
    m_view.SetPosition(C2DPoint(20, 15));
    m_view.SetHomeTranslationZ(-6);
    m_view.ResetView();
    ASSERT_TRUE(m_view.CreateIn(m_content));
    m_window.Show(true);
  }
  void TearDown() override
  {
    m_view.DestroyNativeView();
    m_content.DestroyNativeView();
    m_window.Close();
    CX11ServerTest::TearDown();
  }
  Window ViewWindow() const { return static_cast<Window>(m_view.GetNativeView()->GetNativeHandle()); }
  // The server's pixels of the view once its quad shows where a view of
  // that size draws it.
  bool WaitForQuad(int width, int height)
  {
    const int x = QuadCentreX(width, height);
    bool shown = false;
    PumpUntil([&] {
      CServerImage image(m_user, ViewWindow());
      shown = image.IsValid() && image.GetWidth() == width && image.At(x, height / 2).blue == 255 &&
              std::abs(image.At(x, height / 2).red - 128) <= 2;
      return shown;
    });
    return shown;
  }

  Korva::Testing::CPlainTestWindow m_window;
  Korva::Testing::CPlainTestWidget m_content;
  COpenGLWidget m_view;
};

TEST_F(X11OpenGLView, DrawsTheSceneIntoAGLXWindowAsTheOffscreenContextDrawsIt)
{
  ASSERT_TRUE(m_view.IsOnScreen()) << "the server offers GLX visuals";
  EXPECT_NE(std::string(m_view.GetRenderer()), "");
  const Window glWindow = OnlyChild(m_user, ViewWindow());
  ASSERT_NE(glWindow, 0u);
  XWindowAttributes attributes{};
  XGetWindowAttributes(m_user, glWindow, &attributes);
  EXPECT_EQ(attributes.width, 200);
  EXPECT_EQ(attributes.height, 150);
  EXPECT_EQ(attributes.all_event_masks & (ButtonPressMask | PointerMotionMask | KeyPressMask), 0)
      << "the pointer and the keys pass on to the view";
  ASSERT_TRUE(WaitForQuad(200, 150));

  const CServerImage screen(m_user, ViewWindow());
  screen.Save(std::string(KORVA_TEST_BINARY_DIR) + "/X11OpenGLView-glx.png");
  std::vector<uint8_t> offscreen;
  ASSERT_TRUE(m_view.Render(200, 150, offscreen));
  // The transparent clear colour shows black on the screen; every pixel
  // away from the shapes' edges (where multisampling may blend) matches.
  int differing = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x)
    {
      const uint8_t* expected = &offscreen[(static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 4];
      const SPixel shown = screen.At(x, y);
      const int alpha = expected[3];
      if (std::abs(shown.red - expected[0] * alpha / 255) > 8 || std::abs(shown.green - expected[1] * alpha / 255) > 8 ||
          std::abs(shown.blue - expected[2] * alpha / 255) > 8)
        ++differing;
    }
  EXPECT_LT(differing, 200 * 150 / 50) << "at most 2% of the pixels, the shapes' edges";
  const SPixel corner = screen.At(2, 2);
  EXPECT_EQ(corner.red + corner.green + corner.blue, 0);
}

TEST_F(X11OpenGLView, TheGLXWindowAndTheProjectionFollowTheViewsSize)
{
  ASSERT_TRUE(m_view.IsOnScreen());
  ASSERT_TRUE(WaitForQuad(200, 150));
  m_view.SetSize(C2DSize(120, 90));
  ASSERT_TRUE(WaitForQuad(120, 90)) << "reshaped and drawn again at the new size";
  XWindowAttributes attributes{};
  XGetWindowAttributes(m_user, OnlyChild(m_user, ViewWindow()), &attributes);
  EXPECT_EQ(attributes.width, 120);
  EXPECT_EQ(attributes.height, 90);
  // A change of the camera redraws the window.
  m_view.SetTranslationX(-3);
  const int x = QuadCentreX(120, 90) - static_cast<int>(std::lround(3 / (6 * std::tan(22.5 * M_PI / 180)) * 45));
  bool moved = false;
  PumpUntil([&] {
    const CServerImage image(m_user, ViewWindow());
    moved = image.At(x, 45).blue == 255 && image.At(QuadCentreX(120, 90), 45).blue != 255;
    return moved;
  });
  EXPECT_TRUE(moved) << "the quad moved 3 to the left";
}

class X11OpenGLViewWithoutGLX : public X11OpenGLView
{
protected:
  void SetUp() override
  {
    m_disabledExtension = "GLX";
    X11OpenGLView::SetUp();
  }
};

TEST_F(X11OpenGLViewWithoutGLX, DrawsOffscreenAndShowsThePixelsInItsView)
{
  EXPECT_FALSE(m_view.IsOnScreen());
  EXPECT_EQ(OnlyChild(m_user, ViewWindow()), 0u);
  EXPECT_NE(std::string(m_view.GetRenderer()), "") << "the off-screen context's";
  EXPECT_TRUE(WaitForQuad(200, 150));
}

} // namespace
