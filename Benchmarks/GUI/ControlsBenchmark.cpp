// The toolkit-drawn controls on an Xvfb of the benchmark's own.
//
// Pop-up of 200 items: a pop-up menu's list opened, drawn on the server
// (XSync) and closed, one iteration per open; against the ideal of the
// same work by hand: an override-redirect window mapped, the 200 rows
// drawn with cairo into its Xlib surface, XSync, the window destroyed.
//
// Typing 1,000 characters: each key reaches the text field as the back
// end delivers it, the field edits and redraws and the server has the
// pixels (XSync), one iteration per 1,000 keys; against the ideal of
// appending each character to a string and drawing the line with cairo
// into an Xlib surface with XSync. Aim for both: no frame over 16 ms
// (the iteration time of the pop-up, a thousandth of the typing's).
#include "RatioReporter.h"

#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "X11BenchmarkDisplay.h"

#include <benchmark/benchmark.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {
using namespace Korva;
namespace NG = Platform::NativeGUI;
using Core::C2DPoint;
using Core::C2DSize;

// The server, the back end, a 200-item menu and a window with a text field.
class CScene
{
public:
  static CScene& Get()
  {
    static CScene scene;
    return scene;
  }
  bool IsReady() const { return m_display.IsReady() && m_box && m_box->GetNativeView() != nullptr; }
  Platform::X11::CX11GUI& X11() { return m_display.GUI(); }
  NG::INativeMenu& Menu() { return *m_menu; }
  GUI::Widgets::CTextEditBoxBase& Box() { return *m_box; }
  DataModel::CCaptureText& Text() { return m_text; }
  void Pump() { m_display.Pump(); }

private:
  CScene()
  {
    if (!m_display.IsReady())
      return;
    m_menu = NG::GetNativeGUI().CreateMenu();
    for (int i = 0; i < 200; ++i)
      m_menu->AddItem("Preset number " + std::to_string(i), "");
    m_window.SetPosition(C2DPoint(40, 40));
    m_window.SetSize(C2DSize(640, 60));
    m_window.Create(static_cast<NG::INativeWindow*>(nullptr));
    m_content.SetSize(C2DSize(640, 60));
    m_content.Create(static_cast<GUI::IWindow&>(m_window));
    m_box = std::make_unique<GUI::Widgets::CTextEditBoxBase>(m_text);
    m_box->SetPosition(C2DPoint(10, 15));
    m_box->SetSize(C2DSize(620, 26));
    m_box->CreateIn(m_content);
    m_window.Show(true);
    m_box->SetFocus(true);
    for (int i = 0; i < 5; ++i)
      Pump();
  }

  Benchmarks::CX11BenchmarkDisplay m_display{"1280x1024x24", false};
  NG::INativeMenu* m_menu = nullptr;
  DataModel::CCaptureText m_text;
  Benchmarks::CTitledWindow m_window;
  Benchmarks::CNativeViewWidget m_content;
  std::unique_ptr<GUI::Widgets::CTextEditBoxBase> m_box;
};

void PopupMenuKorva(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no X server");
    return;
  }
  for (auto _ : state)
  {
    // Once the list is open and drawn on the server, it is dismissed.
    NG::CRunLoop::GetMain().AddTimer(
        [&scene] {
          scene.X11().DisplayPending();
          XSync(scene.X11().GetDisplay(), False);
          if (NG::INativeWindow* open = GUI::Widgets::CPopupList::GetOpenWindow())
            NG::GetNativeGUI().StopModal(*open);
        },
        NG::CRunLoop::NowMs(), 0, NG::kRunLoopCommonModes);
    benchmark::DoNotOptimize(GUI::Widgets::CPopupList::Track(scene.Menu(), C2DPoint(100, 20), 0, 0, nullptr));
    XSync(scene.X11().GetDisplay(), False);
  }
}

void PopupMenuStd(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no X server");
    return;
  }
  Display* display = scene.X11().GetDisplay();
  const int width = 180;
  // As tall as ours: no taller than the screen.
  const int height = std::min(200 * 20 + 2, 1024);
  for (auto _ : state)
  {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, scene.X11().GetRootWindow(), 100, 20, width, height, 0,
                                        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    cairo_surface_t* surface = cairo_xlib_surface_create(display, window, scene.X11().GetVisual(), width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_select_font_face(context, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, 13);
    for (int i = 0; i < 200; ++i)
    {
      const std::string title = "Preset number " + std::to_string(i);
      cairo_move_to(context, 24, 1 + i * 20 + 14);
      cairo_show_text(context, title.c_str());
    }
    cairo_destroy(context);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    XSync(display, False);
    XDestroyWindow(display, window);
    XSync(display, False);
  }
}

void Type1000Korva(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no X server");
    return;
  }
  NG::INativeView& view = *scene.Box().GetNativeView();
  NG::SKeyEvent key;
  key.kind = NG::EKeyEventKind::kKeyDown;
  for (auto _ : state)
  {
    scene.Text().SetValue("");
    for (int i = 0; i < 1000; ++i)
    {
      key.characters = std::string(1, static_cast<char>('a' + i % 26));
      view.GetClient()->OnNativeKey(view, key);
      scene.X11().DisplayPending();
      XSync(scene.X11().GetDisplay(), False);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void Type1000Std(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no X server");
    return;
  }
  Display* display = scene.X11().GetDisplay();
  const Window window = static_cast<Window>(scene.Box().GetNativeView()->GetNativeHandle());
  cairo_surface_t* surface = cairo_xlib_surface_create(display, window, scene.X11().GetVisual(), 620, 26);
  for (auto _ : state)
  {
    std::string text;
    for (int i = 0; i < 1000; ++i)
    {
      text.push_back(static_cast<char>('a' + i % 26));
      cairo_t* context = cairo_create(surface);
      cairo_set_source_rgb(context, 1, 1, 1);
      cairo_paint(context);
      cairo_set_source_rgb(context, 0, 0, 0);
      cairo_set_font_size(context, 13);
      cairo_move_to(context, 4, 18);
      cairo_show_text(context, text.c_str());
      cairo_destroy(context);
      cairo_surface_flush(surface);
      XSync(display, False);
    }
  }
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(PopupMenuKorva)->Name("PopupMenu200/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(PopupMenuStd)->Name("PopupMenu200/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(Type1000Korva)->Name("Type1000/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(Type1000Std)->Name("Type1000/Std")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  unsetenv("DISPLAY");
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: a 200-item pop-up menu opened, drawn on the server and closed against an override-redirect "
      "window drawn by hand with cairo; 1,000 characters typed into a text field, each drawn on the server, "
      "against a string and cairo. Aim: no frame over 16 ms (the pop-up's time, a thousandth of the typing's).");
}
