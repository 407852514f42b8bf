/*
 * Opens fake editors in real editor windows on the off-screen back end and checks the window's
 * title, size, visibility, idle timer, key forwarding and ownership. SetEditor or
 * SetEditorForOwner makes the native window and opens the editor in its content view; from then on
 * the editor's size event drives the window's size, until Close, another editor or a null one ends
 * it. The last tests reach the same window through the cell wrapper, which adds closed and moved
 * events and finds a free place for a new window. Editors are declared before the windows that
 * show them, because a window closes its editor as it is destroyed.
 */
#include "Korva/AppEngine/HostingGUI/CPluginEditorWindow.h"

#include "HostingGUITestSupport.h"
#include "Common/Korva/GUI/OffscreenWidgets.h"
#include "Korva/AppEngine/HostingGUI/CCellEditorWindow.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CProductInfo.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <gtest/gtest.h>

namespace Korva::Audio::PluginHost {
namespace {
using Testing::CFakeHostedEditor;
using Testing::CLambdaCommand;
using Testing::SSkinView;
namespace NG = Platform::NativeGUI;

// Counts the content's resizes: each is one frame change of the editor's view.
struct SResizeCounter
{
  // The listener captures this and the destructor uses the view, so a counter must stay where it
  // was built and be destroyed before the window it watches. Declaring it after the window ensures
  // that.
  explicit SResizeCounter(GUI::IWidget& view) : view(view) { view.GetSizeChangedEvent().AddListener(command); }
  ~SResizeCounter() { view.GetSizeChangedEvent().RemoveListener(&command); }
  GUI::IWidget& view;
  int count = 0;
  // Runs inside the resize notification, after the count has risen, so a test can answer a resize
  // as a plug-in would.
  std::function<void()> onResize;
  CLambdaCommand command{[this] {
    ++count;
    if (onResize)
      onResize();
  }};
};

// Measures the native view's frame, so a size that reached the widget but not the native side
// would show.
Core::C2DSize ViewSize(CPluginEditorWindow& window)
{
  return GUI::GetNativeViewFrameSize(window.GetEditorView().GetNativeView());
}

TEST(CPluginEditorWindow, OpensTheEditorInItsContentAndTitlesItselfFromThePlugin)
{
  CFakeHostedEditor editor;
  DataModel::Objects::CProductInfo info("Maker", "Three Band EQ", "1.0", "", "");
  CPluginEditorWindow window;
  std::vector<std::string> titlesWhileOpening;
  // Listens before SetEditor is called, so it catches the title at the size notification that
  // comes while the editor opens. By the time SetEditor returns, the final title has replaced
  // "Loading...".
  CLambdaCommand recordTitle([&] { titlesWhileOpening.emplace_back(window.GetTitle()); });
  editor.sizeChanged.AddListener(recordTitle);
  window.SetTitleParts("Cell 3 / ", " (VST)");
  ASSERT_TRUE(window.SetEditor(&editor, &info, nullptr));
  EXPECT_TRUE(editor.isOpen);
  EXPECT_EQ(editor.parent, window.GetEditorView().GetNativeView());
  EXPECT_EQ(ViewSize(window), Core::C2DSize(400, 300));
  EXPECT_EQ(window.GetNativeWindow()->GetStyle(), CPluginEditorWindow::kStyle);
  EXPECT_EQ(CPluginEditorWindow::kStyle, 0x223u);
  EXPECT_STREQ(window.GetTitle(), "Cell 3 / Three Band EQ (VST)");
  ASSERT_FALSE(titlesWhileOpening.empty());
  EXPECT_EQ(titlesWhileOpening.front(), "Loading...");

  // The prefix alone changes: the title is rebuilt at once from the new prefix, the product name
  // and the suffix set earlier.
  window.SetTitlePrefix("Row 1 / ");
  EXPECT_STREQ(window.GetTitle(), "Row 1 / Three Band EQ (VST)");
  ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
  EXPECT_STREQ(window.GetTitle(), "Row 1 / Plug-In (VST)") << "without product information";
  // The command is destroyed before the window and the editor, so it has to leave the event first;
  // a size notification during the window's teardown would otherwise call a dead listener.
  editor.sizeChanged.RemoveListener(&recordTitle);
}

TEST(CPluginEditorWindow, FollowsTheEditorsSizeBothWaysAndNeverLoopsOnAnUnchangedOne)
{
  CFakeHostedEditor editor;
  CPluginEditorWindow window;
  ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
  // Created after the editor has opened, so the opening resize is not counted and the two calls
  // below give exactly 2.
  SResizeCounter resizes(window.GetEditorView());
  editor.Resize(640, 480);
  EXPECT_EQ(ViewSize(window), Core::C2DSize(640, 480));
  editor.Resize(200, 150);
  EXPECT_EQ(ViewSize(window), Core::C2DSize(200, 150));
  EXPECT_EQ(resizes.count, 2);
  // A plug-in that reports its size again whenever its window is resized,
  // and one that reports the size it already has.
  resizes.onResize = [&] { editor.sizeChanged.Notify(); };
  // The resize to 300 by 300 raises the count to 3, and the hook then reports the same size from
  // within it. The view already has that size, so the chain ends there; resizing regardless would
  // recurse.
  editor.Resize(300, 300);
  EXPECT_EQ(resizes.count, 3) << "the echo of the resize starts no other";
  // Neither a repeated report nor a direct FitToEditor resizes a view that already fits.
  editor.sizeChanged.Notify();
  window.FitToEditor();
  EXPECT_EQ(resizes.count, 3);
}

TEST(CPluginEditorWindow, KeepsItsVisibilityAcrossANewEditorAndANullEditorClosesIt)
{
  for (const bool visible : {false, true})
  {
    CFakeHostedEditor first, second;
    CPluginEditorWindow window;
    ASSERT_TRUE(window.SetEditor(&first, nullptr, nullptr));
    window.Show(visible);
    // The second editor replaces the first without a Show call, so the window has to carry its
    // visibility over by itself, hidden as well as shown.
    ASSERT_TRUE(window.SetEditor(&second, nullptr, nullptr));
    EXPECT_FALSE(first.isOpen) << "the replaced editor closed with its window";
    EXPECT_TRUE(second.isOpen);
    EXPECT_EQ(window.IsVisible(), visible);
    EXPECT_EQ(window.GetNativeWindow()->IsVisible(), visible);
    // With a null editor, false means that no window remains, not that something failed.
    EXPECT_FALSE(window.SetEditor(nullptr, nullptr, nullptr));
    EXPECT_FALSE(second.isOpen);
    EXPECT_FALSE(window.HasNativeWindow());
    second.Resize(10, 10); // no longer listened to
  }
}

TEST(CPluginEditorWindow, AnEditorThatRefusesToOpenLeavesTheWindowEmptyWithAMessage)
{
  CFakeHostedEditor editor;
  editor.refuses = true;
  CoreUtilities::CMemMessageLog log;
  DataModel::Objects::CProductInfo info("Maker", "Stubborn", "1.0", "", "");
  CPluginEditorWindow window;
  // The log is set before SetEditor, because the refusal is reported during that call.
  window.SetMessageLog(&log);
  // True says that the window exists, not that the editor opened; IsEditorOpen tells the latter.
  // The window stays, with its content at the empty size.
  EXPECT_TRUE(window.SetEditor(&editor, &info, nullptr));
  EXPECT_TRUE(window.HasNativeWindow());
  EXPECT_FALSE(window.IsEditorOpen());
  EXPECT_EQ(ViewSize(window), CPluginEditorWindow::kEmptySize);
  ASSERT_EQ(log.GetMessageCount(), 1);
  EXPECT_NE(std::string(log.GetMessageText(0)).find("Stubborn"), std::string::npos);
  window.Idle();
  EXPECT_EQ(editor.idles, 0) << "a closed editor is not idled";
}

TEST(CPluginEditorWindow, ReopenedTwentyTimesItClosesEveryEditorItOpened)
{
  CFakeHostedEditor editor;
  {
    // The inner scope destroys the window before the counters are compared, so closes made by its
    // destructor count too.
    CPluginEditorWindow window;
    for (int i = 0; i < 20; ++i)
    {
      // The same editor is handed over each time, so one still open must be closed before it is
      // opened again. The ten even passes leave it open for the next SetEditor to close, and the
      // ten odd ones end with Close, which makes 20 closes for 20 opens.
      ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
      ASSERT_TRUE(editor.isOpen);
      if (i % 2 == 1)
        window.Close(); // as the user does
      EXPECT_EQ(editor.isOpen, i % 2 == 0);
    }
  }
  EXPECT_EQ(editor.opens, 20);
  EXPECT_EQ(editor.closes, 20) << "the window closes the last one as it goes";
}

TEST(CPluginEditorWindow, IdlesTheEditorFromItsTimer)
{
  CFakeHostedEditor editor;
  CPluginEditorWindow window;
  ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
  NG::CRunLoop& loop = NG::CRunLoop::GetCurrent();
  // The timer fires only while the loop runs, so the test turns it by hand for five idle periods.
  // It asks for just two idles, which leaves room for late ticks on a busy machine.
  const double until = NG::CRunLoop::NowMs() + 5 * CPluginEditorWindow::kIdlePeriodMs;
  while (NG::CRunLoop::NowMs() < until)
    loop.RunOnce(NG::kRunLoopDefaultMode, 10);
  EXPECT_GE(editor.idles, 2);
  window.Close();
  // Counted after Close; two more periods give a timer that was still running time to show itself.
  const int idles = editor.idles;
  const double later = NG::CRunLoop::NowMs() + 2 * CPluginEditorWindow::kIdlePeriodMs;
  while (NG::CRunLoop::NowMs() < later)
    loop.RunOnce(NG::kRunLoopDefaultMode, 10);
  EXPECT_EQ(editor.idles, idles) << "the timer stops with the window";
}

TEST(CPluginEditorWindow, KeysGoToTheOwnersViewAndAKeySentBackIsDroppedAfterOneMoreForward)
{
  // The owner's view client sends every key it gets back to the window.
  struct SEchoClient : NG::INativeViewClient
  {
    void OnNativeMouse(NG::INativeView&, const NG::SMouseEvent&) override {}
    void OnNativeKey(NG::INativeView&, const NG::SKeyEvent& event) override
    {
      // Counts before sending the key back, as the call below can re-enter this method through the
      // window.
      ++received;
      window->OnNativeKeyEvent(event);
    }
    void OnNativeFocusChanged(NG::INativeView&, bool) override {}
    void OnNativeFrameChanged(NG::INativeView&) override {}
    void OnNativeDraw(NG::INativeView&, cairo_t*, const NG::SRect&) override {}
    void OnNativeWindowChanged(NG::INativeView&) override {}
    void OnNativeViewDestroyed(NG::INativeView&) override {}
    CPluginEditorWindow* window = nullptr;
    int received = 0;
  };
  SSkinView owner;
  CFakeHostedEditor editor;
  // The window knows the owner's view from here on, and that view's native client receives the
  // keys the window forwards.
  CPluginEditorWindow window(&owner.view);
  ASSERT_TRUE(window.SetEditorForOwner(&editor, nullptr, &owner.view));
  NG::INativeView* ownerView = owner.view.GetNativeView();
  // Kept so that it can be put back at the end: the echo client is destroyed before the owner's
  // view, which must not be left pointing at it.
  NG::INativeViewClient* ownClient = ownerView->GetClient();
  SEchoClient echo;
  echo.window = &window;
  ownerView->SetClient(&echo);
  NG::SKeyEvent key{};
  key.kind = NG::EKeyEventKind::kKeyDown;
  key.characters = "a";
  // The window forwards the key (1), the echo returns it, the window forwards it again (2), and
  // the next return is dropped. Without that limit the two would call each other until the stack
  // ran out.
  window.OnNativeKeyEvent(key);
  EXPECT_EQ(echo.received, 2) << "forwarded, sent back, forwarded once more, then dropped";
  // The count goes from 2 to 4, so the drop of the key down has not used up the key up's forwards.
  key.kind = NG::EKeyEventKind::kKeyUp;
  window.OnNativeKeyEvent(key);
  EXPECT_EQ(echo.received, 4) << "key ups count on their own";
  ownerView->SetClient(ownClient);

  // This owner was never created and has no native view, so the call fails before a native window
  // is made.
  GUI::Dialogs::CDialogBackground unmade;
  CPluginEditorWindow orphan;
  EXPECT_FALSE(orphan.SetEditorForOwner(&editor, nullptr, &unmade)) << "an owner without a window";
  EXPECT_FALSE(orphan.HasNativeWindow());
}

// The product as a plug-in: its skin lies in the host's window, which is no
// window of ours, and the editor of a plug-in in one of its cells still
// opens, in a top-level window that belongs to the host's.
TEST(CPluginEditorWindow, AnOwnerInAHostsWindowGetsATopLevelEditorWindow)
{
  NG::INativeView* hostWindow = NG::GetNativeGUI().CreateView();
  hostWindow->SetFrame({200, 100, 800, 600});
  // Adopting the view by its handle makes it a foreign one, as a plug-in sees the window its host
  // gives it.
  NG::INativeView* foreign = NG::GetNativeGUI().AdoptForeignView(hostWindow->GetNativeHandle());
  ASSERT_NE(foreign, nullptr);
  CFakeHostedEditor editor;
  {
    GUI::Testing::CTestWidget skin;
    skin.SetSize(Core::C2DSize(800, 600));
    ASSERT_TRUE(skin.Create(foreign));
    // Confirms the setup: the skin has a native parent but no toolkit window above it, so the
    // editor window cannot take its owner from there.
    ASSERT_EQ(skin.GetParentWindow(), nullptr);
    CPluginEditorWindow window(&skin);
    ASSERT_TRUE(window.SetEditorForOwner(&editor, nullptr, &skin));
    ASSERT_TRUE(window.HasNativeWindow());
    // The ordinary owner is null because the host's window is not one of the toolkit's. The link
    // to it is kept separately and can be read from the off-screen window.
    EXPECT_EQ(window.GetNativeWindow()->GetOwner(), nullptr);
    EXPECT_EQ(static_cast<NG::COffscreenWindow*>(window.GetNativeWindow())->GetForeignOwner(), foreign)
        << "it stays above the host's window";
    EXPECT_TRUE(editor.isOpen);
    EXPECT_EQ(editor.parent, window.GetEditorView().GetNativeView());
    window.Close();
  }
  // The window and the skin are gone by the end of the block above, so nothing still uses these
  // views. The adopted view goes before the one whose handle it wraps.
  foreign->Destroy();
  hostWindow->Destroy();
}

TEST(CCellEditorWindow, TellsTheActionOfTheUsersCloseAndMovesAndShowsTheEditor)
{
  SSkinView skin;
  CFakeHostedEditor editor; // outlives the window that shows it
  CCellEditorWindowFactory factory;
  std::unique_ptr<AppEngine::HostingActions::IPluginEditorWindow> window(factory.CreateEditorWindow(&skin.view));
  int closes = 0, moves = 0;
  CLambdaCommand onClose([&] { ++closes; }), onMove([&] { ++moves; });
  window->GetClosedEvent().AddListener(onClose);
  window->GetMovedEvent().AddListener(onMove);
  window->SetEditor(&editor, nullptr, &skin.view);
  EXPECT_TRUE(editor.isOpen);
  window->Show(true);
  EXPECT_TRUE(window->IsVisible());
  window->SetPosition(Core::C2DPoint(120, 90));
  EXPECT_EQ(window->GetPosition(), Core::C2DPoint(120, 90));
  // At least one, since the number of move notifications for one change of position is left open.
  EXPECT_GE(moves, 1);
  // The interface gives no access to the native frame, so the test casts down to the wrapper to
  // work its close box.
  auto& frame = static_cast<CCellEditorWindow&>(*window).GetWindow();
  // Opening, showing and moving must not raise the closed event, so the 1 below comes from the
  // close box alone.
  EXPECT_EQ(closes, 0);
  // The close box, as the back end handles it.
  if (frame.OnNativeWindowShouldClose(*frame.GetNativeWindow()))
    frame.GetNativeWindow()->Close();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(editor.isOpen);
  EXPECT_FALSE(window->IsVisible());
  // Both commands are destroyed before the window, so they must be off its events by then.
  window->GetClosedEvent().RemoveListener(&onClose);
  window->GetMovedEvent().RemoveListener(&onMove);
}

// Each new cell's editor window steps aside from the ones shown where it
// would open (a pasted cell's editor beside its source's), while one shown
// again, or one the user placed elsewhere, stays where it is.
TEST(CCellEditorWindow, ANewEditorWindowStepsAsideFromTheOnesAlreadyShownThere)
{
  SSkinView skin;
  // One editor for each of the four calls to open below. The array is declared before the windows
  // and so outlives them.
  CFakeHostedEditor editors[4];
  CCellEditorWindowFactory factory;
  std::vector<std::unique_ptr<AppEngine::HostingActions::IPluginEditorWindow>> windows;
  const auto open = [&](const Core::C2DPoint& at) {
    windows.emplace_back(factory.CreateEditorWindow(&skin.view));
    auto& window = *windows.back();
    // The new window is already in the vector, so size() - 1 is its own index: the first call
    // takes editors[0], the fourth editors[3].
    window.SetEditor(&editors[windows.size() - 1], nullptr, &skin.view);
    // The place is set before the window is shown and read back afterwards, so the returned point
    // includes a step aside.
    window.SetPosition(at);
    window.Show(true);
    return window.GetPosition();
  };
  const Core::C2DPoint at(100, 80);
  EXPECT_EQ(open(at), at);
  // Each step is 30 to the right and 30 down. The second window moves from (100, 80) to (130,
  // 110); the third finds both places taken and ends at (160, 140).
  EXPECT_EQ(open(at), Core::C2DPoint(130, 110)) << "the second window stands aside";
  EXPECT_EQ(open(at), Core::C2DPoint(160, 140)) << "the third, from both";
  // The other two windows are still shown nearby, so this proves that stepping aside belongs to
  // the first show and is not repeated.
  windows[0]->Show(false);
  windows[0]->Show(true);
  EXPECT_EQ(windows[0]->GetPosition(), at) << "shown again, a window keeps its place";
  EXPECT_EQ(open(Core::C2DPoint(400, 300)), Core::C2DPoint(400, 300)) << "a free place is kept";
  for (auto& window : windows)
    window->Close();
}

} // namespace
} // namespace Korva::Audio::PluginHost
