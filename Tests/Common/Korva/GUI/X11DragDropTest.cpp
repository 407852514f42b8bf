// Drag and drop over XDND on a real X server of the test's own, the mouse
// moved with XTEST: between two of our windows, and to and from another X
// client (Tests/Tools/XdndPeer) that takes or offers text with the
// operation it is told.
#include "DragDropTestSupport.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CX11ServerTest.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <poll.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using Korva::GUI::Testing::CFileTarget;
using Korva::GUI::Testing::CTextSource;
using Korva::GUI::Testing::CTextTarget;
using CLog = std::vector<std::string>;

using CPlainWidget = Korva::Testing::CPlainTestWidget;

using CPlainWindow = Korva::Testing::CPlainTestWindow;

// Another X client, its standard output read line by line.
class CPeer
{
public:
  explicit CPeer(const std::string& arguments)
  {
    m_pipe = popen((std::string(KORVA_XDND_PEER) + " " + arguments).c_str(), "r");
  }
  ~CPeer()
  {
    if (m_pipe != nullptr)
      pclose(m_pipe);
  }
  // Empty when nothing came within ten seconds (a loaded machine). The peer
  // may be waiting for our side of the exchange, so whileWaiting (our event
  // loop's turn) runs between looks.
  std::string ReadLine(const std::function<void()>& whileWaiting = {})
  {
    char line[512] = {};
    if (m_pipe == nullptr)
      return {};
    pollfd descriptor{fileno(m_pipe), POLLIN, 0};
    int ready = 0;
    for (int waited = 0; waited < 10000 && ready == 0; waited += 20)
    {
      ready = poll(&descriptor, 1, 20);
      if (ready == 0 && whileWaiting)
        whileWaiting();
    }
    if (ready <= 0 || std::fgets(line, sizeof(line), m_pipe) == nullptr)
      return {};
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    return text;
  }

private:
  FILE* m_pipe = nullptr;
};

class X11DragDrop : public Korva::Testing::CX11ServerTest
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
    m_widgets.clear();
    m_windows.clear();
    CX11ServerTest::TearDown();
  }
  // A window at that place on the screen whose content is one widget.
  CPlainWidget& OpenWindow(int x, int y)
  {
    m_windows.push_back(std::make_unique<CPlainWindow>());
    m_widgets.push_back(std::make_unique<CPlainWidget>());
    CPlainWindow& window = *m_windows.back();
    CPlainWidget& widget = *m_widgets.back();
    window.SetPosition(C2DPoint(x, y));
    window.SetSize(C2DSize(200, 150));
    widget.SetSize(C2DSize(200, 150));
    EXPECT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    EXPECT_TRUE(widget.Create(window));
    window.Show(true);
    Pump();
    return widget;
  }
  void MoveToScreen(int x, int y)
  {
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), x, y, 0);
    Pump();
  }
  void MoveTo(CWidget& widget, int x, int y)
  {
    const NG::SPoint screen = widget.GetNativeView()->ConvertToScreen({x, y});
    MoveToScreen(screen.x, screen.y);
  }
  void Button(bool press)
  {
    XTestFakeButtonEvent(m_user, 1, press ? True : False, 0);
    Pump();
  }
  // The peer's drag, which follows the pointer, comes over the target from
  // its left, and the click there drops it.
  void DropThePeersDragOn(CWidget& to)
  {
    const NG::SPoint over = to.GetNativeView()->ConvertToScreen({100, 70});
    MoveToScreen(over.x - 10, over.y);
    MoveToScreen(over.x, over.y);
    Button(true);
    Button(false);
    Pump();
  }
  // Press on the source, leave it by steps and release over the target.
  void DragAndDrop(CWidget& from, int toScreenX, int toScreenY)
  {
    MoveTo(from, 30, 30);
    Button(true);
    MoveTo(from, 40, 32);
    MoveTo(from, 60, 40);
    MoveToScreen(toScreenX - 5, toScreenY);
    MoveToScreen(toScreenX, toScreenY);
    Button(false);
  }
  // An override-redirect 40 x 20 window shown with its corner there.
  bool HasPictureAt(int x, int y)
  {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(m_user, DefaultRootWindow(m_user), &root, &parent, &children, &count);
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
    {
      XWindowAttributes attributes{};
      XGetWindowAttributes(m_user, children[i], &attributes);
      found = attributes.override_redirect == True && attributes.map_state == IsViewable && attributes.width == 40 &&
              attributes.height == 20 && attributes.x == x && attributes.y == y;
    }
    if (children != nullptr)
      XFree(children);
    return found;
  }

  std::vector<std::unique_ptr<CPlainWindow>> m_windows;
  std::vector<std::unique_ptr<CPlainWidget>> m_widgets;
};

TEST_F(X11DragDrop, ADragBetweenTwoOfOurWindowsMovesTheText)
{
  CPlainWidget& from = OpenWindow(40, 40);
  CPlainWidget& to = OpenWindow(500, 40);
  CTextSource source("between windows", kDragCopy | kDragMove);
  Testing::CDragPicture picture;
  source.SetDragImage(&picture);
  CTextTarget target(kDragCopy | kDragMove);
  from.AddDragSource(&source);
  to.AddDropTarget(&target);
  const NG::SPoint over = to.GetNativeView()->ConvertToScreen({100, 70});
  MoveTo(from, 30, 30);
  Button(true);
  MoveTo(from, 40, 32);
  MoveToScreen(over.x - 5, over.y);
  // The picture follows the pointer, under it, in a window of its own.
  EXPECT_TRUE(HasPictureAt(over.x - 5 - 30, over.y - 30)) << "the picture's corner keeps its distance to the press";
  MoveToScreen(over.x, over.y);
  Button(false);
  PumpUntil([&] { return !source.log.empty(); });
  EXPECT_EQ(source.log, (CLog{"end:2", "moved"}));
  EXPECT_EQ(target.receiver.received, (CLog{"between windows"}));
}

// Whatever the source allows, the other program's choice is what the
// source is told: a copy leaves the item where it was.
TEST_F(X11DragDrop, ADropIntoAnotherProgramEndsWithTheOperationItPerformed)
{
  const struct
  {
    const char* peerAction;
    CLog sourceLog;
    const char* peerSays;
  } cases[] = {
      {"copy", {"end:1"}, "dropped XdndActionCopy to the peer"},
      {"move", {"end:2", "moved"}, "dropped XdndActionMove to the peer"},
      {"none", {"end:0"}, "left"},
  };
  CPlainWidget& from = OpenWindow(40, 40);
  for (const auto& c : cases)
  {
    CPeer peer(m_server->GetDisplay() + " target 600 300 " + c.peerAction);
    ASSERT_EQ(peer.ReadLine().rfind("ready", 0), 0u) << c.peerAction;
    CTextSource source("to the peer", kDragCopy | kDragMove);
    from.AddDragSource(&source);
    DragAndDrop(from, 700, 370);
    PumpUntil([&] { return !source.log.empty(); });
    EXPECT_EQ(source.log, c.sourceLog) << c.peerAction;
    EXPECT_EQ(peer.ReadLine([this] { Pump(1); }), c.peerSays);
    from.RemoveDragSource(&source);
  }
}

// The other program's offer is what our targets see: a copy-only target
// refuses a move-only offer, and the peer hears that nothing was done.
TEST_F(X11DragDrop, ADropFromAnotherProgramReachesTheTargetUnderThePointer)
{
  const struct
  {
    const char* peerAction;
    int receives;
    CLog received;
    const char* peerSays;
  } cases[] = {
      {"copy", kDragCopy, {"from the peer"}, "finished XdndActionCopy"},
      {"move", kDragCopy, {}, "finished none"},
      {"move", kDragCopy | kDragMove, {"from the peer"}, "finished XdndActionMove"},
  };
  CPlainWidget& to = OpenWindow(40, 40);
  for (const auto& c : cases)
  {
    CTextTarget target(c.receives);
    to.AddDropTarget(&target);
    MoveToScreen(700, 600);
    CPeer peer(m_server->GetDisplay() + " source 'from the peer' " + c.peerAction);
    ASSERT_EQ(peer.ReadLine().rfind("ready", 0), 0u);
    DropThePeersDragOn(to);
    const std::string said = peer.ReadLine([this] { Pump(1); });
    EXPECT_EQ(said, c.peerSays) << c.peerAction << " " << c.receives;
    EXPECT_EQ(target.receiver.received, c.received) << c.peerAction << " " << c.receives;
    to.RemoveDropTarget(&target);
  }
}
// A file manager drops its files as a "text/uri-list" (lines ended by CR
// LF): the target under the pointer gets the first file's path, decoded.
TEST_F(X11DragDrop, AFileManagersDropGivesTheTargetTheFilesPath)
{
  CPlainWidget& to = OpenWindow(40, 40);
  CFileTarget target(kDragCopy);
  to.AddDropTarget(&target);
  MoveToScreen(700, 600);
  // The shell's printf puts the line ends in (its command substitution
  // drops only the last line feed).
  CPeer peer(m_server->GetDisplay() +
             " source \"$(printf 'file:///tmp/M%%C3%%BAsica%%20y%%20m%%C3%%A1s/Take%%201.wav\\r\\n"
             "file:///tmp/b.flac\\r\\n')\" copy text/uri-list");
  ASSERT_EQ(peer.ReadLine().rfind("ready", 0), 0u);
  DropThePeersDragOn(to);
  EXPECT_EQ(peer.ReadLine([this] { Pump(1); }), "finished XdndActionCopy");
  EXPECT_EQ(target.receiver.received, CLog{"/tmp/M\xC3\xBAsica y m\xC3\xA1s/Take 1.wav"});
  to.RemoveDropTarget(&target);
}
} // namespace
