// The plug-in's view over a small test editor (an X11 child window of its
// size) attached to a parent window the test makes under an Xvfb of its
// own: the platform type, the size before and after attaching, the editor's
// resizes reaching the frame, refused host resizing, no window left behind
// after removed; our run loop turned by the host's, or, under a frame with
// none, by the host's calls on the view; the product's own view drawing its
// skin under such a frame (VST3-view-without-run-loop.png).
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "KorvaExt/VST3Plugin/CVST3PlugEditor.h"
#include "Support/CFakePluginEditor.h"
#include "Support/CHostWindow.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Support/CX11WindowPicture.h"
#include "Support/CXvfb.h"
#include "Support/X11ChildWindows.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace KorvaExt::VST3Plugin {
namespace {
using namespace Steinberg;
using Korva::Testing::CountChildWindows;

class CWindowEditor : public Korva::Audio::Plugin::Testing::CFakeEditor
{
public:
  CWindowEditor(Korva::Audio::Plugin::Testing::SEditorLog& log, Display* display) : CFakeEditor(log), m_display(display)
  {}
  ~CWindowEditor() override { Close(); }
  bool Open(void* parent) override
  {
    Close();
    ++opened;
    // The view hands our toolkit's view over the host's window.
    const auto host =
        static_cast<Window>(static_cast<Korva::Platform::NativeGUI::INativeView*>(parent)->GetNativeHandle());
    m_window = XCreateSimpleWindow(m_display, host, 0, 0, m_size.width, m_size.height, 0, 0, 0x3366cc);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
    return true;
  }
  void Close() override
  {
    if (m_window == 0)
      return;
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    m_window = 0;
  }
  Korva::Core::C2DSize GetSize() override { return m_size; }
  void Resize(int width, int height)
  {
    m_size = Korva::Core::C2DSize(width, height);
    if (m_window != 0)
      XResizeWindow(m_display, m_window, width, height);
    sizeChanged.Notify();
  }
  bool HasWindow() const { return m_window != 0; }
  int opened = 0;

private:
  Display* m_display;
  Window m_window = 0;
  Korva::Core::C2DSize m_size{320, 200};
};

class CFrame final : public Korva::Audio::VST3Host::TVST3Object<IPlugFrame>
{
public:
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect* rect) override
  {
    sizes.push_back(*rect);
    return kResultOk;
  }
  std::vector<ViewRect> sizes;
};

// A frame with the host run loop of Linux hosts: it records what the view
// registers.
class CRunLoopFrame final : public Korva::Audio::VST3Host::TVST3Object<IPlugFrame, Linux::IRunLoop>
{
public:
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
  {
    handlers.push_back(handler);
    fds.push_back(fd);
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
  {
    std::erase(handlers, handler);
    return kResultOk;
  }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
  {
    timer = handler;
    interval = milliseconds;
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
  {
    if (timer == handler)
      timer = nullptr;
    return kResultOk;
  }
  std::vector<Linux::IEventHandler*> handlers;
  std::vector<Linux::FileDescriptor> fds;
  Linux::ITimerHandler* timer = nullptr;
  Linux::TimerInterval interval = 0;
};

// A frame without the Linux run loop, whose resize answer calls the view
// back as hosts do.
class CCallingBackFrame final : public Korva::Audio::VST3Host::TVST3Object<IPlugFrame>
{
public:
  tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override
  {
    view->onSize(rect);
    return kResultOk;
  }
};

struct CCountedTask : Korva::Platform::NativeGUI::IRunLoopTask
{
  explicit CCountedTask(int& runs) : runs(runs) {}
  void Run() override { ++runs; }
  int& runs;
};

void PostCountedTask(int& runs)
{
  Korva::Platform::NativeGUI::CRunLoop::GetMain().Perform(std::make_unique<CCountedTask>(runs),
                                                          Korva::Platform::NativeGUI::kRunLoopCommonModes);
}

// A frame without the Linux run loop that resizes the host's window as
// asked, before it answers, as hosts do.
class CResizingFrame final : public Korva::Audio::VST3Host::TVST3Object<IPlugFrame>
{
public:
  CResizingFrame(Display* display, Window window) : m_display(display), m_window(window) {}
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect* rect) override
  {
    XResizeWindow(m_display, m_window, static_cast<unsigned>(rect->getWidth()),
                  static_cast<unsigned>(rect->getHeight()));
    XSync(m_display, False);
    return kResultOk;
  }

private:
  Display* m_display;
  Window m_window;
};

class COwner final : public Korva::Audio::VST3Host::TVST3Object<IPluginBase>
{
public:
  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override { return kResultOk; }
};

} // namespace

// One server for the whole program, stopped at its exit, as a host's display
// is.
class CVST3PlugEditorX11 : public ::testing::Test
{
protected:
  void SetUp() override
  {
    s_server = &Server();
    if (!s_server->IsRunning())
      GTEST_SKIP() << "Xvfb is not installed";
    // The display the plug-in's views open, as in a host's process.
    setenv("DISPLAY", s_server->GetDisplay().c_str(), 1);
  }
  static Korva::Testing::CXvfb& Server()
  {
    static Korva::Testing::CXvfb server("1280x1024x24");
    return server;
  }
  static Korva::Testing::CXvfb* s_server;
};
Korva::Testing::CXvfb* CVST3PlugEditorX11::s_server = nullptr;

// One instance of the product's bundle with its editor's view, as a host
// makes them (OpenBundleView), let go in the order a host lets go of them.
struct CBundleView
{
  CBundleView() = default;
  CBundleView(const CBundleView&) = delete;
  CBundleView& operator=(const CBundleView&) = delete;
  ~CBundleView()
  {
    if (view != nullptr)
      view->release();
    controller.Reset();
    if (component)
      component->terminate();
    component.Reset();
  }
  std::unique_ptr<Korva::Audio::VST3Host::CVST3Module> module;
  Korva::Audio::VST3Host::TVST3Ptr<Vst::IComponent> component;
  Korva::Audio::VST3Host::TVST3Ptr<Vst::IEditController> controller;
  IPlugView* view = nullptr;
};

void OpenBundleView(CBundleView& bundle, const char* path = KORVA_VST3_EFFECT_BUNDLE)
{
  std::string error;
  bundle.module = Korva::Audio::VST3Host::CVST3Module::Open(path, &error);
  ASSERT_NE(bundle.module, nullptr) << error;
  TUID classId{};
  ASSERT_TRUE(bundle.module->FindClass(kVstAudioEffectClass, classId));
  bundle.component = bundle.module->CreateInstance<Vst::IComponent>(classId);
  ASSERT_TRUE(bundle.component);
  ASSERT_EQ(bundle.component->initialize(nullptr), kResultOk);
  void* object = nullptr;
  ASSERT_EQ(bundle.component->queryInterface(Vst::IEditController::iid, &object), kResultOk);
  bundle.controller =
      Korva::Audio::VST3Host::TVST3Ptr<Vst::IEditController>(static_cast<Vst::IEditController*>(object));
  bundle.view = bundle.controller->createView(Vst::ViewType::kEditor);
  ASSERT_NE(bundle.view, nullptr);
}

TEST_F(CVST3PlugEditorX11, AttachesIntoTheHostWindowAndReportsItsSizes)
{
  const Korva::Testing::CHostWindow host(s_server->GetDisplay(), 400, 300);
  ASSERT_NE(host.display, nullptr);
  Display* const display = host.display;
  const Window parent = host.parent;
  {
    Korva::Audio::Plugin::Testing::SEditorLog log;
    CWindowEditor editor(log, display);
    Korva::Audio::VST3Host::TVST3Ptr<COwner> owner(new COwner());
    Korva::Audio::VST3Host::TVST3Ptr<CFrame> frame(new CFrame());
    for (int round = 0; round < 5; ++round)
    {
      auto* view = new CVST3PlugEditor(editor, owner.Get());
      EXPECT_EQ(owner->GetReferenceCount(), 2u);
      EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
      EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kInvalidArgument);
      EXPECT_EQ(view->attached(reinterpret_cast<void*>(parent), "HWND"), kInvalidArgument);
      ASSERT_EQ(view->setFrame(frame.Get()), kResultOk);
      ViewRect rect;
      ASSERT_EQ(view->getSize(&rect), kResultOk);
      EXPECT_EQ(rect.getWidth(), 320);
      EXPECT_EQ(rect.getHeight(), 200);
      ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
      EXPECT_TRUE(editor.HasWindow());
      EXPECT_EQ(CountChildWindows(display, parent), 1);
      editor.Resize(500, 250);
      ASSERT_FALSE(frame->sizes.empty());
      EXPECT_EQ(frame->sizes.back().getWidth(), 500);
      EXPECT_EQ(frame->sizes.back().getHeight(), 250);
      ASSERT_EQ(view->getSize(&rect), kResultOk);
      EXPECT_EQ(rect.getWidth(), 500);
      EXPECT_EQ(view->canResize(), kNotImplemented);
      EXPECT_EQ(view->onSize(&rect), kNotImplemented);
      EXPECT_EQ(view->checkSizeConstraint(&rect), kNotImplemented);
      EXPECT_EQ(view->removed(), kResultOk);
      EXPECT_EQ(CountChildWindows(display, parent), 0);
      view->setFrame(nullptr);
      const size_t reported = frame->sizes.size();
      editor.Resize(320, 200);
      EXPECT_EQ(frame->sizes.size(), reported);
      EXPECT_EQ(view->release(), 0u);
      EXPECT_EQ(owner->GetReferenceCount(), 1u);
    }
    // Each round opens it twice: for the size asked before attaching (in a
    // hidden window of the view's own), then in the host's window.
    EXPECT_EQ(editor.opened, 10);
    // A view released while attached closes its editor.
    auto* view = new CVST3PlugEditor(editor, nullptr);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
    view->release();
    EXPECT_FALSE(editor.HasWindow());
  }
}

// Attached under a frame that has the host's run loop, the view watches our
// descriptors (the X connection among them) and runs our loop from the
// host's timer and handlers; removed, it takes them all back.
TEST_F(CVST3PlugEditorX11, TurnsOurRunLoopFromTheHostsRunLoop)
{
  const Korva::Testing::CHostWindow host(s_server->GetDisplay(), 400, 300);
  ASSERT_NE(host.display, nullptr);
  Display* const display = host.display;
  const Window parent = host.parent;
  {
    Korva::Audio::Plugin::Testing::SEditorLog log;
    CWindowEditor editor(log, display);
    Korva::Audio::VST3Host::TVST3Ptr<CRunLoopFrame> frame(new CRunLoopFrame());
    auto* view = new CVST3PlugEditor(editor, nullptr);
    ASSERT_EQ(view->setFrame(frame.Get()), kResultOk);
    EXPECT_FALSE(view->IsOnHostRunLoop()) << "nothing to run before the view is attached";
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t{0x7ffffff1}), "X11EmbedWindowID"), kResultFalse)
        << "a window the server does not know";
    EXPECT_FALSE(view->IsAttached());
    EXPECT_FALSE(view->IsOnHostRunLoop());
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
    EXPECT_TRUE(view->IsOnHostRunLoop());
    ASSERT_EQ(frame->fds.size(), 2u) << "the loop's wake and the X connection";
    EXPECT_EQ(frame->handlers.size(), 2u);
    ASSERT_NE(frame->timer, nullptr);
    EXPECT_EQ(frame->interval, CVST3PlugEditor::kTimerIntervalMs);

    struct CTask : Korva::Platform::NativeGUI::IRunLoopTask
    {
      explicit CTask(int& runs) : runs(runs) {}
      void Run() override { ++runs; }
      int& runs;
    };
    int runs = 0;
    auto& loop = Korva::Platform::NativeGUI::CRunLoop::GetMain();
    loop.Perform(std::make_unique<CTask>(runs), Korva::Platform::NativeGUI::kRunLoopCommonModes);
    frame->timer->onTimer();
    EXPECT_EQ(runs, 1) << "the host's timer ran our posted work";
    loop.Perform(std::make_unique<CTask>(runs), Korva::Platform::NativeGUI::kRunLoopCommonModes);
    frame->handlers.front()->onFDIsSet(frame->fds.front());
    EXPECT_EQ(runs, 2) << "a ready descriptor ran it too";

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(view->IsOnHostRunLoop());
    EXPECT_TRUE(frame->handlers.empty());
    EXPECT_EQ(frame->timer, nullptr);
    view->setFrame(nullptr);
    view->release();
  }
}
} // namespace KorvaExt::VST3Plugin

namespace KorvaExt::VST3Plugin {
// Under a frame without the host's run loop, attaching serves what is
// pending (the first frame's events), and so does each call of the host on
// the view, but not one made from inside our own call to the frame.
TEST_F(CVST3PlugEditorX11, WithoutTheHostsRunLoopTheHostsCallsTurnOurs)
{
  const Korva::Testing::CHostWindow host(s_server->GetDisplay(), 400, 300);
  ASSERT_NE(host.display, nullptr);
  Display* const display = host.display;
  const Window parent = host.parent;
  {
    Korva::Audio::Plugin::Testing::SEditorLog log;
    CWindowEditor editor(log, display);
    Korva::Audio::VST3Host::TVST3Ptr<CCallingBackFrame> frame(new CCallingBackFrame());
    auto* view = new CVST3PlugEditor(editor, nullptr);
    ASSERT_EQ(view->setFrame(frame.Get()), kResultOk);
    int runs = 0;
    PostCountedTask(runs);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
    EXPECT_FALSE(view->IsOnHostRunLoop());
    EXPECT_EQ(runs, 1) << "attaching served what was pending";

    PostCountedTask(runs);
    ViewRect rect;
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(runs, 1) << "a size asked is answered only";
    editor.Resize(360, 220);
    EXPECT_EQ(runs, 1) << "not from inside our own resize request";
    EXPECT_EQ(view->onFocus(true), kNotImplemented);
    EXPECT_EQ(runs, 2);
    PostCountedTask(runs);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kNotImplemented);
    EXPECT_EQ(runs, 3);

    EXPECT_EQ(view->removed(), kResultOk);
    PostCountedTask(runs);
    EXPECT_EQ(view->onFocus(false), kNotImplemented);
    EXPECT_EQ(runs, 3) << "nothing served once removed";
    Korva::Platform::NativeGUI::CRunLoop::GetMain().DispatchPending();
    view->setFrame(nullptr);
    view->release();
  }
}

// The product's bundle, as a host without the Linux run loop loads it: its
// view attached under such a frame shows the default skin at once (its
// background, not the host window's white), before any further call.
TEST_F(CVST3PlugEditorX11, TheProductsViewDrawsItsSkinUnderAFrameWithoutARunLoop)
{
  CBundleView bundle;
  ASSERT_NO_FATAL_FAILURE(OpenBundleView(bundle));
  IPlugView* view = bundle.view;
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);

  // The host's window, of the size the view gave (none yet: the skin loads
  // when the view is attached, and the view then asks its frame).
  const Korva::Testing::CHostWindow host(s_server->GetDisplay(), static_cast<unsigned>(std::max(size.getWidth(), 1)),
                                         static_cast<unsigned>(std::max(size.getHeight(), 1)));
  ASSERT_NE(host.display, nullptr);
  Display* const display = host.display;
  const Window parent = host.parent;
  Korva::Audio::VST3Host::TVST3Ptr<CResizingFrame> frame(new CResizingFrame(display, parent));
  ASSERT_EQ(view->setFrame(frame.Get()), kResultOk);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_GT(size.getWidth(), 800);
  XSync(display, False);
  {
    const Korva::Testing::CX11WindowPicture picture(display, parent);
    ASSERT_TRUE(picture.IsValid());
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/VST3-view-without-run-loop.png");
    // Near the top-left corner, inside the skin's margin.
    EXPECT_EQ(picture.GetPixel(4, 4), 0x1c1f26u) << "the skin's background, drawn without the host's run loop";
  }
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
}

// The bundle stays loaded while no instance of it is left, and the next
// instance's X server may be another: the display connection goes with the
// last instance, and the next instance's view shows its skin on $DISPLAY as
// it is then (a connection kept to the stopped server would meet Xlib's I/O
// error, which ends the host's process).
TEST(CVST3PlugEditorServers, TheNextInstanceAfterTheLastShowsItsViewOnTheDisplayOfItsDay)
{
  for (const char* serverName : {"the first server", "the server after it"})
  {
    SCOPED_TRACE(serverName);
    Korva::Testing::CXvfb server("1280x1024x24");
    if (!server.IsRunning())
      GTEST_SKIP() << "Xvfb is not installed";
    setenv("DISPLAY", server.GetDisplay().c_str(), 1);
    CBundleView bundle;
    ASSERT_NO_FATAL_FAILURE(OpenBundleView(bundle));
    IPlugView* view = bundle.view;
    {
      const Korva::Testing::CHostWindow host(server.GetDisplay(), 1200, 600);
      ASSERT_NE(host.display, nullptr);
      Korva::Audio::VST3Host::TVST3Ptr<CResizingFrame> frame(new CResizingFrame(host.display, host.parent));
      ASSERT_EQ(view->setFrame(frame.Get()), kResultOk);
      ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.parent), "X11EmbedWindowID"), kResultOk);
      XSync(host.display, False);
      const Korva::Testing::CX11WindowPicture picture(host.display, host.parent);
      EXPECT_EQ(picture.GetPixel(4, 4), 0x1c1f26u) << "the skin's background";
      EXPECT_EQ(view->removed(), kResultOk);
      view->setFrame(nullptr);
    }
  }
}
} // namespace KorvaExt::VST3Plugin

namespace KorvaExt::VST3Plugin {
namespace {
// What a host does with the view in one of the orders hosts close in.
enum class EHostStep
{
  kAttach,        // a new view of the controller attached in a new window
  kDestroyWindow, // the host destroys the window it gave last
  kServe,         // the host's run loop calls our timer and handlers
  kRemoved,       // removed
  kReleaseView,   // setFrame (null), and the host's reference to the view goes
  kTerminate,     // the component terminated and every reference let go
};

struct SCloseOrder
{
  const char* name;
  std::vector<EHostStep> steps;
};
} // namespace

// Hosts close in any order. The host's window destroyed first (its
// DestroyNotify reaching the view when the host's run loop serves it, or
// not before the view goes), the view removed first, or no removed at all
// before the view is released or the component terminated: for each
// deliverable and each order the process lives on and nothing is left in
// the host's windows. A component lives through several views (a skin loads
// slowly under the sanitizers).
class CVST3PlugEditorCloseOrder : public CVST3PlugEditorX11, public testing::WithParamInterface<const char*>
{
};

TEST_P(CVST3PlugEditorCloseOrder, EveryOrderAHostClosesItsWindowTheViewAndTheComponentInLeavesTheHostRunning)
{
  using enum EHostStep;
  const SCloseOrder orders[] = {
      {"window, served, removed, released; window, removed, released; removed, window, served, released; "
       "released, window; window, served, released, terminated",
       {kAttach, kDestroyWindow, kServe, kRemoved, kReleaseView, kAttach, kDestroyWindow, kRemoved, kReleaseView,
        kAttach, kRemoved, kDestroyWindow, kServe, kReleaseView, kAttach, kReleaseView, kDestroyWindow, kAttach,
        kDestroyWindow, kServe, kReleaseView, kTerminate}},
      {"window, served, terminated, released", {kAttach, kDestroyWindow, kServe, kTerminate, kReleaseView}},
      {"window, terminated, released", {kAttach, kDestroyWindow, kTerminate, kReleaseView}},
  };
  Display* const display = XOpenDisplay(s_server->GetDisplay().c_str());
  ASSERT_NE(display, nullptr);
  const char* path = GetParam();
  for (const SCloseOrder& order : orders)
  {
    SCOPED_TRACE(std::string(path) + ": " + order.name);
    auto bundle = std::make_unique<CBundleView>();
    ASSERT_NO_FATAL_FAILURE(OpenBundleView(*bundle, path));
    // The first view goes unused: each attach makes its own.
    bundle->view->release();
    bundle->view = nullptr;
    Korva::Audio::VST3Host::TVST3Ptr<CRunLoopFrame> frame(new CRunLoopFrame());
    // The host's windows still standing; the last one given to a view.
    std::vector<Window> windows;
    const auto serve = [&] {
      for (int turn = 0; turn < 5; ++turn)
      {
        XSync(display, False);
        if (frame->timer != nullptr)
          frame->timer->onTimer();
        for (size_t index = 0; index < frame->handlers.size(); ++index)
          frame->handlers[index]->onFDIsSet(frame->fds[index]);
      }
    };
    for (const EHostStep step : order.steps)
      switch (step)
      {
      case kAttach:
      {
        const Window window = Korva::Testing::MapHostWindow(display);
        windows.push_back(window);
        bundle->view = bundle->controller->createView(Vst::ViewType::kEditor);
        ASSERT_NE(bundle->view, nullptr);
        ASSERT_EQ(bundle->view->setFrame(frame.Get()), kResultOk);
        ASSERT_EQ(bundle->view->attached(reinterpret_cast<void*>(window), "X11EmbedWindowID"), kResultOk);
        serve();
        EXPECT_EQ(CountChildWindows(display, window), 1) << "the view in the host's window";
        break;
      }
      case kDestroyWindow:
        XDestroyWindow(display, windows.back());
        XSync(display, False);
        windows.pop_back();
        break;
      case kServe:
        serve();
        break;
      case kRemoved:
        EXPECT_EQ(bundle->view->removed(), kResultOk);
        break;
      case kReleaseView:
        bundle->view->setFrame(nullptr);
        bundle->view->release();
        bundle->view = nullptr;
        break;
      case kTerminate:
        bundle->controller.Reset();
        bundle->component->terminate();
        bundle->component.Reset();
        break;
      }
    bundle.reset();
    Korva::Testing::ExpectEmptyAndDestroy(display, windows);
  }
  XCloseDisplay(display);
}

// Each deliverable in a test of its own: under the sanitizers a skin loads
// slowly, once per instance.
INSTANTIATE_TEST_SUITE_P(Deliverables, CVST3PlugEditorCloseOrder,
                         testing::Values(KORVA_VST3_EFFECT_BUNDLE, KORVA_VST3_INSTRUMENT_BUNDLE),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Effect" : "Instrument");
                         });

// With no X display to be had the view cannot open: its size is refused,
// as for any view that cannot open, and so is attaching.
TEST(CVST3PlugEditorServers, WithNoDisplayTheViewsSizeIsRefused)
{
  unsetenv("DISPLAY");
  CBundleView bundle;
  ASSERT_NO_FATAL_FAILURE(OpenBundleView(bundle));
  ViewRect size(1, 2, 3, 4);
  EXPECT_EQ(bundle.view->getSize(&size), kResultFalse);
  EXPECT_EQ(bundle.view->attached(reinterpret_cast<void*>(uintptr_t{0x400001}), "X11EmbedWindowID"), kResultFalse);
  EXPECT_EQ(bundle.view->getSize(&size), kResultFalse) << "asked again";
}
} // namespace KorvaExt::VST3Plugin
