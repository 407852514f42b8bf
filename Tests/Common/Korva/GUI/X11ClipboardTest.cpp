// The text field on a real X server of the test's own, keys pressed with
// XTEST: what the keyboard types, and copy and paste, where xclip reads what
// the field copied and the field pastes what xclip set.
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/Native/CWidgetAdapter.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CX11ServerTest.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Widgets;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

using CPlainWindow = Korva::Testing::CPlainTestWindow;

using CPlainWidget = Korva::Testing::CPlainTestWidget;

class X11Clipboard : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
    m_window = std::make_unique<CPlainWindow>();
    m_content = std::make_unique<CPlainWidget>();
    m_box = std::make_unique<CTextEditBoxBase>(m_value);
    m_window->SetPosition(C2DPoint(50, 50));
    m_window->SetSize(C2DSize(300, 80));
    m_content->SetSize(C2DSize(300, 80));
    ASSERT_TRUE(m_window->Create(static_cast<NG::INativeWindow*>(nullptr)));
    ASSERT_TRUE(m_content->Create(*m_window));
    m_box->SetPosition(C2DPoint(20, 20));
    m_box->SetSize(C2DSize(240, 26));
    ASSERT_TRUE(m_box->CreateIn(*m_content));
    m_window->Show(true);
    Pump();
    const NG::SPoint at = m_box->GetNativeView()->ConvertToScreen({100, 12});
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), at.x, at.y, 0);
    XTestFakeButtonEvent(m_user, 1, True, 0);
    XTestFakeButtonEvent(m_user, 1, False, 0);
    Pump();
  }
  void TearDown() override
  {
    m_box.reset();
    m_content.reset();
    m_window.reset();
    CX11ServerTest::TearDown();
  }
  void Shortcut(KeySym key)
  {
    const KeyCode control = XKeysymToKeycode(m_user, XK_Control_L);
    XTestFakeKeyEvent(m_user, control, True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, key), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, key), False, 0);
    XTestFakeKeyEvent(m_user, control, False, 0);
    Pump();
  }
  // Types the text as a user does on the server's keyboard map: Shift held
  // for the characters on a key's second level.
  void Type(const std::string& text)
  {
    const KeyCode shift = XKeysymToKeycode(m_user, XK_Shift_L);
    for (const char character : text)
    {
      const KeySym keysym = static_cast<unsigned char>(character);
      const KeyCode key = XKeysymToKeycode(m_user, keysym);
      ASSERT_NE(key, 0) << "no key types '" << character << "'";
      int count = 0;
      KeySym* levels = XGetKeyboardMapping(m_user, key, 1, &count);
      const bool shifted = levels != nullptr && levels[0] != keysym;
      XFree(levels);
      if (shifted)
        XTestFakeKeyEvent(m_user, shift, True, 0);
      XTestFakeKeyEvent(m_user, key, True, 0);
      XTestFakeKeyEvent(m_user, key, False, 0);
      if (shifted)
        XTestFakeKeyEvent(m_user, shift, False, 0);
      Pump(1);
    }
    Pump();
  }

  Korva::DataModel::CCaptureText m_value{"gr\xC3\xBC\xC3\x9F" "e aus Trellion"};
  std::unique_ptr<CPlainWindow> m_window;
  std::unique_ptr<CPlainWidget> m_content;
  std::unique_ptr<CTextEditBoxBase> m_box;
};

// Every printable character of the keyboard, the space included, is typed
// into the field as it is.
TEST_F(X11Clipboard, EveryPrintableKeyTypesItsCharacterTheSpaceIncluded)
{
  ASSERT_TRUE(m_box->HasFocus());
  Shortcut(XK_a);
  std::string printable;
  for (char character = ' '; character <= '~'; ++character)
    printable += character;
  Type("my first ");
  Type(printable);
  EXPECT_EQ(m_box->GetEditState().GetText(), "my first " + printable);
}

// xclip waits for our answer: the loop runs while it does. Each target
// gets the text in its own encoding: STRING is Latin-1.
TEST_F(X11Clipboard, XclipReadsWhatTheFieldCopied)
{
  ASSERT_TRUE(m_box->HasFocus());
  Shortcut(XK_a);
  Shortcut(XK_c);
  const std::pair<const char*, std::string> cases[] = {
      {"UTF8_STRING", "gr\xC3\xBC\xC3\x9F" "e aus Trellion"},
      {"text/plain;charset=utf-8", "gr\xC3\xBC\xC3\x9F" "e aus Trellion"},
      {"STRING", "gr\xFC\xDF" "e aus Trellion"},
  };
  for (const auto& [target, expected] : cases)
    EXPECT_EQ(ReadWithXclip(target), expected) << target;
}

TEST_F(X11Clipboard, TheFieldPastesWhatXclipSet)
{
  SetWithXclip("von au\xC3\x9F" "en\nzweite Zeile", "input");
  Shortcut(XK_a);
  Shortcut(XK_v);
  EXPECT_EQ(m_box->GetEditState().GetText(), "von au\xC3\x9F" "enzweite Zeile");
  EXPECT_EQ(std::string(m_value.GetValue()), "von au\xC3\x9F" "enzweite Zeile");
}
// A text too large for one property comes in INCR's pieces (xclip sends
// anything above a megabyte so), whole and in order.
TEST_F(X11Clipboard, TheFieldPastesALargeTextThatComesInPieces)
{
  std::string large;
  for (int line = 0; large.size() < (3u << 19); ++line)
    large += "Zeile " + std::to_string(line) + " \xC3\xBC ";
  SetWithXclip(large, "large");
  Shortcut(XK_a);
  Shortcut(XK_v);
  EXPECT_EQ(m_box->GetEditState().GetText().size(), large.size());
  EXPECT_TRUE(m_box->GetEditState().GetText() == large);
}

// The keypad enters numbers with NumLock on, its decimal point included,
// and moves the caret with it off, as its second labels say. Its keys are
// named by what they do without NumLock.
TEST_F(X11Clipboard, TheKeypadTypesDigitsWithNumLockAndMovesWithoutIt)
{
  ASSERT_TRUE(m_box->HasFocus());
  Shortcut(XK_a);
  const auto press = [&](KeySym keysym) {
    const KeyCode key = XKeysymToKeycode(m_user, keysym);
    ASSERT_NE(key, 0) << std::hex << keysym;
    XTestFakeKeyEvent(m_user, key, True, 0);
    XTestFakeKeyEvent(m_user, key, False, 0);
    Pump(1);
  };
  press(XK_Num_Lock);
  for (const KeySym keysym : {XK_KP_End, XK_KP_Down, XK_KP_Next, XK_KP_Left, XK_KP_Begin, XK_KP_Right, XK_KP_Home,
                              XK_KP_Up, XK_KP_Prior, XK_KP_Insert, XK_KP_Delete, XK_KP_Subtract})
    press(keysym);
  Pump();
  EXPECT_EQ(m_box->GetEditState().GetText(), "1234567890.-");
  press(XK_Num_Lock);
  press(XK_KP_Home);
  Type("x");
  press(XK_KP_End);
  press(XK_KP_Left);
  press(XK_KP_Delete);
  Pump();
  EXPECT_EQ(m_box->GetEditState().GetText(), "x1234567890.");
}

// An owner that takes the clipboard and never answers (a hung program):
// the paste gives up after one bounded wait, not one wait for each thing it
// would ask, keeps the field's text and the field goes on typing.
TEST_F(X11Clipboard, APasteFromAnOwnerThatNeverAnswersAsksOnceAndKeepsTheField)
{
  const Window hung = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(m_user, "CLIPBOARD", False);
  XSetSelectionOwner(m_user, clipboard, hung, CurrentTime);
  XSync(m_user, False);
  ASSERT_EQ(XGetSelectionOwner(m_user, clipboard), hung);
  ASSERT_TRUE(m_box->HasFocus());
  Shortcut(XK_v);
  int asked = 0;
  for (XEvent event{}; XCheckTypedWindowEvent(m_user, hung, SelectionRequest, &event);)
    ++asked;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(m_box->GetEditState().GetText(), "gr\xC3\xBC\xC3\x9F" "e aus Trellion");
  Type("!");
  EXPECT_NE(m_box->GetEditState().GetText().find('!'), std::string::npos);
  XDestroyWindow(m_user, hung);
}
// A compose sequence of the locale's input method: a dead acute and "e"
// type one "é", in a window of ours and in a field of a plug-in's editor
// inside a host's window. The input method is the process locale's, so
// the test opens its connection in a UTF-8 locale, with XMODIFIERS as
// given (null: unset).
void ExpectDeadKeysCompose(const char* xmodifiers)
{
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  unsetenv("DISPLAY");
  Korva::Testing::CXvfb server;
  ASSERT_TRUE(server.IsRunning());
  const char* userModifiers = std::getenv("XMODIFIERS");
  const std::string kept = userModifiers != nullptr ? userModifiers : "";
  if (xmodifiers != nullptr)
    setenv("XMODIFIERS", xmodifiers, 1);
  else
    unsetenv("XMODIFIERS");
  std::string error;
  std::unique_ptr<Korva::Platform::X11::CX11GUI> gui(
      NG::IsGUIThread() ? Korva::Platform::X11::CX11GUI::Open(server.GetDisplay().c_str(), error) : nullptr);
  if (userModifiers != nullptr)
    setenv("XMODIFIERS", kept.c_str(), 1);
  else
    unsetenv("XMODIFIERS");
  ASSERT_NE(gui, nullptr) << error;
  NG::SetNativeGUI(gui.get());
  Display* user = XOpenDisplay(server.GetDisplay().c_str());
  ASSERT_NE(user, nullptr);
  // A key of its own for the dead acute (the server's map has none).
  int lowest = 0;
  int highest = 0;
  XDisplayKeycodes(user, &lowest, &highest);
  KeySym dead = XK_dead_acute;
  XChangeKeyboardMapping(user, highest, 1, &dead, 1);
  XSync(user, False);
  auto pump = [&] {
    for (int i = 0; i < 3; ++i)
    {
      XSync(user, False);
      gui->Sync();
      NG::CRunLoop::GetMain().DispatchPending();
    }
  };
  // The host's window, made by another client as a host makes it.
  const Window host = XCreateSimpleWindow(user, DefaultRootWindow(user), 400, 300, 300, 80, 0, 0, 0x303030);
  XMapWindow(user, host);
  XSync(user, False);
  for (const bool inHost : {false, true})
  {
    Korva::DataModel::CCaptureText value("");
    CPlainWindow window;
    CPlainWidget content;
    CTextEditBoxBase box(value);
    IWidget* hostParent = inHost ? CWidgetAdapter::AdapterForForeignHandle(host) : nullptr;
    window.SetPosition(C2DPoint(50, 50));
    window.SetSize(C2DSize(300, 80));
    content.SetSize(C2DSize(300, 80));
    box.SetPosition(C2DPoint(20, 20));
    box.SetSize(C2DSize(240, 26));
    if (inHost)
    {
      ASSERT_NE(hostParent, nullptr);
      ASSERT_TRUE(box.CreateIn(*hostParent));
    }
    else
    {
      ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
      ASSERT_TRUE(content.Create(window));
      ASSERT_TRUE(box.CreateIn(content));
      window.Show(true);
    }
    pump();
    const NG::SPoint at = box.GetNativeView()->ConvertToScreen({100, 12});
    XTestFakeMotionEvent(user, DefaultScreen(user), at.x, at.y, 0);
    XTestFakeButtonEvent(user, 1, True, 0);
    XTestFakeButtonEvent(user, 1, False, 0);
    pump();
    for (const KeySym key : {static_cast<KeySym>(XK_x), static_cast<KeySym>(XK_dead_acute), static_cast<KeySym>(XK_e)})
    {
      const KeyCode code = key == XK_dead_acute ? static_cast<KeyCode>(highest) : XKeysymToKeycode(user, key);
      XTestFakeKeyEvent(user, code, True, 0);
      XTestFakeKeyEvent(user, code, False, 0);
      pump();
    }
    EXPECT_EQ(box.GetEditState().GetText(), "x\xC3\xA9") << (inHost ? "in the host's window" : "in our window");
    box.DestroyNativeView();
    if (hostParent != nullptr)
    {
      dynamic_cast<CWidgetAdapter*>(hostParent)->Detach();
      delete dynamic_cast<IObjectAdapter*>(hostParent);
    }
  }
  XDestroyWindow(user, host);
  NG::SetNativeGUI(nullptr);
  gui.reset();
  XCloseDisplay(user);
  std::setlocale(LC_CTYPE, previous.c_str());
}

// With no input method named, and with XMODIFIERS naming a server that does
// not run (ibus stopped): Xlib's own input method composes then.
TEST(X11InputMethod, ADeadKeyAndALetterTypeTheComposedCharacter)
{
  for (const char* xmodifiers : {static_cast<const char*>(nullptr), "@im=NoSuchInputMethod"})
  {
    SCOPED_TRACE(xmodifiers != nullptr ? xmodifiers : "XMODIFIERS unset");
    ExpectDeadKeysCompose(xmodifiers);
  }
}
} // namespace
