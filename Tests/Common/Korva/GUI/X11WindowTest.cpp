// Windows, views and light widgets on a real X server: an Xvfb of the
// test's own, driven with XTEST as a user would, read back with XGetImage,
// xprop and xwininfo. Screenshots are saved under the build folder.
#include "Korva/GUI/Application/CApplication.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/Native/CWidgetAdapter.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/WidgetInterfaces.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "LightWidgetTestSupport.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CX11ServerTest.h"
#include "Support/X11TopLevels.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace NG = Korva::Platform::NativeGUI;
using namespace Korva::GUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using Korva::Core::CColor;
using Korva::GUI::Testing::CTestLight;
using CLog = std::vector<std::string>;

// A light widget that logs what reaches it: "name:call", with the position,
// the modifiers (s shift, c ctrl, a alt) and the text where there are some;
// the keys' releases too ("name:up<code>") when asked.
class CLoggingLight : public CTestLight
{
public:
  CLoggingLight(std::string name, CLog& log, C2DPoint at, C2DSize size, CColor colour, bool logsReleases = false)
      : CTestLight(at, size, colour), m_mouse(name, log), m_keys(name, log, logsReleases)
  {
  }
  IMouseTarget* GetMouseTarget() override { return &m_mouse; }
  IKeyboardTarget* GetKeyboardTarget() override { return &m_keys; }

private:
  static std::string Modifiers(const IMouseEvent& event)
  {
    std::string text;
    if (event.IsModifierDown(1))
      text += "s";
    if (event.IsModifierDown(3))
      text += "c";
    if (event.IsModifierDown(0))
      text += "a";
    return text.empty() ? "" : " " + text;
  }
  class CMouse : public CMouseTarget
  {
  public:
    CMouse(std::string name, CLog& log) : m_name(std::move(name)), m_log(log) {}
    void Log(const std::string& call, const IMouseEvent& event)
    {
      m_log.push_back(m_name + ":" + call + "@" + std::to_string(event.GetPosition().x) + "," +
                      std::to_string(event.GetPosition().y) + Modifiers(event));
    }
    void OnLeftButtonDown(const IMouseEvent& event) override { Log("down", event); }
    void OnLeftButtonUp(const IMouseEvent& event) override { Log("up", event); }
    void OnLeftClick(const IMouseEvent& event) override { Log("click", event); }
    void OnLeftDoubleClick(const IMouseEvent& event) override { Log("double", event); }
    void OnRightButtonDown(const IMouseEvent& event) override { Log("rdown", event); }
    void OnRightButtonUp(const IMouseEvent& event) override { Log("rup", event); }
    void OnMouseEnter(const IMouseEvent& event) override { Log("enter", event); }
    void OnMouseMove(const IMouseEvent& event) override
    {
      if (event.IsAnyButtonDown())
        Log("drag", event);
    }
    void OnMouseLeave(const IEvent&) override { m_log.push_back(m_name + ":leave"); }
    void OnMouseWheel(const IMouseWheelEvent& event) override
    {
      m_log.push_back(m_name + ":wheel" + std::to_string(event.GetDelta()) + (event.IsModifierDown(1) ? " s" : ""));
    }

  private:
    std::string m_name;
    CLog& m_log;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    CKeys(std::string name, CLog& log, bool logsReleases)
        : m_name(std::move(name)), m_log(log), m_logsReleases(logsReleases)
    {
    }
    bool HandlesKey(const IKeyEvent&) override { return true; }
    void OnKeyDown(const IKeyEvent& event) override
    {
      const char* text = event.GetCharacters();
      m_log.push_back(m_name + ":key" + std::to_string(event.GetKeyCode()) + (text != nullptr ? " " + std::string(text) : "") +
                      (event.IsModifierDown(1) ? " s" : ""));
    }
    void OnKeyUp(const IKeyEvent& event) override
    {
      if (m_logsReleases)
        m_log.push_back(m_name + ":up" + std::to_string(event.GetKeyCode()));
    }
    void OnFocusGained(const IEvent&) override { m_log.push_back(m_name + ":focus"); }
    void OnFocusLost(const IEvent&) override {}

  private:
    std::string m_name;
    CLog& m_log;
    bool m_logsReleases;
  };
  CMouse m_mouse;
  CKeys m_keys;
};

// A plain window of the toolkit: titled, closable, resizable unless told.
class CAppWindow : public CWindow
{
public:
  explicit CAppWindow(uint32_t flags = NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowResizable)
      : m_flags(flags)
  {
  }

protected:
  bool CreateNative(NG::INativeWindow* parent) override { return CreateNativeWindow(parent, m_flags); }

private:
  uint32_t m_flags;
};

std::string BinaryDir()
{
  return KORVA_TEST_BINARY_DIR;
}

class X11Window : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
  }
  void TearDown() override
  {
    m_windows.clear();
    m_widgets.clear();
    CX11ServerTest::TearDown();
  }

  // What the server sent reaches the toolkit, and its drawing reaches the server.

  // The 400 x 300 tree the tests use: a grey root, A and B that log, and a
  // disc that only shows.
  CLightWidgetAdapter& MakeTree(bool logsReleases = false)
  {
    auto* root = new CTestLight(C2DPoint(0, 0), C2DSize(400, 300), CColor(220, 224, 230));
    auto* a = new CLoggingLight("A", m_log, C2DPoint(20, 20), C2DSize(120, 80), CColor(200, 60, 50), logsReleases);
    auto* b = new CLoggingLight("B", m_log, C2DPoint(200, 20), C2DSize(150, 120), CColor(40, 110, 200));
    auto* disc = new CTestLight(C2DPoint(60, 150), C2DSize(110, 110), CColor(60, 160, 90), true);
    a->SetParent(root, true, nullptr);
    m_a = a;
    b->SetParent(root, true, nullptr);
    disc->SetParent(root, true, nullptr);
    m_widgets.push_back(std::make_unique<CLightWidgetAdapter>(root, true));
    return *m_widgets.back();
  }

  CAppWindow& OpenWindow(CLightWidgetAdapter& content, const char* title, uint32_t flags = 0xA1)
  {
    m_windows.push_back(std::make_unique<CAppWindow>(flags));
    CAppWindow& window = *m_windows.back();
    window.SetTitle(title);
    window.SetPosition(C2DPoint(60, 40));
    window.SetSize(content.GetSize());
    EXPECT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    EXPECT_TRUE(content.Create(window));
    window.Show(true);
    window.SetFocus(true);
    Pump();
    return window;
  }

  // The pixels of an X window as an ARGB32 surface the caller destroys.
  cairo_surface_t* Capture(Display* display, Window window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, attributes.width, attributes.height);
    if (image == nullptr)
      return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < attributes.height; ++y)
      for (int x = 0; x < attributes.width; ++x)
        reinterpret_cast<uint32_t*>(data + y * stride)[x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    return surface;
  }

  // The window that has the user's focus (a message box once it is up),
  // captured and saved under name; the caller destroys it.
  cairo_surface_t* CaptureFocus(const char* name)
  {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_user, &focus, &revert);
    cairo_surface_t* shot = Capture(m_user, focus);
    Save(shot, name);
    return shot;
  }
  static uint32_t PixelAt(cairo_surface_t* shot, int x, int y)
  {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot))[x];
  }
  void PressEscape()
  {
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), False, 0);
    XSync(m_user, False);
  }

  // The same tree drawn into an image surface, as the view draws it.
  cairo_surface_t* RenderOffscreen(CLightWidgetAdapter& adapter)
  {
    const C2DSize size = adapter.GetSize();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_paint(context);
    {
      Korva::Graphics::CairoDrawSurface drawSurface(context);
      adapter.GetLightWidgetHost()->Draw(drawSurface);
    }
    cairo_destroy(context);
    cairo_surface_flush(surface);
    return surface;
  }

  // Pixels whose channels differ by more than the tolerance.
  static int CountDifferences(cairo_surface_t* a, cairo_surface_t* b, int tolerance)
  {
    const int width = std::min(cairo_image_surface_get_width(a), cairo_image_surface_get_width(b));
    const int height = std::min(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b));
    int differences = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        const uint32_t pa = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a))[x];
        const uint32_t pb = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b))[x];
        for (int shift = 0; shift < 24; shift += 8)
          if (std::abs(static_cast<int>((pa >> shift) & 0xFF) - static_cast<int>((pb >> shift) & 0xFF)) > tolerance)
          {
            ++differences;
            break;
          }
      }
    return differences;
  }

  static void Save(cairo_surface_t* surface, const std::string& name)
  {
    cairo_surface_write_to_png(surface, (BinaryDir() + "/" + name).c_str());
  }

  // The user's hand, in the view's coordinates.
  void MoveTo(NG::INativeView& view, int x, int y)
  {
    // Units on the screen, device pixels for the server.
    const NG::SPoint screen = view.ConvertToScreen({x, y});
    const double scale = m_gui->GetScale();
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), static_cast<int>(screen.x * scale),
                         static_cast<int>(screen.y * scale), 0);
    Pump();
  }
  void Button(unsigned int button, bool press)
  {
    XTestFakeButtonEvent(m_user, button, press ? True : False, 0);
    Pump();
  }
  void Click(unsigned int button = 1)
  {
    Button(button, true);
    Button(button, false);
  }
  void Key(KeySym keysym, bool press)
  {
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, keysym), press ? True : False, 0);
    Pump();
  }
  std::string Property(uintptr_t window, const char* name)
  {
    char id[32];
    std::snprintf(id, sizeof(id), "0x%lx", static_cast<unsigned long>(window));
    return m_server->Run(std::string("xprop -id ") + id + " " + name);
  }
  std::string WindowInfo(uintptr_t window)
  {
    char id[32];
    std::snprintf(id, sizeof(id), "0x%lx", static_cast<unsigned long>(window));
    return m_server->Run(std::string("xwininfo -id ") + id);
  }

  CLog m_log;
  ILightWidget* m_a = nullptr;
  std::vector<std::unique_ptr<CLightWidgetAdapter>> m_widgets;
  std::vector<std::unique_ptr<CAppWindow>> m_windows;
};

TEST_F(X11Window, AWindowOfLightWidgetsDrawsWhatTheOffscreenRenderingDraws)
{
  CLightWidgetAdapter& tree = MakeTree();
  CAppWindow& window = OpenWindow(tree, "Light widgets");
  ASSERT_NE(tree.GetNativeView(), nullptr);
  EXPECT_TRUE(window.GetNativeWindow()->IsVisible());
  cairo_surface_t* shown = Capture(m_user, static_cast<Window>(tree.GetNativeView()->GetNativeHandle()));
  cairo_surface_t* expected = RenderOffscreen(tree);
  Save(shown, "X11Window-tree.png");
  Save(expected, "X11Window-tree-expected.png");
  EXPECT_EQ(cairo_image_surface_get_width(shown), 400);
  EXPECT_EQ(cairo_image_surface_get_height(shown), 300);
  // cairo's Xlib and image back ends rasterise the disc's edge alike up to
  // rounding.
  EXPECT_LE(CountDifferences(shown, expected, 2), 120);
  cairo_surface_destroy(shown);
  cairo_surface_destroy(expected);

  // The tree grows: the view, the window and the pixels follow.
  tree.GetRoot()->GetTreeGraphics()->SetSize(C2DSize(480, 320));
  Pump();
  EXPECT_EQ(window.GetSize(), C2DSize(480, 320));
  const std::string info = WindowInfo(window.GetNativeWindow()->GetNativeHandle());
  EXPECT_NE(info.find("Width: 480"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 320"), std::string::npos) << info;
  shown = Capture(m_user, static_cast<Window>(tree.GetNativeView()->GetNativeHandle()));
  Save(shown, "X11Window-tree-resized.png");
  EXPECT_EQ(cairo_image_surface_get_width(shown), 480);
  cairo_surface_destroy(shown);

  // Two sizes asked in a row: the server's report of the first, arriving
  // after the second was asked, does not take the window back.
  tree.GetRoot()->GetTreeGraphics()->SetSize(C2DSize(440, 310));
  tree.GetRoot()->GetTreeGraphics()->SetSize(C2DSize(480, 320));
  Pump();
  Pump();
  EXPECT_EQ(window.GetSize(), C2DSize(480, 320));
  EXPECT_EQ(tree.GetSize(), C2DSize(480, 320));

  // The user (here another client, as a desktop would) resizes the window:
  // the content view and the tree take the new size and draw it.
  XResizeWindow(m_user, static_cast<Window>(window.GetNativeWindow()->GetNativeHandle()), 520, 360);
  Pump();
  EXPECT_EQ(window.GetSize(), C2DSize(520, 360));
  EXPECT_EQ(tree.GetSize(), C2DSize(520, 360));
  EXPECT_EQ(tree.GetRoot()->GetTreeGraphics()->GetSize(), C2DSize(520, 360));
  shown = Capture(m_user, static_cast<Window>(tree.GetNativeView()->GetNativeHandle()));
  expected = RenderOffscreen(tree);
  EXPECT_EQ(cairo_image_surface_get_width(shown), 520);
  EXPECT_LE(CountDifferences(shown, expected, 2), 120);
  cairo_surface_destroy(expected);
  cairo_surface_destroy(shown);

  const uintptr_t id = window.GetNativeWindow()->GetNativeHandle();
  window.Close();
  Pump();
  EXPECT_FALSE(window.HasNativeWindow());
  EXPECT_EQ(tree.GetNativeView(), nullptr);
  EXPECT_NE(WindowInfo(id).find("No such window"), std::string::npos) << WindowInfo(id);
}

TEST_F(X11Window, ClicksDragsWheelAndKeysReachTheRightLightWidgets)
{
  CLightWidgetAdapter& tree = MakeTree();
  OpenWindow(tree, "Input");
  NG::INativeView& view = *tree.GetNativeView();
  // A light widget's place on the screen goes through its host's view.
  ASSERT_NE(m_a, nullptr);
  EXPECT_EQ(GetLightWidgetScreenPosition(*m_a), C2DPoint(60 + 20, 40 + 20));
  MoveTo(view, 50, 40);
  m_log.clear();
  Click();
  EXPECT_EQ(m_log, (CLog{"A:focus", "A:down@30,20", "A:up@30,20", "A:click@30,20"}));
  m_log.clear();
  Click();
  EXPECT_EQ(m_log, (CLog{"A:double@30,20", "A:up@30,20"}));
  // A third press in time counts three: a press again, not a double click
  // (and, as every press does, it focuses the widget again).
  m_log.clear();
  Click();
  EXPECT_EQ(m_log, (CLog{"A:focus", "A:down@30,20", "A:up@30,20", "A:click@30,20"}));

  // Control held, the right button: the modifier comes with it.
  Key(XK_Control_L, true);
  m_log.clear();
  Click(3);
  Key(XK_Control_L, false);
  EXPECT_EQ(m_log, (CLog{"A:focus", "A:rdown@30,20 c", "A:rup@30,20 c"}));

  // Shift held, a drag out of A: A keeps the capture and hears the motion.
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Shift_L), True, 0);
  m_log.clear();
  MoveTo(view, 260, 100);
  Button(1, true);
  MoveTo(view, 250, 190);
  MoveTo(view, 380, 10);
  Button(1, false);
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Shift_L), False, 0);
  Pump();
  bool sawShiftDrag = false;
  for (const std::string& line : m_log)
    sawShiftDrag = sawShiftDrag || line == "B:drag@180,-10 s";
  EXPECT_TRUE(sawShiftDrag) << ::testing::PrintToString(m_log);

  // The wheel goes to the focused widget (B, since the press on it), not to
  // the one under the mouse; vertical and horizontal.
  m_log.clear();
  MoveTo(view, 60, 60);
  Click(4);
  Click(5);
  Click(6);
  EXPECT_EQ(std::vector<std::string>(m_log.end() - 3, m_log.end()), (CLog{"B:wheel1", "B:wheel-1", "B:wheel1 s"}));

  // Keys go to the focused light widget, with their text and modifiers.
  MoveTo(view, 50, 40);
  Click();
  m_log.clear();
  Key(XK_Shift_L, true);
  Key(XK_a, true);
  Key(XK_a, false);
  Key(XK_Shift_L, false);
  Key(XK_Return, true);
  Key(XK_Return, false);
  EXPECT_EQ(m_log, (CLog{"A:key5 s", "A:key0 A s", "A:key1 \r", "A:key0 \n"}));
}

// Under a layout without Latin letters, the same key typed plainly gives its
// Cyrillic letter, and with Ctrl (and Shift) the Latin letter shortcuts are
// named by: of the layout's Latin group, or the US layout's on that key
// when no group has one. The layout changes while the window is open, as a
// user's switch does.
TEST_F(X11Window, ShortcutsUnderACyrillicLayoutKeepTheirLatinLetters)
{
  CLightWidgetAdapter& tree = MakeTree();
  OpenWindow(tree, "Layouts");
  MoveTo(*tree.GetNativeView(), 50, 40);
  Click();
  const KeyCode z = XKeysymToKeycode(m_user, XK_z);
  const KeyCode control = XKeysymToKeycode(m_user, XK_Control_L);
  const KeyCode shift = XKeysymToKeycode(m_user, XK_Shift_L);
  const auto type = [&](std::initializer_list<KeyCode> held) {
    for (const KeyCode code : held)
      XTestFakeKeyEvent(m_user, code, True, 0);
    XTestFakeKeyEvent(m_user, z, True, 0);
    XTestFakeKeyEvent(m_user, z, False, 0);
    for (const KeyCode code : held)
      XTestFakeKeyEvent(m_user, code, False, 0);
    Pump();
  };
  const struct
  {
    const char* layout;
    int group;
  } layouts[] = {{"us,ru", 1}, {"ru", 0}};
  for (const auto& layout : layouts)
  {
    m_server->Run(std::string("setxkbmap ") + layout.layout);
    XkbLockGroup(m_user, XkbUseCoreKbd, static_cast<unsigned>(layout.group));
    Pump();
    m_log.clear();
    type({});
    type({control});
    type({control, shift});
    CLog typed;
    for (const std::string& line : m_log)
      if (line.rfind("A:key0", 0) == 0)
        typed.push_back(line);
    EXPECT_EQ(typed, (CLog{"A:key0 \xD1\x8F", "A:key0 z", "A:key0 Z s"})) << layout.layout;
  }
}

TEST_F(X11Window, AViewEmbeddedInAForeignParentDrawsAndGetsEvents)
{
  // The host's window, made by another client as a host makes it.
  const Window host = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 300, 200, 420, 320, 0, 0, 0x303030);
  XMapWindow(m_user, host);
  XSync(m_user, False);
  IWidget* parent = CWidgetAdapter::AdapterForForeignHandle(host);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetSize(), C2DSize(420, 320));
  EXPECT_EQ(CWidgetAdapter::AdapterForForeignHandle(0xdeadbeef), nullptr);

  CLightWidgetAdapter& tree = MakeTree();
  ASSERT_TRUE(tree.CreateIn(*parent));
  Pump();
  cairo_surface_t* shown = Capture(m_user, host);
  Save(shown, "X11Window-embedded.png");
  cairo_surface_t* expected = RenderOffscreen(tree);
  cairo_surface_t* inner = cairo_surface_create_for_rectangle(shown, 0, 0, 400, 300);
  cairo_surface_t* innerImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
  cairo_t* copy = cairo_create(innerImage);
  cairo_set_source_surface(copy, inner, 0, 0);
  cairo_paint(copy);
  cairo_destroy(copy);
  EXPECT_LE(CountDifferences(innerImage, expected, 2), 120);
  cairo_surface_destroy(innerImage);
  cairo_surface_destroy(inner);
  cairo_surface_destroy(expected);
  cairo_surface_destroy(shown);

  MoveTo(*tree.GetNativeView(), 250, 60);
  m_log.clear();
  Click();
  EXPECT_EQ(m_log, (CLog{"B:down@50,40", "B:focus", "B:up@50,40", "B:click@50,40"}));

  // The host closes its window: our views go with it, without an X error.
  tree.DestroyNativeView();
  dynamic_cast<CWidgetAdapter*>(parent)->Detach();
  delete dynamic_cast<IObjectAdapter*>(parent);
  XDestroyWindow(m_user, host);
  Pump();
}

// A host may close its window before it tells the plug-in: our views inside
// go with it, the tree hears that its view is gone, the host window's
// adapter deletes itself, and the tree can be shown again elsewhere.
// A plug-in's editor in a host's window has the keys once clicked: a key no
// widget of ours takes (the space bar with no field focused) goes on to the
// host's window, as the host's transport expects; a key a focused widget
// takes stays ours; a key the host itself sent us is not sent back.
TEST_F(X11Window, KeysOurViewsInAHostsWindowLeaveGoOnToTheHost)
{
  const Window host = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 300, 200, 420, 320, 0, 0, 0x303030);
  XSelectInput(m_user, host, KeyPressMask | KeyReleaseMask);
  XMapWindow(m_user, host);
  XSync(m_user, False);
  IWidget* parent = CWidgetAdapter::AdapterForForeignHandle(host);
  ASSERT_NE(parent, nullptr);
  CLightWidgetAdapter& tree = MakeTree();
  ASSERT_TRUE(tree.CreateIn(*parent));
  Pump();
  const KeyCode space = XKeysymToKeycode(m_user, XK_space);
  const auto hostKeys = [&] {
    std::vector<std::string> seen;
    XSync(m_user, False);
    for (XEvent event{}; XCheckWindowEvent(m_user, host, KeyPressMask | KeyReleaseMask, &event);)
      seen.push_back(std::string(event.type == KeyPress ? "press " : "release ") +
                     std::to_string(event.xkey.keycode) + (event.xkey.send_event ? " sent" : ""));
    return seen;
  };
  const std::string pressed = "press " + std::to_string(space) + " sent";
  const std::string released = "release " + std::to_string(space) + " sent";

  // A click on the background: our view has the keys, no widget the focus.
  MoveTo(*tree.GetNativeView(), 380, 280);
  Click();
  (void)hostKeys();
  m_log.clear();
  Key(XK_space, true);
  Key(XK_space, false);
  EXPECT_EQ(hostKeys(), (std::vector<std::string>{pressed, released}));
  EXPECT_EQ(m_log, CLog{});

  // A focused widget takes the space: the host hears nothing of it.
  MoveTo(*tree.GetNativeView(), 50, 40);
  Click();
  m_log.clear();
  Key(XK_space, true);
  Key(XK_space, false);
  EXPECT_EQ(hostKeys(), std::vector<std::string>{});
  EXPECT_EQ(m_log, (CLog{"A:key2  ", "A:key0  "}));

  // The host forwarding a key to us that we leave: it does not come back.
  MoveTo(*tree.GetNativeView(), 380, 280);
  Click();
  (void)hostKeys();
  XEvent forwarded{};
  forwarded.xkey.type = KeyPress;
  forwarded.xkey.display = m_user;
  forwarded.xkey.window = static_cast<Window>(tree.GetNativeView()->GetNativeHandle());
  forwarded.xkey.root = DefaultRootWindow(m_user);
  forwarded.xkey.keycode = space;
  forwarded.xkey.same_screen = True;
  XSendEvent(m_user, forwarded.xkey.window, False, KeyPressMask, &forwarded);
  Pump();
  EXPECT_EQ(hostKeys(), std::vector<std::string>{});

  tree.DestroyNativeView();
  dynamic_cast<CWidgetAdapter*>(parent)->Detach();
  delete dynamic_cast<IObjectAdapter*>(parent);
  XDestroyWindow(m_user, host);
  Pump();
}

TEST_F(X11Window, AForeignParentDestroyedFirstTakesOurViewsWithIt)
{
  const Window host = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 300, 200, 420, 320, 0, 0, 0x303030);
  XMapWindow(m_user, host);
  XSync(m_user, False);
  const int adapters = CWidgetAdapter::GetLiveCount();
  IWidget* parent = CWidgetAdapter::AdapterForForeignHandle(host);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(CWidgetAdapter::GetLiveCount(), adapters + 1);
  CLightWidgetAdapter& tree = MakeTree();
  ASSERT_TRUE(tree.CreateIn(*parent));
  Pump();
  ASSERT_NE(tree.GetNativeView(), nullptr);

  XDestroyWindow(m_user, host);
  Pump();
  EXPECT_EQ(tree.GetNativeView(), nullptr);
  EXPECT_EQ(CWidgetAdapter::GetLiveCount(), adapters);
  CAppWindow& window = OpenWindow(tree, "After the host");
  ASSERT_NE(tree.GetNativeView(), nullptr);
  EXPECT_TRUE(window.GetNativeWindow()->IsVisible());
  cairo_surface_t* shown = Capture(m_user, static_cast<Window>(tree.GetNativeView()->GetNativeHandle()));
  cairo_surface_t* expected = RenderOffscreen(tree);
  EXPECT_LE(CountDifferences(shown, expected, 2), 120);
  cairo_surface_destroy(expected);
  cairo_surface_destroy(shown);
}

// Counts its quits instead of ending the loop.
class CQuitCountingApplication : public CApplication
{
public:
  CQuitCountingApplication() : CApplication(nullptr, nullptr) {}
  void Quit() override { ++quits; }
  int quits = 0;
};

// Another client may destroy our window outright (xdotool's windowclose, a
// desktop's "destroy window"), where a close box would only ask: the window
// and its views are gone, so it closes as at its close box, its dialog with
// it, and the application whose main window it was quits. Our connection
// goes on: the tree shows again in a new window.
TEST_F(X11Window, AMainWindowAnotherClientDestroysClosesWithItsDialogAndQuitsTheApplication)
{
  CQuitCountingApplication application;
  CLightWidgetAdapter& tree = MakeTree();
  CAppWindow& main = OpenWindow(tree, "Destroyed from outside");
  application.SetMainWindow(&main);
  m_windows.push_back(std::make_unique<CAppWindow>(NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowDialog));
  CAppWindow& dialog = *m_windows.back();
  dialog.SetSize(C2DSize(200, 100));
  ASSERT_TRUE(dialog.Create(static_cast<IWindow&>(main)));
  dialog.Show(true);
  Pump();

  XDestroyWindow(m_user, static_cast<Window>(main.GetNativeWindow()->GetNativeHandle()));
  PumpUntil([&] { return !main.HasNativeWindow(); });
  EXPECT_FALSE(main.HasNativeWindow());
  EXPECT_EQ(tree.GetNativeView(), nullptr);
  EXPECT_FALSE(dialog.HasNativeWindow());
  EXPECT_EQ(application.quits, 1);

  CAppWindow& again = OpenWindow(tree, "After the destroyed window");
  ASSERT_NE(tree.GetNativeView(), nullptr);
  EXPECT_TRUE(again.GetNativeWindow()->IsVisible());
  cairo_surface_t* shown = Capture(m_user, static_cast<Window>(tree.GetNativeView()->GetNativeHandle()));
  cairo_surface_t* expected = RenderOffscreen(tree);
  EXPECT_LE(CountDifferences(shown, expected, 2), 120);
  cairo_surface_destroy(expected);
  cairo_surface_destroy(shown);
}

// The close box of the main window (or a session manager's close at
// logout) used while an alert waits over it: the alert goes as if Escape
// answered it, and the window closes, quitting the application, once the
// alert's loop has returned, never under it. A dropped request leaves the
// alert to its time-out.
TEST_F(X11Window, AMainWindowsCloseRequestUnderAnAlertCancelsTheAlertThenQuits)
{
  CQuitCountingApplication application;
  CLightWidgetAdapter& tree = MakeTree();
  CAppWindow& main = OpenWindow(tree, "Closed under an alert");
  application.SetMainWindow(&main);
  const auto xWindow = static_cast<Window>(main.GetNativeWindow()->GetNativeHandle());
  NG::CRunLoop& loop = NG::CRunLoop::GetMain();
  const NG::RunLoopTimerId request =
      loop.AddTimer([&] { RequestClose(xWindow); }, NG::CRunLoop::NowMs() + 300, 0, NG::kRunLoopCommonModes);
  NG::SMessageBox box;
  box.title = "Load File Error";
  box.message = "Could not load data from file.";
  box.timeoutSeconds = 4;
  const double start = NG::CRunLoop::NowMs();
  const int answer = m_gui->ShowMessageBox(box);
  const double waited = NG::CRunLoop::NowMs() - start;
  const bool openWhenTheAlertReturned = main.HasNativeWindow();
  PumpUntil([&] { return !main.HasNativeWindow(); });
  loop.RemoveTimer(request);

  EXPECT_EQ(answer, -1);
  EXPECT_LT(waited, 3000) << "the alert waited for its time-out: the request was dropped";
  EXPECT_TRUE(openWhenTheAlertReturned) << "the window closed under the alert";
  EXPECT_FALSE(main.HasNativeWindow());
  EXPECT_EQ(application.quits, 1);
}

TEST_F(X11Window, TheDesktopReadsTitleSizeHintsOwnerAndOpacity)
{
  CLightWidgetAdapter& tree = MakeTree();
  CAppWindow& main = OpenWindow(tree, "Trellion - Main", NG::kWindowTitleBar | NG::kWindowCloseBox);
  const uintptr_t id = main.GetNativeWindow()->GetNativeHandle();
  EXPECT_NE(Property(id, "_NET_WM_NAME").find("\"Trellion - Main\""), std::string::npos);
  const std::string hints = Property(id, "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("minimum size: 400 by 300"), std::string::npos) << hints;
  EXPECT_NE(hints.find("maximum size: 400 by 300"), std::string::npos) << hints;
  EXPECT_NE(Property(id, "WM_PROTOCOLS").find("WM_DELETE_WINDOW"), std::string::npos);
  const std::string info = WindowInfo(id);
  EXPECT_NE(info.find("\"Trellion - Main\""), std::string::npos) << info;
  EXPECT_NE(info.find("Override Redirect State: no"), std::string::npos) << info;

  main.SetOpacity(0.5f);
  Pump();
  EXPECT_NE(Property(id, "_NET_WM_WINDOW_OPACITY").find("= 2147483648"), std::string::npos)
      << Property(id, "_NET_WM_WINDOW_OPACITY");
  main.SetOpacity(1.0f);
  Pump();
  EXPECT_NE(Property(id, "_NET_WM_WINDOW_OPACITY").find("not found"), std::string::npos);

  // A dialog of the main window: transient for it, a dialog to the desktop.
  m_windows.push_back(std::make_unique<CAppWindow>(NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowDialog));
  CAppWindow& dialog = *m_windows.back();
  dialog.SetSize(C2DSize(200, 100));
  ASSERT_TRUE(dialog.Create(static_cast<IWindow&>(main)));
  Pump();
  const uintptr_t dialogId = dialog.GetNativeWindow()->GetNativeHandle();
  char mainId[32];
  std::snprintf(mainId, sizeof(mainId), "0x%lx", static_cast<unsigned long>(id));
  EXPECT_NE(Property(dialogId, "WM_TRANSIENT_FOR").find(mainId), std::string::npos)
      << Property(dialogId, "WM_TRANSIENT_FOR");
  EXPECT_NE(Property(dialogId, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);

  // A pop-up is placed by us, not by the desktop.
  m_windows.push_back(std::make_unique<CAppWindow>(NG::kWindowPopUp));
  CAppWindow& popUp = *m_windows.back();
  popUp.SetSize(C2DSize(120, 80));
  ASSERT_TRUE(popUp.Create(static_cast<IWindow&>(main)));
  popUp.Show(true);
  Pump();
  const std::string popUpInfo = WindowInfo(popUp.GetNativeWindow()->GetNativeHandle());
  EXPECT_NE(popUpInfo.find("Override Redirect State: yes"), std::string::npos) << popUpInfo;
  EXPECT_NE(popUpInfo.find("Map State: IsViewable"), std::string::npos) << popUpInfo;

  // They close with their parent.
  main.Close();
  Pump();
  EXPECT_FALSE(dialog.HasNativeWindow());
  EXPECT_FALSE(popUp.HasNativeWindow());
}

using Korva::Testing::FindTopLevel;
using Korva::Testing::TransientFor;

// A modal dialog or alert that names no parent belongs to the window the
// user last clicked in, so that the desktop keeps it above that window
// (WM_TRANSIENT_FOR) and a click on that window's title bar cannot bury it:
// our own window rather than the key window, the dialog under it for an
// alert of a dialog, and for a view of ours in a host's window the host's
// top-level window, not the inner window the host gave us. A parent named
// is kept.
TEST_F(X11Window, ModalDialogsAndAlertsThatNameNoParentBelongToTheWindowTheUserWorksIn)
{
  CLightWidgetAdapter& tree = MakeTree();
  CAppWindow& main = OpenWindow(tree, "Main");
  CLightWidgetAdapter& otherTree = MakeTree();
  CAppWindow& other = OpenWindow(otherTree, "Other");
  other.SetPosition(C2DPoint(600, 500));
  Pump();
  ASSERT_TRUE(other.GetNativeWindow()->IsKey());
  const auto mainId = static_cast<Window>(main.GetNativeWindow()->GetNativeHandle());
  MoveTo(*tree.GetNativeView(), 250, 60);
  Click();

  // An alert, then a dialog's session and an alert of that dialog.
  Window alertOwner = 1;
  Window dialogOwner = 1;
  Window innerAlertOwner = 1;
  const auto alertShown = [&](const char* title, Window& owner) {
    NG::CRunLoop::GetMain().AddTimer(
        [&, title] {
          owner = TransientFor(m_user, FindTopLevel(m_user, title));
          PressEscape();
        },
        NG::CRunLoop::NowMs() + 200, 0, NG::kRunLoopCommonModes);
  };
  NG::SMessageBox box;
  box.title = "Save Preset Error";
  box.message = "Could not save preset file.";
  box.timeoutSeconds = 5;
  alertShown("Save Preset Error", alertOwner);
  EXPECT_EQ(m_gui->ShowMessageBox(box), -1);
  EXPECT_EQ(alertOwner, mainId) << "the alert belongs to the window clicked, not to the key window";

  m_windows.push_back(std::make_unique<CAppWindow>(NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowDialog));
  CAppWindow& dialog = *m_windows.back();
  dialog.SetTitle("Save Preset As");
  dialog.SetSize(C2DSize(300, 200));
  ASSERT_TRUE(dialog.Create(static_cast<NG::INativeWindow*>(nullptr)));
  dialog.Show(true);
  const auto dialogId = static_cast<Window>(dialog.GetNativeWindow()->GetNativeHandle());
  NG::CRunLoop::GetMain().AddTimer(
      [&] {
        dialogOwner = TransientFor(m_user, dialogId);
        NG::SMessageBox replace;
        replace.title = "Replace the file?";
        replace.timeoutSeconds = 5;
        alertShown("Replace the file?", innerAlertOwner);
        (void)m_gui->ShowMessageBox(replace);
        dialog.EndModal();
      },
      NG::CRunLoop::NowMs() + 100, 0, NG::kRunLoopCommonModes);
  dialog.RunModal();
  EXPECT_EQ(dialogOwner, mainId);
  EXPECT_EQ(innerAlertOwner, dialogId) << "an alert of a dialog stays above the dialog";
  dialog.Close();

  // A host's window with the inner window it gives the plug-in's editor.
  const Window host = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 500, 300, 420, 340, 0, 0, 0x303030);
  const Window inner = XCreateSimpleWindow(m_user, host, 10, 30, 400, 300, 0, 0, 0x202020);
  XMapWindow(m_user, inner);
  XMapWindow(m_user, host);
  XSync(m_user, False);
  IWidget* parent = CWidgetAdapter::AdapterForForeignHandle(inner);
  ASSERT_NE(parent, nullptr);
  CLightWidgetAdapter& editor = MakeTree();
  ASSERT_TRUE(editor.CreateIn(*parent));
  Pump();
  MoveTo(*editor.GetNativeView(), 250, 60);
  Click();
  alertShown("Save Preset Error", alertOwner);
  EXPECT_EQ(m_gui->ShowMessageBox(box), -1);
  EXPECT_EQ(alertOwner, host) << "the host's top-level window, reached from its inner window";

  // A parent named is the parent.
  box.owner = other.GetNativeWindow();
  alertShown("Save Preset Error", alertOwner);
  EXPECT_EQ(m_gui->ShowMessageBox(box), -1);
  EXPECT_EQ(alertOwner, static_cast<Window>(other.GetNativeWindow()->GetNativeHandle()));

  editor.DestroyNativeView();
  dynamic_cast<CWidgetAdapter*>(parent)->Detach();
  delete dynamic_cast<IObjectAdapter*>(parent);
  XDestroyWindow(m_user, host);
  Pump();
}

// The time-out ends the box's modal session for real: Run returns -1 and
// the box's window is gone.
TEST_F(X11Window, AMessageBoxTimesOutAndItsWindowGoes)
{
  NG::SMessageBox box;
  box.title = "Configure Audio Interface?";
  box.message = "The audio/MIDI interfaces have not been configured yet.";
  box.buttons[0] = "Ok";
  box.buttons[1] = "Cancel";
  box.buttonCount = 2;
  box.timeoutSeconds = 1;
  const int windows = m_gui->GetWindowCount();
  const double start = NG::CRunLoop::NowMs();
  EXPECT_EQ(m_gui->ShowMessageBox(box), -1);
  EXPECT_GE(NG::CRunLoop::NowMs() - start, 900);
  EXPECT_EQ(m_gui->GetWindowCount(), windows);
}

// The second button, pressed by the user through XTEST, answers 1.
TEST_F(X11Window, AMessageBoxAnswersTheButtonPressed)
{
  NG::SMessageBox box;
  box.title = "Save changes?";
  box.message = "The preset has changed.";
  box.buttons[0] = "Save";
  box.buttons[1] = "Discard";
  box.buttonCount = 2;
  box.timeoutSeconds = 5;
  // The hand presses the button once the box is up, from a timer of the
  // box's own modal loop.
  NG::CRunLoop::GetMain().AddTimer([this] {
    const Window focus = [this] {
      Window window = 0;
      int revert = 0;
      XGetInputFocus(m_user, &window, &revert);
      return window;
    }();
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    XTranslateCoordinates(m_user, focus, DefaultRootWindow(m_user), 0, 0, &x, &y, &child);
    (void)root;
    cairo_surface_t* shot = Capture(m_user, focus);
    Save(shot, "X11Window-messagebox.png");
    cairo_surface_destroy(shot);
    // Button 1 lies left of the default button, at the bottom right.
    const int buttonX = x + 420 - 16 - 88 - 8 - 44;
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_user, focus, &attributes);
    const int buttonY = y + attributes.height - 16 - 14;
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), buttonX, buttonY, 0);
    XTestFakeButtonEvent(m_user, 1, True, 0);
    XTestFakeButtonEvent(m_user, 1, False, 0);
    XSync(m_user, False);
  }, NG::CRunLoop::NowMs() + 300, 0, NG::kRunLoopCommonModes);
  EXPECT_EQ(m_gui->ShowMessageBox(box), 1);
}

// The keys reach every button: Tab gives the focus to the leftmost, the
// arrows move it along the row, a ring shows it, and Space answers the
// button that has it, as Return does.
TEST_F(X11Window, AMessageBoxsButtonsAreReachedByTabAndTheArrows)
{
  NG::SMessageBox box;
  box.title = "Save changes?";
  box.message = "The preset has changed.";
  box.buttons[0] = "Save";
  box.buttons[1] = "Discard";
  box.buttons[2] = "Cancel";
  box.buttonCount = 3;
  box.timeoutSeconds = 5;
  const auto press = [this](KeySym keysym) {
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, keysym), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, keysym), False, 0);
    XSync(m_user, False);
  };
  const struct
  {
    std::vector<KeySym> keys;
    int answer;
  } cases[] = {{{XK_Tab, XK_Right, XK_space}, 1}, {{XK_Tab, XK_Return}, 2}, {{XK_Left, XK_Left, XK_Return}, 1}};
  uint32_t ring = 0;
  for (const auto& c : cases)
  {
    NG::CRunLoop& loop = NG::CRunLoop::GetMain();
    loop.AddTimer([&] {
      for (size_t index = 0; index + 1 < c.keys.size(); ++index)
        press(c.keys[index]);
    }, NG::CRunLoop::NowMs() + 300, 0, NG::kRunLoopCommonModes);
    loop.AddTimer([&] {
      if (c.answer == 1 && ring == 0)
      {
        cairo_surface_t* shot = CaptureFocus("X11Window-messagebox-focus.png");
        // Just left of "Discard" (the middle button), half-way down it.
        const int left = 420 - 16 - 96 - 88;
        ring = PixelAt(shot, left - 2, cairo_image_surface_get_height(shot) - 16 - 14) & 0xFFFFFFu;
        cairo_surface_destroy(shot);
      }
      press(c.keys.back());
    }, NG::CRunLoop::NowMs() + 800, 0, NG::kRunLoopCommonModes);
    EXPECT_EQ(m_gui->ShowMessageBox(box), c.answer) << c.keys.size() << " keys";
  }
  EXPECT_EQ(ring, 0x3584E4u) << "the ring round the focused button";
}

// Return pressed on an alert answers it on the press; its release then
// comes to the window that has the focus next, which never saw the press
// and must not act on it (a file chooser would accept its proposed name).
// Its own press and release reach it as before.
TEST_F(X11Window, AKeysReleaseReachesOnlyTheWindowThatSawItsPress)
{
  NG::SMessageBox box;
  box.title = "There were errors while loading the skin";
  box.timeoutSeconds = 5;
  const KeyCode enter = XKeysymToKeycode(m_user, XK_Return);
  NG::CRunLoop::GetMain().AddTimer([&] {
    XTestFakeKeyEvent(m_user, enter, True, 0);
    XSync(m_user, False);
  }, NG::CRunLoop::NowMs() + 300, 0, NG::kRunLoopCommonModes);
  ASSERT_EQ(m_gui->ShowMessageBox(box), 0) << "Return's press answers the alert";

  CLightWidgetAdapter& tree = MakeTree(true);
  OpenWindow(tree, "Next dialog");
  MoveTo(*tree.GetNativeView(), 50, 40);
  Click();
  m_log.clear();
  Key(XK_Return, false);
  EXPECT_EQ(m_log, CLog{}) << "the release of a press the window did not see";
  Key(XK_Return, true);
  Key(XK_Return, false);
  EXPECT_EQ(m_log, (CLog{"A:key1 \r", "A:key0 \n", "A:up1"}));
}

// A message far taller than the screen (the load report of a skin whose
// includes loop) gives a box that fits the 1024-pixel screen whole, its
// default button drawn at its bottom; End scrolls the text to its last
// lines, the wheel back up, and Return still answers.
TEST_F(X11Window, AMessageBoxTallerThanTheScreenFitsItAndScrollsItsText)
{
  std::string report = "There were errors while loading the skin:";
  for (int line = 1; line <= 220; ++line)
    report += "\nskin.xml(" + std::to_string(line) + "): INCLUDE names a file already being included";
  NG::SMessageBox box;
  box.title = "TESSL Loading Error";
  box.message = report.c_str();
  box.timeoutSeconds = 5;
  int left = 0;
  int top = -1;
  int bottom = 0;
  uint32_t defaultButton = 0;
  int scrolledPixels = 0;
  int wheeledBackPixels = -1;
  cairo_surface_t* first = nullptr;
  const auto type = [this](KeySym keysym) {
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, keysym), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, keysym), False, 0);
    XSync(m_user, False);
  };
  NG::CRunLoop& loop = NG::CRunLoop::GetMain();
  loop.AddTimer([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_user, &focus, &revert);
    Window child = 0;
    XTranslateCoordinates(m_user, focus, DefaultRootWindow(m_user), 0, 0, &left, &top, &child);
    first = CaptureFocus("X11Window-messagebox-tall.png");
    const int height = cairo_image_surface_get_height(first);
    bottom = top + height;
    defaultButton = PixelAt(first, 420 - 16 - 44, height - 16 - 4) & 0xFFFFFFu;
    type(XK_End);
  }, NG::CRunLoop::NowMs() + 300, 0, NG::kRunLoopCommonModes);
  // The pixels of the box shown now that differ from its first lines.
  const auto changedSinceFirst = [&](const char* name) {
    cairo_surface_t* shot = CaptureFocus(name);
    const int changed = CountDifferences(first, shot, 40);
    cairo_surface_destroy(shot);
    return changed;
  };
  loop.AddTimer([&] {
    scrolledPixels = changedSinceFirst("X11Window-messagebox-tall-end.png");
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), left + 200, top + 120, 0);
    XTestFakeButtonEvent(m_user, 4, True, 0);
    XTestFakeButtonEvent(m_user, 4, False, 0);
    for (int page = 0; page < 30; ++page)
      type(XK_Prior);
  }, NG::CRunLoop::NowMs() + 800, 0, NG::kRunLoopCommonModes);
  loop.AddTimer([&] {
    wheeledBackPixels = changedSinceFirst("X11Window-messagebox-tall-top.png");
    type(XK_Return);
  }, NG::CRunLoop::NowMs() + 1300, 0, NG::kRunLoopCommonModes);
  EXPECT_EQ(m_gui->ShowMessageBox(box), 0);
  EXPECT_GE(top, 0) << "the box's top (its title) above the screen";
  EXPECT_LE(bottom, 1024) << "the box's buttons below the screen";
  EXPECT_EQ(defaultButton, 0x3373D9u) << "the default button at the box's bottom";
  EXPECT_GT(scrolledPixels, 1000) << "End showed other lines";
  EXPECT_EQ(wheeledBackPixels, 0) << "the wheel and Page Up came back to the first lines";
  if (first != nullptr)
    cairo_surface_destroy(first);
}

// A title longer than the box is wide (the question that names a file, the
// name itself wider than a line) wraps: no ink reaches the box's right
// margin, and the box still answers Escape.
TEST_F(X11Window, AMessageBoxWrapsALongTitleInsideTheBox)
{
  NG::SMessageBox box;
  box.title = "A file named \u201cDrums_Bus_Parallel_Compression_Final_Mix_2026.preset\u201d already exists. "
              "Do you want to replace it?";
  box.message = "The file already exists in \u201c/home/user/Presets\u201d. Replacing it will overwrite its contents.";
  box.buttons[0] = "Replace";
  box.buttons[1] = "Cancel";
  box.buttonCount = 2;
  box.timeoutSeconds = 5;
  int inkInMargin = -1;
  int height = 0;
  NG::CRunLoop::GetMain().AddTimer([&] {
    cairo_surface_t* shot = CaptureFocus("X11Window-messagebox-long-title.png");
    const int width = cairo_image_surface_get_width(shot);
    height = cairo_image_surface_get_height(shot);
    inkInMargin = 0;
    // The text rows: the buttons at the bottom stay out.
    for (int y = 0; y < height - 16 - 28; ++y)
      for (int x = width - 8; x < width; ++x)
        if (((PixelAt(shot, x, y) >> 8) & 0xFF) < 160)
          ++inkInMargin;
    cairo_surface_destroy(shot);
    PressEscape();
  }, NG::CRunLoop::NowMs() + 300, 0, NG::kRunLoopCommonModes);
  EXPECT_EQ(m_gui->ShowMessageBox(box), -1);
  EXPECT_EQ(inkInMargin, 0) << "the title runs past the box's edge";
  EXPECT_GT(height, 16 + 24 + 2 * 18 + 16 + 28 + 16) << "the box grew to hold the title's lines";
}
} // namespace

namespace {
// Another thread starts a modal session of the window and ends it; the GUI
// thread runs the session in between (the state is kept under a lock, both
// steps run on the GUI thread).
TEST_F(X11Window, AModalSessionStartsAndEndsFromAnotherThread)
{
  CLightWidgetAdapter& tree = MakeTree();
  CAppWindow& window = OpenWindow(tree, "Modal");
  bool sawModal = false;
  NG::CRunLoop& loop = NG::CRunLoop::GetMain();
  const NG::RunLoopTimerId probe = loop.AddTimer([&] { sawModal = sawModal || window.IsInModalLoop(); },
                                                 NG::CRunLoop::NowMs() + 5, 5, NG::kRunLoopCommonModes);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    window.SetModalFromAnyThread(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    window.SetModalFromAnyThread(false);
    done = true;
  });
  const double end = NG::CRunLoop::NowMs() + 3000;
  while (!(done && !window.IsInModalLoop()) && NG::CRunLoop::NowMs() < end)
    loop.RunOnce(NG::kRunLoopDefaultMode, 10);
  worker.join();
  loop.RemoveTimer(probe);
  EXPECT_TRUE(sawModal);
  EXPECT_FALSE(window.IsInModalLoop());
  EXPECT_FALSE(window.IsModalFromAnyThread());
}
} // namespace

namespace {
// A plug-in host's loop drives ours: it watches our descriptors, sleeps
// while nothing is pending and calls for a pass when one is readable.
TEST_F(X11Window, AHostsLoopDrivesTheWindowsThroughTheDescriptors)
{
  CLightWidgetAdapter& tree = MakeTree();
  OpenWindow(tree, "Hosted");
  NG::CRunLoop& loop = NG::CRunLoop::GetMain();
  const NG::SPoint screen = tree.GetNativeView()->ConvertToScreen({50, 40});
  m_log.clear();
  XTestFakeMotionEvent(m_user, DefaultScreen(m_user), screen.x, screen.y, 0);
  XTestFakeButtonEvent(m_user, 1, True, 0);
  XTestFakeButtonEvent(m_user, 1, False, 0);
  XFlush(m_user);
  const double end = NG::CRunLoop::NowMs() + 3000;
  while (m_log.size() < 4 && NG::CRunLoop::NowMs() < end)
  {
    std::vector<pollfd> watched;
    for (const int descriptor : loop.GetFileDescriptors())
      watched.push_back({descriptor, POLLIN, 0});
    const double delay = loop.GetNextTimerDelayMs();
    const int timeout = loop.HasPendingWork() ? 0 : (delay < 0 || delay > 100 ? 100 : static_cast<int>(delay));
    poll(watched.data(), watched.size(), timeout);
    loop.DispatchPending();
  }
  bool clicked = false;
  for (const std::string& line : m_log)
    clicked = clicked || line == "A:click@30,20";
  EXPECT_TRUE(clicked) << ::testing::PrintToString(m_log);
}
} // namespace

namespace {
// At a screen scale of 2 (Xft.dpi 192, GDK_SCALE=2) the window has twice
// the pixels, drawn as the same tree drawn at device scale 2, and input
// comes back in units.
TEST_F(X11Window, AtScaleTwoTheWindowHasTwiceThePixelsAndInputComesInUnits)
{
  m_gui->SetScale(2.0);
  CLightWidgetAdapter& tree = MakeTree();
  OpenWindow(tree, "Scale 2");
  cairo_surface_t* shown = Capture(m_user, static_cast<Window>(tree.GetNativeView()->GetNativeHandle()));
  Save(shown, "X11Window-tree-x2.png");
  EXPECT_EQ(cairo_image_surface_get_width(shown), 800);
  EXPECT_EQ(cairo_image_surface_get_height(shown), 600);
  cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  cairo_surface_set_device_scale(expected, 2, 2);
  cairo_t* context = cairo_create(expected);
  cairo_set_source_rgb(context, 0, 0, 0);
  cairo_paint(context);
  {
    Korva::Graphics::CairoDrawSurface surface(context);
    tree.GetLightWidgetHost()->Draw(surface);
  }
  cairo_destroy(context);
  cairo_surface_flush(expected);
  EXPECT_LE(CountDifferences(shown, expected, 2), 200);
  cairo_surface_destroy(expected);
  cairo_surface_destroy(shown);
  MoveTo(*tree.GetNativeView(), 50, 40);
  m_log.clear();
  Click();
  EXPECT_EQ(m_log, (CLog{"A:focus", "A:down@30,20", "A:up@30,20", "A:click@30,20"}));
}
} // namespace

namespace {
// The scale comes from the desktop's Xft.dpi, or from GDK_SCALE first.
TEST_F(X11Window, TheScaleComesFromXftDpiOrGdkScale)
{
  const char resources[] = "Xft.antialias:\t1\nXft.dpi:\t144\n";
  XChangeProperty(m_user, DefaultRootWindow(m_user), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources), static_cast<int>(sizeof(resources) - 1));
  XSync(m_user, False);
  std::string error;
  std::unique_ptr<Korva::Platform::X11::CX11GUI> second(
      Korva::Platform::X11::CX11GUI::Open(m_server->GetDisplay().c_str(), error));
  ASSERT_NE(second, nullptr) << error;
  EXPECT_DOUBLE_EQ(second->GetScale(), 1.5);
  second.reset();
  setenv("GDK_SCALE", "2", 1);
  second.reset(Korva::Platform::X11::CX11GUI::Open(m_server->GetDisplay().c_str(), error));
  unsetenv("GDK_SCALE");
  ASSERT_NE(second, nullptr) << error;
  EXPECT_DOUBLE_EQ(second->GetScale(), 2.0);
}
} // namespace

namespace {
// The keyboard, the mouse and the screen as the server has them now.
TEST_F(X11Window, TheServerTellsTheKeysAndButtonsDownAndTheScreen)
{
  EXPECT_EQ(m_gui->GetPrimaryScreenFrame(), (NG::SRect{0, 0, 1280, 1024}));
  EXPECT_FALSE(m_gui->IsModifierKeyDown(1));
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Shift_L), True, 0);
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Control_R), True, 0);
  XTestFakeMotionEvent(m_user, DefaultScreen(m_user), 321, 123, 0);
  XTestFakeButtonEvent(m_user, 3, True, 0);
  XSync(m_user, False);
  EXPECT_TRUE(m_gui->IsModifierKeyDown(1));
  EXPECT_TRUE(m_gui->IsModifierKeyDown(3));
  EXPECT_FALSE(m_gui->IsModifierKeyDown(0));
  EXPECT_FALSE(m_gui->IsModifierKeyDown(7));
  EXPECT_TRUE(m_gui->IsMouseButtonDown(1));
  EXPECT_FALSE(m_gui->IsMouseButtonDown(0));
  EXPECT_EQ(m_gui->GetMouseScreenPosition(), (NG::SPoint{321, 123}));
  XTestFakeButtonEvent(m_user, 3, False, 0);
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Control_R), False, 0);
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Shift_L), False, 0);
  XSync(m_user, False);
  EXPECT_FALSE(m_gui->IsModifierKeyDown(1));
  EXPECT_FALSE(m_gui->IsMouseButtonDown(1));
}

// A message naming a file whose name is not UTF-8 (Linux allows any bytes)
// is drawn whole, the name's stray bytes as U+FFFD: the box's default button
// (blue, its label white) is there under the text.
TEST_F(X11Window, AMessageNamingAFileThatIsNotUTF8IsDrawnWhole)
{
  NG::SMessageBox box;
  box.title = "Load Preset Error";
  box.message = "Could not load preset file \"/home/user/Presets/Take \xFF\xFE 2.preset\": not a preset.";
  box.timeoutSeconds = 5;
  int blue = -1;
  int whiteOnBlue = -1;
  NG::CRunLoop::GetMain().AddTimer([&] {
    cairo_surface_t* shot = CaptureFocus("X11Window-messagebox-not-utf8.png");
    const int width = cairo_image_surface_get_width(shot);
    const int height = cairo_image_surface_get_height(shot);
    blue = 0;
    whiteOnBlue = 0;
    // The default button: 88 by 28 at the bottom right, 16 from the edges.
    for (int y = height - 16 - 28; y < height - 16; ++y)
      for (int x = width - 16 - 88; x < width - 16; ++x)
      {
        const uint32_t pixel = PixelAt(shot, x, y);
        const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, bluePart = pixel & 0xFF;
        blue += bluePart > 180 && red < 90 ? 1 : 0;
        whiteOnBlue += red > 230 && green > 230 && bluePart > 230 ? 1 : 0;
      }
    cairo_surface_destroy(shot);
    PressEscape();
  }, NG::CRunLoop::NowMs() + 300, 0, NG::kRunLoopCommonModes);
  EXPECT_EQ(m_gui->ShowMessageBox(box), -1);
  EXPECT_GT(blue, 88 * 28 / 2) << "the default button was not drawn";
  EXPECT_GT(whiteOnBlue, 0) << "the default button has no label";
}
} // namespace
