// The effect deliverable's editor as a host shows it: our own VST2 host
// loads the built module, and the test, as a host, opens its editor (the
// product's default skin from the module's data folder) with effEditOpen
// into a window it makes with Xlib under an Xvfb of its own, drives it with
// effEditIdle and closes it with effEditClose, twenty times,
// leaving no window behind and no memory growing after the first rounds.
// The first round's picture: VSTPluginEditor-module.png under the build
// folder.
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Support/AddressSanitizer.h"
#include "Support/CX11WindowPicture.h"
#include "Support/CHostScreen.h"
#include "Support/CXvfb.h"
#include "Support/X11ChildWindows.h"
#include "Support/X11TopLevels.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace KorvaExt::VSTPlugin {
namespace {
using Korva::Testing::CountChildWindows;

// Resident memory of the process in kB.
long ResidentKB()
{
  long pages = 0, resident = 0;
  if (FILE* file = std::fopen("/proc/self/statm", "r"))
  {
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(file);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(VSTPluginEditorModuleTest, TheEffectsEditorOpensInTheHostsWindowTwentyTimesWithoutALeak)
{
  const Korva::Testing::CHostScreen screen(1200, 600);
  ASSERT_TRUE(screen.IsReady()) << "Xvfb did not start, or its host window";
  const Korva::Testing::CHostWindow& host = *screen.host;
  Display* const display = host.display;
  const Window parent = host.parent;
  {
    std::unique_ptr<Korva::Audio::VSTHost::CVSTPluginAdapter> plugin(
        Korva::Audio::VSTHost::OpenVSTPlugin(KORVA_VST_EFFECT_MODULE, 0));
    ASSERT_NE(plugin, nullptr);
    VST2::AEffect* effect = plugin->GetEffect();
    ASSERT_NE(effect->flags & VST2::effFlagsHasEditor, 0) << "the effect reports an editor";
    const auto dispatch = [effect](int32_t opcode, void* ptr) {
      return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    };
    // A window id the server does not know is refused, and nothing opens.
    EXPECT_EQ(dispatch(VST2::effEditOpen, reinterpret_cast<void*>(uintptr_t{0x7ffffff1})), 0);
    EXPECT_EQ(CountChildWindows(display, parent), 0);
    long afterSecondRound = 0;
    for (int round = 0; round < 20; ++round)
    {
      SCOPED_TRACE(round);
      ASSERT_EQ(dispatch(VST2::effEditOpen, reinterpret_cast<void*>(parent)), 1);
      for (int idle = 0; idle < 5; ++idle)
      {
        dispatch(VST2::effEditIdle, nullptr);
        usleep(2000);
      }
      XSync(display, False);
      ASSERT_EQ(CountChildWindows(display, parent), 1) << "the editor's view in the host's window";
      if (round == 0)
      {
        VST2::ERect* rect = nullptr;
        ASSERT_EQ(dispatch(VST2::effEditGetRect, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_GT(rect->right - rect->left, 800) << "the default skin's size";
        EXPECT_GT(rect->bottom - rect->top, 400);
        const Korva::Testing::CX11WindowPicture picture(display, parent);
        picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/VSTPluginEditor-module.png");
        EXPECT_EQ(picture.GetPixel(4, 4), 0x1c1f26u) << "the skin's background";
      }
      EXPECT_EQ(dispatch(VST2::effEditClose, nullptr), 1);
      XSync(display, False);
      ASSERT_EQ(CountChildWindows(display, parent), 0);
      if (round == 1)
        afterSecondRound = ResidentKB();
    }
    const long grown = ResidentKB() - afterSecondRound;
    std::printf("Resident memory grew %ld kB over rounds 3 to 20.\n", grown);
#if KORVA_ADDRESS_SANITIZER
    // The sanitizer's quarantine keeps freed memory resident; its leak
    // check at exit stands for this one.
    (void)grown;
#else
    EXPECT_LT(grown, 4096);
#endif
  }
}

// The host's own keys while the editor has the keyboard: the space bar on
// the skin's background (no field focused), pressed after a click there,
// reaches the host's window, as its transport expects.
TEST(VSTPluginEditorModuleTest, TheSpaceBarOnTheEditorsBackgroundReachesTheHost)
{
  const Korva::Testing::CHostScreen screen(1200, 600);
  ASSERT_TRUE(screen.IsReady()) << "Xvfb did not start, or its host window";
  const Korva::Testing::CHostWindow& host = *screen.host;
  Display* const display = host.display;
  XSelectInput(display, host.parent, KeyPressMask | KeyReleaseMask);
  std::unique_ptr<Korva::Audio::VSTHost::CVSTPluginAdapter> plugin(
      Korva::Audio::VSTHost::OpenVSTPlugin(KORVA_VST_EFFECT_MODULE, 0));
  ASSERT_NE(plugin, nullptr);
  VST2::AEffect* effect = plugin->GetEffect();
  const auto dispatch = [effect](int32_t opcode, void* ptr) {
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
  };
  const auto idle = [&] {
    for (int turn = 0; turn < 10; ++turn)
    {
      XSync(display, False);
      dispatch(VST2::effEditIdle, nullptr);
      usleep(5000);
    }
  };
  ASSERT_EQ(dispatch(VST2::effEditOpen, reinterpret_cast<void*>(host.parent)), 1);
  idle();
  XTestFakeMotionEvent(display, DefaultScreen(display), 4, 4, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  idle();
  const KeyCode space = XKeysymToKeycode(display, XK_space);
  XTestFakeKeyEvent(display, space, True, 0);
  XTestFakeKeyEvent(display, space, False, 0);
  idle();
  int pressed = 0;
  for (XEvent event{}; XCheckWindowEvent(display, host.parent, KeyPressMask, &event);)
    pressed += event.xkey.keycode == space && event.xkey.send_event ? 1 : 0;
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(dispatch(VST2::effEditClose, nullptr), 1);
  XSync(display, False);
}

// What a user's hand does to the screen, from a connection of its own
// (the host's thread is inside the editor's modal loops meanwhile).
class CUserHand
{
public:
  explicit CUserHand(const std::string& server) : m_display(XOpenDisplay(server.c_str())) {}
  ~CUserHand()
  {
    if (m_display != nullptr)
      XCloseDisplay(m_display);
  }
  CUserHand(const CUserHand&) = delete;
  CUserHand& operator=(const CUserHand&) = delete;

  void Click(int x, int y)
  {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, 0);
    XTestFakeButtonEvent(m_display, 1, True, 0);
    XTestFakeButtonEvent(m_display, 1, False, 0);
    XSync(m_display, False);
  }
  // Keys by their names ("Escape", "slash", "a"), each pressed and let go.
  void Keys(const std::vector<std::string>& names)
  {
    for (const std::string& name : names)
    {
      const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(name.c_str()));
      XTestFakeKeyEvent(m_display, code, True, 0);
      XTestFakeKeyEvent(m_display, code, False, 0);
      XSync(m_display, False);
      usleep(20000);
    }
  }
  // Plain text of lower-case letters, digits, '/', '-' and '.'.
  void Type(const std::string& text)
  {
    std::vector<std::string> names;
    for (const char c : text)
      names.push_back(c == '/' ? "slash" : c == '-' ? "minus" : c == '.' ? "period" : std::string(1, c));
    Keys(names);
  }
  // The top-level window of that title, waited for up to ten seconds; 0
  // when none came.
  Window WaitForWindow(const char* title)
  {
    for (int turn = 0; turn < 200; ++turn)
    {
      if (const Window found = Korva::Testing::FindTopLevel(m_display, title); found != 0)
        return found;
      usleep(50000);
    }
    return 0;
  }
  void WaitUntilGone(Window window)
  {
    for (int turn = 0; turn < 100 && IsMapped(window); ++turn)
      usleep(50000);
  }
  // A key pressed with a modifier held.
  void Chord(const char* modifier, const char* key)
  {
    const KeyCode held = XKeysymToKeycode(m_display, XStringToKeysym(modifier));
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
    XTestFakeKeyEvent(m_display, held, True, 0);
    XTestFakeKeyEvent(m_display, code, True, 0);
    XTestFakeKeyEvent(m_display, code, False, 0);
    XTestFakeKeyEvent(m_display, held, False, 0);
    XSync(m_display, False);
  }
  // A top-level window's place on the screen and size.
  std::array<int, 4> Geometry(Window window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    return {attributes.x, attributes.y, attributes.width, attributes.height};
  }
  Window TransientFor(Window window) { return Korva::Testing::TransientFor(m_display, window); }

private:
  bool IsMapped(Window window)
  {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) != 0 && attributes.map_state == IsViewable;
  }

  Display* m_display;
};

// The editor's dialogs and alerts in a host: the host gives the editor an
// inner window of its own window, and "Save Preset As", "Load Preset" and
// the alert of a preset that cannot be read each belong to the host's
// top-level window (WM_TRANSIENT_FOR), reached from the inner one, so that
// the desktop keeps them above the host's window.
TEST(VSTPluginEditorModuleTest, TheEditorsDialogsAndAlertsBelongToTheHostsTopLevelWindow)
{
  const Korva::Testing::CHostScreen screen(1200, 600);
  ASSERT_TRUE(screen.IsReady()) << "Xvfb did not start, or its host window";
  const Korva::Testing::CHostWindow& host = *screen.host;
  Display* const display = host.display;
  const Window inner = XCreateSimpleWindow(display, host.parent, 0, 0, 1200, 600, 0, 0, 0x202020);
  XMapWindow(display, inner);
  XSync(display, False);
  const std::string broken = "/tmp/korva-broken-" + std::to_string(getpid()) + ".preset";
  std::FILE* file = std::fopen(broken.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("not a preset", file);
  std::fclose(file);

  std::unique_ptr<Korva::Audio::VSTHost::CVSTPluginAdapter> plugin(
      Korva::Audio::VSTHost::OpenVSTPlugin(KORVA_VST_EFFECT_MODULE, 0));
  ASSERT_NE(plugin, nullptr);
  VST2::AEffect* effect = plugin->GetEffect();
  const auto dispatch = [effect](int32_t opcode, void* ptr) {
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
  };
  ASSERT_EQ(dispatch(VST2::effEditOpen, reinterpret_cast<void*>(inner)), 1);
  for (int idle = 0; idle < 10; ++idle)
  {
    dispatch(VST2::effEditIdle, nullptr);
    usleep(5000);
  }
  Window saveOwner = 1;
  Window loadOwner = 1;
  Window alertOwner = 1;
  std::atomic<bool> done{false};
  // The host's handler for its own connections: the hand's look at the
  // windows may name one that has just gone.
  const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  std::thread hand([&] {
    CUserHand user(screen.server.GetDisplay());
    // The "Presets" button, then a row of its menu that many pixels down
    // ("Save As..." 203).
    const auto choosePresetRow = [&](int row) {
      user.Click(412, 32);
      usleep(800000);
      user.Click(452, 32 + row);
    };
    choosePresetRow(203);
    if (const Window save = user.WaitForWindow("Save Preset As"); save != 0)
    {
      usleep(300000);
      saveOwner = user.TransientFor(save);
      user.Keys({"Escape"});
      user.WaitUntilGone(save);
    }
    // "Load..." (143 pixels down while no preset file is current).
    choosePresetRow(143);
    if (const Window load = user.WaitForWindow("Load Preset"); load != 0)
    {
      usleep(300000);
      loadOwner = user.TransientFor(load);
      // The name field, 64 pixels above the dialog's bottom, all of it
      // replaced by the path typed.
      const auto [x, y, width, height] = user.Geometry(load);
      user.Click(x + width / 2, y + height - 64);
      user.Chord("Control_L", "a");
      user.Type(broken);
      user.Keys({"Return"});
      if (const Window alert = user.WaitForWindow("Load Preset Error"); alert != 0)
      {
        usleep(300000);
        alertOwner = user.TransientFor(alert);
        user.Keys({"Return"});
        user.WaitUntilGone(alert);
      }
    }
    // Whatever did not come, nothing stays open to hold the host's loop.
    user.Keys({"Escape", "Escape"});
    done = true;
  });
  // The host's loop: the editor's modal loops run inside its idle calls.
  for (int turn = 0; turn < 6000 && !done; ++turn)
  {
    dispatch(VST2::effEditIdle, nullptr);
    usleep(5000);
  }
  hand.join();
  XSetErrorHandler(before);
  EXPECT_EQ(saveOwner, host.parent) << "\"Save Preset As\"";
  EXPECT_EQ(loadOwner, host.parent) << "\"Load Preset\"";
  EXPECT_EQ(alertOwner, host.parent) << "the load's alert";
  EXPECT_EQ(dispatch(VST2::effEditClose, nullptr), 1);
  XDestroyWindow(display, inner);
  XSync(display, False);
  std::remove(broken.c_str());
}

// Hosts keep a module loaded while no instance of it is left (ours does),
// and the X server of the next instance may not be the last one's: the
// display connection goes with the last instance, and the next instance's
// editor opens on $DISPLAY as it is then. A connection kept to the stopped
// server would meet Xlib's I/O error, which ends the host's process.
TEST(VSTPluginEditorModuleTest, TheLastInstanceTakesItsDisplayConnectionAndTheNextOpensOnTheDisplayOfItsDay)
{
  for (const char* serverName : {"the first server", "the server after it"})
  {
    SCOPED_TRACE(serverName);
    const Korva::Testing::CHostScreen screen(1200, 600);
    ASSERT_TRUE(screen.IsReady()) << "Xvfb did not start, or its host window";
    const Korva::Testing::CHostWindow& host = *screen.host;
    Display* const display = host.display;
    const Window parent = host.parent;
    const auto open = [&](Korva::Audio::VSTHost::CVSTPluginAdapter& plugin) {
      VST2::AEffect* effect = plugin.GetEffect();
      EXPECT_EQ(effect->dispatcher(effect, VST2::effEditOpen, 0, 0, reinterpret_cast<void*>(parent), 0.0f), 1);
    };
    const auto idleAndShown = [&](Korva::Audio::VSTHost::CVSTPluginAdapter& plugin) {
      VST2::AEffect* effect = plugin.GetEffect();
      for (int idle = 0; idle < 5; ++idle)
        effect->dispatcher(effect, VST2::effEditIdle, 0, 0, nullptr, 0.0f);
      XSync(display, False);
      const Korva::Testing::CX11WindowPicture picture(display, parent);
      return CountChildWindows(display, parent) == 1 && picture.GetPixel(4, 4) == 0x1c1f26u;
    };
    const auto close = [&](Korva::Audio::VSTHost::CVSTPluginAdapter& plugin) {
      VST2::AEffect* effect = plugin.GetEffect();
      EXPECT_EQ(effect->dispatcher(effect, VST2::effEditClose, 0, 0, nullptr, 0.0f), 1);
      XSync(display, False);
      EXPECT_EQ(CountChildWindows(display, parent), 0);
    };
    {
      std::unique_ptr<Korva::Audio::VSTHost::CVSTPluginAdapter> first(
          Korva::Audio::VSTHost::OpenVSTPlugin(KORVA_VST_EFFECT_MODULE, 0));
      std::unique_ptr<Korva::Audio::VSTHost::CVSTPluginAdapter> second(
          Korva::Audio::VSTHost::OpenVSTPlugin(KORVA_VST_EFFECT_MODULE, 0));
      ASSERT_NE(first, nullptr);
      ASSERT_NE(second, nullptr);
      open(*first);
      EXPECT_TRUE(idleAndShown(*first)) << "the skin in the host's window";
      close(*first);
      // An instance going while another's editor is open leaves that
      // editor's connection (and its view on the server) alone.
      open(*second);
      first.reset();
      EXPECT_TRUE(idleAndShown(*second)) << "the other instance's editor after the first instance went";
      close(*second);
    }
  }
}

// A bare host: the built module loaded with dlopen and its entry called
// with this callback, which answers the version and records the window
// sizes the editor asks for (from any thread).
struct SBareHost
{
  static inline std::atomic<int> sizeRequests{0};
  static inline std::atomic<int> width{0};
  static inline std::atomic<int> height{0};

  static intptr_t Callback(VST2::AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float)
  {
    if (opcode == VST2::audioMasterVersion)
      return 2400;
    if (opcode == VST2::audioMasterSizeWindow)
    {
      width = index;
      height = static_cast<int>(value);
      ++sizeRequests;
      return 1;
    }
    return 0;
  }
};

// Hosts size their window before opening the editor, from effEditGetRect or
// from audioMasterSizeWindow once it is open; either way they learn the
// editor's real size.
TEST(VSTPluginEditorModuleTest, ABareHostLearnsTheEditorsSizeBeforeAndAfterOpening)
{
  Korva::Testing::CXvfb server("1600x900x24");
  ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
  setenv("DISPLAY", server.GetDisplay().c_str(), 1);
  Display* display = XOpenDisplay(server.GetDisplay().c_str());
  ASSERT_NE(display, nullptr);
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 600, 0, 0, 0xffffff);
  XMapWindow(display, parent);
  XSync(display, False);
  void* module = dlopen(KORVA_VST_EFFECT_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using CEntry = VST2::AEffect* (*)(VST2::HostCallback);
  auto entry = reinterpret_cast<CEntry>(dlsym(module, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  for (const bool askFirst : {true, false})
  {
    SCOPED_TRACE(askFirst ? "size asked before opening" : "opened without asking");
    SBareHost::sizeRequests = 0;
    VST2::AEffect* effect = entry(&SBareHost::Callback);
    ASSERT_NE(effect, nullptr);
    const auto dispatch = [effect](int32_t opcode, void* ptr) {
      return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    };
    dispatch(VST2::effOpen, nullptr);
    int width = 0;
    int height = 0;
    if (askFirst)
    {
      VST2::ERect* rect = nullptr;
      ASSERT_EQ(dispatch(VST2::effEditGetRect, &rect), 1);
      ASSERT_NE(rect, nullptr);
      width = rect->right - rect->left;
      height = rect->bottom - rect->top;
      EXPECT_GT(width, 800) << "the default skin's size, not 0 x 0";
      EXPECT_GT(height, 400);
    }
    ASSERT_EQ(dispatch(VST2::effEditOpen, reinterpret_cast<void*>(parent)), 1);
    for (int idle = 0; idle < 5; ++idle)
      dispatch(VST2::effEditIdle, nullptr);
    XSync(display, False);
    EXPECT_EQ(CountChildWindows(display, parent), 1) << "the editor's view in the host's window";
    VST2::ERect* open = nullptr;
    ASSERT_EQ(dispatch(VST2::effEditGetRect, &open), 1);
    if (askFirst)
    {
      EXPECT_EQ(open->right - open->left, width) << "the size answered before opening";
      EXPECT_EQ(open->bottom - open->top, height);
      EXPECT_EQ(SBareHost::sizeRequests.load(), 0) << "nothing to resize";
    }
    else
    {
      EXPECT_EQ(SBareHost::sizeRequests.load(), 1);
      EXPECT_EQ(SBareHost::width.load(), open->right - open->left);
      EXPECT_EQ(SBareHost::height.load(), open->bottom - open->top);
      EXPECT_GT(SBareHost::width.load(), 800);
    }
    dispatch(VST2::effEditClose, nullptr);
    dispatch(VST2::effClose, nullptr);
    XSync(display, False);
    EXPECT_EQ(CountChildWindows(display, parent), 0);
  }
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}


// Hosts close in any order. The host's window destroyed first (its
// DestroyNotify reaching the editor at the next effEditIdle, or not before
// the close), the editor closed first, or no effEditClose at all before
// effClose: for each deliverable and each order, the process lives on,
// nothing is left in the host's windows, and an editor opened after a
// window went shows in the new window. An instance lives through several
// of the orders that do not end it (a skin loads slowly under the
// sanitizers).
enum class EHostStep
{
  kOpen,          // effEditOpen in a new window of the host, then idle
  kDestroyWindow, // the host destroys the window it gave last
  kIdle,          // effEditIdle, five times
  kEditClose,     // effEditClose
  kClose,         // effClose
};

struct SCloseOrder
{
  const char* name;
  std::vector<EHostStep> steps;
};

class VSTPluginEditorCloseOrderTest : public testing::TestWithParam<const char*>
{
};

TEST_P(VSTPluginEditorCloseOrderTest, EveryOrderAHostClosesItsWindowTheEditorAndTheEffectInLeavesTheHostRunning)
{
  using enum EHostStep;
  const SCloseOrder orders[] = {
      {"window, idle, effEditClose; window, effEditClose; window, idle, reopened elsewhere, effEditClose, "
       "window, idle; window, idle, effClose",
       {kOpen, kDestroyWindow, kIdle, kEditClose, kOpen, kDestroyWindow, kEditClose, kOpen, kDestroyWindow, kIdle,
        kOpen, kEditClose, kDestroyWindow, kIdle, kOpen, kDestroyWindow, kIdle, kClose}},
      {"window, effClose", {kOpen, kDestroyWindow, kClose}},
      {"effClose, window", {kOpen, kClose, kDestroyWindow}},
  };
  Korva::Testing::CXvfb server("1600x900x24");
  ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
  setenv("DISPLAY", server.GetDisplay().c_str(), 1);
  Display* display = XOpenDisplay(server.GetDisplay().c_str());
  ASSERT_NE(display, nullptr);
  const char* path = GetParam();
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using CEntry = VST2::AEffect* (*)(VST2::HostCallback);
  auto entry = reinterpret_cast<CEntry>(dlsym(module, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  for (const SCloseOrder& order : orders)
  {
    SCOPED_TRACE(std::string(path) + ": " + order.name);
    VST2::AEffect* effect = entry(&SBareHost::Callback);
    ASSERT_NE(effect, nullptr);
    const auto dispatch = [effect](int32_t opcode, void* ptr) {
      return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    };
    const auto idle = [&] {
      for (int turn = 0; turn < 5; ++turn)
      {
        XSync(display, False);
        dispatch(VST2::effEditIdle, nullptr);
      }
    };
    dispatch(VST2::effOpen, nullptr);
    // The host's windows still standing; the last one given to the editor.
    std::vector<Window> windows;
    for (const EHostStep step : order.steps)
      switch (step)
      {
      case kOpen:
      {
        const Window window = Korva::Testing::MapHostWindow(display);
        windows.push_back(window);
        EXPECT_EQ(dispatch(VST2::effEditOpen, reinterpret_cast<void*>(window)), 1);
        idle();
        EXPECT_EQ(CountChildWindows(display, window), 1) << "the editor in the host's window";
        break;
      }
      case kDestroyWindow:
        XDestroyWindow(display, windows.back());
        XSync(display, False);
        windows.pop_back();
        break;
      case kIdle:
        idle();
        break;
      case kEditClose:
        EXPECT_EQ(dispatch(VST2::effEditClose, nullptr), 1);
        break;
      case kClose:
        dispatch(VST2::effClose, nullptr);
        break;
      }
    Korva::Testing::ExpectEmptyAndDestroy(display, windows);
  }
  EXPECT_EQ(dlclose(module), 0);
  XCloseDisplay(display);
}

// Each deliverable in a test of its own: under the sanitizers a skin loads
// slowly, once per instance.
INSTANTIATE_TEST_SUITE_P(Deliverables, VSTPluginEditorCloseOrderTest,
                         testing::Values(KORVA_VST_EFFECT_MODULE, KORVA_VST_INSTRUMENT_MODULE),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Effect" : "Instrument");
                         });


// With no X display to be had, the editor cannot open: its size is refused
// as an effect without an editor refuses it (the host's rectangle pointer
// left alone), and so is effEditOpen.
TEST(VSTPluginEditorModuleTest, WithNoDisplayTheEditorsSizeIsRefused)
{
  unsetenv("DISPLAY");
  void* module = dlopen(KORVA_VST_EFFECT_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using CEntry = VST2::AEffect* (*)(VST2::HostCallback);
  auto entry = reinterpret_cast<CEntry>(dlsym(module, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  VST2::AEffect* effect = entry(&SBareHost::Callback);
  ASSERT_NE(effect, nullptr);
  const auto dispatch = [effect](int32_t opcode, void* ptr) {
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
  };
  dispatch(VST2::effOpen, nullptr);
  VST2::ERect* rect = nullptr;
  EXPECT_EQ(dispatch(VST2::effEditGetRect, &rect), 0);
  EXPECT_EQ(rect, nullptr);
  EXPECT_EQ(dispatch(VST2::effEditOpen, reinterpret_cast<void*>(uintptr_t{0x400001})), 0);
  EXPECT_EQ(dispatch(VST2::effEditGetRect, &rect), 0) << "asked again";
  EXPECT_EQ(rect, nullptr);
  dispatch(VST2::effClose, nullptr);
}

// A host changes the rate and the block size (44.1 kHz in blocks of 512,
// 96 kHz in blocks of 64, 48 kHz in blocks of 256) while the editor is open
// and its audio thread plays, stopping that thread for each change as hosts
// do: the editor idles on, every block passes the input (the default grid)
// and closing leaves no window behind.
TEST(VSTPluginEditorModuleTest, RatesAndBlockSizesChangeUnderAnOpenEditorWhileAudioPlays)
{
  const Korva::Testing::CHostScreen screen(1200, 600);
  ASSERT_TRUE(screen.IsReady()) << "Xvfb did not start, or its host window";
  const Korva::Testing::CHostWindow& host = *screen.host;
  std::unique_ptr<Korva::Audio::VSTHost::CVSTPluginAdapter> plugin(
      Korva::Audio::VSTHost::OpenVSTPlugin(KORVA_VST_EFFECT_MODULE, 0));
  ASSERT_NE(plugin, nullptr);
  VST2::AEffect* effect = plugin->GetEffect();
  const auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
  };
  constexpr int kLongest = 512;
  std::vector<std::vector<float>> in(static_cast<size_t>(effect->numInputs), std::vector<float>(kLongest));
  std::vector<std::vector<float>> out(static_cast<size_t>(effect->numOutputs), std::vector<float>(kLongest));
  std::vector<float*> inputs, outputs;
  for (auto& channel : in)
    inputs.push_back(channel.data());
  for (auto& channel : out)
    outputs.push_back(channel.data());

  std::mutex audio;
  int frames = 0; // 0: the host's audio is stopped
  std::atomic<bool> quit{false};
  std::atomic<int> blocks{0};
  std::atomic<int> wrongBlocks{0};
  std::thread player([&] {
    int64_t position = 0;
    while (!quit.load())
    {
      {
        const std::lock_guard<std::mutex> guard(audio);
        if (frames > 0)
        {
          for (size_t c = 0; c < in.size(); ++c)
            for (int k = 0; k < frames; ++k)
              in[c][static_cast<size_t>(k)] = 0.25f * static_cast<float>(std::sin((position + k) * 0.01 * (c + 1)));
          effect->processReplacing(effect, inputs.data(), outputs.data(), frames);
          for (size_t c = 0; c < 2; ++c)
            for (int k = 0; k < frames; ++k)
              if (out[c][static_cast<size_t>(k)] != in[c][static_cast<size_t>(k)])
              {
                ++wrongBlocks;
                k = frames;
                c = 2;
              }
          position += frames;
          ++blocks;
        }
      }
      usleep(200);
    }
  });
  ASSERT_EQ(dispatch(VST2::effEditOpen, 0, reinterpret_cast<void*>(host.parent)), 1);
  const struct
  {
    float rate;
    int block;
  } setups[] = {{44100.0f, 512}, {96000.0f, 64}, {48000.0f, 256}};
  for (const auto& setup : setups)
  {
    {
      const std::lock_guard<std::mutex> guard(audio);
      frames = 0;
      dispatch(VST2::effMainsChanged, 0);
      dispatch(VST2::effSetSampleRate, 0, nullptr, setup.rate);
      dispatch(VST2::effSetBlockSize, setup.block);
      dispatch(VST2::effMainsChanged, 1);
      frames = setup.block;
    }
    const int before = blocks.load();
    for (int idle = 0; idle < 200 && blocks.load() < before + 20; ++idle)
    {
      dispatch(VST2::effEditIdle);
      usleep(2000);
    }
    EXPECT_GE(blocks.load(), before + 20) << setup.rate;
  }
  quit.store(true);
  player.join();
  EXPECT_EQ(wrongBlocks.load(), 0) << "blocks that did not pass the input";
  XSync(host.display, False);
  EXPECT_EQ(CountChildWindows(host.display, host.parent), 1) << "the editor's view is still there";
  EXPECT_EQ(dispatch(VST2::effEditClose), 1);
  XSync(host.display, False);
  EXPECT_EQ(CountChildWindows(host.display, host.parent), 0);
}

} // namespace
} // namespace KorvaExt::VSTPlugin
